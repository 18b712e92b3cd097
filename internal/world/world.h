// The roles of the running game: small interfaces, each one part of what the
// game answers (the input of this tick, the view, the current map, the
// pictures, the animations, the interpreters' variables, the game's values,
// conditions and data tables, the random source, the clock and the log), and
// the one record of who asks (Caller). The game root implements every role;
// a component takes only the roles it uses, as references handed in when it
// is made or called, so it is built and tested without a game
// (scripted_test_util.h is the stand-in that tests share). The rules that
// combine roles (numbers by value type, return variables, condition lists)
// are in rules.h.
//
// Every operation that can fail answers with an error value that the caller
// passes up: a bad id read or written inside a loop ends the run with its
// error instead of vanishing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "internal/world/device.h"

namespace data {
struct Condition;
struct TableValueArgs;
class UUID;
}  // namespace data

namespace easymsgpack {
class Value;
}  // namespace easymsgpack

namespace world {

// Who evaluates or runs: the map, room and event of the calling page or
// interpreter, and the interpreter whose argument and local variables count
// (0 for none).
struct Caller {
  int64_t MapID = 0;
  int64_t RoomID = 0;
  int64_t EventID = 0;
  int64_t InterpreterID = 0;
};

struct Point {
  int64_t X = 0;
  int64_t Y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct PointF {
  double X = 0;
  double Y = 0;
  friend bool operator==(const PointF&, const PointF&) = default;
};

// A character of the current room as the rules see it.
struct CharacterView {
  int64_t EventID = 0;  // -1 for the player
  int64_t Width = 0;    // frame size
  int64_t Height = 0;
  int64_t X = 0;  // tile position (the tile being entered during a step)
  int64_t Y = 0;
  int64_t ScreenX = 0;  // draw position in map pixels
  int64_t ScreenY = 0;
  int64_t Dir = 0;  // 0 up, 1 right, 2 down, 3 left; 4 to 7 diagonals
};

// The input state of this tick: the pointer in offscreen pixels, the number
// of ticks it has been held now and at the previous tick, the virtual keys by
// name and the last device.
class InputView {
 public:
  virtual ~InputView() = default;
  virtual Point PointerPosition() const = 0;
  virtual int64_t PressCount() const = 0;
  virtual int64_t PrevPressCount() const = 0;
  virtual bool KeyTriggered(std::string_view key) const = 0;
  virtual bool KeyPressed(std::string_view key) const = 0;
  virtual bool KeyReleased(std::string_view key) const = 0;
  virtual Device LastDevice() const = 0;
};

// The view: the map's draw offset and the offscreen size recorded this tick,
// in offscreen pixels.
class View {
 public:
  virtual ~View() = default;
  virtual Point Offset() const = 0;
  virtual Point RecordedOffscreenSize() const = 0;
};

// The current map and room.
class MapView {
 public:
  virtual ~MapView() = default;
  virtual int64_t CurrentMapID() const = 0;
  virtual int64_t CurrentRoomID() const = 0;
  virtual bool IsMainSequenceEventExecuting() const = 0;
  virtual bool IsPlayerMovingByUserInput() const = 0;
  // Whether an executable event with the player trigger stands on the
  // player's tile.
  virtual bool EventExistsAtPlayer() const = 0;
  // Event -1 is the player; none when the character is not in the current
  // room (or the map and room are not the current ones).
  virtual std::optional<CharacterView> Character(int64_t mapID, int64_t roomID, int64_t eventID) const = 0;
  // The tile under the pressed pointer this tick, (-1, -1) for none.
  virtual Point PressedTile() const = 0;
  // The current room's tile tag; 0 outside the room.
  virtual int64_t TileTag(int64_t x, int64_t y) const = 0;
};

// The pictures. Touched picture ids are 0 for none; positions and sizes of
// absent pictures are (0, 0).
class PicturesView {
 public:
  virtual ~PicturesView() = default;
  virtual int64_t TriggeredPictureID() const = 0;
  virtual int64_t PressedPictureID() const = 0;
  virtual int64_t ReleasedPictureID() const = 0;
  virtual PointF PicturePosition(int64_t id) const = 0;
  virtual Point PictureSize(int64_t id) const = 0;
};

// The playing animations.
class AnimationsView {
 public:
  virtual ~AnimationsView() = default;
  virtual bool IsAnimationPlaying(int64_t id) const = 0;
  // The value a "keyvalue" event of the animation set for the key during
  // the previous tick's drawing, 0 when none.
  virtual int64_t AnimationEventValue(int64_t id, std::string_view key) const = 0;
};

// The argument and local variables of the interpreter with that id: 0, the
// empty text or the nil text id when no such interpreter runs. Reads grow the
// interpreter's lists; an index outside them is an error.
class InterpreterVariables {
 public:
  virtual ~InterpreterVariables() = default;
  virtual base::Result<int64_t> ArgNumberVariableValue(int64_t interpreterID, int64_t index) = 0;
  virtual base::Result<std::string> ArgStringVariableValue(int64_t interpreterID, int64_t index) = 0;
  virtual base::Result<data::UUID> ArgLocalizedStringVariableValue(int64_t interpreterID, int64_t index) = 0;
  virtual base::Result<int64_t> LocalNumberVariableValue(int64_t interpreterID, int64_t index) = 0;
};

// The game's values as escapes, loops and arguments read them: number
// variables (a read grows the table; an id outside it is an error) and item
// names.
class Values {
 public:
  virtual ~Values() = default;
  virtual base::Result<int64_t> VariableValue(int64_t id) = 0;
  // The text id of the project item's name; an unknown item (an id a saved
  // variable holds may name none) fails.
  virtual base::Result<data::UUID> ItemValueString(int64_t itemID) = 0;
};

// Where numbers are stored: the game's number variables and the interpreters'
// local variables (a write grows the list and creates the locals; an index
// outside them is an error; nothing is stored when no such interpreter runs).
class Targets {
 public:
  virtual ~Targets() = default;
  virtual base::Result<> SetVariableValue(int64_t id, int64_t value) = 0;
  virtual base::Result<> SetLocalNumberVariableValue(int64_t interpreterID, int64_t index, int64_t value) = 0;
};

// One condition of a page, a branch, a loop or a choice, for a caller.
class Conditions {
 public:
  virtual ~Conditions() = default;
  virtual base::Result<bool> MeetsCondition(const data::Condition& condition, const Caller& caller) = 0;
};

// The project's data tables.
class Tables {
 public:
  virtual ~Tables() = default;
  // The "id" of record `index` of the table; an error for a table or record
  // that does not exist.
  virtual base::Result<int64_t> TableRecordID(std::string_view table, int64_t index) = 0;
  // 0 for a table that does not exist.
  virtual int64_t TableRecordsCount(std::string_view table) = 0;
  // The cell a reference names, its record id resolved by its value type for
  // that interpreter.
  virtual base::Result<easymsgpack::Value> InterfaceToTableValue(int64_t interpreterID,
                                                                 const data::TableValueArgs& reference) = 0;
};

// The game's random source: a uniform integer in [0, max], both ends
// included.
class Random {
 public:
  virtual ~Random() = default;
  virtual uint64_t RandomUpTo(uint64_t max) = 0;
};

// The Unix time in seconds.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual int64_t UnixTime() const = 0;
};

// One line of the game's log.
class Logger {
 public:
  virtual ~Logger() = default;
  virtual void Log(std::string_view line) = 0;
};

// The game's pictures or animations, as the erase commands remove them.
class Remover {
 public:
  virtual ~Remover() = default;
  virtual void Remove(int64_t id) = 0;
  virtual void RemoveAll() = 0;
  // The ids in use from first to last, both included, in ascending order.
  virtual std::vector<int64_t> IDsIn(int64_t first, int64_t last) const = 0;
};

}  // namespace world
