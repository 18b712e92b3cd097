/*
 * Prints a shader type as text and counts the floats it holds. Both work by recursion on the
 * element or member types, and both take an array's element through one helper that stops on an
 * array without one.
 */
#include "base/fatal.h"
#include "base/format.h"
#include "veskel/internal/shaderir/program.h"

namespace veskel::shaderir {
namespace {

// The element type of an array; an array without one is a broken program.
const Type& Element(const Type& array) {
  if (array.Sub.empty()) base::Fatal("shaderir: array type without an element type");
  return array.Sub.front();
}

}  // namespace

std::string Type::String() const {
  switch (Main) {
    case BasicType::None: return "none";
    case BasicType::Bool: return "bool";
    case BasicType::Int: return "int";
    case BasicType::Float: return "float";
    case BasicType::Vec2: return "vec2";
    case BasicType::Vec3: return "vec3";
    case BasicType::Vec4: return "vec4";
    case BasicType::Mat2: return "mat2";
    case BasicType::Mat3: return "mat3";
    case BasicType::Mat4: return "mat4";
    // The element is printed first, so an array of 2 whose element is float[3] reads
    // "float[3][2]".
    case BasicType::Array: return base::Sprintf("%s[%d]", Element(*this).String(), Length);
    case BasicType::Struct: {
      std::string text = "struct{";
      for (size_t i = 0; i < Sub.size(); i++) {
        if (i > 0) text += ",";
        text += Sub[i].String();
      }
      return text + "}";
    }
  }
  // Reached only when Main holds a number outside the enumeration.
  return base::Sprintf("?(unknown type: %d)", static_cast<int>(Main));
}

int Type::FloatNum() const {
  switch (Main) {
    case BasicType::Float: return 1;
    case BasicType::Vec2: return 2;
    case BasicType::Vec3: return 3;
    case BasicType::Vec4: return 4;
    case BasicType::Mat2: return 4;
    case BasicType::Mat3: return 9;
    case BasicType::Mat4: return 16;
    // The element count is multiplied as it is, sign included: mat4[3] gives 48 and int[2] gives
    // -2.
    case BasicType::Array: return Element(*this).FloatNum() * Length;
    default: return -1;
  }
}

}  // namespace veskel::shaderir
