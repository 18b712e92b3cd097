/*
 * Turns the raw entry points of d3d12.dll, dxgi.dll and d3dcompiler_47.dll into calls that return
 * either an error or an owned COM reference. A wrapper fetches its function pointer from a lazily
 * opened Library on first use, keeps it in a static, and turns a non-zero HRESULT into an error
 * carrying the call's name. A missing library or entry point is fatal at that first use, while a
 * failing call goes back to the caller. The event helpers at the end report Win32 error codes
 * instead of HRESULTs.
 */
#include "veskel/internal/graphicsdriver/directx/bindings_windows.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "base/fatal.h"

namespace veskel::graphicsdriver::directx {
namespace {

// The system's text of a Win32 error code.
std::string SystemErrorText(DWORD code) {
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address
  // through the buffer argument, hence the cast of &text. FORMAT_MESSAGE_IGNORE_INSERTS leaves
  // sequences such as %1 as they are, since no arguments are passed.
  char* text = nullptr;
  const DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                     FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  // Copied before LocalFree below gives the buffer back; a code the system has no text for is
  // shown by its number.
  std::string s = n > 0 ? std::string(text, n) : base::Sprintf("Win32 error %d", static_cast<uint64_t>(code));
  if (text != nullptr) LocalFree(text);
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

HMODULE LoadSystem(const char* name) { return LoadLibraryExA(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32); }

// A library opened at its first use; a missing library or entry point is
// fatal there (only d3d12.dll is opened beforehand, by the probe).
class Library {
 public:
  // Members are initialised in declaration order, so GetLastError runs right after the load;
  // error_ has a meaning only when module_ is null. Nothing here unloads the module, so the
  // pointers that callers keep from Proc stay valid.
  explicit Library(const char* name) : name_(name), module_(LoadSystem(name)), error_(GetLastError()) {}

  template <class F>
  F Proc(const char* entry) const {
    if (module_ == nullptr) base::Fatalf("directx: cannot load %s: %s", name_, SystemErrorText(error_));
    FARPROC p = GetProcAddress(module_, entry);
    if (p == nullptr) base::Fatalf("directx: %s has no %s: %s", name_, entry, SystemErrorText(GetLastError()));
    return reinterpret_cast<F>(reinterpret_cast<void*>(p));
  }

 private:
  const char* name_;
  HMODULE module_;
  DWORD error_;
};

const Library& D3D12() {
  static const Library lib("d3d12.dll");
  return lib;
}
const Library& DXGI() {
  static const Library lib("dxgi.dll");
  return lib;
}
const Library& D3DCompiler() {
  static const Library lib("d3dcompiler_47.dll");
  return lib;
}

// The text of an error blob as one line, the blob released here.
std::string TakeBlobText(ID3DBlob* blob) {
  std::string text =
      MessageLine(std::string_view(static_cast<const char*>(blob->GetBufferPointer()), blob->GetBufferSize()));
  blob->Release();
  return text;
}

// Going through uint32_t stops the sign from being extended to 64 bits: E_FAIL, 0x80004005, prints
// as 2147500037.
uint64_t Unsigned(HRESULT hr) { return static_cast<uint32_t>(hr); }

}  // namespace

// Cuts at each CR, LF or NUL and skips the empty pieces between them, so "a\r\nb\n\0" gives "a",
// nothing, "b", nothing, and thus "a; b". Empty text gives an empty line.
std::string MessageLine(std::string_view text) {
  std::string line;
  size_t start = 0;
  while (start < text.size()) {
    // The length 3 is needed because the set itself holds a NUL, where a plain literal would end.
    size_t end = text.find_first_of(std::string_view("\r\n\0", 3), start);
    // Without this, start would become npos + 1, which wraps to 0, and the loop would never end.
    if (end == std::string_view::npos) end = text.size();
    if (end > start) line += (line.empty() ? "" : "; ") + std::string(text.substr(start, end - start));
    start = end + 1;
  }
  return line;
}

base::Error HResultError(std::string_view call, HRESULT hr) {
  return base::Errorf("directx: %s failed: HRESULT(%d)", call, Unsigned(hr));
}

// Success codes other than S_OK, such as S_FALSE (1), count as failures too.
base::Result<> Check(std::string_view call, HRESULT hr) {
  if (hr != 0) return std::unexpected(HResultError(call, hr));
  return {};
}

// The module handle is not freed, so a library opened here stays loaded in the process.
base::Result<> OpenSystemLibrary(const char* name) {
  if (LoadSystem(name) == nullptr) {
    return base::Fail("directx: cannot load %s: %s", name, SystemErrorText(GetLastError()));
  }
  return {};
}

base::Result<Com<ID3D12Device>> CreateDevice(IUnknown* adapter) {
  static const auto create = D3D12().Proc<decltype(&D3D12CreateDevice)>("D3D12CreateDevice");
  Com<ID3D12Device> device;
  if (auto r = Check("D3D12CreateDevice", create(adapter, D3D_FEATURE_LEVEL_11_0, __uuidof(ID3D12Device),
                                                 device.PutVoid()));
      !r) {
    return std::unexpected(r.error());
  }
  return device;
}

base::Result<Com<ID3D12Debug>> GetDebugInterface() {
  static const auto get = D3D12().Proc<decltype(&D3D12GetDebugInterface)>("D3D12GetDebugInterface");
  Com<ID3D12Debug> debug;
  if (auto r = Check("D3D12GetDebugInterface", get(__uuidof(ID3D12Debug), debug.PutVoid())); !r) {
    return std::unexpected(r.error());
  }
  return debug;
}

base::Result<Com<IDXGIFactory4>> CreateFactory(UINT flags) {
  static const auto create = DXGI().Proc<decltype(&CreateDXGIFactory2)>("CreateDXGIFactory2");
  Com<IDXGIFactory4> factory;
  if (auto r = Check("CreateDXGIFactory2", create(flags, __uuidof(IDXGIFactory4), factory.PutVoid())); !r) {
    return std::unexpected(r.error());
  }
  return factory;
}

base::Result<Com<ID3DBlob>> SerializeRootSignature(const D3D12_ROOT_SIGNATURE_DESC& desc) {
  static const auto serialize =
      D3D12().Proc<decltype(&D3D12SerializeRootSignature)>("D3D12SerializeRootSignature");
  Com<ID3DBlob> blob;
  // A raw pointer, not a Com, because TakeBlobText releases the blob itself on the failure path;
  // the success path has its own Release.
  ID3DBlob* errors = nullptr;
  const HRESULT hr = serialize(&desc, D3D_ROOT_SIGNATURE_VERSION_1_0, blob.Put(), &errors);
  if (hr != 0) {
    if (errors != nullptr) {
      return base::Fail("directx: D3D12SerializeRootSignature failed: %s: HRESULT(%d)", TakeBlobText(errors),
                        Unsigned(hr));
    }
    return std::unexpected(HResultError("D3D12SerializeRootSignature", hr));
  }
  if (errors != nullptr) errors->Release();
  return blob;
}

base::Result<Com<ID3DBlob>> Compile(std::string_view source, const std::vector<D3D_SHADER_MACRO>& macros,
                                    std::string_view entry, std::string_view target) {
  static const auto compile = D3DCompiler().Proc<pD3DCompile>("D3DCompile");
  // D3DCompile reads the macros up to a null pair, so a copy is extended and the caller's list
  // stays as it was.
  std::vector<D3D_SHADER_MACRO> list = macros;
  list.push_back({nullptr, nullptr});
  // A string_view need not end in a NUL, which the entry and target arguments require; the source
  // is passed with its length instead.
  const std::string entryZ(entry);
  const std::string targetZ(target);
  Com<ID3DBlob> code;
  ID3DBlob* errors = nullptr;
  const HRESULT hr = compile(source.data(), source.size(), "shader", list.data(), nullptr, entryZ.c_str(),
                             targetZ.c_str(), 0, 0, code.Put(), &errors);
  if (hr != 0) {
    if (errors != nullptr) {
      return base::Fail("directx: D3DCompile failed: %s: HRESULT(%d)", TakeBlobText(errors), Unsigned(hr));
    }
    return std::unexpected(HResultError("D3DCompile", hr));
  }
  // A successful compile can still hand back a blob of warnings; it is dropped unread.
  if (errors != nullptr) errors->Release();
  return code;
}

base::Result<HANDLE> CreateWaitEvent() {
  // Auto-reset and initially unsignalled: a wait that succeeds resets the event for the next
  // signal. The caller owns the handle.
  HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  if (event == nullptr) {
    const DWORD code = GetLastError();
    return base::Fail("directx: CreateEvent failed: %w", base::Error::New(SystemErrorText(code)));
  }
  return event;
}

base::Result<> WaitForEvent(HANDLE event) {
  if (WaitForSingleObject(event, INFINITE) == WAIT_FAILED) return base::Fail(base::Error::New(SystemErrorText(GetLastError())));
  return {};
}

}  // namespace veskel::graphicsdriver::directx
