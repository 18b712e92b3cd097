// Slider: a horizontal value slider with its value as a percentage caption
// to its right. A press on the handle drags it: on every held frame the
// value follows the pointer (pinned to min and max) and onValueChanged
// hears it, and the release reports the final value to onReleased. In a
// right-to-left language the pointer is mirrored, so dragging toward the
// left raises the value. A slider has no visibility.
//
//   ui::Slider volume = ui::NewSlider(env, 40, 100, 80, 0, 100, 50);
//   volume.SetOnValueChanged([&](ui::Slider&, int64_t v) { ... });
#pragma once

#include <cstdint>
#include <functional>

#include "internal/ui/env.h"

namespace ui {

inline constexpr int64_t SliderHeight = 8;
inline constexpr int64_t SliderHandleSize = 12;

class Slider {
 public:
  using OnValue = std::function<void(Slider&, int64_t value)>;

  Slider(Env env, int64_t x, int64_t y, int64_t width, int64_t min, int64_t max, int64_t value)
      : env_(env), x_(x), y_(y), width_(width), min_(min), max_(max), value_(value) {}

  void SetOnValueChanged(OnValue f) { onValueChanged_ = std::move(f); }
  void SetOnReleased(OnValue f) { onReleased_ = std::move(f); }
  int64_t Value() const { return value_; }
  bool Dragging() const { return dragging_; }
  // The handle's offset from x in units.
  int64_t HandleOffset() const;

  // The drag step, at the slider's own position.
  void Update(int64_t screenWidth);
  void Draw(Canvas& screen) { DrawAsChild(screen, 0, 0); }
  void DrawAsChild(Canvas& screen, int64_t offsetX, int64_t offsetY);

 private:
  // The value under the pointer.
  int64_t ValueFromInput(int64_t screenWidth) const;

  Env env_;
  int64_t x_;
  int64_t y_;
  int64_t width_;
  int64_t min_;
  int64_t max_;
  int64_t value_;
  bool dragging_ = false;
  OnValue onValueChanged_;
  OnValue onReleased_;
};

// A slider from min to max at value, not dragging, without callbacks. With
// max equal to min the handle stays at the left end and every drag gives
// min.
inline Slider NewSlider(Env env, int64_t x, int64_t y, int64_t width, int64_t min, int64_t max, int64_t value) {
  return Slider(env, x, y, width, min, max, value);
}

}  // namespace ui
