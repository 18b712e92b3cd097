// The program side of the driver: the vertex layout that every program
// shares, the 18 built-in programs (colour matrix off or on, three filters,
// three address modes) linked once at initialisation, the one vertex and
// index buffer, and the records UseProgram takes.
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
  bool useColorM = false;
  Filter filter = FilterNearest;
  Address address = AddressUnsafe;

  static constexpr int kCount = 2 * 3 * 3;
  // A dense index 0 .. kCount - 1.
  int index() const { return (useColorM ? 9 : 0) + static_cast<int>(filter) * 3 + static_cast<int>(address); }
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
// 16-bit indices.
inline constexpr int64_t kArrayBufferBytes = int64_t{32} * IndicesNum;
inline constexpr int64_t kElementArrayBufferBytes = int64_t{2} * IndicesNum;

class OpenGLState {
 public:
  // Builds the GL state from scratch: resets the context, deletes the old
  // programs and buffers, compiles and links the 18 built-in programs and
  // allocates the two buffers.
  base::Result<> Reset(Context& context);

  // The built-in program of a key; zeroProgram when it was not linked.
  ProgramNative program(const ProgramKey& key) const { return programs_[static_cast<size_t>(key.index())]; }

 private:
  friend class Graphics;

  BufferNative arrayBuffer_ = zeroBuffer;
  BufferNative elementArrayBuffer_ = zeroBuffer;
  std::array<ProgramNative, ProgramKey::kCount> programs_{};
  ProgramNative lastProgram_ = zeroProgram;
  // The values last uploaded to lastProgram_, by uniform name.
  std::unordered_map<std::string, std::vector<float>> lastUniforms_;
  int lastActiveTexture_ = 0;
};

}  // namespace veskel::graphicsdriver::opengl
