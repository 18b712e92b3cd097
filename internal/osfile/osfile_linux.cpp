/*
 * Wraps POSIX and Linux calls for reading, writing, renaming, listing and locking files, and turns
 * a failed system call into an error that names the operation, the path and the system's reason.
 * That reason comes from errno, so the error is built before a descriptor is closed. Both readers
 * share one loop that stops at a limit, and they answer a missing file with an empty optional
 * instead of an error. To replace a file durably, a caller writes a temporary name with
 * WriteFileSynced, then calls Rename, then SyncDir on the folder.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <cerrno>
#include <cstring>

#include "internal/osfile/osfile.h"

namespace osfile {

namespace {

// Reads errno through LastErrorText, so it has to run before any other call that may overwrite it,
// close included.
base::Error Failed(const char* what, const std::string& path) {
  return base::Errorf("osfile: %s %s: %s", what, path, LastErrorText());
}

// Writes all of `bytes` in pieces of at most 256 KiB, retrying short
// writes and interrupted calls.
bool WriteAll(int fd, std::span<const uint8_t> bytes) {
  // Without short writes, 600 KiB go out as 256, 256 and 88 KiB.
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), std::min<size_t>(bytes.size(), 256 * 1024));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // Drops just what the kernel took, so that after a short write the next round goes on at the
    // first unwritten byte.
    bytes = bytes.subspan(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

std::FILE* Open(const std::string& path, const char* mode) { return std::fopen(path.c_str(), mode); }

std::string LastErrorText() { return std::strerror(errno); }

std::tm LocalTime(std::time_t t) {
  std::tm tm{};
  // The _r form fills the caller's struct instead of a static one shared between threads.
  localtime_r(&t, &tm);
  return tm;
}

std::tm UtcTime(std::time_t t) {
  std::tm tm{};
  gmtime_r(&t, &tm);
  return tm;
}

// What stat found, with ENOENT told apart from a link that leads nowhere.
base::Result<Kind> KindOf(const std::string& path) {
  struct stat st {};
  // stat follows links, so a link to a folder counts as a Directory.
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISREG(st.st_mode)) return Kind::Regular;
    if (S_ISDIR(st.st_mode)) return Kind::Directory;
    return S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? Kind::Device : Kind::Other;
  }
  // Links that run in a circle: the name is taken, but it leads to nothing.
  if (errno == ELOOP) return Kind::Other;
  // A parent in the path is not a folder, so nothing can exist below it.
  if (errno == ENOTDIR) return Kind::Missing;
  // Other failures, such as a folder that may not be searched, leave open whether the name exists,
  // so they are errors and not Missing.
  if (errno != ENOENT) return std::unexpected(Failed("stat", path));
  if (::lstat(path.c_str(), &st) == 0) return Kind::Other;  // the link itself is there
  if (errno == ENOENT || errno == ENOTDIR) return Kind::Missing;
  return std::unexpected(Failed("stat", path));
}

namespace {

// Reads the open file until its end or until more than `limit` bytes.
base::Result<std::vector<uint8_t>> ReadAtMost(int fd, const std::string& path, int64_t limit, int64_t sizeHint) {
  // The descriptor stays the caller's to close, on success and on failure.
  std::vector<uint8_t> bytes;
  // The size is a hint (the file may change meanwhile): one allocation for
  // a file that stays as it was.
  bytes.reserve(static_cast<size_t>(std::clamp<int64_t>(sizeHint, 0, limit)));
  uint8_t buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(Failed("read", path));
    }
    if (n == 0) return bytes;
    // Tested before the bytes are added, so the result never grows past the limit. With a limit of
    // 4, a file of 4 bytes passes, because the next read returns 0; a fifth byte fails.
    if (static_cast<int64_t>(bytes.size()) + n > limit) {
      return base::Fail("osfile: read %s: longer than %d bytes", path, limit);
    }
    bytes.insert(bytes.end(), buf, buf + n);
  }
}

}  // namespace

// Gives the contents, an empty optional if nothing has that name, or an error. A folder, a pipe or
// a link that leads nowhere is an error, not a missing file.
base::Result<std::optional<std::vector<uint8_t>>> ReadRegularFile(const std::string& path, int64_t limit) {
  // Without blocking: opening a pipe for reading waits for a writer.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0 && errno == EWOULDBLOCK) {
    // A file that another process holds a lease on (a file server, a sync
    // tool): the open waits until it lets go, as any program's would. Only
    // a leased file answers so; a pipe opens at once without blocking.
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  }
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) {
      // open reports ENOENT for an absent name and for a dangling link alike; KindOf tells the two
      // apart.
      auto kind = KindOf(path);
      if (!kind) return std::unexpected(kind.error());
      if (*kind == Kind::Missing) return std::optional<std::vector<uint8_t>>();
      return base::Fail("osfile: read %s: a link that leads nowhere", path);
    }
    return std::unexpected(Failed("open", path));
  }
  // Asks about the open descriptor and not the path, so the answer holds for the file that will be
  // read even if the name now leads elsewhere.
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    auto err = Failed("stat", path);
    ::close(fd);
    return std::unexpected(err);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    if (S_ISDIR(st.st_mode)) return base::Fail("osfile: read %s: is a directory", path);
    return base::Fail("osfile: read %s: not a regular file (a pipe, a device or a socket)", path);
  }
  // Refuses a long file before reading it; ReadAtMost still counts, since the file may grow after
  // this look.
  if (st.st_size > limit) {
    ::close(fd);
    return base::Fail("osfile: read %s: %d bytes, longer than %d", path, static_cast<int64_t>(st.st_size), limit);
  }
  auto bytes = ReadAtMost(fd, path, limit, st.st_size);
  ::close(fd);
  if (!bytes) return std::unexpected(bytes.error());
  return std::optional(std::move(*bytes));
}

// Has no limit and also reads pipes and devices, so the open or a read may wait. A dangling link
// counts as missing here, while ENOTDIR is an error.
base::Result<std::optional<std::vector<uint8_t>>> ReadFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return std::optional<std::vector<uint8_t>>();
    return std::unexpected(Failed("open", path));
  }
  struct stat st {};
  // A failed fstat is not fatal: it costs the folder check and the size hint, and reading goes on.
  const bool known = ::fstat(fd, &st) == 0;
  if (known && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return base::Fail("osfile: read %s: is a directory", path);
  }
  auto bytes = ReadAtMost(fd, path, std::numeric_limits<int64_t>::max(), known && S_ISREG(st.st_mode) ? st.st_size : 0);
  ::close(fd);
  if (!bytes) return std::unexpected(bytes.error());
  return std::optional(std::move(*bytes));
}

// Makes each prefix that ends before a slash, then the whole: "a/b" gives mkdir "a", then "a/b".
// Starting at 1 keeps the leading slash of "/a" from yielding an empty part.
base::Result<void> MakeDirs(const std::string& dir) {
  if (dir.empty()) return {};
  for (size_t i = 1; i <= dir.size(); ++i) {
    if (i != dir.size() && dir[i] != '/') continue;
    std::string part = dir.substr(0, i);
    // EEXIST also comes back when the name belongs to a file, which is why the result is checked
    // with stat after the loop.
    if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return std::unexpected(Failed("mkdir", part));
  }
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0) return std::unexpected(Failed("mkdir", dir));
  if (!S_ISDIR(st.st_mode)) return base::Fail("osfile: mkdir %s: not a directory", dir);
  return {};
}

// An existing file is emptied before the first byte is written, so an error can leave it partly
// written.
base::Result<void> WriteFileSynced(const std::string& path, std::span<const uint8_t> bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return std::unexpected(Failed("create", path));
  if (!WriteAll(fd, bytes)) {
    auto err = Failed("write", path);
    ::close(fd);
    return std::unexpected(err);
  }
  // Waits for the contents to reach the device. The folder entry of a new file is SyncDir's task.
  if (::fsync(fd) != 0) {
    auto err = Failed("fsync", path);
    ::close(fd);
    return std::unexpected(err);
  }
  if (::close(fd) != 0) return std::unexpected(Failed("close", path));
  return {};
}

// Follows links, so a dangling one does not exist for this function, whereas KindOf calls it
// Other.
base::Result<bool> Exists(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) return true;
  if (errno == ENOENT) return false;
  return std::unexpected(Failed("stat", path));
}

// A name that is already gone counts as success, so removing twice is fine.
base::Result<void> Remove(const std::string& path) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return std::unexpected(Failed("remove", path));
  return {};
}

base::Result<void> Link(const std::string& from, const std::string& to) {
  if (::link(from.c_str(), to.c_str()) != 0) return std::unexpected(Failed("link", from + " to " + to));
  return {};
}

base::Result<void> Rename(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return std::unexpected(Failed("rename", from + " to " + to));
  return {};
}

// True means moved, false that the name was taken and both files stay as they were.
base::Result<bool> RenameNoReplace(const std::string& from, const std::string& to) {
  // The kernel checks and renames in one step, so no other process can take the name in between.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno == EEXIST) return false;
  if (errno != EINVAL && errno != ENOSYS) return std::unexpected(Failed("rename", from + " to " + to));
  // A file system without the flag: looked up first, which leaves a moment
  // in which another process may take the name.
  struct stat st {};
  // lstat, so that a dangling link also counts as a taken name.
  if (::lstat(to.c_str(), &st) == 0) return false;
  if (::rename(from.c_str(), to.c_str()) != 0) return std::unexpected(Failed("rename", from + " to " + to));
  return true;
}

base::Result<std::vector<std::string>> ListDir(const std::string& dir) {
  std::string name = dir.empty() ? "." : dir;
  DIR* folder = ::opendir(name.c_str());
  if (folder == nullptr) return std::unexpected(Failed("open", name));
  std::vector<std::string> names;
  // readdir returns null both at the end and on an error, and only errno tells which. It is
  // therefore cleared before each call.
  errno = 0;
  while (const dirent* entry = ::readdir(folder)) {
    std::string_view entryName = entry->d_name;
    if (entryName != "." && entryName != "..") names.emplace_back(entryName);
    errno = 0;
  }
  auto err = errno != 0 ? std::optional(Failed("read", name)) : std::nullopt;
  ::closedir(folder);
  if (err) return std::unexpected(*err);
  return names;
}

base::Result<void> SyncDir(const std::string& dir) {
  // Dir gives "" for a bare name, which stands for the current folder.
  std::string name = dir.empty() ? "." : dir;
  int fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(Failed("open", name));
  int rc = ::fsync(fd);
  auto err = rc != 0 ? std::optional(Failed("fsync", name)) : std::nullopt;
  ::close(fd);
  if (err) return std::unexpected(*err);
  return {};
}

// Closing the descriptor gives up the flock; the reset handle makes a second call do nothing.
void FileLock::Release() {
  if (handle_ != NoHandle) ::close(static_cast<int>(handle_));
  handle_ = NoHandle;
}

base::Result<FileLock> TryLockFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return std::unexpected(Failed("open", path));
  // flock, not fcntl: its lock belongs to the open file, so that two opens
  // in one process exclude each other as two processes do.
  int rc;
  do {
    rc = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    // Kept before Failed and close run, since either may change errno.
    const bool busy = errno == EWOULDBLOCK;
    auto err = Failed("lock", path);
    ::close(fd);
    // A lock held elsewhere is an ordinary answer: a FileLock that holds nothing.
    if (busy) return FileLock();
    return std::unexpected(err);
  }
  return FileLock(fd);
}

int64_t ProcessID() { return ::getpid(); }

base::Result<std::string> UserCacheDir() {
  // A relative $XDG_CACHE_HOME is to be ignored (XDG base directories).
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg != nullptr && xdg[0] == '/') return std::string(xdg);
  const char* home = std::getenv("HOME");
  // An empty $HOME counts as unset; otherwise the result would be "/.cache" in the root.
  if (home == nullptr || home[0] == '\0') return base::Fail("osfile: neither $XDG_CACHE_HOME nor $HOME is defined");
  return std::string(home) + "/.cache";
}

// "a/b" gives "a", "/a" gives "/", and "name" gives "".
std::string Dir(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Without a slash rfind returns npos, and npos + 1 wraps to 0, so the whole name is kept.
std::string Base(const std::string& path) { return path.substr(path.rfind('/') + 1); }

std::string Join(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  if (a.back() == '/') return a + b;
  return a + "/" + b;
}

}  // namespace osfile
