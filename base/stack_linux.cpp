// Stacks on Linux: return addresses from glibc's backtrace(), names from
// the dynamic symbol table (the package links its programs with -rdynamic
// so that their own functions are there too).
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "base/fatal.h"

namespace base {
namespace {

constexpr int kMaxFrames = 64;

std::string Demangle(const char* name) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
  return status == 0 && demangled ? std::string(demangled.get()) : std::string(name);
}

std::string BaseName(const char* path) {
  const std::string text = path != nullptr ? path : "?";
  const std::size_t slash = text.rfind('/');
  return slash == std::string::npos ? text : text.substr(slash + 1);
}

// "name+0x1f (module)" or, without a name, "module+0x1234": the offset
// of a nameless frame is relative to its module, as addr2line wants it.
std::string DescribeFrame(void* address) {
  const auto at = reinterpret_cast<uintptr_t>(address);
  Dl_info info{};
  if (dladdr(address, &info) == 0) return Sprintf("0x%x", at);
  const std::string module = BaseName(info.dli_fname);
  if (info.dli_sname != nullptr && info.dli_saddr != nullptr) {
    return Sprintf("%s+0x%x (%s)", Demangle(info.dli_sname), at - reinterpret_cast<uintptr_t>(info.dli_saddr), module);
  }
  return Sprintf("%s+0x%x", module, at - reinterpret_cast<uintptr_t>(info.dli_fbase));
}

}  // namespace

std::string CurrentStack(int skip) {
  void* frames[kMaxFrames];
  const int count = backtrace(frames, kMaxFrames);
  // The caller's frame is the one this function returns to; frames before
  // it are this function and, in sanitizer builds, an interceptor.
  int caller = 1;
  for (int i = 0; i < count; ++i) {
    if (frames[i] == __builtin_return_address(0)) {
      caller = i;
      break;
    }
  }
  std::string stack;
  for (int i = caller + (skip > 0 ? skip : 0); i < count; ++i) {
    stack += DescribeFrame(frames[i]);
    stack += '\n';
  }
  return stack;
}

}  // namespace base
