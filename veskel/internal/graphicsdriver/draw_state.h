// The records of one triangle draw that every layer from the image stack
// down to the driver passes on: the draw state (plain values, compared
// whole to decide whether two draws can be one driver call) and the
// bindings (the sources, their offsets, the custom shader and its uniforms,
// held as each layer's own image and shader references).
//
//   graphicsdriver::DrawState state{.Mode = CompositeModeCopy, .DstRegion = {0, 0, 64, 64}};
//   graphicscommand::Bindings bindings{.Sources = {src.get()}};
//   dst->DrawTriangles(bindings, vertices, indices, affine::Identity(), state);
#pragma once

#include <array>
#include <span>
#include <vector>

#include "veskel/internal/graphicsdriver/composite_mode.h"

namespace veskel::graphicsdriver {

// Source images of one draw.
inline constexpr int ShaderImageNum = 4;

// Sampling of the source. FilterScreen serves only the final copy of the
// game's image onto the screen.
enum Filter : int {
  FilterNearest = 0,
  FilterLinear = 1,
  FilterScreen = 2,
};

// Sampling outside the source region: no check, transparent black, or
// wrapping around inside the region.
enum Address : int {
  AddressUnsafe = 0,
  AddressClampToZero = 1,
  AddressRepeat = 2,
};

// A rectangle in float32. A draw's destination region is in pixels of the
// destination texture and limits where it writes; its source region bounds
// the sampling of source 0 (in pixels above the command queue, in texture
// coordinates of source 0 below it).
struct Region {
  float X = 0;
  float Y = 0;
  float Width = 0;
  float Height = 0;

  // Member by member, so a NaN never equals, not even itself.
  bool operator==(const Region&) const = default;
};

// Everything of a draw that is a plain value.
struct DrawState {
  CompositeMode Mode = CompositeModeSourceOver;
  graphicsdriver::Filter Filter = FilterNearest;
  graphicsdriver::Address Address = AddressUnsafe;
  Region DstRegion;
  Region SrcRegion;
  // Fills by the even-odd rule.
  bool EvenOdd = false;

  bool operator==(const DrawState&) const = default;
};

// Positions of sources 1 to 3 relative to source 0 (units as the source
// region's).
using SourceOffsets = std::array<std::array<float, 2>, ShaderImageNum - 1>;
// One list of floats per uniform of a custom shader, the preserved ones
// excluded.
using Uniforms = std::span<const std::vector<float>>;

// What a draw reads: the sources (unused places empty), the custom shader
// (empty: the built-in shading, which reads only source 0), and what only a
// custom shader reads, the offsets and the uniforms. The uniforms are
// referenced, not copied. Each layer names its own image and shader
// references; the driver's are ids.
template <typename ImageRef, typename ShaderRef>
struct BindingsOf {
  std::array<ImageRef, ShaderImageNum> Sources{};
  SourceOffsets Offsets{};
  ShaderRef Shader{};
  graphicsdriver::Uniforms Uniforms;
};

}  // namespace veskel::graphicsdriver
