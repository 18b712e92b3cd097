// The map's frame: the order of the layers that the game draws once per
// frame onto the images the map scene hands over, the map image (one map
// pixel per pixel), a tint image of its size and the screen (three screen
// pixels per map pixel).
//
// On the map image, in this order: opaque black; the room background's
// strip and the ground animations behind the room, both at the room's
// bottom-left corner; the animations of priority "bottom"; the pictures of
// layer "bottom"; the three passes of tiles and characters; the pictures
// of layer "top" and the animations of priority "top"; the room
// foreground's strip and the ground animations in front of the room; the
// weather; the screen's fade. While the screen is frozen the map image
// keeps the last frame's room instead. A screen tint then draws the map
// image onto the tint image through the tint (a copy, so nothing beneath
// shows), which stands in for the map image from there: the overlay
// pictures and animations, which the tint does not touch, then the scale by
// 3 onto the screen. Over the screen last: the text pictures and the tap
// marker.
//
// The game draws each layer itself (its parts: map_layers.h, room_images.h,
// screen.h, marker.h, and the pictures, animations and weather).
//
//   gamestate::DrawMap(game, *mapImage, *tintImage, *screen);
#pragma once

#include <cstdint>
#include <string_view>

#include "internal/gamestate/map_layers.h"
#include "internal/gamestate/screen_offset.h"

namespace tint {
class Tint;
}  // namespace tint

namespace veskel {
class Image;
}  // namespace veskel

namespace gamestate {

// The names of the layers drawn by the pictures and animations.
inline constexpr std::string_view LayerBottom = "bottom";
inline constexpr std::string_view LayerTop = "top";
inline constexpr std::string_view LayerOverlay = "overlay";
inline constexpr std::string_view LayerText = "text";
// The ground animation positions, behind and in front of the room.
inline constexpr std::string_view GroundBackground = "background";
inline constexpr std::string_view GroundForeground = "foreground";

// The game as its map frame sees it. Offsets named "offscreen" are the
// game's own (Offset), three to a map pixel; the others are in map pixels,
// the game's offsets divided by 3.
class MapDrawGame {
 public:
  virtual ~MapDrawGame() = default;

  // Where the room's top-left corner lies on the screen, in offscreen pixels.
  virtual ScreenOffset Offset() const = 0;
  // The current room's height in tiles (22 where not positive, and without
  // a room).
  virtual int64_t RoomHeight() const = 0;
  // The map image keeps the last frame's room.
  virtual bool FreezeScreen() const = 0;
  virtual const tint::Tint& ScreenTint() const = 0;
  // The marker shows: not hidden for good, player control on, and a move by
  // input runs or the last tap found nothing to do.
  virtual bool ShouldShowMarker() const = 0;

  // The room's own layers: a room image's strip (position GroundBackground
  // or GroundForeground) at (x, y), its bottom-left corner; the tiles of a
  // pass at the offscreen offsets; the characters of a pass.
  virtual void DrawRoomImage(veskel::Image& mapImage, std::string_view position, int64_t x, int64_t y) = 0;
  virtual void DrawTiles(veskel::Image& mapImage, TilePass pass, int64_t offscreenX, int64_t offscreenY) = 0;
  virtual void DrawCharacters(veskel::Image& mapImage, TilePass pass, int64_t offsetX, int64_t offsetY) = 0;

  // The pictures of a layer (LayerBottom, LayerTop, LayerOverlay, LayerText;
  // the text layer scales itself), the animations of a priority (LayerBottom,
  // LayerTop, LayerOverlay) and the ground animations of a position at the
  // room's bottom-left corner (x, y).
  virtual void DrawPictures(veskel::Image& image, std::string_view layer, int64_t offsetX, int64_t offsetY) = 0;
  virtual void DrawAnimations(veskel::Image& image, std::string_view priority, int64_t offsetX, int64_t offsetY) = 0;
  virtual void DrawGroundAnimations(veskel::Image& mapImage, std::string_view position, int64_t x, int64_t y) = 0;
  // The weather, in the image's own coordinates; nothing without weather.
  virtual void DrawWeather(veskel::Image& mapImage) = 0;

  // The screen's fade over the whole map image (Screen::Draw).
  virtual void DrawScreenEffects(veskel::Image& mapImage) = 0;
  // The tap marker at the offscreen offsets (Marker::Draw).
  virtual void DrawMarker(veskel::Image& screen, int64_t offscreenX, int64_t offscreenY) = 0;
};

// One frame of the map (see above).
void DrawMap(MapDrawGame& game, veskel::Image& mapImage, veskel::Image& tintImage, veskel::Image& screen);

}  // namespace gamestate
