// Child processes on Windows: CreateProcessW with an environment block of
// its own and, for the captured output, a temporary file that goes with
// its last handle (a helper the child starts, such as Wine's explorer.exe,
// may keep the child's standard handles long after it has ended).
#include <windows.h>

#include <algorithm>
#include <cwctype>

#include "base/child_process.h"

namespace base {
namespace {

// Starts a program with CreateProcessW and lets the caller wait for it, end it and read its
// captured output. Paths, arguments and variables come in as UTF-8 and are widened for the system
// calls; Start joins the quoted arguments into one command line and builds the environment block.
// The process handle and the output file's handle then belong to a WindowsChild, which waits for
// the process before closing them. The base class keeps the first status that Poll yields, and
// later waits return it without asking the system again.
std::wstring Widen(const std::string& text) {
  const int size = static_cast<int>(text.size());
  std::wstring out(static_cast<size_t>(MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0)), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, out.data(), static_cast<int>(out.size()));
  return out;
}

std::string Narrow(const std::wstring& text) {
  const int size = static_cast<int>(text.size());
  std::string out(static_cast<size_t>(WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr)),
                  '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, out.data(), static_cast<int>(out.size()), nullptr, nullptr);
  return out;
}

// Call this straight after the call that failed, since other system calls may replace the error
// code.
std::string LastError(const char* call) { return Sprintf("%s failed with error %d", call, GetLastError()); }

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
    // Backslashes are special only before a quote. One backslash and a quote become three
    // backslashes and a quote (1 * 2 + 1), which read back as the original two characters; the
    // single backslash in a\b is written as it is.
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, L'\\');
  return out + L"\"";
}

bool SameName(const std::wstring& entry, const std::wstring& name) {
  // The length test comes first so that the index stays inside entry. Names compare without regard
  // to case, as Windows treats them: PATH replaces "Path=C:\bin".
  if (entry.size() <= name.size() || entry[name.size()] != L'=') return false;
  return std::equal(name.begin(), name.end(), entry.begin(),
                    [](wchar_t a, wchar_t b) { return std::towupper(a) == std::towupper(b); });
}

// This process's environment with `set` in place of any same-named entry,
// as the block CreateProcessW takes: entries ended by a zero, one more at
// the end.
std::wstring ChildEnvironment(const std::vector<std::pair<std::string, std::string>>& set) {
  std::wstring block;
  wchar_t* strings = GetEnvironmentStringsW();
  // Each step skips one entry and its zero; an empty entry marks the end of the block.
  for (const wchar_t* e = strings; e != nullptr && *e != L'\0'; e += wcslen(e) + 1) {
    const std::wstring entry = e;
    bool replaced = false;
    for (const auto& [name, value] : set) replaced = replaced || SameName(entry, Widen(name));
    if (!replaced) block += entry + L'\0';
  }
  if (strings != nullptr) FreeEnvironmentStringsW(strings);
  for (const auto& [name, value] : set) block += Widen(name) + L"=" + Widen(value) + L'\0';
  return block + L'\0';
}

HANDLE OutputFile() {
  wchar_t folder[MAX_PATH + 1];
  wchar_t path[MAX_PATH + 1];
  // With 0 as its number GetTempFileNameW picks an unused name and creates the empty file, which
  // CREATE_ALWAYS below then opens again.
  if (GetTempPathW(MAX_PATH + 1, folder) == 0 || GetTempFileNameW(folder, L"cld", 0, path) == 0) {
    return INVALID_HANDLE_VALUE;
  }
  // The handle must be inheritable, because the child receives this very handle as its standard
  // output and error.
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  return CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     &inherited, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
}

class WindowsChild final : public ChildProcess {
 public:
  WindowsChild(HANDLE process, HANDLE output) : process_(process), output_(output) {}
  ~WindowsChild() override {
    // The wait needs process_ still open, and it must run in this destructor because Poll is
    // virtual.
    Wait();
    CloseHandle(process_);
    if (output_ != INVALID_HANDLE_VALUE) CloseHandle(output_);
  }

  void Kill() override {
    // The child then ends with exit code 1, so its status reads "exit status 1" and Signalled
    // stays false.
    if (!Ended()) TerminateProcess(process_, 1);
  }

  std::string Output() override {
    std::string text;
    if (output_ == INVALID_HANDLE_VALUE) return text;
    char buffer[65536];
    for (;;) {
      // A read at an offset of its own: the child's handles share the
      // file's position.
      OVERLAPPED at{};
      // text holds the raw bytes until the loop ends, so its size is also the file offset of the
      // next read. Dropping "\r" inside the loop would shift that offset.
      at.Offset = static_cast<DWORD>(text.size());
      DWORD n = 0;
      if (!ReadFile(output_, buffer, sizeof buffer, &n, &at) || n == 0) break;
      text.append(buffer, n);
    }
    // The C runtime's text mode ends its lines with "\r\n".
    std::string lines;
    for (size_t i = 0; i < text.size(); ++i) {
      // Only a "\r" directly before "\n" is dropped: "a\r\n" becomes "a\n", while a lone "\r" or
      // one at the very end stays.
      if (text[i] != '\r' || i + 1 == text.size() || text[i + 1] != '\n') lines += text[i];
    }
    return lines;
  }

 protected:
  std::optional<ExitStatus> Poll(std::optional<std::chrono::milliseconds> limit) override {
    const DWORD waited = WaitForSingleObject(process_, limit ? static_cast<DWORD>(limit->count()) : INFINITE);
    if (waited == WAIT_TIMEOUT) return std::nullopt;
    DWORD code = 0;
    // A failed wait also counts as an end, with status -1, so that the loop in Wait finishes.
    if (waited != WAIT_OBJECT_0 || !GetExitCodeProcess(process_, &code)) return ExitStatus{-1, false};
    // The cast turns codes past 0x7fffffff negative: 0xc0000005 becomes -1073741819, which
    // ExitStatus::String recognises by its sign and prints in hex.
    return ExitStatus{static_cast<int>(code), false};
  }

 private:
  HANDLE process_;
  HANDLE output_;
};

}  // namespace

std::string ChildProcess::ThisProgram() {
  wchar_t path[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  return Narrow(std::wstring(path, n));
}

std::string ChildProcess::Beside(const std::string& name) {
  const std::string self = ThisProgram();
  const size_t slash = self.find_last_of("\\/");
  return (slash == std::string::npos ? std::string(".") : self.substr(0, slash)) + "\\" + name + ".exe";
}

Result<std::unique_ptr<ChildProcess>> ChildProcess::Start(const std::string& path,
                                                          const std::vector<std::string>& args,
                                                          const Options& options) {
  const std::wstring program = Widen(path);
  std::wstring command = Quoted(program);
  for (const std::string& arg : args) command += L" " + Quoted(Widen(arg));
  std::wstring environment = ChildEnvironment(options.Environment);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  HANDLE output = INVALID_HANDLE_VALUE;
  HANDLE input = INVALID_HANDLE_VALUE;
  if (options.CaptureOutput) {
    output = OutputFile();
    if (output == INVALID_HANDLE_VALUE) return Fail("base: cannot make a file for %s's output: %s", path, LastError("CreateFileW"));
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    input = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, OPEN_EXISTING, 0, nullptr);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = output;
    startup.hStdError = output;
  }
  PROCESS_INFORMATION info{};
  // CreateProcessW may write into the command line, hence the mutable data(). Handle inheritance
  // is switched on only for captured output, where the child needs the standard handles set above.
  // The flag tells the call that the environment block holds wide characters.
  const BOOL started = CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, options.CaptureOutput,
                                      CREATE_UNICODE_ENVIRONMENT, environment.data(), nullptr, &startup, &info);
  // The error text is taken before the CloseHandle calls below, which could change the last error.
  const std::string failure = started ? std::string() : LastError("CreateProcessW");
  // A started child has its own copy of the input handle, so this one is no longer needed. The
  // output handle stays open for Output to read.
  if (input != INVALID_HANDLE_VALUE) CloseHandle(input);
  if (!started) {
    if (output != INVALID_HANDLE_VALUE) CloseHandle(output);
    return Fail("base: cannot start %s: %s", path, failure);
  }
  CloseHandle(info.hThread);
  return std::make_unique<WindowsChild>(info.hProcess, output);
}

}  // namespace base
