// Label: a line (or lines) of text at a unit position, drawn by the text
// service at TextScale x Scale, optionally over a half-transparent black
// shadow one pixel down and to the side away from the reading direction.
// Owners set the public fields directly.
//
//   ui::Label caption = ui::NewLabel(15, 210);
//   caption.TextAlign = ui::TextAlignCenter;
//   caption.Text = "AD";
#pragma once

#include <cstdint>
#include <string>

#include "internal/ui/node.h"
#include "internal/ui/units.h"
#include "internal/ui2/color.h"

namespace ui {

class Label final : public Node {
 public:
  Label(int64_t x, int64_t y) : x_(x), y_(y) {}

  std::string Text;
  double Scale = 1;
  ui::Color Color = ui2::White;
  std::string TextAlign{TextAlignStart};
  bool DropShadow = false;

  void Show() { visible_ = true; }
  void Hide() { visible_ = false; }
  bool Visible() const { return visible_; }
  int64_t X() const { return x_; }
  int64_t Y() const { return y_; }

  void Update(int64_t) override {}
  bool HandleInput(int64_t, int64_t, int64_t) override { return false; }
  void Draw(Canvas& screen) { DrawAsChild(screen, 0, 0); }
  void DrawAsChild(Canvas& screen, int64_t offsetX, int64_t offsetY) override;

 private:
  int64_t x_;
  int64_t y_;
  bool visible_ = true;
};

// A visible white label at scale 1, aligned "start", without text.
inline Label NewLabel(int64_t x, int64_t y) { return Label(x, y); }

}  // namespace ui
