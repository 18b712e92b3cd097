// Custom shader effects over the real engine and OpenGL driver: shared
// compiles, the effect's time and the drawn size as uniforms, compile
// errors, and the saved form against python3-msgpack's bytes.
#include "internal/shader/shader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/testing.h"
#include "internal/assets/assets.h"
#include "internal/easymsgpack/reader.h"
#include "internal/easymsgpack/value.h"
#include "internal/easymsgpack/writer.h"
#include "internal/gamelog/testing/log_capture.h"
#include "veskel/geom.h"
#include "veskel/glframe/glframe.h"
#include "veskel/image.h"

namespace shader {
namespace {

const auto* const environment = veskel::glframe::AddEnvironment();

// Red is half the effect's seconds, green and blue the drawn width and
// height over 255, all times the source's alpha.
constexpr std::string_view UniformsSource = R"(package main

var Time float
var ScreenSize vec2

func Fragment(position vec4, texCoord vec2, color vec4) vec4 {
	return vec4(Time/2, ScreenSize.x/255, ScreenSize.y/255, 1) * imageSrc0At(texCoord).a
}
)";

assets::Bytes BytesOf(std::string_view text) { return assets::Bytes(text.begin(), text.end()); }

class ShaderTest : public testing::Test {
 protected:
  void SetUp() override {
    assets::Archive archive;
    archive["shaders/uniforms.go"] = BytesOf(UniformsSource);
    archive["shaders/broken.go"] = BytesOf("package main\n\nfunc Fragment(position vec4 {\n");
    ASSERT_TRUE(store_.Set(std::move(archive), {}));
  }

  // An opaque 6 x 4 source drawn through the effect at (2, 1) of an
  // 8 x 8 image; the pixel at (3, 2).
  veskel::RGBA DrawnPixel(const Shader& effect) {
    auto src = veskel::NewImage(6, 4);
    src->Fill({0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF});
    auto dst = veskel::NewImage(8, 8);
    veskel::GeoM at;
    at.Translate(2, 1);
    effect.Draw(*dst, *src, at);
    EXPECT_EQ(dst->At(1, 1), (veskel::RGBA{0, 0, 0, 0})) << "outside the rectangle";
    return dst->At(3, 2);
  }

  assets::Store store_;
  Shaders shaders_{store_};
};

TEST_F(ShaderTest, EffectsOfOneNameShareTheCompiledShaderAndKeepTheirOwnTime) {
  veskel::glframe::Frame frame;
  Shader first(data::Shader{"uniforms"}), second(data::Shader{"uniforms"});
  EXPECT_EQ(DrawnPixel(first), (veskel::RGBA{0, 0, 0, 0})) << "nothing before the first update";
  for (int i = 0; i < 90; ++i) ASSERT_TRUE(first.Update(shaders_));
  for (int i = 0; i < 30; ++i) ASSERT_TRUE(second.Update(shaders_));
  EXPECT_EQ(first.Time(), 90);
  EXPECT_EQ(*shaders_.Get("uniforms"), *shaders_.Get("uniforms"));
  // 90 ticks are 1.5 seconds, 30 are 0.5; the source is 6 x 4.
  EXPECT_EQ(DrawnPixel(first), (veskel::RGBA{191, 6, 4, 255}));
  EXPECT_EQ(DrawnPixel(second), (veskel::RGBA{64, 6, 4, 255}));
}

TEST_F(ShaderTest, AnEmptyNameIsAnErrorOfEveryUpdate) {
  Shader unnamed;
  for (int tick = 0; tick < 2; ++tick) {
    base::Result<> result = unnamed.Update(shaders_);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().Message(), "shader: empty name");
  }
}

// A game's shader that does not compile never stops the game: the error is
// logged once, naming the file, and the effect is plain from then on; the
// table still refuses the source, and a good shader is not touched.
TEST_F(ShaderTest, ACompileErrorIsLoggedOnceAndTheEffectTurnsPlain) {
  veskel::glframe::Frame frame;
  gamelog::testing::LogCapture log;
  Shader broken(data::Shader{"broken"}), good(data::Shader{"uniforms"});
  for (int tick = 0; tick < 3; ++tick) {
    ASSERT_TRUE(broken.Update(shaders_));
    ASSERT_TRUE(good.Update(shaders_));
  }
  EXPECT_TRUE(broken.Plain());
  EXPECT_FALSE(broken.Ready());
  EXPECT_EQ(broken.Time(), 0);
  EXPECT_EQ(DrawnPixel(broken), (veskel::RGBA{0, 0, 0, 0})) << "the owner draws a plain effect's image";
  EXPECT_FALSE(good.Plain());
  EXPECT_EQ(DrawnPixel(good), (veskel::RGBA{6, 6, 4, 255}));
  // One entry, which lists every problem of the source a line each.
  const std::vector<std::string> lines = log.Lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(lines[0].starts_with("shader: shaders/broken.go does not compile: 3:")) << lines[0];
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& line) { return line.ends_with("; drawn without the shader"); }),
            1)
      << testing::PrintToString(lines);
  EXPECT_TRUE(lines.back().ends_with("; drawn without the shader")) << lines.back();
  EXPECT_FALSE(shaders_.Get("broken"));
}

// A saved picture's shader may name a source the game no longer has: that
// source is refused as one that does not compile.
TEST_F(ShaderTest, AMissingSourceIsLoggedNamingItsPathAndTheEffectTurnsPlain) {
  gamelog::testing::LogCapture log;
  Shader missing(data::Shader{"none"});
  ASSERT_TRUE(missing.Update(shaders_));
  EXPECT_TRUE(missing.Plain());
  EXPECT_EQ(log.Lines(), std::vector<std::string>{"shader: shaders/none.go not found; drawn without the shader"});
  EXPECT_EQ(shaders_.Get("none").error().Message(), "shader: shaders/none.go not found");
}

// The bytes of testdata/written.msgpack come from python3-msgpack.
TEST_F(ShaderTest, TheSavedFormHoldsTheRecordAndReadsBackWithoutTimeOrShader) {
  veskel::glframe::Frame frame;
  Shader water(data::Shader{"uniforms"});
  ASSERT_TRUE(water.Update(shaders_));
  water = Shader(data::Shader{"water"});
  easymsgpack::Writer writer;
  ASSERT_TRUE(water.EncodeMsgpack(writer));
  EXPECT_EQ(writer.bytes(), base::ReadTestFile("testdata/written.msgpack"));

  Shader read(data::Shader{"uniforms"});
  ASSERT_TRUE(read.Update(shaders_));
  easymsgpack::Reader reader(writer.bytes());
  ASSERT_TRUE(read.DecodeMsgpack(reader));
  EXPECT_EQ(read.Data().Name, "water");
  EXPECT_EQ(read.Time(), 0);
  EXPECT_FALSE(read.Ready());
}

TEST_F(ShaderTest, TheReaderRefusesKeysOtherThanData) {
  const std::string bytes = base::ReadTestFile("testdata/other_keys.msgpack");
  easymsgpack::Reader forms(bytes);
  ASSERT_EQ(*forms.ReadArrayLen(), 3);
  struct Case {
    std::string name;
    std::string error;  // the start of the error; empty: read
  };
  const Case cases[] = {
      {"ripple", ""},
      {"", "shader: Shader.DecodeMsgpack: invalid command structure: time"},
      {"", "shader: Shader.DecodeMsgpack failed: "},
  };
  for (const Case& c : cases) {
    const std::string form(*forms.ReadRaw());
    Shader read(data::Shader{"before"});
    easymsgpack::Reader reader(form);
    base::Result<> result = read.DecodeMsgpack(reader);
    if (c.error.empty()) {
      ASSERT_TRUE(result) << result.error().Message();
      EXPECT_EQ(read.Data().Name, c.name);
    } else {
      ASSERT_FALSE(result);
      EXPECT_TRUE(result.error().Message().starts_with(c.error)) << result.error().Message();
      EXPECT_EQ(read.Data().Name, "before") << "a refused form leaves the effect as it was";
    }
  }
}

}  // namespace
}  // namespace shader
