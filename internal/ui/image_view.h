// ImageView: an image at a unit position, drawn at `scale` x TileScale times
// its size and never mirrored. It is no Node: it has no input and no
// visibility, and its owner draws it.
#pragma once

#include <cstdint>
#include <memory>

#include "internal/ui/env.h"
#include "veskel/image.h"

namespace ui {

class ImageView {
 public:
  ImageView(int64_t x, int64_t y, double scale, std::shared_ptr<veskel::Image> image)
      : x_(x), y_(y), scale_(scale), image_(std::move(image)) {}

  void SetFilter(veskel::Filter filter) { filter_ = filter; }
  const std::shared_ptr<veskel::Image>& Image() const { return image_; }

  void Update() {}
  void Draw(Canvas& screen) const { DrawAsChild(screen, 0, 0); }
  void DrawAsChild(Canvas& screen, int64_t offsetX, int64_t offsetY) const;

 private:
  int64_t x_;
  int64_t y_;
  double scale_;
  std::shared_ptr<veskel::Image> image_;
  veskel::Filter filter_ = veskel::FilterNearest;
};

// An image view with the nearest filter.
inline ImageView NewImageView(int64_t x, int64_t y, double scale, std::shared_ptr<veskel::Image> image) {
  return ImageView(x, y, scale, std::move(image));
}

}  // namespace ui
