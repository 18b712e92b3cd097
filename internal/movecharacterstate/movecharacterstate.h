// State: one "move_character" command carried out over as many ticks as it
// takes. It walks a character a number of tiles in one direction chosen
// when the command begins ("random", "toward", "against", "forward",
// "backward", "direction"), or towards a target tile by path search,
// searching again before every step ("target"). A blocked step turns the
// character towards the obstacle and reports the tile, so that an event
// touched by the mover can start; then the state waits for the way to clear
// or, when the route may skip, gives up. The interpreter makes the state
// when it reaches the command, calls Update once per tick and goes on when
// IsTerminated answers true; the state is saved with the interpreter.
//
//   base::Result<State> move = movecharacterstate::New(game, mapID, roomID, eventID, args, routeSkip);
//   ... each tick: move->Update(game, interpreterID); if (move->IsTerminated(game)) ...
//
// A step lasts the character's step ticks; the first tick after it only
// counts it, and the next step begins a tick later. "toward" and "against"
// from the player's own tile have no direction and end at once without
// moving. "teleport" puts the character on its tile at once (Teleport).
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"
#include "internal/character/character.h"
#include "internal/data/motion.h"
#include "internal/data/value_types.h"

namespace data {
struct CommandArgsMoveCharacter;
}  // namespace data

namespace easymsgpack {
class Reader;
class Writer;
}  // namespace easymsgpack

namespace path {
class Map;
enum RouteCommand : int;
}  // namespace path

namespace movecharacterstate {

inline constexpr std::string_view TypeTarget = "target";

// Whether New knows the move type (one of the seven above).
bool KnownType(std::string_view type);

// The game as a move sees it.
class GameState {
 public:
  virtual ~GameState() = default;
  // The character of the event in that map and room, the player for -1;
  // null when the map or room is not the current one or the event has no
  // character there.
  virtual character::Character* Character(int64_t mapID, int64_t roomID, int64_t eventID) = 0;
  // From one character towards another; DirNone when they share a tile or
  // one is missing.
  virtual data::Dir DirToCharacter(int64_t mapID, int64_t roomID, int64_t srcEventID, int64_t dstEventID) = 0;
  virtual bool MapEventExistsAt(int64_t x, int64_t y) = 0;
  // The map's passability test; false outside tileXNum x tileYNum tiles.
  virtual bool MapPassableAt(bool through, int64_t x, int64_t y, bool ignoreCharacters, int64_t tileXNum,
                             int64_t tileYNum) = 0;
  virtual int64_t MapTileTagAt(int64_t x, int64_t y) = 0;
  // The map as one path search sees it for a mover, as the room stands
  // now: PassableAt is MapPassableAt(through, x, y, ignoreCharacters,
  // tileXNum, tileYNum), TileTagAt MapTileTagAt and EventExistsAt
  // MapEventExistsAt. It serves the one search that follows (nothing moves
  // while it runs) and lasts until the next call.
  virtual path::Map& MapForPath(bool through, bool ignoreCharacters, int64_t tileXNum, int64_t tileYNum) = 0;
  // A random integer from min up to but not including max.
  virtual int64_t RandomValue(int64_t min, int64_t max) = 0;
  // The current room's width and height in tiles.
  virtual std::pair<int64_t, int64_t> RoomSize() = 0;
  // A command argument by its value type (constant, variable, argument or
  // local variable of the interpreter).
  virtual base::Result<int64_t> ValueByValueType(int64_t interpreterID, data::ValueType valueType,
                                                 int64_t value) = 0;
};

class State {
 public:
  // What the saved game holds of a move, in its saved order.
  struct Saved {
    int64_t MapID = 0;
    int64_t RoomID = 0;
    int64_t EventID = 0;  // -1: the player
    std::shared_ptr<data::CommandArgsMoveCharacter> Args;  // none: no arguments
    bool RouteSkip = false;  // give up instead of waiting when blocked
    int64_t DistanceCount = 0;  // steps still to make
    std::vector<path::RouteCommand> Path;  // "target": the next step only
    bool Waiting = false;  // a step was issued; counted when it ends
    bool Terminated = false;
    data::Dir Dir = data::DirUp;  // of every step but a "target" move's
  };

  State() = default;
  explicit State(Saved saved) : s_(std::move(saved)) {}

  // One tick. A step in a direction outside 0 to 7 fails with
  // "movecharacterstate: invalid dir: <dir>"; errors resolving a target
  // held in variables pass up.
  base::Result<> Update(GameState& game, int64_t interpreterID);
  // True when the character is gone; false during its step; else whether
  // the command is done.
  bool IsTerminated(GameState& game) const;

  // The tile that blocked the last Update's step.
  struct Conflict {
    bool Conflicting = false;
    int64_t X = 0;
    int64_t Y = 0;
  };
  Conflict ConflictingPosition() const { return conflict_; }

  const Saved& Fields() const { return s_; }

  // A map of 10 entries: "mapId" ... "dir" (saved_form.cpp).
  base::Result<> EncodeMsgpack(easymsgpack::Writer& writer) const;
  // Keys in any order, unknown ones passed over. Route steps outside 0 to
  // 11 fail the read. A state read back makes its "target" steps without
  // diagonals.
  base::Result<> DecodeMsgpack(easymsgpack::Reader& reader);

 private:
  friend base::Result<State> New(GameState& game, int64_t mapID, int64_t roomID, int64_t eventID,
                                 const data::CommandArgsMoveCharacter& args, bool routeSkip);
  bool IsTarget() const;
  // Searches the next step from the character towards the target.
  void PlanTarget(GameState& game, const character::Character& c, character::Point target);
  base::Result<> IssueStep(GameState& game, character::Character& c);

  Saved s_;
  bool diagonal_ = false;
  Conflict conflict_;
};

// The move for the command's arguments. A kind other than the table's
// ("random", "toward", "against", "forward", "backward", "direction",
// "target") fails with "movecharacterstate: invalid type: <type>".
base::Result<State> New(GameState& game, int64_t mapID, int64_t roomID, int64_t eventID,
                        const data::CommandArgsMoveCharacter& args, bool routeSkip);

// "teleport": the character at the tile of the arguments' "x" and "y" by
// their value type, at once, ending any step; nothing when it is gone.
base::Result<> Teleport(GameState& game, int64_t interpreterID, int64_t mapID, int64_t roomID, int64_t eventID,
                        const data::CommandArgsMoveCharacter& args);

}  // namespace movecharacterstate
