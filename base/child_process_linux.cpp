// Child processes on Linux: posix_spawn, a pidfd to wait with a limit, and
// an unlinked temporary file for the captured output.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "base/child_process.h"

// Starts a program with posix_spawn and lets the caller wait for it, kill it and read its captured
// output. Start builds the argument and environment arrays, redirects the standard streams if
// asked, and hands the pid and the output descriptor to a LinuxChild, which closes the descriptor
// at its end. The base class's waiting methods call Poll until it yields a status and then keep
// that status, so waitpid is not called again for a pid already reaped.
extern char** environ;

namespace base {
namespace {

class LinuxChild final : public ChildProcess {
 public:
  LinuxChild(pid_t pid, int output) : pid_(pid), output_(output) {
    pidfd_ = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  }
  ~LinuxChild() override {
    // Waiting has to happen here: Poll is virtual, and by the time the base destructor runs this
    // class's version is gone.
    Wait();
    if (pidfd_ >= 0) close(pidfd_);
    if (output_ >= 0) close(output_);
  }

  void Kill() override {
    // An unreaped child keeps its pid from being reused. Ended may reap it, and then no signal is
    // sent.
    if (!Ended()) kill(pid_, SIGKILL);
  }

  std::string Output() override {
    std::string text;
    if (output_ < 0) return text;
    char buffer[65536];
    for (off_t at = 0;;) {
      // pread leaves the file offset alone. The child writes through duplicates that share this
      // offset, so a plain read would move the place of its next output.
      const ssize_t n = pread(output_, buffer, sizeof buffer, at);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return text;
      text.append(buffer, static_cast<size_t>(n));
      at += n;
    }
  }

 protected:
  std::optional<ExitStatus> Poll(std::optional<std::chrono::milliseconds> limit) override {
    // Without a pidfd (a kernel before 5.3) a wait with a limit above
    // none waits as long as it takes.
    const bool block = !limit || (pidfd_ < 0 && limit->count() > 0);
    if (!block && pidfd_ >= 0) {
      pollfd ready{pidfd_, POLLIN, 0};
      int n;
      do {
        n = poll(&ready, 1, static_cast<int>(limit->count()));
      } while (n < 0 && errno == EINTR);
      if (n == 0) return std::nullopt;
    }
    int status = 0;
    pid_t ended;
    do {
      // With a limit of 500 ms and a pidfd, poll has already done the waiting, so WNOHANG only
      // collects the status; 0 means the child still runs.
      ended = waitpid(pid_, &status, block ? 0 : WNOHANG);
    } while (ended < 0 && errno == EINTR);
    if (ended == 0) return std::nullopt;
    // waitpid failed. A status of -1 still lets the loop in Wait finish.
    if (ended != pid_) return ExitStatus{-1, false};
    if (WIFSIGNALED(status)) return ExitStatus{WTERMSIG(status), true};
    return ExitStatus{WEXITSTATUS(status), false};
  }

 private:
  pid_t pid_;
  int pidfd_ = -1;
  int output_;
};

// An open file that no name reaches any more, for the child's output.
Result<int> AnonymousFile() {
  const char* dir = std::getenv("TMPDIR");
  std::string path = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/child-output-XXXXXX";
  // mkostemp writes the chosen name over the X's in path. O_CLOEXEC closes this descriptor in the
  // started program, while the dup2 copies made in Start stay open.
  const int fd = mkostemp(path.data(), O_CLOEXEC);
  if (fd < 0) return Fail("base: cannot make %s: %s", path, std::strerror(errno));
  unlink(path.c_str());
  return fd;
}

// This process's environment with `set` in place of any same-named entry.
std::vector<std::string> ChildEnvironment(const std::vector<std::pair<std::string, std::string>>& set) {
  std::vector<std::string> entries;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    bool replaced = false;
    // The "=" makes the whole name count: PATH replaces "PATH=/bin" but not "PATHEXT=x".
    for (const auto& [name, value] : set) replaced = replaced || entry.starts_with(name + "=");
    if (!replaced) entries.push_back(entry);
  }
  for (const auto& [name, value] : set) entries.push_back(name + "=" + value);
  return entries;
}

}  // namespace

std::string ChildProcess::ThisProgram() {
  char path[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

std::string ChildProcess::Beside(const std::string& name) {
  const std::string self = ThisProgram();
  const size_t slash = self.rfind('/');
  return (slash == std::string::npos ? std::string(".") : self.substr(0, slash)) + "/" + name;
}

Result<std::unique_ptr<ChildProcess>> ChildProcess::Start(const std::string& path,
                                                          const std::vector<std::string>& args,
                                                          const Options& options) {
  std::vector<char*> argv{const_cast<char*>(path.c_str())};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> environment = ChildEnvironment(options.Environment);
  std::vector<char*> envp;
  // These pointers reach into the strings of environment, which must stay unchanged until
  // posix_spawn returns.
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  int output = -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (options.CaptureOutput) {
    Result<int> file = AnonymousFile();
    if (!file) {
      posix_spawn_file_actions_destroy(&actions);
      return std::unexpected(file.error());
    }
    output = *file;
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, output, 1);
    posix_spawn_file_actions_adddup2(&actions, output, 2);
  }
  pid_t pid = 0;
  const int failed = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) {
    if (output >= 0) close(output);
    // posix_spawn returns the error number itself, so errno is not consulted.
    return Fail("base: cannot start %s: %s", path, std::strerror(failed));
  }
  return std::make_unique<LinuxChild>(pid, output);
}

}  // namespace base
