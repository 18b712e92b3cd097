// The program's one log. Every entry is one call: the local date and time
// as "2006/01/02 15:04:05", a blank, the text, and a line break when the
// text has none (a text may span lines, as a crash entry's stack does).
// Until a log file is opened, entries go to the standard error; so do they
// once a write to the file fails (a full disk), after an entry that says so.
//
//   gamelog::Open(localFolder + "/game.log");
//   gamelog::Printf("build version: %s", version);
//
// After a fault the log is copied beside itself under its base name, a
// hyphen, the UTC time in fourteen digits and its extension
// ("game-20261216013000.log"). Safe to call from any thread.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/format.h"

namespace gamelog {

// Opens `path` for the log, created or truncated. Later entries go there.
// What cannot take a log in its place (a pipe, a link that leads nowhere
// or in a loop, a folder) is moved aside first, as a damaged save is, and
// the log's first entry says so; a device is written to as it is.
base::Result<void> Open(const std::string& path);
// Closes the log file; later entries go to the standard error.
void Close();
// The open log's path, or "" when entries go to the standard error.
std::string Path();

void Print(std::string_view text);

template <class... Args>
void Printf(std::string_view format, const Args&... args) {
  Print(base::Sprintf(format, args...));
}

// One entry as it is written, for a given local time.
std::string FormatEntry(std::string_view text, const std::tm& local);
// The crash backup's path for a log path at a UTC time.
std::string BackupPath(const std::string& log_path, const std::tm& utc);
// Copies the open log to its backup path at the current UTC time, when it
// is still a regular file. The log stays open; entries written so far are
// flushed first.
base::Result<void> MakeBackup();

}  // namespace gamelog
