// Custom shaders through the public Image over the real image layers and
// the driver the test environment provides (OpenGL here), checked against
// pixels read back from the GPU and against a CPU evaluation of the same
// effect.
#include "base/testing.h"
#include "veskel/shader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "base/fatal.h"
#include "veskel/image.h"
#include "veskel/internal/buffered/buffered.h"
#include "veskel/internal/graphicsdriver/vertices.h"
#include "veskel/internal/mipmap/mipmap.h"
#include "veskel/internal/restorable/testing/gltesting.h"

namespace veskel {
namespace {

// The environment is registered once for the binary (image_test.cpp); its
// driver is the one every draw here reaches.
restorable::CountingGraphics& ShaderTestDriver() { return restorable::GLEnvironment::Driver(); }

using base::PanicMessage;

// Fills a decoded-style image by asking colour for each pixel. The bytes are stored as they come,
// so colour must return premultiplied values; the ones used here are opaque.
RGBAImage DecodedImage(int64_t w, int64_t h, const std::function<RGBA(int64_t, int64_t)>& colour) {
  RGBAImage img(Rectangle{0, 0, w, h});
  for (int64_t y = 0; y < h; ++y) {
    for (int64_t x = 0; x < w; ++x) {
      const RGBA c = colour(x, y);
      uint8_t* p = &img.Pix[static_cast<size_t>(y * img.Stride + 4 * x)];
      p[0] = c.R, p[1] = c.G, p[2] = c.B, p[3] = c.A;
    }
  }
  return img;
}

// A refused source is recorded as a failure with the compiler's message, but the test goes on with
// a null pointer. Callers therefore assert the result before dereferencing it.
std::shared_ptr<Shader> Compile(const std::string& source) {
  base::Result<std::shared_ptr<Shader>> s = NewShader(source);
  if (!s) ADD_FAILURE() << s.error().Message();
  return s ? *s : nullptr;
}

// The sums promote each byte to int, so a failure prints numbers such as (51, 102, 153, 255) and
// not characters.
std::string Channels(const RGBA& c) {
  return "(" + std::to_string(c.R) + ", " + std::to_string(c.G) + ", " + std::to_string(c.B) + ", " +
         std::to_string(c.A) + ")";
}

// Every channel within 1 of `want` (GPU float arithmetic and rounding).
void ExpectNear(const RGBA& got, const std::array<double, 4>& want, const std::string& where) {
  // Compared as doubles, so that 50 against 51 differs by 1 in either direction and cannot wrap
  // around.
  const double g[4] = {double(got.R), double(got.G), double(got.B), double(got.A)};
  for (int i = 0; i < 4; ++i) {
    EXPECT_LE(std::abs(g[i] - want[i]), 1.0) << where << ": channel " << i << " of " << Channels(got) << ", want "
                                             << want[0] << ", " << want[1] << ", " << want[2] << ", " << want[3];
  }
}

// Runs each test body inside an open frame: SetUp opens it and TearDown closes it. TearDown then
// runs one more, empty frame, by which time the images and shaders local to the test body have
// been destroyed.
class ShaderTest : public testing::Test {
 protected:
  void SetUp() override {
    // Set before the first frame begins, since Begin already goes through the image layer with
    // this driver.
    mipmap::SetGraphicsDriver(&ShaderTestDriver());
    Begin();
  }
  void TearDown() override {
    End();
    Begin();
    End();
  }
  static void Begin() {
    base::Result<> r = mipmap::BeginFrame(ShaderTestDriver());
    // An assertion here leaves only Begin, not its caller; it marks the test as failed.
    ASSERT_TRUE(r) << r.error().Message();
  }
  static void End() {
    base::Result<> r = mipmap::EndFrame(ShaderTestDriver());
    ASSERT_TRUE(r) << r.error().Message();
  }
};

// Writes the game's two uniforms into red, green and blue.
constexpr const char* kUniformsShader = R"(package main

var Time float
var ScreenSize vec2

func Fragment(position vec4, texCoord vec2, color vec4) vec4 {
	return vec4(Time, ScreenSize.x, ScreenSize.y, 1)
}
)";

// The expected bytes are the uniforms times 255: 0.2 gives 51, 0.4 gives 102 and 0.6 gives 153. A
// uniform left out must read as 0, not as a value from the case before, which is why the cases
// share one shader.
TEST_F(ShaderTest, UniformsReachTheShaderByNameAndMissingOnesAreZero) {
  auto shader = Compile(kUniformsShader);
  ASSERT_TRUE(shader);
  struct Case {
    std::string name;
    UniformValues uniforms;
    RGBA want;
  };
  const std::vector<Case> cases = {
      {"both", {{"Time", 0.2f}, {"ScreenSize", std::vector<float>{0.4f, 0.6f}}}, {51, 102, 153, 255}},
      {"only Time", {{"Time", 0.2f}}, {51, 0, 0, 255}},
      {"only ScreenSize", {{"ScreenSize", std::vector<float>{0.4f, 0.6f}}}, {0, 102, 153, 255}},
      {"none", {}, {0, 0, 0, 255}},
      // Names the shader does not declare, and the engine's, are ignored.
      {"unknown and engine names",
       {{"Time", 0.2f}, {"Speed", 1.0f}, {"__projectionMatrix", std::vector<float>(16, 0.0f)}},
       {51, 0, 0, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto dst = NewImage(2, 2);
    DrawRectShaderOptions op;
    // Copy replaces the destination, so what is read back is the shader's output without any
    // blending.
    op.CompositeMode = CompositeModeCopy;
    op.Uniforms = c.uniforms;
    dst->DrawRectShader(2, 2, *shader, &op);
    for (int64_t y = 0; y < 2; ++y) {
      for (int64_t x = 0; x < 2; ++x) {
        ExpectNear(dst->At(x, y), {1.0 * c.want.R, 1.0 * c.want.G, 1.0 * c.want.B, 255}, "pixel");
      }
    }
  }
}

// Each case gives Time a kind the shader cannot take. PanicMessage hands back the text of the
// stop, so the same image and shader serve for the next case.
TEST_F(ShaderTest, AUniformValueOfAnotherKindStopsTheProgram) {
  auto shader = Compile(kUniformsShader);
  ASSERT_TRUE(shader);
  auto dst = NewImage(2, 2);
  struct Case {
    UniformValue value;
    std::string want;
  };
  // A plain 0.5 is a C++ double and becomes the float64 alternative; a game has to write 0.5f to
  // pass a valid value.
  const Case cases[] = {
      {0.5, "veskel: unexpected uniform value type: Time, float64"},
      {int64_t{1}, "veskel: unexpected uniform value type: Time, int"},
      {std::vector<double>{1, 2}, "veskel: unexpected uniform value type: Time, []float64"},
      {std::monostate{}, "veskel: unexpected uniform value type: Time, <nil>"},
  };
  for (const Case& c : cases) {
    DrawRectShaderOptions op;
    op.Uniforms["Time"] = c.value;
    EXPECT_EQ(PanicMessage([&] { dst->DrawRectShader(2, 2, *shader, &op); }), c.want);
  }
  // Also for a name the shader does not declare: every value is looked at.
  DrawRectShaderOptions op;
  op.Uniforms["Speed"] = 2.0;
  EXPECT_EQ(PanicMessage([&] { dst->DrawRectShader(2, 2, *shader, &op); }),
            "veskel: unexpected uniform value type: Speed, float64");
}

// Needs no fixture and no open frame: NewShader returns its errors before it asks the image layer
// for a shader.
TEST(NewShaderTest, RefusesBadSources) {
  struct Case {
    std::string name;
    std::string source;
    std::string want;  // the start of the error
  };
  const Case cases[] = {
      {"an engine-style uniform name",
       "package main\n\nvar __speed float\n\nfunc Fragment(position vec4, texCoord vec2, color vec4) vec4 {\n"
       "\treturn vec4(__speed)\n}\n",
       "veskel: uniform __speed: names beginning with \"__\" are reserved for the engine"},
      {"no Fragment", "package main\n\nfunc Other() vec4 {\n\treturn vec4(1)\n}\n",
       "graphicscommand: fragment shader entry point 'Fragment' is missing"},
      {"a syntax error", "package main\n\nfunc Fragment(position vec4 {\n", "3:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    base::Result<std::shared_ptr<Shader>> s = NewShader(c.source);
    ASSERT_FALSE(s);
    // Only the start is compared. For the syntax error "3:" pins the line of the broken
    // declaration and leaves the column and wording open.
    EXPECT_TRUE(s.error().Message().starts_with(c.want)) << s.error().Message();
  }
}

// The effect of the pixel test: three sources (two sub-images of one image
// and an image of their own), a sample one pixel to the right that falls
// outside source 0's region in the last column, and the position within
// the destination region.
constexpr const char* kEffectShader = R"(package main

var Mix float
var Tint vec4

func Fragment(position vec4, texCoord vec2, color vec4) vec4 {
	a := imageSrc0At(texCoord)
	b := imageSrc1UnsafeAt(texCoord)
	c := imageSrc2At(texCoord)
	right := imageSrc0At(texCoord + vec2(1, 0)/imageSrcTextureSize())
	origin, size := imageDstRegionOnTexture()
	uv := (position.xy/imageDstTextureSize() - origin) / size
	return vec4(mix(a.r, b.r, Mix), c.g*uv.y, right.b*uv.x, 1) * Tint
}
)";

// Each channel depends on the position, so reading one pixel too far changes a value by 3 or more,
// well past ExpectNear's tolerance of 1. Within the 40 x 48 image the largest values are 234, 235
// and 217, so nothing wraps in a byte.
RGBA Big(int64_t x, int64_t y) {
  return {static_cast<uint8_t>(x * 6), static_cast<uint8_t>(y * 5), static_cast<uint8_t>(100 + x * 3), 255};
}
// Red falls as x grows, against Big's rising red, so the two sources are easy to tell apart. Over
// 8 x 8 pixels red runs from 200 down to 130 and green from 50 up to 120.
RGBA Own(int64_t x, int64_t y) {
  return {static_cast<uint8_t>(200 - x * 10), static_cast<uint8_t>(50 + y * 10), 30, 255};
}

// The same effect on the CPU for local pixel (x, y) of the 8 x 8 rectangle:
// source 0 is Big from (16, 32), source 1 Own, source 2 Big from (2, 3).
std::array<double, 4> Effect(int64_t x, int64_t y, double mix, const std::array<double, 4>& tint) {
  // Traced for pixel (0, 0) with mix 0.25 and a red tint of 0.5: red is (96 * 0.75 + 200 * 0.25) *
  // 0.5 = 61, green 15 * 0.0625 rounds to 1, blue 151 * 0.0625 rounds to 9, and alpha is 255.
  auto f = [](uint8_t v) { return v / 255.0; };
  const RGBA a = Big(16 + x, 32 + y);
  const RGBA b = Own(x, y);
  const RGBA c = Big(2 + x, 3 + y);
  // In the last column the neighbour lies outside source 0's region and must read as zero. The
  // root image does have a pixel there, with blue 172, so a missing region check would show as
  // about 161 instead of 0.
  const double rightB = x + 1 < 8 ? f(Big(17 + x, 32 + y).B) : 0.0;
  // Fragments are evaluated at pixel centres, hence the half: the first column is at 0.0625 and
  // the last at 0.9375.
  const double u = (x + 0.5) / 8, v = (y + 0.5) / 8;
  const double out[4] = {f(a.R) * (1 - mix) + f(b.R) * mix, f(c.G) * v, rightB * u, 1};
  std::array<double, 4> px;
  // Clamped before scaling and rounded to the nearest byte, as an 8-bit render target stores it.
  for (int i = 0; i < 4; ++i) px[i] = std::round(std::clamp(out[i] * tint[i], 0.0, 1.0) * 255);
  return px;
}

TEST_F(ShaderTest, DrawRectShaderMatchesTheCPUEvaluationWithSubImagesAndOffsets) {
  auto shader = Compile(kEffectShader);
  ASSERT_TRUE(shader);
  auto big = NewImageFromImage(DecodedImage(40, 48, Big));
  auto own = NewImageFromImage(DecodedImage(8, 8, Own));
  // Both regions are 8 x 8 like the drawn rectangle, since DrawRectShader refuses sources of
  // another size. They start at different offsets, so mixing up their origins changes the pixels.
  auto src0 = big->SubImage({16, 32, 24, 40});
  auto src2 = big->SubImage({2, 3, 10, 11});
  const RGBA background{10, 20, 30, 255};
  auto dstRoot = NewImageFromImage(DecodedImage(16, 16, [&](int64_t, int64_t) { return background; }));
  // The destination is the region (4, 4)-(12, 12) of its root.
  auto dst = dstRoot->SubImage({4, 4, 12, 12});

  const double mix = 0.25;
  const std::array<double, 4> tint = {0.5, 1, 1, 1};
  DrawRectShaderOptions op;
  op.CompositeMode = CompositeModeCopy;
  // Positions on a sub-image count from its root's origin, so the rectangle has to be moved to (4,
  // 4) to cover the region.
  op.GeoM.Translate(4, 4);
  // 0.25 and 0.5 are exact in a float, so the GPU and the CPU evaluation work with the same
  // numbers.
  op.Uniforms = {{"Mix", static_cast<float>(mix)}, {"Tint", std::vector<float>{0.5f, 1, 1, 1}}};
  op.Images = {src0.get(), own.get(), src2.get(), nullptr};
  dst->DrawRectShader(8, 8, *shader, &op);

  for (int64_t y = 0; y < 16; ++y) {
    for (int64_t x = 0; x < 16; ++x) {
      const std::string where = "at " + std::to_string(x) + ", " + std::to_string(y);
      if (x >= 4 && x < 12 && y >= 4 && y < 12) {
        ExpectNear(dstRoot->At(x, y), Effect(x - 4, y - 4, mix, tint), where);
      } else {
        // Pixels outside the region must be untouched, so they are compared exactly, without the
        // tolerance used for drawn ones.
        ASSERT_EQ(Channels(dstRoot->At(x, y)), Channels(background)) << where;
      }
    }
    // Stops after the first row with a mismatch, so that a wrong offset does not report the whole
    // image.
    if (HasFailure()) return;
  }
}

// Without images the source rectangle is (0, 0) to the rectangle's size.
TEST_F(ShaderTest, DrawRectShaderWithoutImagesGivesPositionsFromTheOrigin) {
  auto shader = Compile(R"(package main

func Fragment(position vec4, texCoord vec2, color vec4) vec4 {
	return vec4(texCoord/8, color.a, 1)
}
)");
  ASSERT_TRUE(shader);
  auto dst = NewImage(8, 8);
  DrawRectShaderOptions op;
  op.CompositeMode = CompositeModeCopy;
  dst->DrawRectShader(8, 8, *shader, &op);
  for (int64_t y = 0; y < 8; ++y) {
    for (int64_t x = 0; x < 8; ++x) {
      // texCoord is in pixels and runs from 0.5 to 7.5, so red goes from 16 in the first column to
      // 239 in the last. Blue 255 shows that the vertex alpha is 1 when no colour is given.
      ExpectNear(dst->At(x, y), {std::round((x + 0.5) / 8 * 255), std::round((y + 0.5) / 8 * 255), 255, 255},
                 "at " + std::to_string(x) + ", " + std::to_string(y));
    }
  }
}

// One draw covers both halves, each steered by its vertex colour. On the left alpha 1 cancels
// source 1 and colour 0.5 halves source 0; on the right all zeros cancel source 0 and leave source
// 1 whole.
TEST_F(ShaderTest, DrawTrianglesShaderUsesVertexColoursAndSourcePositions) {
  auto shader = Compile(R"(package main

func Fragment(position vec4, texCoord vec2, color vec4) vec4 {
	return imageSrc0At(texCoord) * color + imageSrc1At(texCoord) * (1 - color.a)
}
)");
  ASSERT_TRUE(shader);
  auto big = NewImageFromImage(DecodedImage(40, 48, Big));
  auto src0 = big->SubImage({16, 32, 20, 36});
  auto own = NewImageFromImage(DecodedImage(4, 4, Own));
  auto dst = NewImage(8, 4);
  // The left half draws source 0 at half colour, the right half source 1
  // (alpha 0 leaves only it).
  auto quad = [](float dx, float r, float a) {
    // The corner of source 0 within its root. Source 1 starts at (0, 0) of its own image but is
    // sampled with the same texCoord, so the test also covers the shift between the two regions.
    const float sx = 16, sy = 32;
    return std::array<Vertex, 4>{Vertex{dx, 0, sx, sy, r, r, r, a}, Vertex{dx + 4, 0, sx + 4, sy, r, r, r, a},
                                 Vertex{dx, 4, sx, sy + 4, r, r, r, a}, Vertex{dx + 4, 4, sx + 4, sy + 4, r, r, r, a}};
  };
  const auto left = quad(0, 0.5f, 1);
  const auto right = quad(4, 0, 0);
  std::vector<Vertex> vertices(left.begin(), left.end());
  vertices.insert(vertices.end(), right.begin(), right.end());
  // Two triangles per quad, sharing the edge between its second and third vertex; the second
  // quad's indices are the first's plus 4.
  const std::vector<uint16_t> indices = {0, 1, 2, 1, 2, 3, 4, 5, 6, 5, 6, 7};
  DrawTrianglesShaderOptions op;
  op.CompositeMode = CompositeModeCopy;
  op.Images = {src0.get(), own.get(), nullptr, nullptr};
  dst->DrawTrianglesShader(vertices, indices, *shader, &op);
  for (int64_t y = 0; y < 4; ++y) {
    for (int64_t x = 0; x < 8; ++x) {
      const std::string where = "at " + std::to_string(x) + ", " + std::to_string(y);
      if (x < 4) {
        // For pixel (0, 0) source 0 has red 96, so 48 is expected.
        const RGBA a = Big(16 + x, 32 + y);
        ExpectNear(dst->At(x, y), {std::round(a.R * 0.5), std::round(a.G * 0.5), std::round(a.B * 0.5), 255}, where);
      } else {
        const RGBA b = Own(x - 4, y);
        ExpectNear(dst->At(x, y), {1.0 * b.R, 1.0 * b.G, 1.0 * b.B, 255}, where);
      }
    }
  }
}

TEST_F(ShaderTest, MisuseStopsTheProgramWithItsMessage) {
  auto shader = Compile(kUniformsShader);
  ASSERT_TRUE(shader);
  auto dst = NewImage(16, 16);
  auto small = NewImage(8, 8);
  auto big = NewImage(16, 16);
  auto gone = NewImage(16, 16);
  // Disposed but still held by the shared pointer, so the draws below receive a valid pointer to a
  // disposed image.
  gone->Dispose();
  // Zero vertices will do: each case must stop at a check before anything is drawn.
  const std::vector<Vertex> vertices(3);
  const std::vector<uint16_t> indices = {0, 1, 2};
  auto rect = [&](std::array<const Image*, 4> images) {
    return [&, images] {
      // images is copied into this function because the parameter is gone by the time the case
      // runs. The destination and the shader outlive the cases and are taken by reference.
      DrawRectShaderOptions op;
      op.Images = images;
      dst->DrawRectShader(16, 16, *shader, &op);
    };
  };
  auto triangles = [&](std::array<const Image*, 4> images) {
    return [&, images] {
      DrawTrianglesShaderOptions op;
      op.Images = images;
      dst->DrawTrianglesShader(vertices, indices, *shader, &op);
    };
  };
  struct Case {
    std::string name;
    std::function<void()> draw;
    std::string want;
  };
  // The faulty image sits in different slots, and empty slots come before or between the given
  // ones, so a check that looked at slot 0 alone or stopped at the first null would be caught.
  // Index 3 is the smallest one beyond three vertices.
  const std::vector<Case> cases = {
      {"an 8 x 8 image for a 16 x 16 rectangle", rect({small.get(), nullptr, nullptr, nullptr}),
       "veskel: all the source images must be the same size with the rectangle"},
      {"a mismatch in slot 3", rect({big.get(), nullptr, nullptr, small.get()}),
       "veskel: all the source images must be the same size with the rectangle"},
      {"a disposed image", rect({nullptr, gone.get(), nullptr, nullptr}),
       "veskel: the given image to DrawRectShader must not be disposed"},
      {"triangles of two sizes", triangles({big.get(), small.get(), nullptr, nullptr}),
       "veskel: all the source images must be the same size"},
      {"triangles from a disposed image", triangles({gone.get(), nullptr, nullptr, nullptr}),
       "veskel: the given image to DrawTrianglesShader must not be disposed"},
      {"triangles without image 0", triangles({nullptr, big.get(), nullptr, nullptr}),
       "veskel: the source images of DrawTrianglesShader need image 0"},
      {"triangles with a bad index",
       [&] { dst->DrawTrianglesShader(vertices, std::vector<uint16_t>{0, 1, 3}, *shader); },
       "veskel: index 3 is beyond the 3 vertices"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PanicMessage(c.draw), c.want) << c.name;
  }
}

TEST_F(ShaderTest, DisposeTwiceIsIgnoredAndADisposedShaderCannotDraw) {
  auto shader = Compile(kUniformsShader);
  ASSERT_TRUE(shader);
  auto dst = NewImage(2, 2);
  // Draws once while the shader is alive, so the later refusals can only come from Dispose.
  dst->DrawRectShader(2, 2, *shader);
  shader->Dispose();
  EXPECT_TRUE(shader->IsDisposed());
  // Ends at the null check in Dispose, as the first call already dropped the lower shader.
  shader->Dispose();
  EXPECT_EQ(PanicMessage([&] { dst->DrawRectShader(2, 2, *shader); }),
            "veskel: the given shader to DrawRectShader must not be disposed");
  const std::vector<Vertex> vertices(3);
  const std::vector<uint16_t> indices = {0, 1, 2};
  EXPECT_EQ(PanicMessage([&] { dst->DrawTrianglesShader(vertices, indices, *shader); }),
            "veskel: the given shader to DrawTrianglesShader must not be disposed");
  // A disposed destination draws nothing, whatever the shader.
  dst->Dispose();
  // The shader is disposed as well, so this passes only if the destination is looked at first; a
  // stop would come out as an exception and fail the test.
  dst->DrawRectShader(2, 2, *shader);
}

}  // namespace
}  // namespace veskel
