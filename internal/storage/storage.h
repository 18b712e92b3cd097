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
// One write runs at a time: a lock of this process orders its own writes,
// and an advisory lock on "storage.lock" in the folder, held for the write,
// the backup and the rename, orders them with a second instance of the game
// saving into the same folder. A write that finds the folder locked logs it
// and waits up to 5 s for the other process, then gives up with an error
// and leaves every file as it was. Writes run on background tasks, never on
// the frame-loop thread, so the wait holds up only the save.
//
// An empty progress or permanent save leaves no file: the version it
// replaces becomes the backup. A directory in the place of a file or of its
// backup is kept aside (below) by the next save, which then goes on.
//
// Reads may be given a check of the contents; a file that fails it, or
// cannot be read at all (a folder in its place, or a read that has not
// returned within 5 s: a named pipe, a stalled network folder; it is
// logged and left behind), is damaged. A damaged file
// is logged and kept aside as "<name>.damaged-<UTC digits>", so that no save
// overwrites what a player may still want to recover. A damaged progress or
// permanent file falls back to its ".back" copy, which is put back in its
// place; without a usable backup the game starts without it. A damaged
// settings or language file reads as absent (defaults). A missing file reads
// as absent too, its backup left alone: the saves replace a file
// atomically, so a missing one was removed on purpose. Neither damage nor a
// missing file is an error, so that no stored file stops a start.
#pragma once

#include <cstdint>
#include <functional>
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

base::Result<void> SaveProgress(std::span<const uint8_t> bytes);
base::Result<void> SavePermanent(std::span<const uint8_t> bytes);
base::Result<void> SaveSettings(std::span<const uint8_t> bytes);
base::Result<void> SaveLanguage(std::string_view tag);

}  // namespace storage
