// The built-in GLSL texts and the reserved-word check (no GL needed).
#include "veskel/internal/graphicsdriver/opengl/shaders.h"

#include <gtest/gtest.h>

#include "veskel/internal/graphicsdriver/opengl/gltest.h"

namespace veskel::graphicsdriver::opengl {
namespace {

// Each case runs the whole scan and compares the fatal message, or "(no panic)" when the scan
// returns. The cases cover a comment on a line of its own, a comment after code, and a single
// slash, which starts no comment.
TEST(ShadersTest, ReservedWordsStopOnlyOutsideComments) {
  struct Case {
    const char* source;
    const char* panic;
  };
  const Case cases[] = {
      {"// the filter of the source\nvec4 c;", "(no panic)"},
      {"vec4 c; // filter, input and output\n", "(no panic)"},
      {"vec4 filter;", "opengl: \"filter\" is a reserved keyword"},
      {"vec4 c;\nfloat half = 0.5;", "opengl: \"half\" is a reserved keyword"},
      {"uniform sampler3DRect s;", "opengl: \"sampler3DRect\" is a reserved keyword"},
      // Whole identifiers only: a reserved word inside a longer name is fine.
      {"vec4 filtered; vec2 inputs; float my_half;", "(no panic)"},
      {"float x = 1.0e5; int using_ = 1;", "(no panic)"},
      {"float a = b /filter/ c;", "opengl: \"filter\" is a reserved keyword"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PanicMessage([&] { checkGLSL(c.source); }), c.panic) << c.source;
  }
}

// Runs the check over the plain vertex shader and 36 fragment texts (2 scales, 2 matrix settings,
// 3 filters, 3 address modes).
TEST(ShadersTest, BuiltinSourcesPassTheCheck) {
  EXPECT_EQ(PanicMessage([] { checkGLSL(vertexShaderStr()); }), "(no panic)");
  bool commentSaysFilter = false;
  for (bool identityScale : {false, true}) {
    for (bool useColorM : {false, true}) {
      for (Filter filter : {FilterNearest, FilterLinear, FilterScreen}) {
        for (Address address : {AddressUnsafe, AddressClampToZero, AddressRepeat}) {
          const std::string source = fragmentShaderStr(useColorM, filter, address, false, identityScale);
          EXPECT_EQ(PanicMessage([&] { checkGLSL(source); }), "(no panic)");
          // Lower-case "filter" can pass the check only in a comment or inside a longer word.
          // Finding it shows that the sources do put the comment skipping to use.
          commentSaysFilter = commentSaysFilter || source.find("filter") != std::string::npos;
        }
      }
    }
  }
  EXPECT_TRUE(commentSaysFilter);
}

// Pins the order of the define lines, not just their presence.
TEST(ShadersTest, DefinitionsFollowTheKey) {
  const std::string plain = fragmentShaderStr(false, FilterLinear, AddressRepeat);
  EXPECT_NE(plain.find("#define FILTER_LINEAR\n#define ADDRESS_REPEAT\n"), std::string::npos);
  // The search includes "#define" because the bare name is in every text, in the template's own
  // #if lines.
  EXPECT_EQ(plain.find("#define USE_COLOR_MATRIX"), std::string::npos);
  EXPECT_EQ(plain.find("{{.Definitions}}"), std::string::npos);

  const std::string matrix = fragmentShaderStr(true, FilterNearest, AddressClampToZero);
  EXPECT_NE(matrix.find("#define USE_COLOR_MATRIX\n#define FILTER_NEAREST\n#define ADDRESS_CLAMP_TO_ZERO\n"),
            std::string::npos);
  // No line break is expected after the last define here, unlike in the searches above.
  EXPECT_NE(fragmentShaderStr(false, FilterScreen, AddressUnsafe).find("#define FILTER_SCREEN\n#define ADDRESS_UNSAFE"),
            std::string::npos);
  EXPECT_EQ(matrix.find("#define IDENTITY_COLOR_SCALE"), std::string::npos);
  // With all three flags set, their defines come before the filter's, in this order.
  EXPECT_NE(fragmentShaderStr(true, FilterLinear, AddressUnsafe, true, true)
                .find("#define USE_COLOR_MATRIX\n#define IDENTITY_COLOR_SCALE\n#define SOURCE_REGION_PER_VERTEX\n"
                      "#define FILTER_LINEAR\n"),
            std::string::npos);
}

// 3 and -1 lie just outside the valid values 0 to 2, one on each side. The message carries the
// number, so a bad cast can be recognised from it.
TEST(ShadersTest, InvalidFilterOrAddressIsFatal) {
  EXPECT_EQ(PanicMessage([] { fragmentShaderStr(false, static_cast<Filter>(3), AddressUnsafe); }),
            "opengl: invalid filter: 3");
  EXPECT_EQ(PanicMessage([] { fragmentShaderStr(true, FilterNearest, static_cast<Address>(-1)); }),
            "opengl: invalid address: -1");
}

}  // namespace
}  // namespace veskel::graphicsdriver::opengl
