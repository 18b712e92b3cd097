// Test support: a program of the host (xdotool, or another program's
// window) run by a shell as a child process. In the Windows build, run
// under Wine, the child is a host program, which reaches Wine's windows
// through the same X server.
#pragma once

#include <memory>
#include <string>

namespace veskel::input {

class HostProcess {
 public:
  // Starts the shell command line `command` in the UTF-8 locale, its
  // standard error with its output; null when it cannot start.
  static std::unique_ptr<HostProcess> Start(const std::string& command);
  virtual ~HostProcess() = default;
  // Waits for the end: whether the command succeeded, and the first line it
  // printed.
  virtual bool Wait(std::string* firstLine = nullptr) = 0;
};

}  // namespace veskel::input
