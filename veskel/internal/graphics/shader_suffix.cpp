#include <string>

#include "base/format.h"
#include "veskel/internal/graphics/graphics.h"

namespace veskel::graphics {
namespace {

// Sampling functions of source N: the Unsafe one reads the texture at the
// position moved into source N's texture, the other one also gives zero
// outside source 0's region. %[1]d is N, %[2]s the position expression.
constexpr const char* kSamplingTemplate = R"(
func imageSrc%[1]dUnsafeAt(pos vec2) vec4 {
	return texture2D(__t%[1]d, %[2]s)
}

func imageSrc%[1]dAt(pos vec2) vec4 {
	return texture2D(__t%[1]d, %[2]s) *
		step(__textureSourceRegionOrigin.x, pos.x) *
		(1 - step(__textureSourceRegionOrigin.x+__textureSourceRegionSize.x, pos.x)) *
		step(__textureSourceRegionOrigin.y, pos.y) *
		(1 - step(__textureSourceRegionOrigin.y+__textureSourceRegionSize.y, pos.y))
}
)";

std::string MakeSuffix() {
  std::string s = base::Sprintf(R"(
var __imageDstTextureSize vec2

func imageDstTextureSize() vec2 {
	return __imageDstTextureSize
}

var __textureSizes [%d]vec2

func imageSrcTextureSize() vec2 {
	return __textureSizes[0]
}

var __textureDestinationRegionOrigin vec2
var __textureDestinationRegionSize vec2

func imageDstRegionOnTexture() (vec2, vec2) {
	return __textureDestinationRegionOrigin, __textureDestinationRegionSize
}

var __textureSourceOffsets [%d]vec2
var __textureSourceRegionOrigin vec2
var __textureSourceRegionSize vec2

func imageSrcRegionOnTexture() (vec2, vec2) {
	return __textureSourceRegionOrigin, __textureSourceRegionSize
}
)",
                                ShaderImageNum, ShaderImageNum - 1);
  for (int n = 0; n < ShaderImageNum; ++n) {
    const std::string pos =
        n == 0 ? std::string("pos")
               : base::Sprintf("(pos+__textureSourceOffsets[%d])*__textureSizes[0]/__textureSizes[%d]", n - 1, n);
    s += base::Sprintf(kSamplingTemplate, n, pos);
  }
  s += R"(
var __projectionMatrix mat4

func __vertex(position vec2, texCoord vec2, color vec4) (vec4, vec2, vec4) {
	return __projectionMatrix * vec4(position, 0, 1), texCoord, color
}
)";
  return s;
}

}  // namespace

const std::string& ShaderSuffix() {
  static const std::string suffix = MakeSuffix();
  return suffix;
}

}  // namespace veskel::graphics
