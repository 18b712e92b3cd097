// Stacks on Windows: return addresses from CaptureStackBackTrace, each
// shown as its module and the offset in it (the build carries no PDB, so
// names come from the map file or addr2line on the module).
#include <windows.h>

#include <cstdint>
#include <string>

#include "base/fatal.h"

namespace base {
namespace {

constexpr ULONG kMaxFrames = 62;  // the limit of CaptureStackBackTrace on older systems

std::string DescribeFrame(void* address) {
  const auto at = reinterpret_cast<uintptr_t>(address);
  HMODULE module = nullptr;
  if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          static_cast<LPCSTR>(address), &module)) {
    return Sprintf("0x%x", at);
  }
  char path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameA(module, path, MAX_PATH);
  std::string name(path, length);
  const std::size_t slash = name.find_last_of("\\/");
  if (slash != std::string::npos) name.erase(0, slash + 1);
  return Sprintf("%s+0x%x", name, at - reinterpret_cast<uintptr_t>(module));
}

}  // namespace

std::string CurrentStack(int skip) {
  void* frames[kMaxFrames];
  // Frame 0 is this function.
  const USHORT count = CaptureStackBackTrace(static_cast<DWORD>(1 + (skip > 0 ? skip : 0)), kMaxFrames, frames, nullptr);
  std::string stack;
  for (USHORT i = 0; i < count; ++i) {
    stack += DescribeFrame(frames[i]);
    stack += '\n';
  }
  return stack;
}

}  // namespace base
