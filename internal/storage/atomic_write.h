// The one write of every save file, in its own file beside the readers.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "base/error.h"
#include "internal/storage/files.h"

namespace storage {

// The lock file of a save folder, and how long a save waits for another
// process to let go of it before it gives up.
inline constexpr const char* LockFileName = "storage.lock";
inline constexpr int64_t MaxLockWaitMilliseconds = 5000;

// What a write does with the backup "<path>.back": a file without one
// (None); the version it replaces becomes the backup (Rotate); the backup
// stays as it is and the version the write replaces is gone (Hold).
enum class Backup { None, Rotate, Hold };

// Replaces the file at `path` with `bytes` so that the name always holds a
// whole version, old or new, keeping or leaving its backup as `backup`
// says. With a backup, empty bytes leave no file (the current version
// becomes the backup when it rotates), so that an empty file is always
// damage. Anything but a regular file in the place of the file or of its
// backup, and anything but a folder in the folder's place, is kept aside
// (KeepAside) first. The caller orders the writes of its own process; this
// orders them with other processes through the folder's lock file.
base::Result<void> AtomicWriteFile(Files& files, const std::string& path, std::span<const uint8_t> bytes,
                                   Backup backup);
// Renames a damaged file (or whatever is in a file's place, a link itself
// rather than what it leads to) to "<path>.damaged-<UTC digits>", or, when
// that name is taken, to the first free "<path>.damaged-<UTC digits>-<n>",
// so that no save overwrites what a player may still want to recover, and
// logs it; false, logged, when it cannot.
bool KeepAside(Files& files, const std::string& path);

// The same write, no backup kept, of a file that is not there: false, and
// nothing written, when a file has that name by the time the folder's lock
// is held (another instance of the game saved it meanwhile).
base::Result<bool> RestoreFile(Files& files, const std::string& path, std::span<const uint8_t> bytes);

}  // namespace storage
