// Test support: a program of this build run as a child process, for the
// tests that need a second process saving beside the test's own.
#pragma once

#include <memory>
#include <optional>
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
  bool Ended() {
    if (!status_) status_ = Poll(false);
    return status_.has_value();
  }
  // Waits for the child to end and returns its exit status (-1 when it was
  // killed or cannot be waited for).
  int Wait() {
    if (!status_) status_ = Poll(true);
    return status_.value_or(-1);
  }

 protected:
  // The exit status once the child has ended, waiting for that when
  // `block`; none while it runs.
  virtual std::optional<int> Poll(bool block) = 0;

 private:
  std::optional<int> status_;
};

}  // namespace storage
