// The program side of the driver: the vertex layout that every program
// shares, the 18 built-in programs (colour matrix off or on, three filters,
// three address modes), their twins that take the source region from each
// vertex and the twins of all those for draws whose colour scale is one at
// every vertex, each linked at its first use, the one vertex and index
// buffer, and the records UseProgram takes.
#pragma once

#include <array>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/error.h"
#include "veskel/internal/graphicsdriver/opengl/context.h"

namespace veskel::graphicsdriver::opengl {

// One attribute of the vertex layout: its name and float count.
struct ArrayBufferLayoutPart {
  std::string name;
  int num = 0;
};

// The vertex attributes at locations 0, 1, 2: destination position (A0),
// source position in texture coordinates (A1), colour scale not
// premultiplied (A2); all float, 32 bytes a vertex.
class ArrayBufferLayout {
 public:
  explicit ArrayBufferLayout(std::vector<ArrayBufferLayoutPart> parts);
  // The attribute names in location order.
  std::span<const std::string> names() const { return names_; }
  // Bytes per vertex.
  int totalBytes() const { return total_; }
  // Floats per vertex.
  int floatNum() const { return total_ / 4; }
  // Enables the attributes and points them at the bound vertex buffer.
  void Enable(Context& context) const;

 private:
  std::vector<ArrayBufferLayoutPart> parts_;
  std::vector<std::string> names_;
  int total_ = 0;
};

// The layout every program binds; fatal at first use when it does not hold
// VertexFloatNum floats.
const ArrayBufferLayout& theArrayBufferLayout();

// Which built-in program a draw uses.
struct ProgramKey {
  bool UseColorM = false;
  graphicsdriver::Filter Filter = FilterNearest;
  graphicsdriver::Address Address = AddressUnsafe;
  // The source region comes with each vertex (A3) instead of the uniform
  // source_region: the program of a run of draws that differ only in their
  // source regions.
  bool RegionPerVertex = false;
  // Every vertex of the draw has the colour scale (1, 1, 1, 1): the program
  // does not multiply by it (the same bytes for less work per pixel).
  bool IdentityColorScale = false;

  static constexpr int Count = 2 * 3 * 3 * 2 * 2;
  // A dense index 0 .. Count - 1.
  int Index() const {
    return (IdentityColorScale ? 36 : 0) + (RegionPerVertex ? 18 : 0) + (UseColorM ? 9 : 0) +
           static_cast<int>(Filter) * 3 + static_cast<int>(Address);
  }
};

// One uniform of a draw. The name and type outlive the draw; the values
// are only read during UseProgram.
struct UniformVariable {
  const std::string* name = nullptr;
  std::span<const float> value;
  const shaderir::Type* typ = nullptr;
};

// One of the four source-texture slots of a draw.
struct TextureVariable {
  bool valid = false;
  TextureNative native = invalidTexture;
};

// The texture unit a texture went to in the current UseProgram.
struct ActivatedTexture {
  TextureNative textureNative = invalidTexture;
  int index = 0;
};

// Vertex buffer: IndicesNum vertices of the layout; index buffer: IndicesNum
// 16-bit indices; region buffer: a source region (4 floats) per vertex.
inline constexpr int64_t kArrayBufferBytes = int64_t{32} * IndicesNum;
inline constexpr int64_t kElementArrayBufferBytes = int64_t{2} * IndicesNum;
inline constexpr int64_t RegionBufferBytes = int64_t{16} * IndicesNum;
// The location of the per-vertex source region (A3).
inline constexpr GLuint RegionAttribute = 3;

class OpenGLState {
 public:
  // Builds the GL state from scratch: resets the context, deletes the old
  // programs, shaders and buffers and allocates the vertex and index
  // buffers. No program is linked until a draw needs it.
  base::Result<> Reset(Context& context);

  // The built-in program of a key, compiled and linked at its first use
  // (most runs use three or four of them: each costs the GL driver memory
  // and its compiler's time). A failed link is returned each time it is
  // asked for.
  base::Result<ProgramNative> Program(Context& context, const ProgramKey& key);
  // The region buffer, bound as vertex input A3, made at its first use;
  // the vertex buffer is bound again afterwards.
  BufferNative RegionBuffer(Context& context);

 private:
  friend class Graphics;

  BufferNative arrayBuffer_ = zeroBuffer;
  BufferNative elementArrayBuffer_ = zeroBuffer;
  BufferNative regionBuffer_ = zeroBuffer;
  std::array<ProgramNative, ProgramKey::Count> programs_{};
  // The vertex shaders (plain and with A3), compiled at the first program
  // that needs one and kept for the others until the next reset.
  std::array<ShaderNative, 2> vertexShaders_{};
  ProgramNative lastProgram_ = zeroProgram;
  // The values last uploaded to lastProgram_, by uniform name.
  std::unordered_map<std::string, std::vector<float>> lastUniforms_;
  int lastActiveTexture_ = 0;
};

}  // namespace veskel::graphicsdriver::opengl
