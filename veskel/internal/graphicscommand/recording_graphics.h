// Test support: a graphics driver that records every call with its
// arguments and keeps each image's pixels in memory, so tests of the layers
// above the driver can check what reached it. Not a product driver.
//
//   graphicscommand::RecordingGraphics driver;
//   ...
//   ASSERT_TRUE(graphicscommand::FlushCommands(driver));
//   EXPECT_EQ(driver.Calls(), (std::vector<std::string>{"Begin", "SetVertices", "DrawTriangles", "End"}));
//
// FailNext(name) makes the next call of that name fail with Failure().
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "veskel/internal/graphicsdriver/graphicsdriver.h"

namespace veskel::graphicscommand {

class RecordingGraphics;

// One DrawTriangles with copies of what it referenced.
struct DrawTrianglesCall {
  graphicsdriver::ImageID Dst = graphicsdriver::InvalidImageID;
  graphicsdriver::ImageIDs Sources{};
  graphicsdriver::SourceOffsets Offsets{};
  graphicsdriver::ShaderID Shader = graphicsdriver::InvalidShaderID;
  std::vector<std::vector<float>> Uniforms;
  graphicsdriver::DrawState State;
  // The colour matrix as the driver read it.
  bool ColorIsIdentity = false;
  std::array<float, 16> ColorBody{};
  std::array<float, 4> ColorTranslate{};
  int IndexLen = 0;
  int IndexOffset = 0;
};

struct SetVerticesCall {
  std::vector<float> Vertices;
  std::vector<uint16_t> Indices;
};

// One rectangle of a ReplacePixels call, with copies of its bytes.
struct ReplacedRect {
  std::vector<uint8_t> Pixels;
  bool Masked = false;
  int X = 0;
  int Y = 0;
  int Width = 0;
  int Height = 0;
};

struct ReplacePixelsCall {
  graphicsdriver::ImageID Image = graphicsdriver::InvalidImageID;
  std::vector<ReplacedRect> Rects;
};

class RecordingImage final : public graphicsdriver::Image {
 public:
  RecordingImage(RecordingGraphics* graphics, graphicsdriver::ImageID id, int width, int height, bool screen);

  void Dispose() override;
  graphicsdriver::ImageID ID() const override { return id_; }
  bool IsInvalidated() override;
  base::Result<> ReadPixels(std::span<uint8_t> buf) override;
  base::Result<> ReplacePixels(std::span<const graphicsdriver::ReplacePixelsArgs> args) override;

  int width() const { return width_; }
  int height() const { return height_; }
  bool screen() const { return screen_; }
  bool disposed() const { return disposed_; }
  // The image's RGBA bytes, width * height * 4; none once disposed.
  std::vector<uint8_t>& pixels() { return pixels_; }
  void set_invalidated(bool invalidated) { invalidated_ = invalidated; }

 private:
  RecordingGraphics* graphics_;
  graphicsdriver::ImageID id_;
  int width_;
  int height_;
  bool screen_;
  bool disposed_ = false;
  bool invalidated_ = false;
  std::vector<uint8_t> pixels_;
};

class RecordingShader final : public graphicsdriver::Shader {
 public:
  RecordingShader(RecordingGraphics* graphics, graphicsdriver::ShaderID id,
                  std::shared_ptr<const shaderir::Program> program)
      : graphics_(graphics), id_(id), program_(std::move(program)) {}

  void Dispose() override;
  graphicsdriver::ShaderID ID() const override { return id_; }

  const std::shared_ptr<const shaderir::Program>& program() const { return program_; }
  bool disposed() const { return disposed_; }

 private:
  RecordingGraphics* graphics_;
  graphicsdriver::ShaderID id_;
  std::shared_ptr<const shaderir::Program> program_;
  bool disposed_ = false;
};

class RecordingGraphics : public graphicsdriver::Graphics {
 public:
  base::Result<> Begin() override;
  base::Result<> DrawTriangles(graphicsdriver::ImageID dstID, const graphicsdriver::Bindings& bindings,
                               const graphicsdriver::DrawState& state, const graphicsdriver::ColorM& colorM,
                               int indexLen, int indexOffset) override;
  base::Result<> End(bool present) override;
  graphicsdriver::YDirection FramebufferYDirection() override;
  base::Result<> Initialize() override;
  int MaxImageSize() override;
  bool NeedsClearingScreen() override { return true; }
  bool NeedsRedrawAfterResize() override { return false; }
  bool NeedsRestoring() override { return false; }
  bool NeedsWindowContext() override { return false; }
  base::Result<graphicsdriver::Image*> NewImage(int width, int height) override;
  base::Result<graphicsdriver::Image*> NewScreenFramebufferImage(int width, int height) override;
  base::Result<graphicsdriver::Shader*> NewShader(std::shared_ptr<const shaderir::Program> program) override;
  void SetFullscreen(bool fullscreen) override;
  void SetTransparent(bool transparent) override;
  base::Result<> SetVertices(std::span<const float> vertices, std::span<const uint16_t> indices) override;
  void SetVsyncEnabled(bool enabled) override;

  // Every call in order, by operation name; image and shader operations as
  // "ReadPixels", "ReplacePixels", "DisposeImage", "DisposeShader".
  const std::vector<std::string>& Calls() const { return calls_; }
  const std::vector<DrawTrianglesCall>& Draws() const { return draws_; }
  const std::vector<SetVerticesCall>& VertexUploads() const { return vertexUploads_; }
  const std::vector<ReplacePixelsCall>& PixelUploads() const { return pixelUploads_; }
  // The `present` argument of every End.
  const std::vector<bool>& Presents() const { return presents_; }
  // Forgets the recorded calls (images and shaders stay).
  void ClearCalls();

  // The image or shader with that id; null when there is none.
  RecordingImage* ImageByID(graphicsdriver::ImageID id) const;
  RecordingShader* ShaderByID(graphicsdriver::ShaderID id) const;

  // The next call named `name` returns Failure() instead of doing its work.
  void FailNext(std::string name) { failNext_ = std::move(name); }
  const base::Error& Failure() const { return failure_; }

  void set_max_image_size(int size) { maxImageSize_ = size; }

 private:
  friend class RecordingImage;
  friend class RecordingShader;

  // Records the call; true when it must fail.
  bool record(const std::string& name);
  base::Result<graphicsdriver::Image*> newImage(const std::string& name, int width, int height, bool screen);

  std::vector<std::string> calls_;
  std::vector<DrawTrianglesCall> draws_;
  std::vector<SetVerticesCall> vertexUploads_;
  std::vector<ReplacePixelsCall> pixelUploads_;
  std::vector<bool> presents_;
  std::map<graphicsdriver::ImageID, std::unique_ptr<RecordingImage>> images_;
  std::map<graphicsdriver::ShaderID, std::unique_ptr<RecordingShader>> shaders_;
  graphicsdriver::ImageID nextImageID_ = 0;
  graphicsdriver::ShaderID nextShaderID_ = 0;
  int maxImageSize_ = 4096;
  std::string failNext_;
  base::Error failure_ = base::Error::New("recording: injected failure");
};

}  // namespace veskel::graphicscommand
