// What conditions and variable operations read from the rest of the
// program: the scene manager (SceneManager) and the parts of the running
// game that live elsewhere (World): the input state of the tick, the view
// offsets, the current map and its characters, pictures, animations, the
// interpreters' own variables, the random source, the clock and the log.
// The game implements World; tests give a scripted stand-in.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace data {
struct Game;
}

namespace gamestate {

struct Point {
  int64_t x = 0;
  int64_t y = 0;
};

struct PointF {
  double x = 0;
  double y = 0;
};

// The input device last used.
enum class Device : int { None = 0, Touch = 1, Mouse = 2, Keyboard = 3, Gamepad = 4 };

// A character of the current room as the value sources see it.
struct CharacterView {
  int64_t event_id = 0;  // -1 for the player
  int64_t width = 0;     // frame size
  int64_t height = 0;
  int64_t x = 0;  // tile position (the tile being entered during a step)
  int64_t y = 0;
  int64_t screen_x = 0;  // draw position in map pixels
  int64_t screen_y = 0;
  int64_t dir = 0;  // 0 up, 1 right, 2 down, 3 left; 4 to 7 diagonals
};

// The scene manager as the game state sees it.
class SceneManager {
 public:
  virtual ~SceneManager() = default;
  virtual int64_t ExperimentGroup() const = 0;
  // The project's game record; null before a project is loaded.
  virtual const data::Game* Game() const = 0;
  virtual bool HasTag(std::string_view tag) const = 0;
  virtual bool InterstitialAdsLoaded() const = 0;
  virtual bool IsLandscapeMode() const = 0;
  virtual Point OffscreenSize() const = 0;
  virtual std::string PlayMode() const = 0;
  virtual bool RewardedAdsLoaded() const = 0;
};

class World {
 public:
  virtual ~World() = default;

  // Input state of this tick: the pointer in offscreen pixels, the number of
  // ticks it has been held now and at the previous tick, the virtual keys by
  // name and the last device.
  virtual Point PointerPosition() const = 0;
  virtual int64_t PressCount() const = 0;
  virtual int64_t PrevPressCount() const = 0;
  virtual bool KeyTriggered(std::string_view key) const = 0;
  virtual bool KeyPressed(std::string_view key) const = 0;
  virtual bool KeyReleased(std::string_view key) const = 0;
  virtual Device LastDevice() const = 0;

  // The view: draw offsets and the offscreen size recorded this tick, in
  // offscreen pixels.
  virtual Point Offset() const = 0;
  virtual Point RecordedOffscreenSize() const = 0;

  // The current map.
  virtual int64_t CurrentMapID() const = 0;
  virtual int64_t CurrentRoomID() const = 0;
  virtual bool IsMainSequenceEventExecuting() const = 0;
  virtual bool IsPlayerMovingByUserInput() const = 0;
  // Whether an executable event with the player trigger stands on the
  // player's tile.
  virtual bool EventExistsAtPlayer() const = 0;
  // Event -1 is the player; none when the character is not in the current
  // room (or the map and room are not the current ones).
  virtual std::optional<CharacterView> Character(int64_t map_id, int64_t room_id, int64_t event_id) const = 0;
  // The tile under the pressed pointer this tick, (-1, -1) for none.
  virtual Point PressedTile() const = 0;
  virtual int64_t TileTag(int64_t x, int64_t y) const = 0;

  // Pictures and animations. Touched picture ids are 0 for none; positions
  // of absent pictures are (0, 0).
  virtual int64_t TriggeredPictureID() const = 0;
  virtual int64_t PressedPictureID() const = 0;
  virtual int64_t ReleasedPictureID() const = 0;
  virtual PointF PicturePosition(int64_t id) const = 0;
  virtual Point PictureSize(int64_t id) const = 0;
  virtual bool IsAnimationPlaying(int64_t id) const = 0;
  // The value a "keyvalue" event of the animation set for the key this
  // tick, 0 when none.
  virtual int64_t AnimationEventValue(int64_t id, std::string_view key) const = 0;

  // The argument and local number variables of the interpreter with that
  // id.
  virtual base::Result<int64_t> ArgNumberVariableValue(int64_t interpreter_id, int64_t id) = 0;
  virtual base::Result<int64_t> LocalNumberVariableValue(int64_t interpreter_id, int64_t id) = 0;
  virtual base::Result<> SetLocalNumberVariableValue(int64_t interpreter_id, int64_t id, int64_t value) = 0;

  // A uniform integer in [0, max], both ends included.
  virtual uint64_t RandomUpTo(uint64_t max) = 0;
  // The Unix time in seconds.
  virtual int64_t UnixTime() const = 0;
  // One line of the game's log.
  virtual void Log(std::string_view line) = 0;
};

}  // namespace gamestate
