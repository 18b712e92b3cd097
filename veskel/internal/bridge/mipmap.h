// The image layer behind the engine's public images and shaders, for the
// engine's own frame code and tests: the runtime sees the public records
// alone.
//
//   mipmap::Mipmap* m = bridge::MipmapOf(*image);   // null once disposed
#pragma once

#include "veskel/image.h"
#include "veskel/shader.h"

namespace veskel::bridge {

struct MipmapAccess {
  static mipmap::Mipmap* Of(const Image& image) { return image.mipmap(); }
  static mipmap::Shader* Of(const Shader& shader) { return shader.mipmap(); }
};

// The image-layer image of a root image or of a sub-image's root; null once
// the root is disposed.
inline mipmap::Mipmap* MipmapOf(const Image& image) { return MipmapAccess::Of(image); }

// The image-layer shader; null once disposed.
inline mipmap::Shader* MipmapOf(const Shader& shader) { return MipmapAccess::Of(shader); }

}  // namespace veskel::bridge
