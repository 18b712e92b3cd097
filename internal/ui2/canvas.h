// Canvas: what the widgets draw on. ImageCanvas draws on an engine image
// with the runtime's text and shape services; a test hands the widgets a
// canvas that records the draws instead. A canvas also makes the offscreen
// canvases that popups and scrolling panels draw through.
//
//   ui2::ImageCanvas canvas(*offscreen);
//   settings->Draw(canvas);
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <utility>

#include "internal/font/font.h"
#include "veskel/image.h"

namespace ui2 {

class Canvas {
 public:
  virtual ~Canvas() = default;

  virtual std::pair<int64_t, int64_t> Size() const = 0;
  virtual void DrawImage(const veskel::Image& src, const veskel::DrawImageOptions& op) = 0;
  // Each part in order, as DrawImage of that part of src (placed with its
  // own top-left corner at the transform's origin).
  virtual void DrawImageCells(const veskel::Image& src, std::span<const veskel::CellDraw> draws) = 0;
  // The text service's DrawText.
  virtual void DrawText(std::string_view text, int64_t x, int64_t y, const font::DrawTextOptions& op) = 0;
  // The shape service's DrawRect, in a premultiplied colour.
  virtual void DrawRect(int64_t x, int64_t y, int64_t width, int64_t height, veskel::RGBA64 colour) = 0;
  // Makes every pixel transparent.
  virtual void Clear() = 0;
  // A new transparent canvas of the same kind, width x height (both above 0).
  virtual std::unique_ptr<Canvas> NewCanvas(int64_t width, int64_t height) = 0;
  // Draws a canvas that this one's NewCanvas made, as DrawImage.
  virtual void DrawCanvas(const Canvas& src, const veskel::DrawImageOptions& op) = 0;
};

class ImageCanvas final : public Canvas {
 public:
  // Draws on `image`, which must outlive the canvas.
  explicit ImageCanvas(veskel::Image& image) : image_(&image) {}
  // Draws on an image of its own, disposed with the canvas.
  explicit ImageCanvas(std::shared_ptr<veskel::Image> owned);
  ~ImageCanvas() override;
  ImageCanvas(const ImageCanvas&) = delete;
  ImageCanvas& operator=(const ImageCanvas&) = delete;

  std::pair<int64_t, int64_t> Size() const override { return image_->Size(); }
  void DrawImage(const veskel::Image& src, const veskel::DrawImageOptions& op) override;
  void DrawImageCells(const veskel::Image& src, std::span<const veskel::CellDraw> draws) override;
  void DrawText(std::string_view text, int64_t x, int64_t y, const font::DrawTextOptions& op) override;
  void DrawRect(int64_t x, int64_t y, int64_t width, int64_t height, veskel::RGBA64 colour) override;
  void Clear() override { image_->Clear(); }
  std::unique_ptr<Canvas> NewCanvas(int64_t width, int64_t height) override;
  void DrawCanvas(const Canvas& src, const veskel::DrawImageOptions& op) override;

  veskel::Image& Image() const { return *image_; }

 private:
  veskel::Image* image_;
  std::shared_ptr<veskel::Image> owned_;
};

}  // namespace ui2
