/*
 * Runs a shell command through popen and reads its output from the pipe; pclose then waits for the
 * end and gives the status.
 */
#include <cstdio>

#include "veskel/internal/input/host_process.h"

namespace veskel::input {
namespace {

class LinuxProcess : public HostProcess {
 public:
  explicit LinuxProcess(FILE* out) : out_(out) {}
  ~LinuxProcess() override {
    if (out_ != nullptr) pclose(out_);
  }
  bool Wait(std::string* firstLine) override {
    char line[256] = {};
    std::string text;
    // Reads to the end although only the first read is kept, so the child cannot block on a full
    // pipe.
    while (std::fgets(line, sizeof line, out_) != nullptr) {
      if (text.empty()) text = line;
    }
    const int status = pclose(out_);
    // Keeps the destructor from closing the stream twice.
    out_ = nullptr;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (firstLine != nullptr) *firstLine = text;
    return status == 0;
  }

 private:
  FILE* out_;
};

}  // namespace

std::unique_ptr<HostProcess> HostProcess::Start(const std::string& command) {
  // The braces make 2>&1 cover the whole of `command`, not just its last part.
  FILE* out = popen(("export LC_ALL=C.UTF-8; { " + command + "; } 2>&1").c_str(), "r");
  if (out == nullptr) return nullptr;
  return std::make_unique<LinuxProcess>(out);
}

}  // namespace veskel::input
