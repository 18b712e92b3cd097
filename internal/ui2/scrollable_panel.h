// ScrollablePanel: a clipped window over child Nodes that the user scrolls
// by dragging. Beyond an end the content follows the pointer at an eighth
// of its movement; a release throws it with twice the mean step of the
// drag's last frames, the throw slowing by 1/32 a frame; content left
// beyond an end springs back, halving the distance each frame.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include "internal/ui2/env.h"
#include "internal/ui2/node.h"

namespace ui2 {

class ScrollablePanel final : public Node {
 public:
  // Visible, empty, at rest at offset 0.
  ScrollablePanel(Env env, int64_t x, int64_t y, int64_t width, int64_t height);
  ~ScrollablePanel() override;
  ScrollablePanel(const ScrollablePanel&) = delete;
  ScrollablePanel& operator=(const ScrollablePanel&) = delete;

  // The node must outlive the panel.
  void AddChild(Node* node) { nodes_.push_back(node); }
  void Show() { visible_ = true; }
  void Hide() { visible_ = false; }
  // Where the content's origin lies in the window (negative: scrolled
  // toward the end).
  std::pair<int64_t, int64_t> ScrollPosition() const { return {axes_[0].Offset, axes_[1].Offset}; }
  // Sets the offset, clamped into the allowed range (both ends included).
  void SetScrollPosition(int64_t x, int64_t y);
  std::pair<int64_t, int64_t> Velocity() const { return {axes_[0].V, axes_[1].V}; }
  bool Pressing() const { return pressing_; }

  veskel::Rectangle Region() const override { return Rect(x_, y_, x_ + width_, y_ + height_); }
  void Update() override;
  bool HandleInput(int64_t offsetX, int64_t offsetY, int64_t screenWidth) override;
  void DrawAsChild(Canvas& target, int64_t offsetX, int64_t offsetY) override;

 private:
  // The allowed offsets of one axis, [Start, End).
  struct Range {
    int64_t Start = 0;
    int64_t End = 0;
    bool Scrollable() const { return Start < End; }
  };
  struct Axis {
    int64_t Offset = 0;
    int64_t Orig = 0;
    int64_t TmpDiff = 0;
    std::deque<int64_t> TmpOldDiffs;
    int64_t V = 0;
  };
  std::pair<Range, Range> OffsetRegion() const;
  bool InOffsetRegion(const std::pair<Range, Range>& ranges) const;
  // The drag's displacement on an axis, with the rubber band beyond the ends.
  int64_t CurrentDiff(const Axis& axis, const Range& range, int64_t pointer) const;
  void Move(const std::pair<Range, Range>& ranges);

  Env env_;
  int64_t x_;
  int64_t y_;
  int64_t width_;
  int64_t height_;
  bool visible_ = true;
  std::vector<Node*> nodes_;
  bool pressing_ = false;
  // x, then y.
  Axis axes_[2];
  std::unique_ptr<Canvas> offscreen_;
};

}  // namespace ui2
