// Where the current room lies on the offscreen image, once per tick:
// centred, fixed to the bottom, fixed to the centre in whole tiles, or
// scrolled with the camera ("scroll_x", "scroll_y", "scroll_xy"), moved by
// the screen shake. The camera advances here too, with the room and the
// screen in map pixels. Drawing, map input, the system variables, the
// message windows and the animations read the offsets; they are in
// offscreen pixels, 3 to a map pixel and 48 to a tile.
//
//   base::Result<gamestate::ScreenOffset> offset = gamestate::UpdateOffset(camera, game, room, layout);
#pragma once

#include <cstdint>

#include "base/error.h"
#include "internal/character/character.h"

namespace camera {
class Camera;
class Game;
}  // namespace camera

namespace data {
struct Room;
}  // namespace data

namespace gamestate {

struct ScreenOffset {
  int64_t WindowOffsetY = 0;  // the message windows' lift above an extra bottom grid
  int64_t OffsetX = 0;        // the room's top-left corner
  int64_t OffsetY = 0;
};

// The screen of this tick.
struct ScreenLayout {
  int64_t OffscreenWidth = 0;
  int64_t OffscreenHeight = 0;
  // The logical screen is 960 or more high: a tile row more below the room.
  bool HasExtraBottomGrid = false;
  character::Point Shake;  // the screen shake's offset
};

// The offsets for the room's layout mode. A mode of no kind (the empty one
// too) fails with "invalid layout mode: <mode>".
base::Result<ScreenOffset> UpdateOffset(camera::Camera& camera, camera::Game& game, const data::Room& room,
                                        const ScreenLayout& layout);

}  // namespace gamestate
