// Shader: a custom fragment shader written in the engine's shading language
// (Go's syntax), compiled once and drawn with Image::DrawRectShader or
// Image::DrawTrianglesShader. The engine appends its own declarations to
// every source: the sampling functions imageSrc0At to imageSrc3At (zero
// outside source 0's region) and imageSrc0UnsafeAt to imageSrc3UnsafeAt,
// imageSrcTextureSize, imageDstTextureSize and the region functions
// imageSrcRegionOnTexture and imageDstRegionOnTexture. A game's uniforms
// are the variables its source declares; names beginning with "__" are the
// engine's.
//
//   auto shader = veskel::NewShader(source);  // an error lists every problem
//   veskel::DrawRectShaderOptions op;
//   op.Uniforms["Time"] = 1.5f;
//   op.Uniforms["ScreenSize"] = std::vector<float>{640, 480};
//   op.Images[0] = picture.get();
//   screen->DrawRectShader(640, 480, **shader, &op);
//   if (!(*shader)->DriverStatus()) ...  // a frame later: the GPU refused it
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "base/error.h"
#include "veskel/geom.h"
#include "veskel/image.h"

namespace veskel::mipmap {
class Shader;
}
namespace veskel::shaderir {
struct Program;
}

namespace veskel {

// A uniform's value: a float32, or a list of float32 for a vector, a
// matrix (column by column) or an array (element by element), as many
// values as the uniform's type holds (the OpenGL driver refuses the draw
// of a list of another length with an error). The other kinds stop the
// program at the draw, naming the kind as Go does ("float64", "int",
// "[]float64", "<nil>").
using UniformValue = std::variant<std::monostate, float, std::vector<float>, double, int64_t, std::vector<double>>;
// Values by uniform name; a uniform that is not given is drawn with zeros.
using UniformValues = std::map<std::string, UniformValue>;

// The zero value is the default: identity transform, source over, no
// images. Every given image must have the rectangle's size.
struct DrawRectShaderOptions {
  veskel::GeoM GeoM;
  veskel::CompositeMode CompositeMode = CompositeModeSourceOver;
  UniformValues Uniforms;
  std::array<const Image*, 4> Images{};
};

// Every given image must have image 0's size; the vertices' source
// positions are in image 0's root coordinates.
struct DrawTrianglesShaderOptions {
  veskel::CompositeMode CompositeMode = CompositeModeSourceOver;
  UniformValues Uniforms;
  std::array<const Image*, 4> Images{};
};

class Shader {
 public:
  Shader(const Shader&) = delete;
  Shader& operator=(const Shader&) = delete;
  // A shader still in use is released.
  ~Shader();

  // Releases the shader; a second call does nothing, and drawing with a
  // disposed shader stops the program.
  void Dispose();
  bool IsDisposed() const { return shader_ == nullptr; }
  // The graphics driver compiles the program again for the GPU when the
  // frame the shader was made in ends; when its compiler refuses it, this
  // is that error from then on (draws with the shader then draw nothing),
  // and success before and otherwise.
  base::Result<> DriverStatus() const;

 private:
  friend base::Result<std::shared_ptr<Shader>> NewShader(std::string_view source);
  friend class Image;
  // The engine's frame code and tests reach the image layer through
  // veskel/internal/bridge.
  friend struct bridge::MipmapAccess;
  Shader() = default;

  // The image layer below; none once disposed.
  mipmap::Shader* mipmap() const { return shader_.get(); }

  // One float list per game uniform, in the program's order (the preserved
  // uniforms excluded); the maps are built on the first call.
  std::vector<std::vector<float>> convertUniforms(const UniformValues& values) const;

  std::shared_ptr<mipmap::Shader> shader_;
  // Its UniformNames and Uniforms (shared, not copied).
  std::shared_ptr<const shaderir::Program> program_;
  // Position of each game uniform in the lists handed to the drivers, and
  // the float count of its type.
  mutable std::unordered_map<std::string, size_t> uniformNameToIndex_;
  mutable std::vector<size_t> uniformFloatNums_;
  mutable bool uniformMapsBuilt_ = false;
};

// Compiles `source` with the engine's declarations appended. Errors are the
// compiler's (one "line:col: message" a line), a missing Fragment entry,
// or a game uniform whose name begins with "__".
base::Result<std::shared_ptr<Shader>> NewShader(std::string_view source);

}  // namespace veskel
