// Test support: a program of this build run as a child process, for the
// tests that need a second process saving beside the test's own.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace storage {

class ChildProcess {
 public:
  // Starts `program` (its name without ".exe"), a file beside the running
  // test program, with `args`; none when it cannot be started.
  static std::unique_ptr<ChildProcess> Start(const std::string& program, const std::vector<std::string>& args);
  virtual ~ChildProcess() = default;
  // True once the child has ended; does not wait.
  virtual bool Ended() = 0;
  // Waits for the child to end and returns its exit status (-1 when it was
  // killed by a signal or cannot be waited for).
  virtual int Wait() = 0;
};

}  // namespace storage
