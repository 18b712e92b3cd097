#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "base/format.h"
#include "veskel/internal/input/host_process.h"

namespace veskel::input {
namespace {

namespace fs = std::filesystem;

std::wstring widen(const std::string& text) {
  const int size = static_cast<int>(text.size());
  std::wstring out(static_cast<size_t>(MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0)), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, out.data(), static_cast<int>(out.size()));
  return out;
}

// Wine starts host programs but does not track them: their output does not
// reach the pipes given to them, and the process handle reports an exit at
// once. So a host shell runs the command and leaves its output and its status
// in files of a folder of its own, the status last, under a name that
// appears at once (a rename).
class WineHostProcess : public HostProcess {
 public:
  explicit WineHostProcess(std::string folder) : folder_(std::move(folder)) {}
  ~WineHostProcess() override {
    std::error_code ignored;
    fs::remove_all(windowsPath(""), ignored);
  }
  bool Wait(std::string* firstLine) override {
    const fs::path status = windowsPath("status");
    for (int i = 0; i < 3000 && !fs::exists(status); i++) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    int code = -1;
    std::ifstream(status) >> code;
    if (code == -1 && firstLine != nullptr) {
      *firstLine = "no status from the host shell";
      return false;
    }
    if (firstLine != nullptr) {
      std::ifstream out(windowsPath("out"));
      std::getline(out, *firstLine);
      while (!firstLine->empty() && firstLine->back() == '\r') firstLine->pop_back();
    }
    return code == 0;
  }

  std::string folder_;  // the host's path

  // The host path `folder_/name` as Wine's Z: drive shows it.
  fs::path windowsPath(const std::string& name) const {
    std::string path = "Z:" + folder_ + (name.empty() ? "" : "/" + name);
    return fs::path(widen(path));
  }
};

}  // namespace

std::unique_ptr<HostProcess> HostProcess::Start(const std::string& command) {
  static int serial = 0;
  auto process = std::make_unique<WineHostProcess>(
      base::Sprintf("/tmp/veskel-host-%d-%d", static_cast<int>(GetCurrentProcessId()), ++serial));
  std::error_code err;
  fs::create_directories(process->windowsPath(""), err);
  if (err) return nullptr;
  const std::string& f = process->folder_;
  const std::string script = base::Sprintf(
      "export LC_ALL=C.UTF-8; { %s; } >%s/out 2>&1; echo $? >%s/status.new; mv %s/status.new %s/status", command, f,
      f, f, f);
  std::wstring commandLine = widen("Z:\\bin\\sh -c \"" + script + "\"");
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
    return nullptr;
  }
  CloseHandle(info.hProcess);
  CloseHandle(info.hThread);
  return process;
}

}  // namespace veskel::input
