// The player's moves by input: a key move of one tile (a diagonal only
// where both its sides are free, else along a free side, horizontal
// first), a move to a tapped tile along the path search, and the action
// key's move onto the event in front. The map does not walk the player
// itself: it writes the player-move program, a short list of event commands
// that walks the route step by step with the player's interpreter, stops
// early when a step does not move the player or the player steps onto a
// touch event, restores the player's speed, and finally calls the event the
// move headed for, turned towards the player. The game runs the program as
// an interpreter of its main set for the player.
//
//   base::Result<bool> started = gamestate::TryMovePlayerByUserInput(game, x, y, true, TriggerPlayer | TriggerAction);
//
// The program's bookkeeping lives in reserved number variables 4096 to
// 4102 (below).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "internal/character/character.h"
#include "internal/data/command.h"
#include "internal/data/motion.h"
#include "internal/gamestate/event_page.h"

namespace data {
struct Page;
}  // namespace data

namespace path {
enum RouteCommand : int;
}  // namespace path

namespace gamestate {

class Passability;

// The reserved number variables of the player-move program.
inline constexpr int64_t SpecialVariableOldXID = 4096;        // the player's x before the step
inline constexpr int64_t SpecialVariableOldYID = 4097;        // its y before the step
inline constexpr int64_t SpecialVariableNewXID = 4098;        // its x after the step
inline constexpr int64_t SpecialVariableNewYID = 4099;        // its y after the step
inline constexpr int64_t SpecialVariableMoveCompleted = 4100;  // 1 once the whole route was walked
inline constexpr int64_t SpecialVariableEventMoved = 4101;     // 1 when the called event moved itself
inline constexpr int64_t SpecialVariableEventExecuting = 4102;  // 1 while the reached event runs

// Which page triggers an event found on a tile accepts.
inline constexpr int64_t TriggerPlayer = 1;  // "player": touched
inline constexpr int64_t TriggerAction = 2;  // "action": the action key or a tap

// The map's record of the moves by input that is not saved (the map saves
// the last program's id and the event it heads for).
struct UserMove {
  bool IsPlayerMovingByUserInput = false;
  data::Speed OrigSpeed = data::Speed0;  // the player's speed before the move
  // Ticks until a key move may again save the game at its start.
  int64_t AutosaveByKeyForbiddenCount = 0;
};

// The game as the moves by input see it.
class PlayerMoveGame {
 public:
  virtual ~PlayerMoveGame() = default;
  virtual UserMove& UserMoves() = 0;
  virtual bool IsPlayerControlEnabled() const = 0;
  virtual bool IsMainSequenceEventExecuting() const = 0;
  // The first executable event on the tile whose page has a trigger of the
  // mask; none when the player is through or erased.
  virtual std::optional<TileEvent> ExecutableEventAt(int64_t x, int64_t y, int64_t triggers) = 0;
  virtual character::Character& Player() = 0;
  virtual Passability& CurrentPassability() = 0;
  // The project's "allowPlayerDiagonalMove".
  virtual bool AllowPlayerDiagonalMove() const = 0;
  // The speed of the player's moves by input.
  virtual data::Speed PlayerSpeed() const = 0;
  // Autosave is on and no message window is busy.
  virtual bool CanAutoSave() const = 0;
  virtual base::Result<> RequestSaveProgress() = 0;
  // Whether the last program started is in the main set; removing it
  // returns it to the interpreter pool without aborting it.
  virtual bool IsPlayerInterpreterInMainSet() const = 0;
  virtual void RemovePlayerInterpreter() = 0;
  // A number variable (the variables grow to hold the id).
  virtual int64_t VariableValue(int64_t id) = 0;
  // Starts the program as an interpreter of the main set for the player
  // (event -1, page 0) in the current map and room, the last program
  // started, heading for the event `targetEventID` when there is one (else
  // the event it heads for stays as it was); its id.
  virtual base::Result<int64_t> StartPlayerMoveProgram(data::CommandList program,
                                                       std::optional<int64_t> targetEventID) = 0;
};

// The event a player-move program calls at its end.
struct ReachedEvent {
  int64_t ID = 0;
  int64_t PageIndex = 0;
  character::Point Position;  // its tile
  data::Dir Dir = data::DirUp;  // its facing when the program is made
  bool DirFix = false;
  std::string_view Trigger;  // of its current page: only "player" and "action" are called
};

struct PlayerMovePlan {
  std::vector<path::RouteCommand> Route;
  character::Point End;  // the tile the route ends on
  data::Speed PlayerSpeed = data::Speed0;  // for the walk
  data::Speed OrigSpeed = data::Speed0;    // restored after it
  bool ReplacesRunningMove = false;  // a program was running when this one began
  std::optional<ReachedEvent> Event;
};

// The program that walks the plan's route.
data::CommandList PlayerMoveProgram(const PlayerMovePlan& plan);

// Starts a move to tile (x, y) for events of the trigger mask there: none
// without player control, while a main-sequence event runs, or without a
// route; a tile the player cannot enter only turns the player towards it
// unless an event there is to run. True when a program started.
base::Result<bool> TryMovePlayerByUserInput(PlayerMoveGame& game, int64_t x, int64_t y, bool canAutosaveAtStart,
                                            int64_t triggers);
// A key move by one tile in `dir` (0 to 7); a new move (the key went down
// this tick) may save the game at its start, once in 60 ticks.
base::Result<bool> TryMovePlayerByUserInputByKey(PlayerMoveGame& game, data::Dir dir, bool isNewMove);
// Ends the running program (not while it calls the reached event) and
// gives the player its speed from before the move back (a program read from
// a saved game, whose original speed is not known, leaves it).
base::Result<> AbortPlayerInterpreter(PlayerMoveGame& game);

}  // namespace gamestate
