// The HLSL generator: one source holding the vertex entry "VSMain" and the
// pixel entry "PSMain" of a compiled shader program, and the byte offset of
// every uniform in the constant buffer "Uniforms" (register b0). The
// Direct3D driver compiles the text twice (vs_5_0, ps_5_0) and lays out
// uniform values at the offsets, matrices transposed.
//
//   auto [source, offsets] = hlsl::Compile(program);
#pragma once

#include <string>
#include <vector>

#include "veskel/internal/shaderir/program.h"

namespace veskel::shaderir::hlsl {

struct Output {
  std::string Source;
  // One byte offset per uniform, in the program's order.
  std::vector<int> Offsets;
};

Output Compile(const Program& program);

// The constant-buffer layout, as the HLSL compiler packs the uniforms
// declared in order: a vector never crosses a 16-byte register, matrices
// and arrays begin one, array elements sit at a register-rounded stride and
// what follows may share the last element's register. Stops the program on
// a uniform type that holds no floats.
std::vector<int> CalculateMemoryOffsets(const std::vector<Type>& uniforms);

}  // namespace veskel::shaderir::hlsl
