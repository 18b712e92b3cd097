// The room's background and foreground images. Each is a keyframe
// animation when the asset store holds "animations/<category>/<name>.json"
// (played as a looping ground animation of the room), else a frame strip of
// the image "<category>/<name>" with the sprite's shader, if it names one.
// The game owns one player for the background ("backgrounds") and one for
// the foreground ("foregrounds"), updates both once per tick with the
// current room's sprites (RoomSprite: an image that a command set for the
// room replaces the room's own) and draws their strips before the bottom
// pass and after the top pass, at the room's bottom-left corner.
//
//   gamestate::RoomImagePlayer background(gamestate::RoomImageBackground);
//   background.Update(game, gamestate::RoomSprite(game.Backgrounds(), mapID, room.ID, room.Background));
//   background.Draw(*mapImage, ox, groundY);
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "base/error.h"

namespace data {
struct MapSprite;
struct Shader;
}  // namespace data

namespace veskel {
class Image;
}  // namespace veskel

namespace gamestate {

// Images set by commands, by map id and room id.
using RoomImageTable = std::map<int64_t, std::map<int64_t, std::string>>;

// The sprite of a room's background or foreground: the table's image for
// the room, without shader, else the room's own.
data::MapSprite RoomSprite(const RoomImageTable& table, int64_t mapID, int64_t roomID, const data::MapSprite& own);

// Which of the two a player shows: its asset folder and its ground
// animation position.
struct RoomImageKind {
  std::string_view Category;  // "backgrounds" or "foregrounds"
  std::string_view Position;  // "background" or "foreground"
};
inline constexpr RoomImageKind RoomImageBackground{"backgrounds", "background"};
inline constexpr RoomImageKind RoomImageForeground{"foregrounds", "foreground"};

// A frame strip: an image's frames shown one after another, drawn with
// its bottom-left corner at the point it is given (map pixels).
class FrameStrip {
 public:
  virtual ~FrameStrip() = default;
  // One tick.
  virtual base::Result<> Update() = 0;
  virtual void Draw(veskel::Image& screen, int64_t x, int64_t y) = 0;
};

// The game as the room image players see it.
class RoomImageGame {
 public:
  virtual ~RoomImageGame() = default;
  // Whether the asset archive holds the path.
  virtual bool AssetExists(std::string_view path) const = 0;
  // Starts the looping ground animation "animations/<name>.json" at the
  // position; its id.
  virtual int64_t PlayGroundAnimation(std::string_view name, std::string_view position) = 0;
  // Removes the animations with the id.
  virtual void RemoveAnimation(int64_t id) = 0;
  // A frame strip of "<category>/<fileName>" drawn through the shader
  // when one is given; null for none.
  virtual std::unique_ptr<FrameStrip> NewFrameStrip(std::string_view category, std::string_view fileName,
                                                    const data::Shader* shader) = 0;
};

class RoomImagePlayer {
 public:
  explicit RoomImagePlayer(RoomImageKind kind) : kind_(kind) {}

  // Takes the sprite: a new image name stops the animation played so far
  // and starts the animation or the strip of the new one (an empty name
  // shows nothing); the same name with another shader keeps the strip.
  // Then the strip advances a tick; its failure is returned.
  base::Result<> Update(RoomImageGame& game, const data::MapSprite& sprite);
  // The strip's frame with its bottom-left corner at (x, y); nothing
  // without a strip.
  void Draw(veskel::Image& screen, int64_t x, int64_t y);

  const std::string& FileName() const { return filename_; }
  // The ground animation playing for the image; 0 for none.
  int64_t PlayingAnimationID() const { return playingAnimationID_; }
  bool HasFrameStrip() const { return frameStrip_ != nullptr; }

 private:
  RoomImageKind kind_;
  std::string filename_;
  int64_t playingAnimationID_ = 0;
  std::unique_ptr<FrameStrip> frameStrip_;
};

}  // namespace gamestate
