// The frame code's view of the game (the public veskel::Game behind its
// adapter) and the constants of the run loop.
#pragma once

#include <cstdint>
#include <utility>

#include "base/error.h"

namespace veskel::mipmap {
class Mipmap;
}

namespace veskel::ui {

class Game {
 public:
  virtual ~Game() = default;
  // Draws the frame onto the offscreen image.
  virtual void Draw() = 0;
  // The logical screen size for the outside size (device-independent
  // pixels); both must be at least 1.
  virtual std::pair<int64_t, int64_t> Layout(int64_t outsideWidth, int64_t outsideHeight) = 0;
  // A new cleared offscreen image of that size; the previous one is
  // released.
  virtual mipmap::Mipmap* NewOffscreenImage(int64_t width, int64_t height) = 0;
  // One tick of game logic.
  virtual base::Result<> Update() = 0;
};

enum FPSModeType : int {
  FPSModeVsyncOn = 0,
  FPSModeVsyncOffMaximum = 1,
  FPSModeVsyncOffMinimum = 2,
};

enum WindowResizingMode : int {
  WindowResizingModeDisabled = 0,
  WindowResizingModeOnlyFullscreenEnabled = 1,
  WindowResizingModeEnabled = 2,
};

enum CursorMode : int {
  CursorModeVisible = 0,
  CursorModeHidden = 1,
  CursorModeCaptured = 2,
};

// The cursor over the window: the default arrow or one of the system's
// standard cursors.
enum CursorShape : int {
  CursorShapeDefault = 0,
  CursorShapeText = 1,
  CursorShapeCrosshair = 2,
  CursorShapePointer = 3,
  CursorShapeEWResize = 4,
  CursorShapeNSResize = 5,
};

inline constexpr int64_t DefaultTPS = 60;
inline constexpr int64_t SyncWithFPS = -1;

// "regular termination": the end of a run by a close request.
const base::Error& RegularTermination();

}  // namespace veskel::ui
