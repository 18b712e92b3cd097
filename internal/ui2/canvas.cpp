/*
 * Forwards drawing calls to one engine image through image_, whether the canvas borrows that image
 * or owns it, and makes further canvases that own theirs.
 */
#include "internal/ui2/canvas.h"

#include "base/fatal.h"
#include "internal/shape/shape.h"

namespace ui2 {

// image_ is declared before owned_, so it takes the raw pointer before the move empties the
// parameter; in the other order it would be null.
ImageCanvas::ImageCanvas(std::shared_ptr<veskel::Image> owned) : image_(owned.get()), owned_(std::move(owned)) {}

ImageCanvas::~ImageCanvas() {
  // Null for a borrowed image, which is left undisposed.
  if (owned_) owned_->Dispose();
}

void ImageCanvas::DrawImage(const veskel::Image& src, const veskel::DrawImageOptions& op) {
  image_->DrawImage(src, &op);
}

void ImageCanvas::DrawImageCells(const veskel::Image& src, std::span<const veskel::CellDraw> draws) {
  image_->DrawImageCells(src, draws);
}

void ImageCanvas::DrawText(std::string_view text, int64_t x, int64_t y, const font::DrawTextOptions& op) {
  font::DrawText(*image_, text, x, y, op);
}

void ImageCanvas::DrawRect(int64_t x, int64_t y, int64_t width, int64_t height, veskel::RGBA64 colour) {
  shape::DrawRect(*image_, x, y, width, height, colour);
}

std::unique_ptr<Canvas> ImageCanvas::NewCanvas(int64_t width, int64_t height) {
  return std::make_unique<ImageCanvas>(veskel::NewImage(width, height));
}

void ImageCanvas::DrawCanvas(const Canvas& src, const veskel::DrawImageOptions& op) {
  // The draw needs the source's engine image, which the Canvas interface does not expose.
  const auto* image = dynamic_cast<const ImageCanvas*>(&src);
  if (!image) base::Fatal("ui2: ImageCanvas.DrawCanvas: the source is no image canvas");
  image_->DrawImage(*image->image_, &op);
}

}  // namespace ui2
