// Test support: xdotool as a child process. In the Windows build, run under
// Wine, the child is the host's xdotool, which reaches Wine's windows
// through the same X server.
#pragma once

#include <memory>
#include <string>

namespace veskel::input {

class XdotoolProcess {
 public:
  // Starts xdotool with `args` (split at spaces, no quoting) in the UTF-8
  // locale; null when it cannot start.
  static std::unique_ptr<XdotoolProcess> Start(const std::string& args);
  virtual ~XdotoolProcess() = default;
  // Waits for the end: whether xdotool succeeded, and the first line it
  // printed.
  virtual bool Wait(std::string* firstLine = nullptr) = 0;
};

}  // namespace veskel::input
