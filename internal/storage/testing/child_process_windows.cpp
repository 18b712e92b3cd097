/*
 * Starts an .exe from the test's own folder with CreateProcessW and follows it by its process
 * handle. Start quotes the arguments into one command line, and WindowsChild owns the handle until
 * it is destroyed.
 */
#include "internal/storage/testing/child_process.h"

#include <windows.h>

#include <optional>

#include "internal/osfile/wide_windows.h"

namespace storage {
namespace {

std::wstring ProgramFolder() {
  wchar_t path[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring self(path, n);
  const size_t slash = self.find_last_of(L"\\/");
  return slash == std::wstring::npos ? L"." : self.substr(0, slash);
}

// An argument as the C runtime splits the command line: in quotes, with
// the backslashes before a quote doubled and the quote escaped.
std::wstring Quoted(const std::wstring& arg) {
  std::wstring out = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are held back until the next character shows what they mean: one before a quote
    // becomes 2 * 1 + 1 = 3, one before a letter stays one.
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  // Doubled, or the last of them would escape the closing quote.
  out.append(backslashes * 2, L'\\');
  return out + L"\"";
}

class WindowsChild final : public ChildProcess {
 public:
  explicit WindowsChild(HANDLE process) : process_(process) {}
  ~WindowsChild() override {
    // The handle must stay open until the wait is over.
    Wait();
    CloseHandle(process_);
  }

 protected:
  std::optional<int> Poll(bool block) override {
    const DWORD waited = WaitForSingleObject(process_, block ? INFINITE : 0);
    if (waited == WAIT_TIMEOUT) return std::nullopt;
    DWORD code = 0;
    return waited == WAIT_OBJECT_0 && GetExitCodeProcess(process_, &code) ? static_cast<int>(code) : -1;
  }

 private:
  HANDLE process_;
};

}  // namespace

std::unique_ptr<ChildProcess> ChildProcess::Start(const std::string& program, const std::vector<std::string>& args) {
  const std::wstring path = ProgramFolder() + L"\\" + osfile::Widen(program) + L".exe";
  std::wstring command = Quoted(path);
  for (const std::string& arg : args) command += L" " + Quoted(osfile::Widen(arg));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  // CreateProcessW may write to the command line, so it gets the string's own buffer.
  if (!CreateProcessW(path.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
    return nullptr;
  }
  // The thread handle is not needed, and closing it does not end the thread.
  CloseHandle(info.hThread);
  return std::make_unique<WindowsChild>(info.hProcess);
}

}  // namespace storage
