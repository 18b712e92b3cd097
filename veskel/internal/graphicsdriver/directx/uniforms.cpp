/*
 * Packs the uniform values of a draw into one run of floats laid out as an HLSL constant block, in
 * registers of four floats. Uniforms are handled in order: each is checked against its type, the
 * output is padded with zeros up to its offset, and its values are appended. Arrays and matrices
 * get extra zeros so that their elements and columns start on a new register.
 */
#include "base/fatal.h"
#include "veskel/internal/graphicsdriver/directx/directx.h"

namespace veskel::graphicsdriver::directx {
namespace {

using shaderir::BasicType;
using shaderir::Type;

[[noreturn]] void NotImplemented(const Type& t) {
  base::Fatalf("directx: not implemented type for uniform variables: %s", t.String());
}

// The column-major matrix m of side n, transposed into n registers of 4
// floats; the last register keeps only its n floats.
void AppendMatrix(std::vector<float>& out, std::span<const float> m, int n) {
  for (int col = 0; col < n; col++) {
    // For a 3 x 3 matrix the first pass takes m[0], m[3] and m[6], then one zero is added; the
    // whole matrix takes 3 * 4 - 1 = 11 floats.
    for (int row = 0; row < n; row++) out.push_back(m[static_cast<size_t>(row * n + col)]);
    if (col < n - 1) out.insert(out.end(), static_cast<size_t>(4 - n), 0.0f);
  }
}

int MatrixSide(BasicType t) {
  switch (t) {
    case BasicType::Mat2:
      return 2;
    case BasicType::Mat3:
      return 3;
    case BasicType::Mat4:
      return 4;
    default:
      return 0;
  }
}

// Needs a type with an element type, and at least t.FloatNum() values, both checked by
// UniformsToFloat32s. The last element is left unpadded, so a later uniform may share its
// register: three vec2 elements take 4 + 4 + 2 = 10 floats.
void AppendArray(std::vector<float>& out, const Type& t, std::span<const float> v) {
  const Type& elem = t.Sub.at(0);
  const int n = t.Length;
  switch (elem.Main) {
    case BasicType::Float:
    case BasicType::Vec2:
    case BasicType::Vec3: {
      const auto size = static_cast<size_t>(elem.FloatNum());
      for (int i = 0; i < n; i++) {
        const auto e = v.subspan(static_cast<size_t>(i) * size, size);
        out.insert(out.end(), e.begin(), e.end());
        if (i < n - 1) out.insert(out.end(), 4 - size, 0.0f);
      }
      return;
    }
    case BasicType::Vec4:
      // A vec4 fills its register, so no padding is needed; all of v is copied, floats beyond the
      // type's count included.
      out.insert(out.end(), v.begin(), v.end());
      return;
    case BasicType::Mat2:
    case BasicType::Mat3:
    case BasicType::Mat4: {
      const int side = MatrixSide(elem.Main);
      const auto size = static_cast<size_t>(side * side);
      for (int i = 0; i < n; i++) {
        AppendMatrix(out, v.subspan(static_cast<size_t>(i) * size, size), side);
        // Every element but the last fills its last register.
        if (i < n - 1) out.insert(out.end(), static_cast<size_t>(4 - side), 0.0f);
      }
      return;
    }
    default:
      NotImplemented(t);
  }
}

}  // namespace

base::Result<std::vector<float>> UniformsToFloat32s(std::span<const Type> types, std::span<const int> offsets,
                                                    std::span<const std::span<const float>> values) {
  std::vector<float> out;
  // Only values bounds the loop, so types and offsets must have at least as many entries.
  for (size_t i = 0; i < values.size(); i++) {
    const Type& t = types[i];
    const std::span<const float> v = values[i];
    const bool known = t.Main == BasicType::Float || t.IsVector() || t.IsMatrix() ||
                       (t.Main == BasicType::Array && !t.Sub.empty() &&
                        (t.Sub[0].Main == BasicType::Float || t.Sub[0].IsVector() || t.Sub[0].IsMatrix()));
    if (!known) NotImplemented(t);
    const bool plain = t.Main == BasicType::Float || t.IsVector();
    // Matrices and arrays are read by position up to their type's floats.
    if (!plain && static_cast<int>(v.size()) < t.FloatNum()) {
      return base::Fail("directx: length of a uniform variables U%d (%s) doesn't match: expected %d but %d",
                        static_cast<int>(i), t.String(), t.FloatNum(), static_cast<int>(v.size()));
    }
    const auto at = static_cast<size_t>(offsets[i] / 4);
    // Offsets are in bytes, so offset 16 is float 4. The output only grows: if a vec4 at offset 0
    // came with five values, a float at offset 16 lands at index 5, and the shader reads the fifth
    // value in its place.
    if (out.size() < at) out.resize(at, 0.0f);
    if (t.Main == BasicType::Array) {
      AppendArray(out, t, v);
    } else if (t.IsMatrix()) {
      AppendMatrix(out, v, MatrixSide(t.Main));
    } else {
      out.insert(out.end(), v.begin(), v.end());
      // A short value's place is zeros, also when no uniform follows to
      // pad it: the constant block holds nothing else there.
      const size_t end = at + static_cast<size_t>(t.FloatNum());
      // A vec4 at offset 16 with three values ends at 7 floats and is filled up to 4 + 4 = 8.
      if (out.size() < end) out.resize(end, 0.0f);
    }
  }
  return out;
}

}  // namespace veskel::graphicsdriver::directx
