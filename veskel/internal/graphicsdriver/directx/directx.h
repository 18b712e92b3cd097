// The Direct3D 12 graphics driver, the first choice of the Windows build
// (directx_windows.h has the driver itself). This header holds its portable
// parts, which both builds compile and test: the VESKEL_DIRECTX settings, the
// built-in HLSL shader with its macro keys, and the packing of a custom
// shader's uniform values into its constant block.
//
//   Environment env = ParseEnvironment(getenv("VESKEL_DIRECTX"));  // "warp, debug"
//   auto floats = UniformsToFloat32s(program.Uniforms, offsets, values);
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "veskel/internal/graphicsdriver/draw_state.h"
#include "veskel/internal/shaderir/program.h"

namespace veskel::graphicsdriver::directx {

// What VESKEL_DIRECTX asks for: a comma-separated list whose items, trimmed
// of blanks, are "warp" (the software adapter) or "debug" (the debug
// layer), in lower case; other items are ignored.
struct Environment {
  bool Warp = false;
  bool Debug = false;
  bool operator==(const Environment&) const = default;
};
Environment ParseEnvironment(std::string_view value);

// The built-in shader: "VSMain" and "PSMain", a constant block of the 29
// floats BuiltinUniformFloats lays out at b0, source 0 at t0 and the
// point sampler at s0. Written in the HLSL that every compiler the driver
// meets accepts: no helper functions, ternaries, loops or discards.
std::string_view BuiltinShaderSource();
inline constexpr int BuiltinUniformFloatNum = 29;

// The macro names of a built-in variant, each defined as "1":
// "USE_COLOR_MATRIX" when asked, then the filter's and the address mode's.
// An unknown filter or address is an error.
base::Result<std::vector<const char*>> BuiltinMacros(bool useColorM, Filter filter, Address address);

// The float list of a custom shader's constant block: each value at its
// uniform's byte offset, matrices transposed so that each column fills a
// 16-byte register, array elements on 16-byte strides. A float or vector
// value is taken as it comes: a short one leaves zeros in the rest of its
// place, a long one pushes the uniforms after it back until a padding gap
// takes up the excess (the engine does not compare lengths with types). A
// matrix or array value shorter than its type is an error (the draw is
// refused); a uniform type that holds no floats stops the program.
base::Result<std::vector<float>> UniformsToFloat32s(std::span<const shaderir::Type> types,
                                                    std::span<const int> offsets,
                                                    std::span<const std::span<const float>> values);

}  // namespace veskel::graphicsdriver::directx
