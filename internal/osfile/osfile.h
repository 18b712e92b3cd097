// The few operating-system services the runtime's files need and the two
// targets spell differently: opening a file by a UTF-8 path, file-system
// calls on such paths, advisory file locks, the process's number, and the
// local and UTC calendar time.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/error.h"

namespace osfile {

// fopen with a UTF-8 path (the Windows build converts it to UTF-16);
// nullptr with errno set on failure.
std::FILE* Open(const std::string& path, const char* mode);

// The text of the last failed system call of this thread (errno, or
// GetLastError on Windows for the calls that set it).
std::string LastErrorText();

// The calendar time of a moment in the local time zone and in UTC.
std::tm LocalTime(std::time_t t);
std::tm UtcTime(std::time_t t);

// The whole contents of a file; nothing when it does not exist.
base::Result<std::optional<std::vector<uint8_t>>> ReadFile(const std::string& path);
// What has a name, the name followed where it is a link. Device is a
// character or block device (/dev/null, /dev/zero); Other is a link that
// leads nowhere or in a loop, a pipe, a socket. A name under a parent that
// is not a folder is Missing: nothing can have it.
enum class Kind { Missing, Regular, Directory, Device, Other };
base::Result<Kind> KindOf(const std::string& path);
// The whole contents of a regular file of at most `limit` bytes; nothing
// when nothing has the name. Anything else in its place (a folder, a
// device, Kind::Other) is an error, found without waiting on it (a pipe is not read),
// and so is a longer file, of which no more than `limit` bytes and one are
// read. A regular file that another process holds a lease on is waited
// for, as its open waits.
base::Result<std::optional<std::vector<uint8_t>>> ReadRegularFile(const std::string& path, int64_t limit);
// Creates `dir` and every missing parent (0755).
base::Result<void> MakeDirs(const std::string& dir);
// Creates or truncates `path` (0644), writes all of `bytes` and flushes
// them to the disk before returning.
base::Result<void> WriteFileSynced(const std::string& path, std::span<const uint8_t> bytes);
// True when something exists at `path`.
base::Result<bool> Exists(const std::string& path);
// Removes a file; a missing file is no error.
base::Result<void> Remove(const std::string& path);
// A second name for an existing file (a hard link).
base::Result<void> Link(const std::string& from, const std::string& to);
// Renames `from` to `to`, atomically replacing a file named `to`. On
// Windows, where a file that another process has open cannot be replaced,
// the rename is tried again for up to RenameRetryMilliseconds.
base::Result<void> Rename(const std::string& from, const std::string& to);
inline constexpr int64_t RenameRetryMilliseconds = 2000;
// Renames `from` to `to` unless something has the name `to`: false then,
// and nothing is renamed. A link is renamed itself, never what it leads to.
base::Result<bool> RenameNoReplace(const std::string& from, const std::string& to);
// The name a damaged file is kept aside under: "<path>.damaged-<UTC
// digits>", and for the second and later tries in one second
// "<path>.damaged-<UTC digits>-<try>".
std::string AsideName(const std::string& path, const std::tm& utc, int64_t attempt);
// Renames what has the name `path` (a link itself) to the first AsideName
// of the current second that nothing has, so that no file kept aside before
// is replaced; the name it took. An error when the rename fails or when
// MaxAsideAttempts names of the second are taken.
base::Result<std::string> MoveAside(const std::string& path);
inline constexpr int64_t MaxAsideAttempts = 1000;
// The names of a folder's entries, "." and ".." left out, in no order.
base::Result<std::vector<std::string>> ListDir(const std::string& dir);
// Flushes a folder's entries (names created, renamed or removed) to the
// disk; nothing to do where the system has no such call.
base::Result<void> SyncDir(const std::string& dir);

// An exclusive advisory lock on a file (flock on Linux, LockFileEx on
// Windows), held until the object is destroyed or the process ends. It
// keeps out only those who ask for the same lock: other processes and
// other FileLock objects of this process.
class FileLock {
 public:
  FileLock() = default;  // holds nothing
  FileLock(FileLock&& other) noexcept : handle_(other.handle_) { other.handle_ = NoHandle; }
  FileLock& operator=(FileLock&& other) noexcept {
    if (this != &other) {
      Release();
      handle_ = other.handle_;
      other.handle_ = NoHandle;
    }
    return *this;
  }
  ~FileLock() { Release(); }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  bool Held() const { return handle_ != NoHandle; }

 private:
  friend base::Result<FileLock> TryLockFile(const std::string& path);
  static constexpr intptr_t NoHandle = -1;  // also Windows' INVALID_HANDLE_VALUE
  explicit FileLock(intptr_t handle) : handle_(handle) {}
  void Release();  // closes the lock file, which lets go of the lock

  intptr_t handle_ = NoHandle;  // the open lock file: a descriptor or a HANDLE
};

// Opens `path`, creating it (0644) when missing, and takes its lock without
// waiting: a lock that is held, or one that is not when another holder has
// it. Errors are those of opening and of locking itself (a file system
// without locks).
base::Result<FileLock> TryLockFile(const std::string& path);

// This process's number (getpid, GetCurrentProcessId).
int64_t ProcessID();

// The user's folder for cached data: $XDG_CACHE_HOME, else $HOME/.cache on
// Linux; %LOCALAPPDATA% on Windows. An error when the environment names
// none.
base::Result<std::string> UserCacheDir();

// The folder of a path ("" for a bare name), its last element, and a path
// joined from parts with the platform's separator.
std::string Dir(const std::string& path);
std::string Base(const std::string& path);
std::string Join(const std::string& a, const std::string& b);

}  // namespace osfile
