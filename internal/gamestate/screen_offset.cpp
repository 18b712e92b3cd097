/*
 * Works out where the room's top-left corner goes on the offscreen image and updates the camera on
 * the way. Both axes start out centred, the camera is updated and asked for its focus, then the
 * layout mode replaces the axes it governs and the shake is added last. Sizes are in offscreen
 * pixels except those handed to the camera, which are divided by 3.
 */
#include "internal/gamestate/screen_offset.h"

#include "internal/camera/camera.h"
#include "internal/data/map.h"
#include "internal/gamestate/arithmetic.h"

namespace gamestate {
namespace {

constexpr int64_t TileOffscreenPixels = 48;
constexpr int64_t OffscreenPixelsPerMapPixel = 3;

}  // namespace

base::Result<ScreenOffset> UpdateOffset(camera::Camera& camera, camera::Game& game, const data::Room& room,
                                        const ScreenLayout& layout) {
  ScreenOffset offset;
  offset.WindowOffsetY = layout.HasExtraBottomGrid ? TileOffscreenPixels : 0;
  const auto [width, height] = room.Size();
  const int64_t roomW = WrappingMul(width, TileOffscreenPixels);
  const int64_t roomH = WrappingMul(height, TileOffscreenPixels);
  const int64_t sw = layout.OffscreenWidth;
  const int64_t sh = layout.OffscreenHeight;
  offset.OffsetX = WrappingSub(sw, roomW) / 2;
  offset.OffsetY = WrappingSub(sh, roomH) / 2;
  // Below a logical height of 960 the room's last tile row lies under the
  // screen's bottom edge.
  const int64_t bottomMargin = layout.HasExtraBottomGrid ? 0 : TileOffscreenPixels;
  // Runs in the fixed modes too, and before an unknown mode is rejected. It must come before
  // FocusingPoint, so that the offsets use this tick's focus.
  camera.Update(game, roomW / OffscreenPixelsPerMapPixel, roomH / OffscreenPixelsPerMapPixel,
                sw / OffscreenPixelsPerMapPixel, WrappingAdd(sh, bottomMargin) / OffscreenPixelsPerMapPixel);
  const character::Point focus = camera.FocusingPoint();
  // Puts the focus at mid-screen: a width of 960 and a focus of 160 give 480 - 480 = 0.
  const int64_t scrolledX = WrappingSub(sw / 2, WrappingMul(OffscreenPixelsPerMapPixel, focus.X));
  const int64_t scrolledY = WrappingSub(sh / 2, WrappingMul(OffscreenPixelsPerMapPixel, focus.Y));
  const std::string_view mode = room.LayoutMode;
  if (mode == "scroll_x") {
    offset.OffsetX = scrolledX;
  } else if (mode == "scroll_y") {
    offset.OffsetY = scrolledY;
  } else if (mode == "scroll_xy") {
    offset.OffsetX = scrolledX;
    offset.OffsetY = scrolledY;
  } else if (mode == "fix_bottom") {
    offset.OffsetY = WrappingAdd(WrappingSub(sh, roomH), bottomMargin);
  } else if (mode == "fix_center") {
    // Centred, rounded toward zero to whole tiles.
    offset.OffsetY = WrappingSub(sh, roomH) / 2 / TileOffscreenPixels * TileOffscreenPixels;
  } else {
    return base::Fail("invalid layout mode: %s", mode);
  }
  // Added after the mode is applied, since a mode that assigns an offset would drop it.
  offset.OffsetX = WrappingAdd(offset.OffsetX, layout.Shake.X);
  offset.OffsetY = WrappingAdd(offset.OffsetY, layout.Shake.Y);
  return offset;
}

}  // namespace gamestate
