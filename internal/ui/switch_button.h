// SwitchButton: an ON/OFF toggle of 48 x 16 units. The first frame of a
// pointer press within 8 units of it flips it, plays "system/click" and
// tells onToggled the new state; it has no drag and ignores the release.
//
//   ui::SwitchButton vibration = ui::NewSwitchButton(env, 100, 60, true);
//   vibration.SetOnToggled([&](ui::SwitchButton&, bool on) { ... });
#pragma once

#include <cstdint>
#include <functional>

#include "internal/ui/env.h"

namespace ui {

inline constexpr int64_t SwitchButtonWidth = 48;
inline constexpr int64_t SwitchButtonHeight = 16;
inline constexpr int64_t SwitchHandleWidth = 24;
inline constexpr int64_t SwitchTouchExpand = 8;

class SwitchButton {
 public:
  using OnToggled = std::function<void(SwitchButton&, bool on)>;

  SwitchButton(Env env, int64_t x, int64_t y, bool on) : env_(env), x_(x), y_(y), on_(on) {}

  void SetOnToggled(OnToggled f) { onToggled_ = std::move(f); }
  void Hide() { visible_ = false; }
  bool On() const { return on_; }
  bool Visible() const { return visible_; }

  // The toggle step, at the switch's own position.
  void Update(int64_t screenWidth);
  void Draw(Canvas& screen) { DrawAsChild(screen, 0, 0); }
  void DrawAsChild(Canvas& screen, int64_t offsetX, int64_t offsetY);

 private:
  Env env_;
  int64_t x_;
  int64_t y_;
  bool on_;
  bool visible_ = true;
  OnToggled onToggled_;
};

// A visible switch.
inline SwitchButton NewSwitchButton(Env env, int64_t x, int64_t y, bool on) { return SwitchButton(env, x, y, on); }

}  // namespace ui
