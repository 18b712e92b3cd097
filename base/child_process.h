// Test support (library base_testing): a program run as a child process,
// how it ended and, when asked, what it printed.
//
//   auto child = base::ChildProcess::Start(base::ChildProcess::Beside("storage_saver"), {folder});
//   if (!child) return ADD_FAILURE() << child.error().Message();
//   const base::ExitStatus status = (*child)->Wait();
//   EXPECT_TRUE(status.Success()) << status.String();
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/error.h"

namespace base {

// How a child process ended: with an exit status (on Windows an NTSTATUS
// such as 0xc0000005 for a fault), or killed by a signal (Linux).
struct ExitStatus {
  int Code = 0;
  bool Signalled = false;

  bool Success() const { return !Signalled && Code == 0; }
  // "exit status 1", "exit status 0xc0000005", "killed by signal 9 (Killed)".
  std::string String() const;
};

class ChildProcess {
 public:
  struct Options {
    // Variables set in the child's environment; it inherits the rest.
    std::vector<std::pair<std::string, std::string>> Environment;
    // Standard output and standard error go to a file of their own, which
    // Output reads, and standard input is empty; otherwise the child
    // shares this process's.
    bool CaptureOutput = false;
  };

  // Starts `path` with `args`; the reason when it cannot be started.
  static Result<std::unique_ptr<ChildProcess>> Start(const std::string& path, const std::vector<std::string>& args,
                                                     const Options& options);
  static Result<std::unique_ptr<ChildProcess>> Start(const std::string& path, const std::vector<std::string>& args) {
    return Start(path, args, Options());
  }
  // The path of the running program.
  static std::string ThisProgram();
  // The path of the program `name` (without ".exe") beside the running one.
  static std::string Beside(const std::string& name);

  // Waits for a child still running (one that was killed included).
  virtual ~ChildProcess() = default;

  // True once the child has ended; does not wait.
  bool Ended() {
    if (!status_) status_ = Poll(std::chrono::milliseconds(0));
    return status_.has_value();
  }
  // Waits for the child to end.
  ExitStatus Wait() {
    while (!status_) status_ = Poll(std::nullopt);
    return *status_;
  }
  // Waits at most `limit`; none while the child still runs.
  std::optional<ExitStatus> WaitFor(std::chrono::milliseconds limit) {
    if (!status_) status_ = Poll(limit);
    return status_;
  }
  // Ends the child at once, if it still runs.
  virtual void Kill() = 0;
  // What the child wrote to its standard output and error so far, when
  // they were captured.
  virtual std::string Output() = 0;

 protected:
  // How the child ended, waiting for that at most `limit` (none: as long
  // as it takes); none while it runs.
  virtual std::optional<ExitStatus> Poll(std::optional<std::chrono::milliseconds> limit) = 0;

 private:
  std::optional<ExitStatus> status_;
};

}  // namespace base
