// The game's four files on disk, each read and written whole: the saved
// progress and the permanent data in the cloud folder, the settings and the
// chosen interface language in the local folder.
//
// Writes are atomic and durable: the bytes go to a temporary file of the
// writer's own ("<name>.<process number>.tmp"), which is flushed to the
// disk and renamed over the file; the progress and permanent files first
// keep the current version as "<name>.back" (a hard link, or a copy where
// links are not possible, renamed over the old backup), so the file and its
// backup always hold whole versions, old or new, whenever the process dies.
// A failed write removes its temporary files; the next write removes those
// of writers that died.
//
// The saves of one file land in the order they were asked for: a save
// takes its turn (TakeTurn) when it is asked for, on the thread that asks,
// and its write waits until every earlier turn of that file has written or
// been given up, so a write that was asked for earlier never lands over a
// newer one. One write runs at a time: a lock of this process orders its own
// writes, and an advisory lock on "storage.lock" in the folder, held for the write,
// the backup and the rename, orders them with a second instance of the game
// saving into the same folder. A write that finds the folder locked logs it
// and waits up to 5 s for the other process, then gives up with an error
// and leaves every file as it was. Writes run on background tasks, never on
// the frame-loop thread, so the wait holds up only the save.
//
// An empty progress or permanent save leaves no file: the version it
// replaces becomes the backup. Anything but a regular file in the place of
// a file or of its backup (a directory, a link that leads nowhere or in a
// loop, a pipe, a device), and anything but a folder in the folder's place,
// is kept aside (below) by the next save, which then goes on.
//
// Reads may be given a check of the contents; a file that fails it, or
// cannot be read at all (of the wrong kind as above, found before it is
// read; longer than 64 MB, read no further), is damaged. A read that is
// late (a disk that spins up, a network or synced folder fetching the file)
// is no damage: it is logged after 5 s and waited for. A damaged file
// is logged and kept aside as "<name>.damaged-<UTC digits>", so that no save
// overwrites what a player may still want to recover. A damaged progress or
// permanent file falls back to its ".back" copy, which is put back in its
// place (a backup that cannot be read at all is kept aside too); without a
// usable backup the game starts without it. The reads and these repairs
// take their turn in the file's line like a save (below), so that nothing
// renames a file while a save of it is in flight. A damaged
// settings or language file reads as absent (defaults). A missing file reads
// as absent too, its backup left alone: the saves replace a file
// atomically, so a missing one was removed on purpose. Neither damage nor a
// missing file is an error, so that no stored file stops a start.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace storage {

using Bytes = std::vector<uint8_t>;
// Checks a file's contents; an error says what is damaged.
using Check = std::function<base::Result<void>(std::span<const uint8_t>)>;

void SetLocalStoragePath(std::string path);
void SetCloudStoragePath(std::string path);
std::string LocalStoragePath();
std::string CloudStoragePath();

base::Result<std::optional<Bytes>> LoadProgress(const Check& check = {});
base::Result<std::optional<Bytes>> LoadPermanent(const Check& check = {});
base::Result<std::optional<Bytes>> LoadSettings(const Check& check = {});
// The stored tag, trimmed of white space; "" when there is none.
base::Result<std::string> LoadLanguage(const Check& check = {});

// The progress found unplayable once read (`refused`, the bytes it read):
// the file is kept aside and its backup taken as a damaged file's is, a
// backup that fails `check` or holds those same bytes kept aside too; none
// when no backup is usable.
std::optional<Bytes> RefuseProgress(std::span<const uint8_t> refused, const Check& check);

// The four files, for a save's turn.
enum class SaveFile { Progress, Permanent, Settings, Language };

// What a save of the progress or permanent file does with its backup: the
// version it replaces becomes the backup (Rotate), or the backup stays as
// it is (Hold), so that a version still on trial never pushes the one
// beside it out. The settings and language files keep none.
enum class BackupRule { Rotate, Hold };

// A save's place in the line of its file's saves. A turn dropped unused is
// given up, so that the saves after it do not wait for it.
class Turn;
using SaveTurn = std::shared_ptr<Turn>;
SaveTurn TakeTurn(SaveFile file);
// Writes `bytes` as the file of the turn once every earlier turn of that
// file has written or been given up. A turn writes once.
base::Result<void> Save(const SaveTurn& turn, std::span<const uint8_t> bytes, BackupRule rule = BackupRule::Rotate);
// Waits at most `patience` until every turn taken so far has written or
// been given up; false when some are still under way.
bool WaitForSaves(std::chrono::milliseconds patience);

// Each takes a turn and writes at once, rotating the backup.
base::Result<void> SaveProgress(std::span<const uint8_t> bytes);
base::Result<void> SavePermanent(std::span<const uint8_t> bytes);
base::Result<void> SaveSettings(std::span<const uint8_t> bytes);
base::Result<void> SaveLanguage(std::string_view tag);

}  // namespace storage
