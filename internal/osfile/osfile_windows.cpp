#include <windows.h>

#include <cerrno>
#include <cstring>

#include "internal/osfile/osfile.h"

namespace osfile {

namespace {

std::wstring Widen(const std::string& text) {
  if (text.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return wide;
}

std::string SystemErrorText(DWORD code) {
  char* text = nullptr;
  DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string out = n ? std::string(text, n) : base::Sprintf("error %d", static_cast<int64_t>(code));
  if (text) LocalFree(text);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == '.')) out.pop_back();
  return out;
}

base::Error Failed(const char* what, const std::string& path) {
  return base::Errorf("osfile: %s %s: %s", what, path, SystemErrorText(GetLastError()));
}

bool IsMissing(DWORD code) { return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND; }

}  // namespace

std::FILE* Open(const std::string& path, const char* mode) {
  return _wfopen(Widen(path).c_str(), Widen(mode).c_str());
}

std::string LastErrorText() { return std::strerror(errno); }

std::tm LocalTime(std::time_t t) {
  std::tm tm{};
  localtime_s(&tm, &t);
  return tm;
}

std::tm UtcTime(std::time_t t) {
  std::tm tm{};
  gmtime_s(&tm, &t);
  return tm;
}

base::Result<std::optional<std::vector<uint8_t>>> ReadFile(const std::string& path) {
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
  std::vector<uint8_t> bytes;
  uint8_t buf[65536];
  for (;;) {
    DWORD n = 0;
    if (!::ReadFile(file, buf, sizeof buf, &n, nullptr)) {
      auto err = Failed("read", path);
      CloseHandle(file);
      return std::unexpected(err);
    }
    if (n == 0) break;
    bytes.insert(bytes.end(), buf, buf + n);
  }
  CloseHandle(file);
  return std::optional(std::move(bytes));
}

base::Result<void> MakeDirs(const std::string& dir) {
  if (dir.empty()) return {};
  for (size_t i = 1; i <= dir.size(); ++i) {
    if (i != dir.size() && dir[i] != '/' && dir[i] != '\\') continue;
    std::string part = dir.substr(0, i);
    if (part.size() == 2 && part[1] == ':') continue;  // a drive letter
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
  HANDLE file = CreateFileW(Widen(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::unexpected(Failed("create", path));
  while (!bytes.empty()) {
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1 << 30));
    DWORD n = 0;
    if (!WriteFile(file, bytes.data(), chunk, &n, nullptr)) {
      auto err = Failed("write", path);
      CloseHandle(file);
      return std::unexpected(err);
    }
    bytes = bytes.subspan(n);
  }
  if (!FlushFileBuffers(file)) {
    auto err = Failed("flush", path);
    CloseHandle(file);
    return std::unexpected(err);
  }
  CloseHandle(file);
  return {};
}

base::Result<bool> Exists(const std::string& path) {
  if (GetFileAttributesW(Widen(path).c_str()) != INVALID_FILE_ATTRIBUTES) return true;
  if (IsMissing(GetLastError())) return false;
  return std::unexpected(Failed("stat", path));
}

base::Result<void> Remove(const std::string& path) {
  if (!DeleteFileW(Widen(path).c_str()) && !IsMissing(GetLastError())) return std::unexpected(Failed("remove", path));
  return {};
}

base::Result<void> Link(const std::string& from, const std::string& to) {
  if (!CreateHardLinkW(Widen(to).c_str(), Widen(from).c_str(), nullptr)) {
    return std::unexpected(Failed("link", from + " to " + to));
  }
  return {};
}

base::Result<void> Rename(const std::string& from, const std::string& to) {
  if (!MoveFileExW(Widen(from).c_str(), Widen(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return std::unexpected(Failed("rename", from + " to " + to));
  }
  return {};
}

// Windows has no way to flush a folder's entries; MoveFileEx's write-through
// flag above already waits for the rename to reach the disk.
base::Result<void> SyncDir(const std::string&) { return {}; }

std::string Dir(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return "";
  return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

std::string Base(const std::string& path) { return path.substr(path.find_last_of("/\\") + 1); }

std::string Join(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  if (a.back() == '/' || a.back() == '\\') return a + b;
  return a + "\\" + b;
}

}  // namespace osfile
