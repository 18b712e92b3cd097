/*
 * Runs xdotool as a child process whose standard output comes back through a pipe. Start makes the
 * pipe, launches the child with the write end and hands the read end to a WindowsProcess, which
 * then owns it and the process handles. Wait drains the pipe, takes the exit code and closes the
 * handles; the destructor closes them if Wait was not called.
 */
#include <windows.h>

#include <string>

#include "veskel/internal/input/run_xdotool.h"

namespace veskel::input {
namespace {

std::wstring widen(const std::string& text) {
  // The first call only measures. The length is passed explicitly, so no terminator is counted.
  std::wstring out(static_cast<size_t>(MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0)), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), static_cast<int>(out.size()));
  return out;
}

class WindowsProcess : public XdotoolProcess {
 public:
  WindowsProcess(PROCESS_INFORMATION info, HANDLE out) : info_(info), out_(out) {}
  ~WindowsProcess() override { close(); }
  bool Wait(std::string* firstLine) override {
    std::string text;
    char buffer[256];
    DWORD got = 0;
    while (ReadFile(out_, buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
    WaitForSingleObject(info_.hProcess, INFINITE);
    // Stays 1, a failure, if the exit code cannot be read.
    DWORD code = 1;
    GetExitCodeProcess(info_.hProcess, &code);
    close();
    if (firstLine != nullptr) {
      *firstLine = text.substr(0, text.find_first_of("\r\n"));
    }
    return code == 0;
  }

 private:
  void close() {
    // A null out_ marks the handles as closed, so the destructor does nothing after Wait.
    if (out_ == nullptr) return;
    CloseHandle(out_);
    CloseHandle(info_.hProcess);
    CloseHandle(info_.hThread);
    out_ = nullptr;
  }

  PROCESS_INFORMATION info_;
  HANDLE out_;
};

}  // namespace

// Wine starts a host program given by its path on the Z: drive, which maps
// the host's root folder.
std::unique_ptr<XdotoolProcess> XdotoolProcess::Start(const std::string& args) {
  SetEnvironmentVariableW(L"LC_ALL", L"C.UTF-8");
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE read = nullptr;
  HANDLE write = nullptr;
  if (!CreatePipe(&read, &write, &inherit, 0)) return nullptr;
  // The pipe was made with both ends inheritable; the child needs only the write end.
  SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = write;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  // CreateProcessW may write to its command line, so it needs a mutable buffer.
  std::wstring command = widen("Z:\\usr\\bin\\xdotool " + args);
  PROCESS_INFORMATION info{};
  const BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info);
  // The parent's copy must be closed, or ReadFile in Wait would never see the end of the output.
  CloseHandle(write);
  if (!started) {
    CloseHandle(read);
    return nullptr;
  }
  return std::make_unique<WindowsProcess>(info, read);
}

}  // namespace veskel::input
