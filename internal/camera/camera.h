// Camera: which part of a room the screen shows in the scrolling room
// layouts. It keeps the map pixel at the centre of the view, follows a
// target (a map point, a character two tiles above its feet, or a node of a
// playing animation), glides to a new target along a tween value whose
// length is given in ticks or as a speed in pixels per second, and keeps
// the view inside the room. The game owns one, updates it once per tick
// with the room and screen sizes and scrolls the room by FocusingPoint;
// "move_camera" starts the glides.
//
//   camera::Camera cam;                         // follows the player
//   cam.FocusMap(game, 100, 80, "time", 30, "linear", 0.5, 0.5);
//   cam.Update(game, roomW, roomH, screenW, screenH);   // each tick
//   auto [x, y] = cam.FocusingPoint();
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/error.h"
#include "internal/character/character.h"
#include "internal/interpolation/interpolation.h"

namespace easymsgpack {
class Reader;
class Writer;
}  // namespace easymsgpack

namespace world {
class SavedReferences;
}  // namespace world

namespace camera {

// A character's point lies this far above its foot point.
inline constexpr int64_t CenterOffsetY = 32;

inline constexpr std::string_view TargetTypeMap = "map";
inline constexpr std::string_view TargetTypeCharacter = "character";
inline constexpr std::string_view TargetTypeAnimationNode = "animation_node";

// Where a node of a playing animation is, in map pixels.
struct NodePosition {
  double X = 0;
  double Y = 0;
  bool Found = false;  // the animation and the node exist
};

// The game as the camera sees it.
class Game {
 public:
  virtual ~Game() = default;
  virtual NodePosition AnimationNodePosition(int64_t animationID, std::string_view nodeName) = 0;
  // The character of the event in the current room, the player for -1;
  // null when there is none.
  virtual const character::Character* CharacterInCurrentRoom(int64_t eventID) = 0;
};

class Camera {
 public:
  // What the saved game holds of the camera, in its saved order.
  struct Saved {
    std::string TargetType{TargetTypeCharacter};
    int64_t TargetID = character::PlayerEventID;  // the character's event or the animation
    int64_t TargetX = 0;  // the point of "map"
    int64_t TargetY = 0;
    double X = 0;  // the map pixel at the centre of the view
    double Y = 0;
    // Where the "map" point shows, as fractions of the screen (0.5: centre).
    double CenterX = 0;
    double CenterY = 0;
    interpolation::I Progress = interpolation::New(0);  // of the glide, 0 to 1
  };

  // Follows the player.
  Camera() = default;

  // The value type and value give the glide's length: "time" in ticks,
  // "speed" in pixels per second (0 or less jumps); any other type fails
  // with "camera: invalid valueType: <type>". Each runs one update at once.
  //
  // Aims at map point (x, y), shown at the fractions (centerX, centerY) of
  // the screen.
  base::Result<> FocusMap(Game& game, int64_t x, int64_t y, std::string_view valueType, int64_t value,
                          std::string_view tweenType, double centerX, double centerY);
  // Follows the character (the player when it is missing), or with follow
  // off aims at where it stands now.
  base::Result<> FocusCharacter(Game& game, int64_t eventID, std::string_view valueType, int64_t value,
                                std::string_view tweenType, bool follow);
  // Follows the node (stays where it is while the node is missing), or
  // with follow off aims at where it is now.
  base::Result<> FocusAnimationNode(Game& game, int64_t animationID, std::string_view nodeName,
                                    std::string_view valueType, int64_t value, std::string_view tweenType,
                                    bool follow);

  // One tick with the sizes in map pixels. A target type that a saved game
  // brought and that is none of the three stops the program.
  void Update(Game& game, int64_t roomWidth, int64_t roomHeight, int64_t screenWidth, int64_t screenHeight);

  // The point, truncated to whole pixels.
  character::Point FocusingPoint() const;
  bool IsMoving() const { return s_.Progress.IsChanging(); }
  const Saved& Fields() const { return s_; }

  // A map of 9 entries: "targetType" ... "progress" (saved_form.cpp). The
  // node name, the bounds and the screen size are not saved.
  base::Result<> EncodeMsgpack(easymsgpack::Writer& writer) const;
  // Keys in any order; an unknown key fails with "gamestate:
  // Camera.DecodeMsgpack failed: invalid key: <key>".
  base::Result<> DecodeMsgpack(easymsgpack::Reader& reader);
  // Whether the saved camera follows a target of a known type on a course
  // a curve draws.
  base::Result<> CheckSaved(const world::SavedReferences& refs) const;

 private:
  // The point of the character two tiles above its feet; the player's when
  // it is missing; none without either.
  static std::optional<std::pair<double, double>> CharacterPoint(Game& game, int64_t eventID);
  // A new glide from the camera's point towards (tx, ty).
  base::Result<interpolation::I> Glide(double tx, double ty, std::string_view valueType, int64_t value,
                                       std::string_view tweenType) const;
  // Towards the target, inside the bounds, along the glide.
  void Step(Game& game);

  Saved s_;
  std::string targetName_;
  double top_ = 0;
  double right_ = 0;
  double bottom_ = 0;
  double left_ = 0;
  int64_t screenWidth_ = 0;
  int64_t screenHeight_ = 0;
};

}  // namespace camera
