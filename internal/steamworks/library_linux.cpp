#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "base/fatal.h"
#include "internal/steamworks/library.h"

namespace steamworks {

namespace {

std::string ExecutableFolder() {
  char path[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  std::string exe(path, static_cast<size_t>(n));
  return exe.substr(0, exe.rfind('/'));
}

}  // namespace

void* Library() {
  static void* library = [] {
    std::string path = ExecutableFolder() + "/libsteam_api.so";
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) base::Fatalf("steamworks: loading %s failed: %s", path, dlerror());
    return handle;
  }();
  return library;
}

void* Symbol(void* library, const char* name) {
  void* fn = dlsym(library, name);
  if (!fn) base::Fatalf("steamworks: %s is missing from libsteam_api.so", name);
  return fn;
}

}  // namespace steamworks
