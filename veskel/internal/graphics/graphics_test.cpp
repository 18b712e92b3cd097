/*
 * Checks the generated suffix against a stored copy, the layout of the uniform list, and the
 * errors that come out of a failed compile.
 */
#include "veskel/internal/graphics/graphics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/testing.h"
#include "veskel/internal/shader/shader.h"

namespace veskel::graphics {
namespace {

constexpr const char* kTimeAndScreenSize = R"(package main

var Time float
var ScreenSize vec2

func Fragment(position vec4, texCoord vec2, color vec4) vec4 {
	return vec4(Time, ScreenSize.x, ScreenSize.y, 1) * imageSrc0At(texCoord)
}
)";

// The suffix the shader compiler's corpus was written against, kept by hand
// beside the corpus: the generated one must be the same text.
TEST(ShaderSuffixTest, EqualsTheSuffixOfTheCompilerCorpus) {
  const std::string want = base::ReadTestFile(SHADER_TESTDATA_DIR "/suffix.go");
  // Stops here on an empty read, so a missing file is not reported as a difference in text.
  ASSERT_FALSE(want.empty());
  EXPECT_EQ(ShaderSuffix(), want);
}

TEST(CompileShaderTest, PreservedUniformsComeFirstThenTheGamesInOrder) {
  base::Result<shaderir::Program> p = CompileShader(kTimeAndScreenSize);
  ASSERT_TRUE(p) << p.error().Message();
  // The expected list is the eight preserved names followed by Time at index 8 and ScreenSize at
  // index 9.
  std::vector<std::string> want(PreservedUniformNames().begin(), PreservedUniformNames().end());
  want.push_back("Time");
  want.push_back("ScreenSize");
  EXPECT_EQ(p->UniformNames, want);
  ASSERT_EQ(p->Uniforms.size(), want.size());
  EXPECT_EQ(p->Uniforms[TextureSourceSizesUniformVariableIndex].String(), "vec2[4]");
  // One entry fewer than the texture sizes: source 0 needs no offset, so the array holds sources 1
  // to 3 at indices 0 to 2.
  EXPECT_EQ(p->Uniforms[TextureSourceOffsetsUniformVariableIndex].String(), "vec2[3]");
  EXPECT_EQ(p->Uniforms[ProjectionMatrixUniformVariableIndex].String(), "mat4");
  EXPECT_EQ(p->Uniforms[8].String(), "float");
  EXPECT_EQ(p->Uniforms[9].String(), "vec2");
  EXPECT_EQ(p->TextureNum, ShaderImageNum);
}

// The first case compiles but has no fragment entry, so CompileShader makes the message itself.
// The other two fail inside the compiler and leave want empty.
TEST(CompileShaderTest, ErrorsOfTheCompilerAndMissingEntries) {
  struct Case {
    std::string name;
    std::string source;
    std::string want;  // empty: the front end's own message for source + suffix
  };
  const Case cases[] = {
      {"no Fragment", "package main\n\nvar Time float\n\nfunc Other() vec4 {\n\treturn vec4(Time)\n}\n",
       "graphicscommand: fragment shader entry point 'Fragment' is missing"},
      {"syntax error", "package main\n\nfunc Fragment(position vec4 vec4 {\n", ""},
      {"type error",
       "package main\n\nfunc Fragment(position vec4, texCoord vec2, color vec4) vec4 {\n\treturn 1 + true\n}\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    base::Result<shaderir::Program> p = CompileShader(c.source);
    ASSERT_FALSE(p);
    if (!c.want.empty()) {
      EXPECT_EQ(p.error().Message(), c.want);
      continue;
    }
    // Compiling the same joined text directly gives the message to expect, so the test holds when
    // the compiler rewords its errors and fails when CompileShader alters them.
    base::Result<shaderir::Program> direct =
        shader::CompileSource(c.source + ShaderSuffix(), "__vertex", "Fragment", ShaderImageNum);
    ASSERT_FALSE(direct);
    EXPECT_EQ(p.error().Message(), direct.error().Message());
  }
}

}  // namespace
}  // namespace veskel::graphics
