// Popup: a framed box PopupWidth units wide, centred horizontally, over a
// half-transparent black backdrop that covers the whole screen. Its
// children are placed relative to its corner and are updated, offered the
// pointer and drawn in the order they were added; while the popup is
// visible it takes every pointer input, so nothing behind it receives any.
// It only holds its children; owners keep them and change them directly.
//
//   ui::Popup quit = ui::NewPopup(env, screenWidth, 56, 124);
//   quit.AddChild(&yesButton);   // yesButton must outlive the popup
#pragma once

#include <cstdint>
#include <vector>

#include "internal/ui/node.h"

namespace ui {

inline constexpr int64_t PopupWidth = 152;

class Popup {
 public:
  Popup(Env env, int64_t x, int64_t y, int64_t width, int64_t height)
      : env_(env), x_(x), y_(y), width_(width), height_(height) {}

  // The node must outlive the popup.
  void AddChild(Node* node) { nodes_.push_back(node); }
  void Show() { visible_ = true; }
  void Hide() { visible_ = false; }
  bool Visible() const { return visible_; }
  int64_t X() const { return x_; }
  int64_t Y() const { return y_; }

  // While visible, each child's Update.
  void Update(int64_t screenWidth);
  // Hidden: false. Visible: the children, moved by the popup's position,
  // until one takes the input; true whatever they answered.
  bool HandleInput(int64_t offsetX, int64_t offsetY, int64_t screenWidth);
  // While visible and neither side is 0: the backdrop, the frame, the
  // children.
  void Draw(Canvas& screen);

 private:
  Env env_;
  int64_t x_;
  int64_t y_;
  int64_t width_;
  int64_t height_;
  bool visible_ = false;
  std::vector<Node*> nodes_;
};

// A hidden popup without children at x = (screenWidth / 3 - 152) / 2 units.
Popup NewPopup(Env env, int64_t screenWidth, int64_t y, int64_t height);

}  // namespace ui
