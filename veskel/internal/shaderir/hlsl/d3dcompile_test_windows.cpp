// The Windows build: every corpus effect's HLSL goes through the system's
// D3DCompile (d3dcompiler_47.dll) for "VSMain" with vs_5_0 and "PSMain" with
// ps_5_0, as the Direct3D driver compiles it. Wine's compiler does not
// know "packoffset" (it stops at the first one with a syntax error), so
// under Wine the text is compiled without those annotations (the layout is
// checked by glslang in the native build); and it lacks some standard
// intrinsics ("step", "atan2"), which it reports as undefined functions. A
// refusal for one of those gaps is reported, not failed; any other message
// fails. Stand-ins for the missing intrinsics do not help: Wine 8.0's
// compiler reports a call of a function the text defines as undefined too,
// and every generated shader calls its own functions.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>

#include "veskel/internal/shaderir/hlsl/hlsl.h"
#include "veskel/internal/shaderir/hlsl/testing.h"

// After the shader headers: windows.h defines macros (CONST) that their
// token names would meet.
#include <windows.h>
#include <d3dcompiler.h>

namespace veskel::shaderir::hlsl {
namespace {

// The source without its " : packoffset(...)" annotations.
std::string WithoutPackOffsets(std::string source) {
  for (size_t at; (at = source.find(" : packoffset(")) != std::string::npos;) {
    source.erase(at, source.find(')', at) + 1 - at);
  }
  return source;
}


using CompileFn = HRESULT(WINAPI*)(LPCVOID, SIZE_T, LPCSTR, const D3D_SHADER_MACRO*, ID3DInclude*, LPCSTR, LPCSTR,
                                   UINT, UINT, ID3DBlob**, ID3DBlob**);

// The compiler's messages, or empty when it accepted the text.
std::string D3DCompileErrors(CompileFn compile, const std::string& source, const char* entry, const char* target) {
  ID3DBlob* code = nullptr;
  ID3DBlob* errors = nullptr;
  HRESULT hr = compile(source.data(), source.size(), nullptr, nullptr, nullptr, entry, target, 0, 0, &code, &errors);
  std::string text;
  if (errors != nullptr) {
    text.assign(static_cast<const char*>(errors->GetBufferPointer()), errors->GetBufferSize());
    errors->Release();
  }
  if (code != nullptr) code->Release();
  if (SUCCEEDED(hr)) return "";
  return text.empty() ? "failed without a message" : text;
}

// True when the only message names a standard HLSL intrinsic as undefined.
bool MissingIntrinsic(const std::string& errors) {
  for (const char* f : {"step", "smoothstep", "faceforward", "fwidth", "rsqrt", "frac", "lerp", "atan2", "ddx", "ddy"}) {
    const std::string message = std::string("Function \"") + f + "\" is not defined.\n";
    if (errors.ends_with(message) && errors.find('\n') == errors.size() - 1) return true;
  }
  return false;
}

TEST(D3DCompileTest, CorpusCompilesForBothStages) {
  HMODULE dll = LoadLibraryA("d3dcompiler_47.dll");
  ASSERT_NE(dll, nullptr);
  auto compile = reinterpret_cast<CompileFn>(reinterpret_cast<void*>(GetProcAddress(dll, "D3DCompile")));
  ASSERT_NE(compile, nullptr);
  for (const std::string& name : shaderir::testing::CorpusNames()) {
    std::string source = Compile(shaderir::testing::CompileCorpus(name)).Source;
    const std::string errors = D3DCompileErrors(compile, source, "PSMain", "ps_5_0");
    if (errors.find("36:24: E5000: syntax error") != std::string::npos) source = WithoutPackOffsets(source);
    for (auto [entry, target] : {std::pair{"VSMain", "vs_5_0"}, std::pair{"PSMain", "ps_5_0"}}) {
      const std::string refused = D3DCompileErrors(compile, source, entry, target);
      if (refused.empty()) continue;
      if (MissingIntrinsic(refused)) {
        std::printf("%s %s: refused by this D3DCompile for a missing intrinsic: %s", name.c_str(), entry,
                    refused.c_str());
        continue;
      }
      ADD_FAILURE() << name << " " << entry << ": " << refused << "\n" << source;
    }
  }
}

}  // namespace
}  // namespace veskel::shaderir::hlsl
