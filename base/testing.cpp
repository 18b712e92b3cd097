#include "base/testing.h"

#include "base/fatal.h"

namespace base {

std::string PanicMessage(const std::function<void()>& f) {
  try {
    f();
  } catch (const Panic& panic) {
    return panic.message();
  }
  return "(no panic)";
}

}  // namespace base
