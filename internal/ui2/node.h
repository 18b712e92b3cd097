// The two child interfaces of the landscape widgets, the pointer hit test
// and the right-to-left mirroring rules they share.
//
// In a right-to-left interface language the widgets mirror three things:
// the pointer's x about the screen's centre line before a hit test
// (IncludesInput), pictures about the target's vertical centre line
// (MirrorPicture), and the anchor x of a text (MirrorX; the text service
// itself swaps the "start" and "end" alignments).
#pragma once

#include <cstdint>

#include "veskel/readable.h"

namespace input {
class State;
}

namespace veskel {
class GeoM;
}

namespace ui2 {

class Canvas;

// A child of a popup or a scrolling panel.
class Node {
 public:
  virtual ~Node() = default;
  // Draws into the target; (offsetX, offsetY) is the parent's origin there.
  virtual void DrawAsChild(Canvas& target, int64_t offsetX, int64_t offsetY) = 0;
  // Looks at this frame's pointer input; the offsets are the parent's
  // origin in screen pixels, screenWidth the screen's width for mirroring.
  // True when the widget took the input.
  virtual bool HandleInput(int64_t offsetX, int64_t offsetY, int64_t screenWidth) = 0;
  // The rectangle in the parent's coordinates.
  virtual veskel::Rectangle Region() const = 0;
  virtual void Update() = 0;
};

// A node that never takes input and has nothing to do in a frame: labels,
// pictures, padding.
class PassiveNode : public Node {
 public:
  bool HandleInput(int64_t, int64_t, int64_t) final { return false; }
  void Update() final {}
};

// An item of a focus list.
class ListItem {
 public:
  virtual ~ListItem() = default;
  // Draws at the item's own position.
  virtual void Draw(Canvas& target) = 0;
  virtual bool HandleInput(int64_t offsetX, int64_t offsetY, int64_t screenWidth) = 0;
  virtual void Update() = 0;
  // The width the focus bar covers.
  virtual int64_t Width() const = 0;
  virtual int64_t X() const = 0;
  virtual int64_t Y() const = 0;
};

// The rectangle between two corners given in any order.
veskel::Rectangle Rect(int64_t x0, int64_t y0, int64_t x1, int64_t y1);

// x mirrored about the centre line of a width (halved in integers, so an
// odd width mirrors about its lower half): 2 x (width / 2) - x.
int64_t MirrorX(int64_t x, int64_t width);

// Whether the pointer, mirrored in a right-to-left language, lies inside
// region moved by (offsetX, offsetY). Whether it is pressed is the
// caller's question.
bool IncludesInput(const input::State& input, int64_t offsetX, int64_t offsetY, const veskel::Rectangle& region,
                   int64_t screenWidth);

// Mirrors a picture's transform, built as for left to right, in a
// right-to-left language: the whole drawing about the target's centre line,
// or, when `unmirrored`, only its position, so that the unflipped picture of
// `scaledWidth` pixels whose left edge was at `left` fills the mirrored box.
void MirrorPicture(veskel::GeoM& geoM, int64_t targetWidth, bool unmirrored, int64_t left, double scaledWidth);

}  // namespace ui2
