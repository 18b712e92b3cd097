// The file operations the saves go through. Tests replace them to make any
// one operation fail and show what a failure at that step leaves on disk.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/error.h"
#include "internal/osfile/osfile.h"

namespace storage {

// The longest file a read takes: every save of this game is far smaller, so
// a longer one (a file of many GB, a link to an endless device) is damage,
// and the read stops there instead of filling the memory.
inline constexpr int64_t MaxFileBytes = int64_t{64} << 20;

class Files {
 public:
  virtual ~Files() = default;
  // A regular file of at most MaxFileBytes (osfile::ReadRegularFile).
  virtual base::Result<std::optional<std::vector<uint8_t>>> Read(const std::string& path);
  virtual base::Result<osfile::Kind> KindOf(const std::string& path);
  virtual base::Result<void> MakeDirs(const std::string& dir);
  virtual base::Result<void> WriteSynced(const std::string& path, std::span<const uint8_t> bytes);
  virtual base::Result<bool> Exists(const std::string& path);
  virtual base::Result<void> Remove(const std::string& path);
  virtual base::Result<void> Link(const std::string& from, const std::string& to);
  virtual base::Result<void> Rename(const std::string& from, const std::string& to);
  // osfile::MoveAside: the name the file now has.
  virtual base::Result<std::string> MoveAside(const std::string& path);
  virtual base::Result<void> SyncDir(const std::string& dir);
  virtual base::Result<std::vector<std::string>> List(const std::string& dir);
  // The lock of a lock file, taken without waiting (osfile::TryLockFile).
  virtual base::Result<osfile::FileLock> TryLock(const std::string& path);
  // The pause between two tries of a lock that another process holds.
  virtual void Sleep(int64_t milliseconds);
};

// Makes `files` the operations of every later read and write (nullptr: the
// system's again). The caller keeps it alive while it is in use.
void SetFiles(Files* files);

}  // namespace storage
