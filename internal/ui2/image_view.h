// ImageView: a passive picture at a scale, mirrored with the whole drawing
// in right-to-left languages unless told to keep it unflipped. Padding: an
// invisible rectangle that only takes room (a scrolling panel measures it).
#pragma once

#include <cstdint>
#include <memory>

#include "internal/ui2/node.h"
#include "veskel/image.h"

namespace ui2 {

class ImageView final : public PassiveNode {
 public:
  // Visible, nearest filter, mirrored in right-to-left languages.
  ImageView(int64_t x, int64_t y, double scale, std::shared_ptr<veskel::Image> image)
      : x_(x), y_(y), scale_(scale), image_(std::move(image)) {}

  void SetImage(std::shared_ptr<veskel::Image> image) { image_ = std::move(image); }
  void SetFilter(veskel::Filter filter) { filter_ = filter; }
  // Keeps the picture unflipped in right-to-left languages; only its place
  // is mirrored.
  void SetUnmirroredOnRTLLang(bool unmirrored) { unmirrored_ = unmirrored; }
  void SetX(int64_t x) { x_ = x; }
  void SetY(int64_t y) { y_ = y; }
  void Show() { visible_ = true; }
  void Hide() { visible_ = false; }

  void DrawAsChild(Canvas& target, int64_t offsetX, int64_t offsetY) override;
  // The image's size times the scale, rounded up.
  veskel::Rectangle Region() const override;

 private:
  int64_t x_;
  int64_t y_;
  double scale_;
  std::shared_ptr<veskel::Image> image_;
  veskel::Filter filter_ = veskel::FilterNearest;
  bool visible_ = true;
  bool unmirrored_ = false;
};

class Padding final : public PassiveNode {
 public:
  Padding(int64_t x, int64_t y, int64_t width, int64_t height) : x_(x), y_(y), width_(width), height_(height) {}

  void DrawAsChild(Canvas&, int64_t, int64_t) override {}
  veskel::Rectangle Region() const override { return Rect(x_, y_, x_ + width_, y_ + height_); }

 private:
  int64_t x_;
  int64_t y_;
  int64_t width_;
  int64_t height_;
};

}  // namespace ui2
