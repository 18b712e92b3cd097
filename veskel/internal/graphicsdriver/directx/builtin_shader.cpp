/*
 * Supplies the built-in HLSL source and the macro names that select one variant of its pixel
 * shader. The source is a single text for all variants; a caller compiles it with the names from
 * BuiltinMacros defined, and the #if blocks keep one filter, its addressing and, if asked for, the
 * colour matrix. The vertex stage premultiplies the vertex colour by its alpha, and the matrix
 * path divides the sampled colour by alpha, applies the matrix, then multiplies by alpha again.
 */
#include "veskel/internal/graphicsdriver/directx/directx.h"

namespace veskel::graphicsdriver::directx {
namespace {

// Pixel positions with y downward map to clip space with y upward through
// the rows (2/w, 0, 0, -1), (0, -2/h, 0, 1), (0, 0, 1, 0), (0, 0, 0, 1).
// The helpers are written out in place and the branches are if
// statements, which every compiler the driver meets accepts (Wine's knows
// no function calls, no function-like macros and no frac).
constexpr std::string_view kSource = R"(struct PSInput {
  float4 position : SV_POSITION;
  float2 texcoord : TEXCOORD0;
  float4 color : COLOR;
};

cbuffer ShaderParameter : register(b0) {
  float2 viewport_size;
  float2 source_size;
  float4 color_matrix_body[4];
  float4 color_matrix_translation;
  float4 source_region;
  float scale;
}

PSInput VSMain(float2 position : POSITION, float2 tex : TEXCOORD, float4 color : COLOR) {
  PSInput result;
  result.position = float4(position.x * (2.0 / viewport_size.x) - 1.0, position.y * (-2.0 / viewport_size.y) + 1.0, 0.0, 1.0);
  result.texcoord = tex;
  result.color = float4(color.rgb * color.a, color.a);
  return result;
}

Texture2D tex : register(t0);
SamplerState samp : register(s0);

// euclideanMod(x, y) = x - y * floor(x / y); with "ADDRESS_REPEAT",
// adjustTexelByAddress wraps each coordinate into the source region as
// euclideanMod(p - origin, size) + origin.
float4 PSMain(PSInput input) : SV_TARGET {
  float2 pos = input.texcoord;
  float4 color = float4(0.0, 0.0, 0.0, 0.0);
#if defined(FILTER_NEAREST)
#if defined(ADDRESS_UNSAFE)
  color = tex.Sample(samp, pos);
#else
#if defined(ADDRESS_REPEAT)
  float2 region_size = source_region.zw - source_region.xy;
  pos = pos - source_region.xy;
  pos = pos - region_size * floor(pos / region_size) + source_region.xy;
#endif
  if (source_region.x <= pos.x && source_region.y <= pos.y && pos.x < source_region.z && pos.y < source_region.w) {
    color = tex.Sample(samp, pos);
  }
#endif
#endif
#if defined(FILTER_LINEAR)
  float2 texel_size = 1.0 / source_size;
  float2 p0 = pos - texel_size / 2.0 + texel_size / 512.0;
  float2 p1 = pos + texel_size / 2.0 + texel_size / 512.0;
#if defined(ADDRESS_REPEAT)
  float2 region_size = source_region.zw - source_region.xy;
  p0 = p0 - source_region.xy;
  p0 = p0 - region_size * floor(p0 / region_size) + source_region.xy;
  p1 = p1 - source_region.xy;
  p1 = p1 - region_size * floor(p1 / region_size) + source_region.xy;
#endif
  float4 c0 = tex.Sample(samp, p0);
  float4 c1 = tex.Sample(samp, float2(p1.x, p0.y));
  float4 c2 = tex.Sample(samp, float2(p0.x, p1.y));
  float4 c3 = tex.Sample(samp, p1);
#if !defined(ADDRESS_UNSAFE)
  float4 zero = float4(0.0, 0.0, 0.0, 0.0);
  if (p0.x < source_region.x) {
    c0 = zero;
    c2 = zero;
  }
  if (p0.y < source_region.y) {
    c0 = zero;
    c1 = zero;
  }
  if (source_region.z <= p1.x) {
    c1 = zero;
    c3 = zero;
  }
  if (source_region.w <= p1.y) {
    c2 = zero;
    c3 = zero;
  }
#endif
  float2 rate = p0 * source_size - floor(p0 * source_size);
  color = lerp(lerp(c0, c1, rate.x), lerp(c2, c3, rate.x), rate.y);
#endif
#if defined(FILTER_SCREEN)
  float2 texel_size = 1.0 / source_size;
  float2 half_size = texel_size / 2.0 / scale;
  float2 p0 = pos - half_size + texel_size / 512.0;
  float2 p1 = pos + half_size + texel_size / 512.0;
  float4 c0 = tex.Sample(samp, p0);
  float4 c1 = tex.Sample(samp, float2(p1.x, p0.y));
  float4 c2 = tex.Sample(samp, float2(p0.x, p1.y));
  float4 c3 = tex.Sample(samp, p1);
  float2 rate_center = float2(1.0, 1.0) - half_size;
  float2 rate = p0 * source_size - floor(p0 * source_size);
  rate = clamp((rate - rate_center) * scale + rate_center, 0.0, 1.0);
  color = lerp(lerp(c0, c1, rate.x), lerp(c2, c3, rate.x), rate.y);
#endif
#if defined(USE_COLOR_MATRIX)
  float divisor = color.a;
  if (color.a == 0.0) {
    divisor = 1.0;
  }
  float4 straight = float4(color.rgb / divisor, color.a);
  color = color_matrix_body[0] * straight.r + color_matrix_body[1] * straight.g + color_matrix_body[2] * straight.b +
          color_matrix_body[3] * straight.a + color_matrix_translation;
  color = float4(color.rgb * color.a, color.a) * input.color;
  color.rgb = min(color.rgb, color.a);
#else
#if !defined(FILTER_SCREEN)
  color = input.color * color;
#endif
#endif
  return color;
}
)";

}  // namespace

// Whoever fills register b0 must follow the cbuffer's packing: viewport_size at byte 0,
// source_size at 8, the matrix body at 16, its translation at 80, source_region at 96 and scale at
// 112. The linear filter shifts its samples by 1/512 of a texel so that floor does not sit on a
// texel edge: at the centre of texel 0, p0 * source_size is 1/512, the floor is 0 and the first
// sample gets nearly all the weight.
std::string_view BuiltinShaderSource() { return kSource; }

// Returns one filter name and one address name, preceded by USE_COLOR_MATRIX when useColorM is
// set; true, FilterLinear and AddressRepeat give three names. The source tests them only with
// defined(), so their replacement text does not matter. The pointers are to string literals and
// stay valid for the whole run.
base::Result<std::vector<const char*>> BuiltinMacros(bool useColorM, Filter filter, Address address) {
  std::vector<const char*> names;
  if (useColorM) names.push_back("USE_COLOR_MATRIX");
  switch (filter) {
    case FilterNearest:
      names.push_back("FILTER_NEAREST");
      break;
    case FilterLinear:
      names.push_back("FILTER_LINEAR");
      break;
    case FilterScreen:
      names.push_back("FILTER_SCREEN");
      break;
    default:
      // Without a filter name the source would still compile, but no sampling block would remain
      // and the colour would keep its initial zero.
      return base::Fail("directx: invalid filter: %d", static_cast<int>(filter));
  }
  // FILTER_SCREEN tests no address name, so there the choice changes nothing. For the other
  // filters, repeat wraps first: with a region from 0.25 to 0.75, 0.8 becomes 0.3.
  switch (address) {
    case AddressUnsafe:
      names.push_back("ADDRESS_UNSAFE");
      break;
    case AddressClampToZero:
      // No #if mentions this name. Clamping to zero is what the nearest and linear paths do when
      // ADDRESS_UNSAFE is absent: samples outside the region count as transparent black.
      names.push_back("ADDRESS_CLAMP_TO_ZERO");
      break;
    case AddressRepeat:
      names.push_back("ADDRESS_REPEAT");
      break;
    default:
      // A variant without an address name would compile and act as clamp to zero, so a bad value
      // would otherwise go unnoticed.
      return base::Fail("directx: invalid address: %d", static_cast<int>(address));
  }
  return names;
}

}  // namespace veskel::graphicsdriver::directx
