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

class Files {
 public:
  virtual ~Files() = default;
  virtual base::Result<std::optional<std::vector<uint8_t>>> Read(const std::string& path);
  virtual base::Result<void> MakeDirs(const std::string& dir);
  virtual base::Result<void> WriteSynced(const std::string& path, std::span<const uint8_t> bytes);
  virtual base::Result<bool> Exists(const std::string& path);
  virtual base::Result<bool> IsDirectory(const std::string& path);
  virtual base::Result<void> Remove(const std::string& path);
  virtual base::Result<void> Link(const std::string& from, const std::string& to);
  virtual base::Result<void> Rename(const std::string& from, const std::string& to);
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
