// The Windows build: the generated HLSL goes through the system's D3DCompile
// (d3dcompiler_47.dll) for "VSMain" with vs_5_0 and "PSMain" with ps_5_0, as
// the Direct3D driver compiles it.
//
// The uniforms' layout: a shader with a uniform of every packing case is
// compiled and the offsets the compiler's reflection gives must be ours.
//
// The corpus: Wine 8.0's compiler lacks some standard intrinsics ("step",
// "atan2"), which it reports as undefined functions, and calls of functions
// the text defines, which it reports as a feature not implemented yet; every
// corpus effect meets one of those (the engine's own functions call
// "step"). A refusal for one of those gaps is reported, not failed; any
// other message, a syntax error above all, fails.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>

#include "veskel/internal/shader/shader.h"
#include "veskel/internal/shaderir/hlsl/hlsl.h"
#include "veskel/internal/shaderir/hlsl/testing.h"

// After the shader headers: windows.h defines macros (CONST) that their
// token names would meet.
#include <windows.h>
#include <d3dcompiler.h>
#include <d3d11shader.h>

namespace veskel::shaderir::hlsl {
namespace {

using CompileFn = HRESULT(WINAPI*)(LPCVOID, SIZE_T, LPCSTR, const D3D_SHADER_MACRO*, ID3DInclude*, LPCSTR, LPCSTR,
                                   UINT, UINT, ID3DBlob**, ID3DBlob**);
using ReflectFn = HRESULT(WINAPI*)(LPCVOID, SIZE_T, REFIID, void**);

// ID3D11ShaderReflection as d3dcompiler_47 knows it (the headers declare
// the identifier for a library this build does not link).
constexpr GUID kShaderReflectionID = {0x8d536ca1, 0x0cca, 0x4956, {0xa8, 0x37, 0x78, 0x69, 0x63, 0x75, 0x55, 0x84}};

class D3DCompileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dll_ = LoadLibraryA("d3dcompiler_47.dll");
    ASSERT_NE(dll_, nullptr);
    compile_ = reinterpret_cast<CompileFn>(reinterpret_cast<void*>(GetProcAddress(dll_, "D3DCompile")));
    reflect_ = reinterpret_cast<ReflectFn>(reinterpret_cast<void*>(GetProcAddress(dll_, "D3DReflect")));
    ASSERT_NE(compile_, nullptr);
    ASSERT_NE(reflect_, nullptr);
  }

  // The compiler's messages, or empty when it accepted the text; the code
  // goes to *code when asked for.
  std::string Errors(const std::string& source, const char* entry, const char* target, ID3DBlob** code = nullptr) {
    ID3DBlob* made = nullptr;
    ID3DBlob* errors = nullptr;
    HRESULT hr = compile_(source.data(), source.size(), nullptr, nullptr, nullptr, entry, target, 0, 0, &made, &errors);
    std::string text;
    if (errors != nullptr) {
      text.assign(static_cast<const char*>(errors->GetBufferPointer()), errors->GetBufferSize());
      errors->Release();
    }
    if (code != nullptr && SUCCEEDED(hr)) {
      *code = made;
    } else if (made != nullptr) {
      made->Release();
    }
    if (SUCCEEDED(hr)) return "";
    return text.empty() ? "failed without a message" : text;
  }

  // The byte offset of every variable of the code's constant buffer 0.
  std::map<std::string, int> ReflectedOffsets(ID3DBlob* code) {
    std::map<std::string, int> offsets;
    ID3D11ShaderReflection* reflection = nullptr;
    if (FAILED(reflect_(code->GetBufferPointer(), code->GetBufferSize(), kShaderReflectionID,
                        reinterpret_cast<void**>(&reflection)))) {
      ADD_FAILURE() << "D3DReflect failed";
      return offsets;
    }
    ID3D11ShaderReflectionConstantBuffer* buffer = reflection->GetConstantBufferByIndex(0);
    D3D11_SHADER_BUFFER_DESC desc{};
    if (SUCCEEDED(buffer->GetDesc(&desc))) {
      for (UINT i = 0; i < desc.Variables; i++) {
        D3D11_SHADER_VARIABLE_DESC var{};
        if (SUCCEEDED(buffer->GetVariableByIndex(i)->GetDesc(&var))) offsets[var.Name] = static_cast<int>(var.StartOffset);
      }
    }
    reflection->Release();
    return offsets;
  }

  HMODULE dll_ = nullptr;
  CompileFn compile_ = nullptr;
  ReflectFn reflect_ = nullptr;
};

// True when the only message tells of a gap of this compiler: a standard
// intrinsic named as undefined, or a call of a function of the text.
bool KnownGap(const std::string& errors) {
  if (errors.find('\n') != errors.size() - 1) return false;
  if (errors.find("not yet implemented feature: Call to user-defined function") != std::string::npos) return true;
  for (const char* f : {"step", "smoothstep", "faceforward", "fwidth", "rsqrt", "frac", "lerp", "atan2", "ddx", "ddy"}) {
    if (errors.ends_with(std::string("Function \"") + f + "\" is not defined.\n")) return true;
  }
  return false;
}

// A uniform of every packing case: scalars and vectors sharing registers,
// a vector that would cross one, arrays and matrices, and what follows an
// array's or a matrix's last register. The stages read every uniform and
// call no function of their own.
constexpr const char* kEveryPacking = R"(package main

var A vec2
var B [4]vec2
var C vec2
var D float
var E vec3
var F float
var G float
var H vec2
var I [3]float
var J mat2
var K float
var L [2]mat3
var M vec4
var N mat4
var O vec3

func __vertex(position vec2, texCoord vec2, color vec4) (vec4, vec2, vec4) {
	return N * vec4(position, 0, 1), texCoord, color
}

func Fragment(position vec4, texCoord vec2, color vec4) vec4 {
	s := A.x + B[3].y + C.x + D + E.z + F + G + H.y + I[2] + J[1].y + K + L[1][2].z + M.w + O.x
	return vec4(s) * color
}
)";

TEST_F(D3DCompileTest, UniformsSitAtOurOffsets) {
  auto program = shader::CompileSource(kEveryPacking, "__vertex", "Fragment", 0);
  ASSERT_TRUE(program) << program.error().Message();
  const Output out = Compile(*program);
  std::map<std::string, int> want;
  for (size_t i = 0; i < out.Offsets.size(); i++) want["U" + std::to_string(i)] = out.Offsets[i];
  ASSERT_EQ(want.size(), 15u);
  for (auto [entry, target] : {std::pair{"VSMain", "vs_5_0"}, std::pair{"PSMain", "ps_5_0"}}) {
    ID3DBlob* code = nullptr;
    const std::string refused = Errors(out.Source, entry, target, &code);
    ASSERT_EQ(refused, "") << entry << "\n" << out.Source;
    EXPECT_EQ(ReflectedOffsets(code), want) << entry << "\n" << out.Source;
    code->Release();
  }
}

TEST_F(D3DCompileTest, CorpusCompilesForBothStages) {
  for (const std::string& name : shaderir::testing::CorpusNames()) {
    const std::string source = Compile(shaderir::testing::CompileCorpus(name)).Source;
    for (auto [entry, target] : {std::pair{"VSMain", "vs_5_0"}, std::pair{"PSMain", "ps_5_0"}}) {
      const std::string refused = Errors(source, entry, target);
      if (refused.empty()) continue;
      if (KnownGap(refused)) {
        std::printf("%s %s: refused for a gap of this D3DCompile: %s", name.c_str(), entry, refused.c_str());
        continue;
      }
      ADD_FAILURE() << name << " " << entry << ": " << refused << "\n" << source;
    }
  }
}

}  // namespace
}  // namespace veskel::shaderir::hlsl
