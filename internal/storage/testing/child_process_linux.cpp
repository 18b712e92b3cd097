/*
 * Starts a program from the test's own folder with posix_spawn and follows it by its process id.
 * Start hands back a LinuxChild, whose Poll serves both Ended and Wait of the base class.
 */
#include "internal/storage/testing/child_process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <optional>

extern char** environ;

namespace storage {
namespace {

std::string ProgramFolder() {
  char path[PATH_MAX];
  // readlink adds no terminating zero, so the string is built from the length it returns.
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  std::string self(path, static_cast<size_t>(n));
  return self.substr(0, self.rfind('/'));
}

class LinuxChild final : public ChildProcess {
 public:
  explicit LinuxChild(pid_t pid) : pid_(pid) {}
  // Blocks until the child has ended, so that no zombie is left.
  ~LinuxChild() override { Wait(); }

 protected:
  std::optional<int> Poll(bool block) override {
    int status = 0;
    pid_t ended;
    do {
      ended = waitpid(pid_, &status, block ? 0 : WNOHANG);
    } while (ended < 0 && errno == EINTR);
    // Zero comes back only under WNOHANG, while the child still runs.
    if (ended == 0) return std::nullopt;
    return ended == pid_ && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_;
};

}  // namespace

std::unique_ptr<ChildProcess> ChildProcess::Start(const std::string& program, const std::vector<std::string>& args) {
  const std::string path = ProgramFolder() + "/" + program;
  // The pointers lead into path and args, which outlive the spawn.
  std::vector<char*> argv{const_cast<char*>(path.c_str())};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return nullptr;
  return std::make_unique<LinuxChild>(pid);
}

}  // namespace storage
