#include <windows.h>

#include <string>

#include "base/fatal.h"
#include "internal/steamworks/library.h"

namespace steamworks {

namespace {

std::wstring ExecutableFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return L".";
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  return path.substr(0, path.find_last_of(L"\\/"));
}

}  // namespace

void* Library() {
  static void* library = [] {
    std::wstring path = ExecutableFolder() + L"\\steam_api64.dll";
    HMODULE handle = LoadLibraryW(path.c_str());
    if (!handle) base::Fatalf("steamworks: loading steam_api64.dll failed: error %d", static_cast<int64_t>(GetLastError()));
    return reinterpret_cast<void*>(handle);
  }();
  return library;
}

void* Symbol(void* library, const char* name) {
  FARPROC fn = GetProcAddress(static_cast<HMODULE>(library), name);
  if (!fn) base::Fatalf("steamworks: %s is missing from steam_api64.dll", name);
  return reinterpret_cast<void*>(fn);
}

}  // namespace steamworks
