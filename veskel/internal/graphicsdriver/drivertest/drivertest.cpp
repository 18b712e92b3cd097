#include "veskel/internal/graphicsdriver/drivertest/drivertest.h"

#include <cstring>
#include <string>

#include "base/fatal.h"
#include "veskel/internal/graphicscommand/rendering_thread.h"
#include "veskel/internal/graphicsdriver/vertices.h"

namespace veskel::graphicsdriver::drivertest {

void QueueDrawing::EndDrawing() {
  for (const std::shared_ptr<graphicscommand::Image>& image : images_) image->Dispose();
  images_.clear();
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
  images_.push_back(graphicscommand::NewImage(width, height));
  return images_.back();
}

void QueueDrawing::Fill(graphicscommand::Image& image, const Pixels& pixels) {
  EXPECT_EQ(pixels.size(), static_cast<size_t>(image.Width() * image.Height()));
  std::vector<uint8_t>& bytes = uploads_.emplace_back(pixels.size() * 4);
  std::memcpy(bytes.data(), pixels.data(), bytes.size());
  image.ReplacePixels(bytes, {}, 0, 0, image.Width(), image.Height());
}

void QueueDrawing::Fill(graphicscommand::Image& image, RGBA colour) {
  Fill(image, Pixels(static_cast<size_t>(image.Width() * image.Height()), colour));
}

void QueueDrawing::Draw(graphicscommand::Image& dst, graphicscommand::Image& src, const Quad& q) {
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
  if (state.DstRegion.Width == 0) {
    state.DstRegion = {0, 0, static_cast<float>(dst.Width()), static_cast<float>(dst.Height())};
  }
  if (state.SrcRegion.Width == 0) {
    state.SrcRegion = {0, 0, static_cast<float>(src.Width()), static_cast<float>(src.Height())};
  }
  dst.DrawTriangles({.Sources = {&src}}, vertices, QuadIndices, q.ColorM, state);
}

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

void PixelTest::SetUp() {
  // Driver calls run synchronously on the test's thread.
  ASSERT_EQ(graphicscommand::RenderingThread(), nullptr);
  harness_ = GetParam()();
  ASSERT_NE(harness_, nullptr);
  base::Result<> r = harness_->Initialize();
  ASSERT_TRUE(r) << r.error().Message();
  StartDrawing(harness_->Graphics());
}

void PixelTest::TearDown() {
  EndDrawing();
  harness_.reset();
}

}  // namespace veskel::graphicsdriver::drivertest
