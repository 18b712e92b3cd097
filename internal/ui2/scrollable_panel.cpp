/*
 * Scrolls child nodes inside a fixed window by dragging and throwing. HandleInput does the work of
 * a frame: the children get the input first, then Move advances the throw or the spring back, then
 * the drag is read. A drag's displacement is kept in TmpDiff, apart from Offset, until the release
 * adds it to Offset and sets V. DrawAsChild draws the children at the sum of the two. HandleInput
 * has to run each frame, pressed or not, for a throw to go on.
 */
#include "internal/ui2/scrollable_panel.h"

#include <algorithm>
#include <cmath>

#include "internal/input/input.h"
#include "internal/ui2/canvas.h"

namespace ui2 {
namespace {

// Beyond an end the content moves by an eighth of the pointer's movement.
constexpr double RubberBand = 0.875;
// A throw keeps 31/32 of its velocity a frame.
constexpr double ThrowDecay = 0.96875;
constexpr size_t KeptDiffs = 10;

int64_t Truncated(double v) { return static_cast<int64_t>(std::trunc(v)); }

// Twice the mean step of the values.
int64_t ThrowVelocity(const std::deque<int64_t>& diffs) {
  // The values 0, 10, 20, 30 give 2 * (30 / 3) = 20. The division truncates before the doubling,
  // so a drag of less than a unit a frame gives no throw.
  if (diffs.size() < 2) return 0;
  return 2 * ((diffs.back() - diffs.front()) / static_cast<int64_t>(diffs.size() - 1));
}

// The union of the non-empty rectangles.
veskel::Rectangle Union(const std::vector<Node*>& nodes) {
  veskel::Rectangle u;
  bool any = false;
  for (const Node* node : nodes) {
    const veskel::Rectangle r = node->Region();
    if (r.Empty()) continue;
    if (!any) {
      u = r;
      any = true;
      continue;
    }
    u = {std::min(u.MinX, r.MinX), std::min(u.MinY, r.MinY), std::max(u.MaxX, r.MaxX), std::max(u.MaxY, r.MaxY)};
  }
  return u;
}

}  // namespace

ScrollablePanel::ScrollablePanel(Env env, int64_t x, int64_t y, int64_t width, int64_t height)
    : env_(env), x_(x), y_(y), width_(width), height_(height) {}

ScrollablePanel::~ScrollablePanel() = default;

std::pair<ScrollablePanel::Range, ScrollablePanel::Range> ScrollablePanel::OffsetRegion() const {
  const veskel::Rectangle c = Union(nodes_);
  // A window 100 wide over content from 0 to 300 gives Start -200 and End 0; over content from -20
  // to 80 it gives 0 and 20. Content that fits gives 0 and 0, which is not scrollable.
  return {{std::min<int64_t>(0, width_ - c.MaxX), std::max<int64_t>(0, -c.MinX)},
          {std::min<int64_t>(0, height_ - c.MaxY), std::max<int64_t>(0, -c.MinY)}};
}

bool ScrollablePanel::InOffsetRegion(const std::pair<Range, Range>& ranges) const {
  const Range* r[2] = {&ranges.first, &ranges.second};
  for (int i = 0; i < 2; i++) {
    // Start equals End here, so no offset could pass the half-open test, and the other axis could
    // not be thrown.
    if (!r[i]->Scrollable()) continue;
    if (axes_[i].Offset < r[i]->Start || axes_[i].Offset >= r[i]->End) return false;
  }
  return true;
}

void ScrollablePanel::SetScrollPosition(int64_t x, int64_t y) {
  const auto ranges = OffsetRegion();
  axes_[0].Offset = std::max(std::min(x, ranges.first.End), ranges.first.Start);
  axes_[1].Offset = std::max(std::min(y, ranges.second.End), ranges.second.Start);
}

int64_t ScrollablePanel::CurrentDiff(const Axis& axis, const Range& range, int64_t pointer) const {
  int64_t d = pointer - axis.Orig;
  const int64_t o = axis.Offset + d;
  // With End 0, Offset 0 and the pointer 80 past Orig, o is 80 and d becomes 80 - 70 = 10.
  if (o >= range.End) d -= Truncated(static_cast<double>(o - range.End) * RubberBand);
  if (o < range.Start) d -= Truncated(static_cast<double>(o - range.Start) * RubberBand);
  return d;
}

void ScrollablePanel::Update() {
  if (!visible_) return;
  for (Node* node : nodes_) node->Update();
}

void ScrollablePanel::Move(const std::pair<Range, Range>& ranges) {
  if (InOffsetRegion(ranges)) {
    for (Axis& axis : axes_) {
      // Truncation takes at least one unit from a non-zero V, 20 to 19 and 1 to 0, so the throw
      // comes to rest.
      axis.V = Truncated(static_cast<double>(axis.V) * ThrowDecay);
      axis.Offset += axis.V;
    }
    return;
  }
  const Range* r[2] = {&ranges.first, &ranges.second};
  for (int i = 0; i < 2; i++) {
    Axis& axis = axes_[i];
    // Rounding the half up lands on Start itself: a distance of 5 becomes 2, then 1, then 0. The
    // -1 in the next step does the same for End and gives -1 / 2 = 0 once there, so Offset can
    // rest on End although the range excludes it.
    if (axis.Offset < r[i]->Start) axis.Offset += (r[i]->Start - axis.Offset + 1) / 2;
    if (axis.Offset >= r[i]->End) axis.Offset += (r[i]->End - axis.Offset - 1) / 2;
    // One scrollable axis out of its range stops the throw on both.
    axis.V = 0;
  }
}

bool ScrollablePanel::HandleInput(int64_t offsetX, int64_t offsetY, int64_t screenWidth) {
  if (!visible_) return false;
  input::State& in = env_.Input;
  const auto [px, py] = in.Position();
  if (Region().Contains(px - offsetX, py - offsetY)) {
    for (Node* node : nodes_) {
      if (node->HandleInput(offsetX + x_ + axes_[0].Offset, offsetY + y_ + axes_[1].Offset, screenWidth)) return true;
    }
  }
  const auto ranges = OffsetRegion();
  Move(ranges);
  const Range* r[2] = {&ranges.first, &ranges.second};
  const int64_t pointer[2] = {px, py};
  if (in.Pressed()) {
    if (in.Triggered()) {
      // Decided when the press begins: a drag begun inside goes on when the pointer leaves, and a
      // press begun outside returns false.
      pressing_ = IncludesInput(in, offsetX, offsetY, Region(), screenWidth);
      for (int i = 0; i < 2; i++) {
        Axis& axis = axes_[i];
        if (r[i]->Scrollable()) axis.Orig = pointer[i];
        axis.TmpOldDiffs.clear();
        axis.TmpDiff = 0;
      }
    }
    if (pressing_) {
      for (int i = 0; i < 2; i++) {
        if (!r[i]->Scrollable()) continue;
        Axis& axis = axes_[i];
        axis.TmpOldDiffs.push_back(axis.TmpDiff);
        while (axis.TmpOldDiffs.size() > KeptDiffs) axis.TmpOldDiffs.pop_front();
        axis.TmpDiff = CurrentDiff(axis, *r[i], pointer[i]);
      }
    }
    return pressing_;
  }
  if (in.Released() && pressing_) {
    pressing_ = false;
    for (int i = 0; i < 2; i++) {
      Axis& axis = axes_[i];
      if (r[i]->Scrollable()) {
        // Offset takes the displacement over in the same call that clears TmpDiff, so the drawn
        // sum does not jump.
        axis.Offset += CurrentDiff(axis, *r[i], pointer[i]);
        axis.TmpOldDiffs.push_back(axis.TmpDiff);
        axis.V = ThrowVelocity(axis.TmpOldDiffs);
      }
      axis.Orig = 0;
      axis.TmpOldDiffs.clear();
      axis.TmpDiff = 0;
    }
    return true;
  }
  return false;
}

void ScrollablePanel::DrawAsChild(Canvas& target, int64_t offsetX, int64_t offsetY) {
  if (!visible_ || width_ <= 0 || height_ <= 0) return;
  if (offscreen_) {
    offscreen_->Clear();
  } else {
    offscreen_ = target.NewCanvas(width_, height_);
  }
  for (Node* node : nodes_) {
    // The offscreen canvas starts at the panel's corner and clips at its edges, so the children
    // get the scroll alone; x_ and y_ come in when the canvas is drawn.
    node->DrawAsChild(*offscreen_, axes_[0].TmpDiff + axes_[0].Offset, axes_[1].TmpDiff + axes_[1].Offset);
  }
  veskel::DrawImageOptions op;
  op.GeoM.Translate(static_cast<double>(offsetX + x_), static_cast<double>(offsetY + y_));
  target.DrawCanvas(*offscreen_, op);
}

}  // namespace ui2
