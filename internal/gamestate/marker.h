// Marker: the small animation that shows where a tap sends the player. Its
// image is a horizontal strip of 16 x 16 cells ("system/game/marker.png"),
// each shown for 4 ticks, played once per tap and drawn over the final
// screen, three times larger, on the destination tile. Map input sets its
// tile, shows or hides it and restarts it; the game advances it once per
// tick while it shows and draws it while a move by input runs or the last
// tap found nothing to do.
//
//   gamestate::Marker marker;
//   marker.SetPosition(4, 6);
//   marker.ResetAnimation();
//   marker.Update(*strip);                        // once per tick
//   marker.Draw(*screen, *strip, offsetX, offsetY);
#pragma once

#include <cstdint>
#include <string_view>

namespace veskel {
class Image;
}  // namespace veskel

namespace gamestate {

// The marker's image in the asset store.
inline constexpr std::string_view MarkerImagePath = "system/game/marker.png";
// The side of a cell of the strip, in pixels, and the ticks each shows.
inline constexpr int64_t MarkerSize = 16;
inline constexpr int64_t MarkerAnimationInterval = 4;

class Marker {
 public:
  void SetPosition(int64_t tileX, int64_t tileY) {
    moveDstX_ = tileX;
    moveDstY_ = tileY;
  }
  void Show() { hidden_ = false; }
  void Hide() { hidden_ = true; }
  // Plays the strip from its first cell.
  void ResetAnimation() { animationFrame_ = 0; }

  // One tick of the animation, until it has run through `strip`'s cells.
  void Update(const veskel::Image& strip);
  // Whether the animation has shown every cell of `strip`.
  bool IsAnimationTerminated(const veskel::Image& strip) const;
  // Draws the current cell of `strip` scaled by 3 with its top-left corner
  // on the destination tile of the room whose top-left corner lies at
  // (offsetX, offsetY) of `screen`, all in offscreen pixels (48 to a tile).
  // Nothing while hidden or once the animation has run through.
  void Draw(veskel::Image& screen, const veskel::Image& strip, int64_t offsetX, int64_t offsetY) const;

  int64_t TileX() const { return moveDstX_; }
  int64_t TileY() const { return moveDstY_; }
  int64_t AnimationFrame() const { return animationFrame_; }
  bool IsHidden() const { return hidden_; }

 private:
  int64_t moveDstX_ = 0;
  int64_t moveDstY_ = 0;
  int64_t animationFrame_ = 0;  // ticks since the animation began
  bool hidden_ = false;
};

}  // namespace gamestate
