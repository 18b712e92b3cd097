// Node: a child that a popup holds, updates, offers the pointer to and
// draws, in the order the children were added. Offsets are the parent's
// position in units.
#pragma once

#include <cstdint>

#include "internal/ui/env.h"

namespace ui {

class Node {
 public:
  virtual ~Node() = default;
  // Draws at the node's own position plus the offset.
  virtual void DrawAsChild(Canvas& screen, int64_t offsetX, int64_t offsetY) = 0;
  // Pointer handling relative to the offset; true when the node takes the
  // input, and then the owner offers it to nothing else.
  virtual bool HandleInput(int64_t offsetX, int64_t offsetY, int64_t screenWidth) = 0;
  // The per-frame step; screenWidth is the scene image's width in pixels.
  virtual void Update(int64_t screenWidth) = 0;
};

}  // namespace ui
