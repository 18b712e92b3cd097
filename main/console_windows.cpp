#include "main/console.h"

#include <windows.h>

#include <cstdio>

namespace player {

namespace {

bool Missing(DWORD stream) {
  const HANDLE handle = GetStdHandle(stream);
  return handle == nullptr || handle == INVALID_HANDLE_VALUE;
}

}  // namespace

void AttachParentConsole() {
  const bool out = Missing(STD_OUTPUT_HANDLE);
  const bool err = Missing(STD_ERROR_HANDLE);
  if (!out && !err) return;
  // Fails when the parent has no console (a double-click, the Steam
  // client): the streams then go nowhere, as before.
  if (AttachConsole(ATTACH_PARENT_PROCESS) == 0) return;
  if (out && std::freopen("CONOUT$", "w", stdout) != nullptr) std::setvbuf(stdout, nullptr, _IONBF, 0);
  if (err && std::freopen("CONOUT$", "w", stderr) != nullptr) std::setvbuf(stderr, nullptr, _IONBF, 0);
}

}  // namespace player
