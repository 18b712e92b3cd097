// The bottom of the settings and confirmation overlays: a one-pixel white
// rule across the screen and, under it, Back with the picture of its
// "cancel" key beside it.
#pragma once

#include <cstdint>
#include <string>

#include "internal/ui2/button.h"
#include "internal/ui2/button_guide.h"
#include "internal/ui2/env.h"

namespace ui2 {

class Canvas;

// A one-pixel white rule.
struct HorizontalLine {
  int64_t X = 0;
  int64_t Y = 0;
  int64_t Width = 0;

  void Draw(Canvas& target) const;
};

struct BackRow {
  // Back plays `soundName` (may be empty) when it fires.
  BackRow(Env env, std::string soundName);

  // The rule 16 pixels from the sides and 64 above the bottom; the guide at
  // (32, height - 48), Back at (80, height - 48).
  void Layout(int64_t width, int64_t height);

  HorizontalLine Rule;
  Button Back;
  ButtonGuideImage Guide;
};

}  // namespace ui2
