// The portable parts: the VESKEL_DIRECTX items, the built-in variants'
// macros and the uniform packing tables.
#include <gtest/gtest.h>

#include "base/testing.h"
#include "veskel/internal/graphicsdriver/directx/directx.h"

namespace veskel::graphicsdriver::directx {
namespace {

using shaderir::BasicType;
using shaderir::Type;

// A list with several bad items still yields the good ones: in ",,warp," the empty items between
// the commas are passed over and warp is still found. "de bug" sets nothing because blanks are
// trimmed only at an item's ends, not inside it.
TEST(EnvironmentTest, ItemsAreTrimmedAndExact) {
  struct Case {
    const char* value;
    Environment want;
  };
  const Case cases[] = {
      {"", {}},
      {"warp", {.Warp = true}},
      {" warp , debug ", {.Warp = true, .Debug = true}},
      {"debug,warp", {.Warp = true, .Debug = true}},
      {"\tdebug\t", {.Debug = true}},
      {"WARP", {}},
      {"warpx,de bug", {}},
      {",,warp,", {.Warp = true}},
  };
  // The value is printed in quotes so that leading and trailing blanks show in a failure message.
  for (const Case& c : cases) EXPECT_EQ(ParseEnvironment(c.value), c.want) << '"' << c.value << '"';
}

// The order of the names is checked as well as their presence: the matrix macro comes first when
// asked for, then one filter, then one address mode.
TEST(BuiltinMacrosTest, OneFilterAndOneAddressAfterTheMatrix) {
  auto names = BuiltinMacros(true, FilterLinear, AddressRepeat);
  ASSERT_TRUE(names);
  ASSERT_EQ(names->size(), 3u);
  EXPECT_STREQ((*names)[0], "USE_COLOR_MATRIX");
  EXPECT_STREQ((*names)[1], "FILTER_LINEAR");
  EXPECT_STREQ((*names)[2], "ADDRESS_REPEAT");
  names = BuiltinMacros(false, FilterScreen, AddressUnsafe);
  ASSERT_TRUE(names);
  ASSERT_EQ(names->size(), 2u);
  EXPECT_STREQ((*names)[0], "FILTER_SCREEN");
  EXPECT_STREQ((*names)[1], "ADDRESS_UNSAFE");

  // The address is valid here, so the error can only come from the filter; the next case turns
  // this round. Both messages carry the number that was passed in.
  auto bad = BuiltinMacros(false, static_cast<Filter>(7), AddressUnsafe);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().Message(), "directx: invalid filter: 7");
  bad = BuiltinMacros(false, FilterNearest, static_cast<Address>(-1));
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().Message(), "directx: invalid address: -1");
}

// Builds an array type from an element type and a length, so that Array({BasicType::Vec2}, 2)
// stands for vec2[2].
Type Array(Type elem, int n) { return Type{BasicType::Array, {std::move(elem)}, n}; }

// One packing example. The types, byte offsets and values run in parallel, one entry for each
// uniform, and want stays empty in the cases that are expected to fail.
struct PackCase {
  const char* name;
  std::vector<Type> types;
  std::vector<int> offsets;
  std::vector<std::vector<float>> values;
  std::vector<float> want;
};

// The spans only borrow the floats in c.values, so c has to outlive the call; the returned vector
// owns its floats.
base::Result<std::vector<float>> Pack(const PackCase& c) {
  std::vector<std::span<const float>> values(c.values.begin(), c.values.end());
  return UniformsToFloat32s(c.types, c.offsets, values);
}

TEST(UniformsToFloat32sTest, PacksByTypeAtTheOffsets) {
  // Powers of two keep the projection entries exact in a float: 2 / w is 0.03125 and 2 / h is
  // 0.0625.
  const float w = 64;
  const float h = 32;
  // Offsets are in bytes, so 16 is index 4 of the result. For mat2, the input 1, 2, 3, 4 puts 1, 3
  // in the first register and 2, 4 in the second. The list stops at the last float written without
  // filling up its register, which is why float[3] gives 9 floats and not 12.
  const PackCase cases[] = {
      {"float then vec4", {{BasicType::Float}, {BasicType::Vec4}}, {0, 16}, {{1}, {2, 3, 4, 5}},
       {1, 0, 0, 0, 2, 3, 4, 5}},
      {"float[3]", {Array({BasicType::Float}, 3)}, {0}, {{7, 8, 9}}, {7, 0, 0, 0, 8, 0, 0, 0, 9}},
      {"mat2", {{BasicType::Mat2}}, {0}, {{1, 2, 3, 4}}, {1, 3, 0, 0, 2, 4}},
      {"mat3", {{BasicType::Mat3}}, {0}, {{1, 2, 3, 4, 5, 6, 7, 8, 9}}, {1, 4, 7, 0, 2, 5, 8, 0, 3, 6, 9}},
      {"the projection in rows",
       {{BasicType::Mat4}},
       {0},
       {{2 / w, 0, 0, 0, 0, -2 / h, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1}},
       {2 / w, 0, 0, -1, 0, -2 / h, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1}},
      {"vec2[2] then vec3", {Array({BasicType::Vec2}, 2), {BasicType::Vec3}}, {0, 32}, {{1, 2, 3, 4}, {5, 6, 7}},
       {1, 2, 0, 0, 3, 4, 0, 0, 5, 6, 7}},
      {"vec3[2]", {Array({BasicType::Vec3}, 2)}, {0}, {{1, 2, 3, 4, 5, 6}}, {1, 2, 3, 0, 4, 5, 6}},
      {"vec4[2]", {Array({BasicType::Vec4}, 2)}, {0}, {{1, 2, 3, 4, 5, 6, 7, 8}}, {1, 2, 3, 4, 5, 6, 7, 8}},
      {"mat2[2]", {Array({BasicType::Mat2}, 2)}, {0}, {{1, 2, 3, 4, 5, 6, 7, 8}},
       {1, 3, 0, 0, 2, 4, 0, 0, 5, 7, 0, 0, 6, 8}},
      {"mat3[2]",
       {Array({BasicType::Mat3}, 2)},
       {0},
       {{1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
       {1, 4, 7, 0, 2, 5, 8, 0, 3, 6, 9, 0, 11, 14, 17, 0, 12, 15, 18, 0, 13, 16, 19}},
      {"vec2 at a register's second half", {{BasicType::Vec2}, {BasicType::Vec2}}, {0, 8}, {{1, 2}, {3, 4}},
       {1, 2, 3, 4}},
  };
  // A refused case ends the whole test, since there is no list to compare, while a wrong list is
  // reported and the loop goes on.
  for (const PackCase& c : cases) {
    auto got = Pack(c);
    ASSERT_TRUE(got) << c.name << ": " << got.error().Message();
    EXPECT_EQ(*got, c.want) << c.name;
  }
}

// A float or vector value is taken as it comes: a short one leaves zeros in
// the rest of its place, a long one pushes the next uniform back unless its
// padding takes up the excess.
TEST(UniformsToFloat32sTest, FloatsAndVectorsOfOtherLengthsArePackedAsTheyCome) {
  // In the pushing case offset 8 is index 2, but three floats are already there, so 4 lands at
  // index 3. In the padding case the extra 9 takes index 1, and the vec4 still starts at index 4.
  const PackCase cases[] = {
      {"short last vec4", {{BasicType::Float}, {BasicType::Vec4}}, {0, 16}, {{1}, {2, 3, 4}}, {1, 0, 0, 0, 2, 3, 4, 0}},
      {"empty float", {{BasicType::Float}, {BasicType::Vec4}}, {0, 16}, {{}, {2, 3, 4, 5}}, {0, 0, 0, 0, 2, 3, 4, 5}},
      {"long float into its padding", {{BasicType::Float}, {BasicType::Vec4}}, {0, 16}, {{1, 9}, {2, 3, 4, 5}},
       {1, 9, 0, 0, 2, 3, 4, 5}},
      {"long vec2 pushing the next back", {{BasicType::Vec2}, {BasicType::Vec2}}, {0, 8}, {{1, 2, 3}, {4, 5}},
       {1, 2, 3, 4, 5}},
      {"short vec2 then a float", {{BasicType::Vec2}, {BasicType::Float}}, {0, 8}, {{1}, {6}}, {1, 0, 6}},
      {"empty last float", {{BasicType::Vec4}, {BasicType::Float}}, {0, 16}, {{1, 2, 3, 4}, {}}, {1, 2, 3, 4, 0}},
  };
  for (const PackCase& c : cases) {
    auto got = Pack(c);
    ASSERT_TRUE(got) << c.name << ": " << got.error().Message();
    EXPECT_EQ(*got, c.want) << c.name;
  }
}

TEST(UniformsToFloat32sTest, AShortMatrixOrArrayIsRefused) {
  const PackCase cases[] = {
      {"short mat2", {{BasicType::Mat2}}, {0}, {{1, 2, 3}}, {}},
      {"short float[3]", {{BasicType::Float}, Array({BasicType::Float}, 3)}, {0, 16}, {{1}, {7, 8}}, {}},
  };
  // Matched to the cases by position. The number after U is the uniform's index, so the second
  // case, whose first uniform is fine, names U1.
  const char* const want[] = {
      "directx: length of a uniform variables U0 (mat2) doesn't match: expected 4 but 3",
      "directx: length of a uniform variables U1 (float[3]) doesn't match: expected 3 but 2",
  };
  for (size_t i = 0; i < std::size(cases); i++) {
    auto got = Pack(cases[i]);
    ASSERT_FALSE(got) << cases[i].name;
    EXPECT_EQ(got.error().Message(), want[i]);
  }
}

TEST(UniformsToFloat32sTest, ATypeWithoutFloatsStopsTheProgramWithItsName) {
  // The array has all three of its values, so it is the element type that stops the program and
  // not a length check.
  const PackCase ints{"int[3]", {{BasicType::Float}, Array({BasicType::Int}, 3)}, {0, 16}, {{1}, {1, 2, 3}}, {}};
  EXPECT_EQ(base::PanicMessage([&] { (void)Pack(ints); }),
            "directx: not implemented type for uniform variables: int[3]");
  const PackCase boolean{"bool", {{BasicType::Bool}}, {0}, {{1}}, {}};
  EXPECT_EQ(base::PanicMessage([&] { (void)Pack(boolean); }),
            "directx: not implemented type for uniform variables: bool");
}

}  // namespace
}  // namespace veskel::graphicsdriver::directx
