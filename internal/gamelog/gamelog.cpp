#include "internal/gamelog/gamelog.h"

#include <cstdio>
#include <mutex>

#include "internal/osfile/osfile.h"

namespace gamelog {

namespace {

struct Log {
  std::mutex mu;
  std::FILE* file = nullptr;
  std::string path;
};

Log& TheLog() {
  static Log* log = new Log;  // never destroyed: entries may come during exit
  return *log;
}

// The longest log a crash copy takes.
constexpr int64_t MaxCopiedBytes = int64_t{256} << 20;

// Moves what no log can be written to out of the log's place (a pipe,
// which would hold up every entry once full and the crash copy's read for
// ever; a link that leads nowhere or in a loop; a folder), under the name a
// damaged save is kept aside under. A device stays: writes to one do not
// wait (a link to /dev/null is a way to keep no log), and the crash copy
// reads only a regular file. The text of what was done, for the new log;
// "" when nothing was in the way.
base::Result<std::string> ClearLogPlace(const std::string& path) {
  auto kind = osfile::KindOf(path);
  if (!kind) return std::unexpected(kind.error());
  if (*kind != osfile::Kind::Directory && *kind != osfile::Kind::Other) return std::string();
  auto aside = osfile::MoveAside(path);
  if (!aside) {
    return base::Fail("gamelog: open %s: not a regular file, and moving it aside failed: %w", path, aside.error());
  }
  return base::Sprintf("gamelog: %s was not a regular file; it is kept as %s", path, *aside);
}

}  // namespace

base::Result<void> Open(const std::string& path) {
  auto cleared = ClearLogPlace(path);
  if (!cleared) return std::unexpected(cleared.error());
  std::FILE* file = osfile::Open(path, "w+b");
  if (!file) return base::Fail("gamelog: open %s: %s", path, osfile::LastErrorText());
  {
    Log& log = TheLog();
    std::lock_guard lock(log.mu);
    if (log.file) std::fclose(log.file);
    log.file = file;
    log.path = path;
  }
  if (!cleared->empty()) Print(*cleared);
  return {};
}

void Close() {
  Log& log = TheLog();
  std::lock_guard lock(log.mu);
  if (log.file) std::fclose(log.file);
  log.file = nullptr;
  log.path.clear();
}

std::string Path() {
  Log& log = TheLog();
  std::lock_guard lock(log.mu);
  return log.path;
}

std::string FormatEntry(std::string_view text, const std::tm& local) {
  std::string entry = base::Sprintf("%04d/%02d/%02d %02d:%02d:%02d ", local.tm_year + 1900, local.tm_mon + 1,
                                    local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  entry += text;
  if (entry.back() != '\n') entry += '\n';
  return entry;
}

void Print(std::string_view text) {
  const std::tm now = osfile::LocalTime(std::time(nullptr));
  std::string entry = FormatEntry(text, now);
  Log& log = TheLog();
  std::lock_guard lock(log.mu);
  if (log.file != nullptr) {
    const bool written = std::fwrite(entry.data(), 1, entry.size(), log.file) == entry.size();
    if (written && std::fflush(log.file) == 0) return;
    // A full disk or a folder gone: the log goes on on the standard error,
    // which whoever started the program reads, instead of going silent.
    entry = FormatEntry(base::Sprintf("gamelog: writing %s failed: %s; the log goes on on the standard error",
                                      log.path, osfile::LastErrorText()),
                        now) +
            entry;
    std::fclose(log.file);
    log.file = nullptr;
    log.path.clear();
  }
  std::fwrite(entry.data(), 1, entry.size(), stderr);
  std::fflush(stderr);
}

std::string BackupPath(const std::string& log_path, const std::tm& utc) {
  std::string dir = osfile::Dir(log_path);
  std::string base = osfile::Base(log_path);
  size_t dot = base.rfind('.');
  std::string ext = dot == std::string::npos ? "" : base.substr(dot);
  std::string stem = base.substr(0, base.size() - ext.size());
  std::string digits = base::Sprintf("%04d%02d%02d%02d%02d%02d", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                                     utc.tm_hour, utc.tm_min, utc.tm_sec);
  return osfile::Join(dir, base::Sprintf("%s-%s%s", stem, digits, ext));
}

base::Result<void> MakeBackup() {
  std::string path;
  {
    Log& log = TheLog();
    std::lock_guard lock(log.mu);
    if (!log.file) return base::Fail("gamelog: no log file is open");
    std::fflush(log.file);
    path = log.path;
  }
  // Only a regular file is copied: whatever took the log's place since it
  // was opened is not read (a pipe would never end).
  auto bytes = osfile::ReadRegularFile(path, MaxCopiedBytes);
  if (!bytes) return std::unexpected(bytes.error());
  if (!bytes->has_value()) return base::Fail("gamelog: the log %s is gone", path);
  std::string backup = BackupPath(path, osfile::UtcTime(std::time(nullptr)));
  std::FILE* out = osfile::Open(backup, "wb");
  if (!out) return base::Fail("gamelog: create %s: %s", backup, osfile::LastErrorText());
  const auto& data = **bytes;
  bool ok = std::fwrite(data.data(), 1, data.size(), out) == data.size();
  ok = std::fclose(out) == 0 && ok;
  if (!ok) return base::Fail("gamelog: write %s: %s", backup, osfile::LastErrorText());
  return {};
}

}  // namespace gamelog
