/*
 * Carries out the osfile functions with Win32 calls. Paths come in as UTF-8 and are widened for
 * the W functions, and names from the system are narrowed on the way back. Failure reasons come
 * from GetLastError, which has to be read before the next call, such as CloseHandle, can change
 * it. Reading checks the kind of file first and then runs a shared loop up to a limit. Rename
 * waits out other programs that hold the target, and a FileLock owns the handle its lock belongs
 * to.
 */
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <cerrno>
#include <cstring>

#include "internal/osfile/osfile.h"
#include "internal/osfile/wide_windows.h"

namespace osfile {

// Converts in two calls: the first, without a buffer, returns the length and the second fills it.
// The length is passed explicitly, so no terminator is counted. Empty text returns early because
// MultiByteToWideChar fails on a length of 0.
std::wstring Widen(const std::string& text) {
  if (text.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return wide;
}

std::string Narrow(const wchar_t* text) {
  // The length -1 means "up to the terminator", which is then counted too: "ab" gives n = 3 and a
  // string of 2.
  int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  // 1 is the terminator alone and 0 a failed conversion; both give an empty string.
  if (n <= 1) return {};
  std::string narrow(static_cast<size_t>(n - 1), '\0');
  // The terminator lands on the string's own closing null, right after its n - 1 characters.
  WideCharToMultiByte(CP_UTF8, 0, text, -1, narrow.data(), n, nullptr, nullptr);
  return narrow;
}

namespace {

// With ALLOCATE_BUFFER the system allocates the text and stores its address in the pointer, hence
// the cast of &text and the LocalFree. The period and line break that system messages end with are
// cut off, so that the text fits into a longer message.
std::string SystemErrorText(DWORD code) {
  char* text = nullptr;
  DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  // A code without a system message still gives a usable text, for example "error 1234".
  std::string out = n ? std::string(text, n) : base::Sprintf("error %d", static_cast<int64_t>(code));
  if (text) LocalFree(text);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == '.')) out.pop_back();
  return out;
}

// Reads GetLastError, so it must come straight after the failed call and before any CloseHandle.
base::Error Failed(const char* what, const std::string& path) {
  return base::Errorf("osfile: %s %s: %s", what, path, SystemErrorText(GetLastError()));
}

// The first code means that the last name is absent, the second that a folder on the way to it is.
bool IsMissing(DWORD code) { return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND; }

}  // namespace

std::FILE* Open(const std::string& path, const char* mode) {
  return _wfopen(Widen(path).c_str(), Widen(mode).c_str());
}

// Reads errno, which the C runtime sets for Open. Failures of Win32 calls go through
// SystemErrorText instead.
std::string LastErrorText() { return std::strerror(errno); }

std::tm LocalTime(std::time_t t) {
  std::tm tm{};
  // Microsoft's localtime_s takes the result first and the time second, the reverse of
  // localtime_r.
  localtime_s(&tm, &t);
  return tm;
}

std::tm UtcTime(std::time_t t) {
  std::tm tm{};
  gmtime_s(&tm, &t);
  return tm;
}

namespace {

// Opens what the name leads to (through links and junctions) for reading,
// a folder too.
HANDLE OpenFollowing(const std::string& path, DWORD access) {
  // BACKUP_SEMANTICS is what lets CreateFileW open a folder. Sharing everything keeps this handle
  // from getting in the way of others who read, write or delete the file.
  return CreateFileW(Widen(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// The kind of what an open handle leads to.
Kind KindOfHandle(HANDLE file) {
  const DWORD type = GetFileType(file);
  if (type == FILE_TYPE_CHAR) return Kind::Device;  // a console, NUL, a serial port
  if (type != FILE_TYPE_DISK) return Kind::Other;   // a pipe
  BY_HANDLE_FILE_INFORMATION info{};
  // If the handle cannot be queried the kind is Other, which makes ReadRegularFile refuse it.
  if (!GetFileInformationByHandle(file, &info)) return Kind::Other;
  return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? Kind::Directory : Kind::Regular;
}

// Reads the open file until its end or until more than `limit` bytes.
base::Result<std::vector<uint8_t>> ReadAtMost(HANDLE file, const std::string& path, int64_t limit) {
  // The handle stays the caller's to close, on success and on failure.
  std::vector<uint8_t> bytes;
  // The size is a hint (the file may change meanwhile): one allocation for
  // a file that stays as it was.
  if (LARGE_INTEGER size{}; GetFileSizeEx(file, &size)) {
    bytes.reserve(static_cast<size_t>(std::clamp<int64_t>(size.QuadPart, 0, limit)));
  }
  uint8_t buf[65536];
  for (;;) {
    DWORD n = 0;
    // The leading :: picks the Win32 function; plain ReadFile would find the one of this
    // namespace.
    if (!::ReadFile(file, buf, sizeof buf, &n, nullptr)) return std::unexpected(Failed("read", path));
    if (n == 0) return bytes;
    // Tested before the bytes are added: a file of exactly `limit` bytes passes, since the next
    // read returns 0, and one byte more fails.
    if (static_cast<int64_t>(bytes.size()) + n > limit) {
      return base::Fail("osfile: read %s: longer than %d bytes", path, limit);
    }
    bytes.insert(bytes.end(), buf, buf + n);
  }
}

}  // namespace

base::Result<Kind> KindOf(const std::string& path) {
  // The attributes are those of the name itself: for a link they describe the link, not its
  // target.
  const DWORD attrs = GetFileAttributesW(Widen(path).c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES) {
    if (IsMissing(GetLastError())) return Kind::Missing;
    return std::unexpected(Failed("stat", path));
  }
  // Anything but a reparse point is settled by its attributes alone, without opening it.
  if (!(attrs & FILE_ATTRIBUTE_REPARSE_POINT)) {
    return (attrs & FILE_ATTRIBUTE_DIRECTORY) ? Kind::Directory : Kind::Regular;
  }
  // A link or a junction: what it leads to, if it leads anywhere.
  HANDLE file = OpenFollowing(path, 0);
  // The link is there but cannot be followed, so it is Other and not Missing. The access of 0 asks
  // for no right to read the contents.
  if (file == INVALID_HANDLE_VALUE) return Kind::Other;
  const Kind kind = KindOfHandle(file);
  CloseHandle(file);
  return kind;
}

base::Result<std::optional<std::vector<uint8_t>>> ReadRegularFile(const std::string& path, int64_t limit) {
  // Looks at the name before opening it, so that a folder or a dangling link gets its own message.
  auto kind = KindOf(path);
  if (!kind) return std::unexpected(kind.error());
  if (*kind == Kind::Missing) return std::optional<std::vector<uint8_t>>();
  if (*kind == Kind::Directory) return base::Fail("osfile: read %s: is a directory", path);
  if (*kind != Kind::Regular) {
    return base::Fail("osfile: read %s: not a regular file (a link that leads nowhere, a pipe or a device)", path);
  }
  HANDLE file = OpenFollowing(path, GENERIC_READ);
  if (file == INVALID_HANDLE_VALUE) {
    // The file may have been removed since KindOf saw it; that counts as missing too.
    if (IsMissing(GetLastError())) return std::optional<std::vector<uint8_t>>();
    return std::unexpected(Failed("open", path));
  }
  // Looked at again on the handle: the name may have changed meanwhile.
  if (KindOfHandle(file) != Kind::Regular) {
    CloseHandle(file);
    return base::Fail("osfile: read %s: not a regular file", path);
  }
  // Refuses a long file before reading it; ReadAtMost counts again in case it grows.
  if (LARGE_INTEGER size{}; GetFileSizeEx(file, &size) && size.QuadPart > limit) {
    CloseHandle(file);
    return base::Fail("osfile: read %s: %d bytes, longer than %d", path, static_cast<int64_t>(size.QuadPart), limit);
  }
  auto bytes = ReadAtMost(file, path, limit);
  CloseHandle(file);
  if (!bytes) return std::unexpected(bytes.error());
  return std::optional(std::move(*bytes));
}

base::Result<std::optional<std::vector<uint8_t>>> ReadFile(const std::string& path) {
  // Without BACKUP_SEMANTICS the open below would refuse a folder with a mere "access denied", so
  // folders are picked out first.
  DWORD attrs = GetFileAttributesW(Widen(path).c_str());
  if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY)) {
    return base::Fail("osfile: read %s: is a directory", path);
  }
  HANDLE file = CreateFileW(Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    if (IsMissing(GetLastError())) return std::optional<std::vector<uint8_t>>();
    return std::unexpected(Failed("open", path));
  }
  auto bytes = ReadAtMost(file, path, std::numeric_limits<int64_t>::max());
  CloseHandle(file);
  if (!bytes) return std::unexpected(bytes.error());
  return std::optional(std::move(*bytes));
}

base::Result<void> MakeDirs(const std::string& dir) {
  if (dir.empty()) return {};
  for (size_t i = 1; i <= dir.size(); ++i) {
    // Either slash ends a part, so "a/b\c" makes "a", "a/b" and "a/b\c".
    if (i != dir.size() && dir[i] != '/' && dir[i] != '\\') continue;
    std::string part = dir.substr(0, i);
    // For "C:\a\b" the parts are "C:", which is skipped, then "C:\a" and "C:\a\b".
    if (part.size() == 2 && part[1] == ':') continue;  // a drive letter
    // The name may belong to a file and still give ERROR_ALREADY_EXISTS; the attributes after the
    // loop settle that.
    if (!CreateDirectoryW(Widen(part).c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
      return std::unexpected(Failed("mkdir", part));
    }
  }
  DWORD attrs = GetFileAttributesW(Widen(dir).c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES) return std::unexpected(Failed("mkdir", dir));
  if (!(attrs & FILE_ATTRIBUTE_DIRECTORY)) return base::Fail("osfile: mkdir %s: not a directory", dir);
  return {};
}

base::Result<void> WriteFileSynced(const std::string& path, std::span<const uint8_t> bytes) {
  // A share mode of 0 keeps others from opening the file while it is written. CREATE_ALWAYS
  // empties an existing file at once, so an error can leave it partly written.
  HANDLE file = CreateFileW(Widen(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::unexpected(Failed("create", path));
  while (!bytes.empty()) {
    // WriteFile takes a 32-bit count, so larger contents are split: 3 GiB go out in three pieces
    // of 1 GiB.
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1 << 30));
    DWORD n = 0;
    if (!WriteFile(file, bytes.data(), chunk, &n, nullptr)) {
      auto err = Failed("write", path);
      CloseHandle(file);
      return std::unexpected(err);
    }
    bytes = bytes.subspan(n);
  }
  // Waits until the contents have left the system's cache, so it must come before the handle is
  // closed.
  if (!FlushFileBuffers(file)) {
    auto err = Failed("flush", path);
    CloseHandle(file);
    return std::unexpected(err);
  }
  CloseHandle(file);
  return {};
}

base::Result<bool> Exists(const std::string& path) {
  // Does not follow links, so a link that leads nowhere exists for this function.
  if (GetFileAttributesW(Widen(path).c_str()) != INVALID_FILE_ATTRIBUTES) return true;
  if (IsMissing(GetLastError())) return false;
  return std::unexpected(Failed("stat", path));
}

base::Result<void> Remove(const std::string& path) {
  // A name that is already gone counts as success, so removing twice is fine.
  if (!DeleteFileW(Widen(path).c_str()) && !IsMissing(GetLastError())) return std::unexpected(Failed("remove", path));
  return {};
}

base::Result<void> Link(const std::string& from, const std::string& to) {
  // CreateHardLinkW takes the new name first and the existing file second.
  if (!CreateHardLinkW(Widen(to).c_str(), Widen(from).c_str(), nullptr)) {
    return std::unexpected(Failed("link", from + " to " + to));
  }
  return {};
}

// Windows refuses to replace a file that someone has open (a second
// instance of the game reading it, a virus scanner, the cloud client) even
// when they share it for deletion; they let go within moments, so the
// rename is tried again for a while.
base::Result<void> Rename(const std::string& from, const std::string& to) {
  const std::wstring source = Widen(from), target = Widen(to);
  DWORD waited = 0, pause = 1;
  while (!MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    // Saved at once, because Sleep and the code that builds the message may change the last error.
    const DWORD code = GetLastError();
    // Access denied can also be lasting, for example for want of rights; the limit on waiting then
    // ends the loop with that error.
    const bool held = code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION;
    if (!held || waited >= RenameRetryMilliseconds) {
      return base::Fail("osfile: rename %s to %s: %s", from, to, SystemErrorText(code));
    }
    Sleep(pause);
    waited += pause;
    // The pauses run 1, 2, 4, 8, 16, 32 and then 50 ms each: short for a brief hold, without
    // spinning on a longer one. Since the limit is tested before a pause, the waits add up to less
    // than 50 ms beyond it.
    pause = std::min<DWORD>(pause * 2, 50);
  }
  return {};
}

base::Result<bool> RenameNoReplace(const std::string& from, const std::string& to) {
  // Without MOVEFILE_REPLACE_EXISTING the move refuses a name that is taken.
  if (MoveFileExW(Widen(from).c_str(), Widen(to).c_str(), MOVEFILE_WRITE_THROUGH)) return true;
  const DWORD code = GetLastError();
  // A taken name is an answer, not an error, and it is not retried as in Rename.
  if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS) return false;
  return base::Fail("osfile: rename %s to %s: %s", from, to, SystemErrorText(code));
}

base::Result<std::vector<std::string>> ListDir(const std::string& dir) {
  // FindFirstFileW wants a pattern and not a folder; an empty dir becomes ".\*".
  const std::string pattern = Join(dir.empty() ? "." : dir, "*");
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW(Widen(pattern).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return std::unexpected(Failed("open", dir));
  std::vector<std::string> names;
  // FindFirstFileW has already delivered the first entry, so it is handled before the next is
  // asked for.
  do {
    std::string name = Narrow(found.cFileName);
    if (name != "." && name != "..") names.push_back(std::move(name));
  } while (FindNextFileW(search, &found));
  // The loop ends both after the last entry and on an error. The code tells which, and it must be
  // read before FindClose.
  const DWORD code = GetLastError();
  FindClose(search);
  if (code != ERROR_NO_MORE_FILES) {
    return base::Fail("osfile: read %s: %s", dir, SystemErrorText(code));
  }
  return names;
}

// Windows has no way to flush a folder's entries; MoveFileEx's write-through
// flag above already waits for the rename to reach the disk.
base::Result<void> SyncDir(const std::string&) { return {}; }

// Closing the handle gives up the lock; the reset handle makes a second call do nothing.
void FileLock::Release() {
  if (handle_ != NoHandle) CloseHandle(reinterpret_cast<HANDLE>(handle_));
  handle_ = NoHandle;
}

base::Result<FileLock> TryLockFile(const std::string& path) {
  HANDLE file = CreateFileW(Widen(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::unexpected(Failed("open", path));
  // The first byte stands for the whole file; a lock belongs to its handle,
  // so that two opens in one process exclude each other as two processes do.
  OVERLAPPED at{};
  // Locks 1 byte at offset 0, where the zeroed OVERLAPPED points. A lock may reach past the end of
  // a file, so an empty one works as well.
  if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
    const DWORD code = GetLastError();
    CloseHandle(file);
    // Held by someone else: a FileLock without a handle, not an error.
    if (code == ERROR_LOCK_VIOLATION || code == ERROR_IO_PENDING) return FileLock();
    return base::Fail("osfile: lock %s: %s", path, SystemErrorText(code));
  }
  // The handle stays open and passes to the FileLock, as closing it would end the lock.
  return FileLock(reinterpret_cast<intptr_t>(file));
}

int64_t ProcessID() { return static_cast<int64_t>(GetCurrentProcessId()); }

base::Result<std::string> UserCacheDir() {
  const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
  // The doubled percent signs print as single ones, since this is a format string.
  if (local == nullptr || local[0] == L'\0') return base::Fail("osfile: %%LocalAppData%% is not defined");
  return Narrow(local);
}

// Cuts at the last slash of either kind: "a/b\c" gives "a/b", and "\a" gives "\", keeping the
// slash that was used.
std::string Dir(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return "";
  return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

// Without a slash the search returns npos, and npos + 1 wraps to 0, so the whole name is kept.
std::string Base(const std::string& path) { return path.substr(path.find_last_of("/\\") + 1); }

std::string Join(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  // A slash of either kind at the end is enough; a backslash is added only when there is none.
  if (a.back() == '/' || a.back() == '\\') return a + b;
  return a + "\\" + b;
}

}  // namespace osfile
