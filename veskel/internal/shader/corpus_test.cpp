// The corpus of effects in testdata compiles with the engine's suffix, and
// each program equals its golden dump (testdata/NAME.golden). Set
// PLAYER_UPDATE_GOLDEN=1 to rewrite the golden files after a deliberate change.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "veskel/internal/shader/testing.h"

namespace veskel::shader {
namespace {

TEST(CorpusTest, ProgramsEqualTheirGoldenDumps) {
  const bool update = std::getenv("PLAYER_UPDATE_GOLDEN") != nullptr;
  for (const char* name : {"tint", "ripple", "blur", "palette", "helpers"}) {
    const std::string dump = testing::CompileGame(testing::ReadFile(std::string("testdata/") + name + ".go"));
    ASSERT_FALSE(dump.starts_with("error: ")) << name << ": " << dump;
    const std::string golden = std::string("testdata/") + name + ".golden";
    if (update) std::ofstream(golden, std::ios::binary) << dump;
    EXPECT_EQ(dump, testing::ReadFile(golden)) << name;
  }
}

TEST(CorpusTest, EngineUniformsAndEntryPoints) {
  const std::string dump = testing::CompileGame(testing::ReadFile("testdata/tint.go"));
  auto lines = testing::Lines(dump);
  const char* const engine[] = {"__imageDstTextureSize vec2", "__textureSizes vec2[4]",
                                "__textureDestinationRegionOrigin vec2", "__textureDestinationRegionSize vec2",
                                "__textureSourceOffsets vec2[3]", "__textureSourceRegionOrigin vec2",
                                "__textureSourceRegionSize vec2", "__projectionMatrix mat4"};
  for (int i = 0; i < 8; i++) EXPECT_EQ(lines[static_cast<size_t>(i)], "uniform u" + std::to_string(i) + " " + engine[i]);
  EXPECT_EQ(lines[8], "uniform u8 Time float");
  EXPECT_EQ(lines[9], "uniform u9 TintColor vec4");
  EXPECT_NE(dump.find("attributes vec2 vec2 vec4\nvaryings vec2 vec4\n"), std::string::npos);
  // The vertex entry: attributes 0-2, position 3, varyings 4-5.
  EXPECT_NE(dump.find("vertex\n  {offset 6, locals:}\n    l3 = (x* u7 (call vec4 l0 0 1))\n    l4 = l1\n    l5 = l2\n"),
            std::string::npos)
      << dump;
}

}  // namespace
}  // namespace veskel::shader
