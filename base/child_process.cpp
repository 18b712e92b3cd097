#include "base/child_process.h"

#include "base/format.h"

namespace base {

std::string ExitStatus::String() const {
  if (Signalled) return Sprintf("killed by signal %d", Code);
  // A Windows status past 0x7fffffff (an NTSTATUS of a fault) reads in hex.
  if (Code < 0) return Sprintf("exit status 0x%x", static_cast<unsigned>(Code));
  return Sprintf("exit status %d", Code);
}

}  // namespace base
