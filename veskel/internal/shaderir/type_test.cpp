/*
 * Checks the text and the float count of types against one table, then the failure on a malformed
 * array. Small builders keep the table readable, and nested types are made by passing one
 * builder's result to another.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/fatal.h"
#include "veskel/internal/shaderir/program.h"

namespace veskel::shaderir {
namespace {

Type Basic(BasicType main) { return Type{.Main = main}; }

Type ArrayOf(Type element, int length) {
  return Type{.Main = BasicType::Array, .Sub = {std::move(element)}, .Length = length};
}

Type StructOf(std::vector<Type> members) { return Type{.Main = BasicType::Struct, .Sub = std::move(members)}; }

// The expected text also labels a failed float count, so a wrong row can be found.
struct TypeCase {
  Type type;
  std::string text;
  int floats;
};

TEST(TypeTest, StringAndFloatNum) {
  // The rows cover every enumerator, nested structs, and the numbers 12 and -1, which lie just
  // outside the enumeration's range of 0 to 11.
  const TypeCase cases[] = {
      {Basic(BasicType::None), "none", -1},
      {Basic(BasicType::Bool), "bool", -1},
      {Basic(BasicType::Int), "int", -1},
      {Basic(BasicType::Float), "float", 1},
      {Basic(BasicType::Vec2), "vec2", 2},
      {Basic(BasicType::Vec3), "vec3", 3},
      {Basic(BasicType::Vec4), "vec4", 4},
      {Basic(BasicType::Mat2), "mat2", 4},
      {Basic(BasicType::Mat3), "mat3", 9},
      {Basic(BasicType::Mat4), "mat4", 16},
      {ArrayOf(Basic(BasicType::Vec2), 4), "vec2[4]", 8},
      {ArrayOf(Basic(BasicType::Mat4), 3), "mat4[3]", 48},
      // A non-float element gives a negative product, so the length check
      // of a uniform value always fails for it.
      {ArrayOf(Basic(BasicType::Int), 2), "int[2]", -2},
      {StructOf({Basic(BasicType::Float), Basic(BasicType::Vec2)}), "struct{float,vec2}", -1},
      {StructOf({}), "struct{}", -1},
      {StructOf({ArrayOf(Basic(BasicType::Float), 2), StructOf({Basic(BasicType::Bool)})}),
       "struct{float[2],struct{bool}}", -1},
      {Basic(static_cast<BasicType>(12)), "?(unknown type: 12)", -1},
      {Basic(static_cast<BasicType>(-1)), "?(unknown type: -1)", -1},
  };
  for (const TypeCase& c : cases) {
    EXPECT_EQ(c.type.String(), c.text);
    EXPECT_EQ(c.type.FloatNum(), c.floats) << c.text;
  }
}

// The type has a length but no element. Text and float count both need the element, so each call
// must raise the fatal error, which arrives here as a base::Panic.
TEST(TypeTest, ArrayWithoutElementIsFatal) {
  const Type broken{.Main = BasicType::Array, .Length = 2};
  EXPECT_THROW(broken.String(), base::Panic);
  EXPECT_THROW(broken.FloatNum(), base::Panic);
}

}  // namespace
}  // namespace veskel::shaderir
