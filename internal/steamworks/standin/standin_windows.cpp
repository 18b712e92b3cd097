#include <windows.h>

#include "internal/steamworks/standin/standin.h"

namespace standin {

// The folder in the system's ANSI code page, as the Steam client's
// narrow-text functions give it.
std::string ExecutableFolder() {
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  if (n == 0 || n == MAX_PATH) return ".";
  std::string exe(path, n);
  return exe.substr(0, exe.find_last_of("\\/"));
}

}  // namespace standin
