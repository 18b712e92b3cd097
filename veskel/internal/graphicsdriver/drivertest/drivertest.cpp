/*
 * Implements the shared test support along two paths. The fixture path records images, uploads and
 * quads through the command queue and runs them when the queue is flushed or an image is read;
 * PixelTest ties it to a driver harness. The direct path draws the uniform length cases straight
 * into a driver and collects an error or a pixel for each. Both rely on driver calls having run by
 * the time their results are looked at.
 */
#include "veskel/internal/graphicsdriver/drivertest/drivertest.h"

#include <cstring>
#include <string>

#include "base/fatal.h"
#include "veskel/internal/graphicscommand/rendering_thread.h"
#include "veskel/internal/graphicsdriver/vertices.h"

namespace veskel::graphicsdriver::drivertest {

// The images are disposed before the flush so that this last flush covers their disposal too. The
// upload buffers go only after it, so bytes handed to an upload still in the queue exist until it
// has run.
void QueueDrawing::EndDrawing() {
  for (const std::shared_ptr<graphicscommand::Image>& image : images_) image->Dispose();
  images_.clear();
  // Null when SetUp stopped at a failed assertion before StartDrawing; googletest still calls
  // TearDown then, and there is no driver to flush into.
  if (drawingGraphics_ != nullptr) {
    try {
      Flush();
    } catch (const base::Panic& panic) {
      ADD_FAILURE() << "flush at the test's end: " << panic.message();
    }
  }
  uploads_.clear();
  drawingGraphics_ = nullptr;
}

std::shared_ptr<graphicscommand::Image> QueueDrawing::NewImage(int width, int height) {
  // The list shares ownership, so EndDrawing can dispose the image even if the test has dropped
  // its own pointer.
  images_.push_back(graphicscommand::NewImage(width, height));
  return images_.back();
}

void QueueDrawing::Fill(graphicscommand::Image& image, const Pixels& pixels) {
  EXPECT_EQ(pixels.size(), static_cast<size_t>(image.Width() * image.Height()));
  // Each upload gets a buffer of its own, and adding to the end of a deque leaves the earlier ones
  // in place. The memcpy relies on an RGBA being four bytes.
  std::vector<uint8_t>& bytes = uploads_.emplace_back(pixels.size() * 4);
  std::memcpy(bytes.data(), pixels.data(), bytes.size());
  image.ReplacePixels(bytes, {}, 0, 0, image.Width(), image.Height());
}

void QueueDrawing::Fill(graphicscommand::Image& image, RGBA colour) {
  Fill(image, Pixels(static_cast<size_t>(image.Width() * image.Height()), colour));
}

void QueueDrawing::Draw(graphicscommand::Image& dst, graphicscommand::Image& src, const Quad& q) {
  // Texture coordinates are fractions of the internal size, which need not be the image's own
  // size: with an internal width of 32, an SX1 of 16 becomes 0.5.
  const auto [tw, th] = src.InternalSize();
  const float w = static_cast<float>(tw);
  const float h = static_cast<float>(th);
  const auto [r, g, b, a] = q.Color;
  const float vertices[] = {
      q.DX0, q.DY0, q.SX0 / w, q.SY0 / h, r, g, b, a,  //
      q.DX1, q.DY0, q.SX1 / w, q.SY0 / h, r, g, b, a,  //
      q.DX0, q.DY1, q.SX0 / w, q.SY1 / h, r, g, b, a,  //
      q.DX1, q.DY1, q.SX1 / w, q.SY1 / h, r, g, b, a,  //
  };
  DrawState state = q.State;
  // Width alone decides, so a region of zero width is replaced by the whole image even if its
  // other members are set.
  if (state.DstRegion.Width == 0) {
    state.DstRegion = {0, 0, static_cast<float>(dst.Width()), static_cast<float>(dst.Height())};
  }
  if (state.SrcRegion.Width == 0) {
    state.SrcRegion = {0, 0, static_cast<float>(src.Width()), static_cast<float>(src.Height())};
  }
  dst.DrawTriangles({.Sources = {&src}}, vertices, QuadIndices, q.ColorM, state);
}

// Needs StartDrawing first, since the driver pointer is dereferenced unchecked. A failed read is
// recorded as a test failure, yet the result still has one entry per pixel, so callers can index
// it.
Pixels QueueDrawing::Read(graphicscommand::Image& image) {
  std::vector<uint8_t> bytes(static_cast<size_t>(image.Width() * image.Height() * 4));
  base::Result<> r = image.ReadPixels(*drawingGraphics_, bytes);
  EXPECT_TRUE(r) << r.error().Message();
  Pixels pixels(bytes.size() / 4);
  std::memcpy(pixels.data(), bytes.data(), bytes.size());
  return pixels;
}

void QueueDrawing::Flush() {
  base::Result<> r = graphicscommand::FlushCommands(*drawingGraphics_);
  EXPECT_TRUE(r) << r.error().Message();
}

const ColorM& IdentityColorM() {
  class Identity final : public ColorM {
   public:
    float At(int i, int j) const override { return i == j ? 1.0f : 0.0f; }
    void Elements(std::span<float, 16> body, std::span<float, 4> translate) const override {
      affine::Identity()->Elements(body, translate);
    }
    bool IsIdentity() const override { return true; }
  };
  static const Identity identity;
  return identity;
}

std::shared_ptr<shaderir::Program> CustomProgram(std::vector<shaderir::Type> user) {
  using shaderir::BasicType;
  using shaderir::Type;
  const Type vec2{BasicType::Vec2};
  auto vec2s = [&](int n) { return Type{BasicType::Array, {vec2}, n}; };
  auto p = std::make_shared<shaderir::Program>();
  // Names and types are parallel lists and must change together. The preserved uniforms take
  // indices 0 to 7, so the first user uniform, u0, is U8 in the drivers' error messages.
  p->UniformNames = {"__imageDstTextureSize",          "__textureSizes",         "__textureDestinationRegionOrigin",
                     "__textureDestinationRegionSize", "__textureSourceOffsets", "__textureSourceRegionOrigin",
                     "__textureSourceRegionSize",      "__projectionMatrix"};
  p->Uniforms = {vec2, vec2s(ShaderImageNum), vec2, vec2, vec2s(ShaderImageNum - 1), vec2, vec2, {BasicType::Mat4}};
  for (size_t i = 0; i < user.size(); i++) {
    p->UniformNames.push_back("u" + std::to_string(i));
    p->Uniforms.push_back(user[i]);
  }
  p->TextureNum = ShaderImageNum;
  return p;
}

namespace {

// The cases' sources: red 16 of 255, premultiplied.
constexpr RGBA UniformLengthSource{16, 0, 0, 16};

}  // namespace

std::span<const UniformLengthCase> UniformLengthCases() {
  // Static because the returned span refers to it. In the case of the long vec4, the fifth value,
  // 2, lies where the shader reads U9, so the expected Float is 2 rather than 1.
  static const UniformLengthCase cases[] = {
      {"lengths as the types", {{1, 0, 0, 0}, {1}}, 1, 1, ""},
      {"a short vec4", {{1, 0, 0}, {1}}, 1, 1,
       "opengl: length of a uniform variables U8 (vec4) doesn't match: expected 4 but 3"},
      {"an empty vec4", {{}, {1}}, 0, 1,
       "opengl: length of a uniform variables U8 (vec4) doesn't match: expected 4 but 0"},
      {"a long vec4 pushes the float back", {{1, 0, 0, 0, 2}, {1}}, 1, 2,
       "opengl: length of a uniform variables U8 (vec4) doesn't match: expected 4 but 5"},
      {"a long last float", {{1, 0, 0, 0}, {1, 9}}, 1, 1,
       "opengl: length of a uniform variables U9 (float) doesn't match: expected 1 but 2"},
      {"an empty last float", {{1, 0, 0, 0}, {}}, 1, 0,
       "opengl: length of a uniform variables U9 (float) doesn't match: expected 1 but 0"},
  };
  return cases;
}

RGBA UniformLengthPixel(float vec4X, float f) {
  // Both sources have the same colour, so source * X + source becomes source * (X + 1). With X = 1
  // and f = 1 this is 16 * 2 = 32, and adding 0.5 rounds to nearest in the cast. The largest case
  // gives 64, well within a byte.
  const auto v = static_cast<uint8_t>(static_cast<float>(UniformLengthSource.r) * (vec4X + 1) * f + 0.5f);
  return {v, 0, 0, v};
}

// Failures in the setup or the read-back are fatal, while a refused draw is a result the caller
// compares.
std::vector<UniformLengthOutcome> DrawUniformLengthCases(graphicsdriver::Graphics& graphics, ShaderID shader) {
  base::Result<graphicsdriver::Image*> src = graphics.NewImage(16, 16);
  base::Result<graphicsdriver::Image*> dst = graphics.NewImage(16, 16);
  if (!src || !dst) base::Fatal("drivertest: the uniform cases' images were not made");
  const std::vector<RGBA> fill(16 * 16, UniformLengthSource);
  const ReplacePixelsArgs upload{.Pixels = {reinterpret_cast<const uint8_t*>(fill.data()), fill.size() * 4},
                                 .Width = 16,
                                 .Height = 16};
  if (base::Result<> r = (*src)->ReplacePixels(std::span(&upload, 1)); !r) base::Fatal(r.error().Message());
  const float quad[] = {0, 0,  0, 0, 1, 1, 1, 1, 16, 0,  1, 0, 1, 1, 1, 1,
                        0, 16, 0, 1, 1, 1, 1, 1, 16, 16, 1, 1, 1, 1, 1, 1};
  if (base::Result<> r = graphics.SetVertices(quad, QuadIndices); !r) base::Fatal(r.error().Message());
  std::vector<UniformLengthOutcome> outcomes;
  for (const UniformLengthCase& c : UniformLengthCases()) {
    // Added before the draw, so that outcome i belongs to case i even when the draw fails.
    UniformLengthOutcome& o = outcomes.emplace_back();
    const ImageID source = (*src)->ID();
    base::Result<> drawn = graphics.DrawTriangles(
        (*dst)->ID(), {.Sources = {source, source}, .Shader = shader, .Uniforms = c.Uniforms},
        {.Mode = CompositeModeCopy, .DstRegion = {0, 0, 16, 16}, .SrcRegion = {0, 0, 1, 1}}, IdentityColorM(), 6, 0);
    if (!drawn) {
      o.Error = drawn.error().Message();
      // Nothing is read after a refused draw: the destination may still hold an earlier case's
      // pixels.
      continue;
    }
    std::vector<RGBA> read(16 * 16);
    base::Result<> r = (*dst)->ReadPixels({reinterpret_cast<uint8_t*>(read.data()), read.size() * 4});
    if (!r) base::Fatal(r.error().Message());
    // Row 8, column 8, well inside the quad and away from its edges.
    o.Pixel = read[8 * 16 + 8];
  }
  (*src)->Dispose();
  (*dst)->Dispose();
  return outcomes;
}

void PixelTest::SetUp() {
  // Driver calls run synchronously on the test's thread.
  ASSERT_EQ(graphicscommand::RenderingThread(), nullptr);
  harness_ = GetParam()();
  ASSERT_NE(harness_, nullptr);
  base::Result<> r = harness_->Initialize();
  ASSERT_TRUE(r) << r.error().Message();
  // Comes last, so that EndDrawing never flushes into a driver that failed to initialise.
  StartDrawing(harness_->Graphics());
}

void PixelTest::TearDown() {
  // Must precede the reset: the flush uses the driver obtained from the harness.
  EndDrawing();
  harness_.reset();
}

}  // namespace veskel::graphicsdriver::drivertest
