/*
 * Turns a tap or key press into a running move program. A key move first picks one goal tile and
 * then takes the same path as a tap: find the event on the tile, search a route, face or enter the
 * tile, save if allowed, end the move already running, and start the new program. The UserMove
 * record carries the original speed and the moving flag from one move to the next, so the running
 * move must be ended before they are written again.
 */
#include "internal/gamestate/player_move.h"

#include "internal/data/map.h"
#include "internal/gamestate/passability.h"
#include "internal/path/path.h"

namespace gamestate {
namespace {

// Key moves may save the game at their start once in this many ticks (the
// engine's tick rate).
constexpr int64_t AutosaveByKeyInterval = 60;

// The facing from (px, py) towards (x, y), diagonals included; `current`
// for the same tile.
data::Dir DirTowards(int64_t px, int64_t py, int64_t x, int64_t y, data::Dir current) {
  // The four diagonals are tested first; below them at most one axis differs, so the single
  // comparisons are enough. From (2, 2) to (5, 1) gives up-right, however uneven the distances.
  if (x > px && y > py) return data::DirDownRight;
  if (x > px && y < py) return data::DirUpRight;
  if (x < px && y > py) return data::DirDownLeft;
  if (x < px && y < py) return data::DirUpLeft;
  if (x > px) return data::DirRight;
  if (x < px) return data::DirLeft;
  if (y > py) return data::DirDown;
  if (y < py) return data::DirUp;
  return current;
}

}  // namespace

// Returning false means that no program started, though the player may have been turned; an error
// comes from saving, aborting or starting.
base::Result<bool> TryMovePlayerByUserInput(PlayerMoveGame& game, int64_t x, int64_t y, bool canAutosaveAtStart,
                                            int64_t triggers) {
  if (!game.IsPlayerControlEnabled() || game.IsMainSequenceEventExecuting()) return false;
  const std::optional<TileEvent> target = game.ExecutableEventAt(x, y, triggers);
  Passability& passability = game.CurrentPassability();
  const auto [width, height] = passability.RoomSize();
  character::Character& player = game.Player();
  const character::Point from = player.Position();
  MapForPath map(passability, player.Through(), false, width, height);
  const path::Result found = path::Calc(map, from.X, from.Y, x, y, false, game.AllowPlayerDiagonalMove());
  if (!found.Route) return false;
  // A route may exist to a tile that cannot be entered, ending beside it. The player then faces
  // the tile, and the move goes on only for the sake of an event there.
  if (!passability.Passable(player.Through(), x, y, false, width, height)) {
    player.Turn(DirTowards(from.X, from.Y, x, y, player.Dir()));
    if (!target) return false;
  }
  UserMove& moves = game.UserMoves();
  // This must read the moving flag before it is set below: a move that follows on from a running
  // one does not save again.
  if (game.CanAutoSave() && !moves.IsPlayerMovingByUserInput && canAutosaveAtStart) {
    if (base::Result<> saved = game.RequestSaveProgress(); !saved) return base::Fail(saved.error());
  }
  // The abort gives the player its original speed back, so it has to come before player.Speed() is
  // recorded; otherwise the walking speed would be kept as the original.
  const bool replaces = game.IsPlayerInterpreterInMainSet();
  if (replaces) {
    if (base::Result<> aborted = AbortPlayerInterpreter(game); !aborted) return base::Fail(aborted.error());
  }
  moves.OrigSpeed = player.Speed();
  moves.IsPlayerMovingByUserInput = true;

  PlayerMovePlan plan;
  plan.Route = *found.Route;
  plan.End = {found.X, found.Y};
  plan.PlayerSpeed = game.PlayerSpeed();
  plan.OrigSpeed = moves.OrigSpeed;
  plan.ReplacesRunningMove = replaces;
  if (target) {
    // The event's tile and facing are taken now, before the walk. Without a page the trigger is
    // blank, and PlayerMoveProgram then leaves out the call.
    plan.Event = ReachedEvent{target->Character->EventID(), target->Page.Index, target->Character->Position(),
                              target->Character->Dir(), target->Character->DirFix(),
                              target->Page.Page != nullptr ? target->Page.Page->Trigger.view() : std::string_view()};
  }
  std::optional<int64_t> targetEventID;
  if (target) targetEventID = target->Character->EventID();
  base::Result<int64_t> id = game.StartPlayerMoveProgram(PlayerMoveProgram(plan), targetEventID);
  if (!id) return base::Fail(id.error());
  return true;
}

base::Result<bool> TryMovePlayerByUserInputByKey(PlayerMoveGame& game, data::Dir dir, bool isNewMove) {
  Passability& passability = game.CurrentPassability();
  const auto [width, height] = passability.RoomSize();
  const character::Character& player = game.Player();
  const character::Point at = player.Position();
  const std::optional<character::Point> next = character::Neighbour(at.X, at.Y, dir);
  if (!next) return false;
  character::Point to = *next;
  if (dir >= data::DirUpRight) {
    // A diagonal only past two free sides; else along a free side,
    // horizontal first; else on the spot.
    auto free = [&](character::Point p) {
      return passability.Passable(player.Through(), p.X, p.Y, false, width, height);
    };
    // Going down-right from (3, 3), next is (4, 4), horizontal is (4, 3) and vertical is (3, 4).
    // If only (4, 4) is blocked, the move becomes a step to (4, 3).
    const character::Point horizontal{next->X, at.Y};
    const character::Point vertical{at.X, next->Y};
    if (free(*next) && free(horizontal) && free(vertical)) {
      to = *next;
    } else if (free(horizontal)) {
      to = horizontal;
    } else if (free(vertical)) {
      to = vertical;
    } else {
      to = at;
    }
  }
  UserMove& moves = game.UserMoves();
  // The count is taken before the move is tried, so a move that is then refused uses it up too.
  const bool canAutosaveAtStart = isNewMove && moves.AutosaveByKeyForbiddenCount == 0;
  if (canAutosaveAtStart) moves.AutosaveByKeyForbiddenCount = AutosaveByKeyInterval;
  // Only the touch trigger is passed, so a key move does not head for events that wait for the
  // action key.
  return TryMovePlayerByUserInput(game, to.X, to.Y, canAutosaveAtStart, TriggerPlayer);
}

base::Result<> AbortPlayerInterpreter(PlayerMoveGame& game) {
  if (!game.IsPlayerInterpreterInMainSet()) return {};
  // The program sets this variable to 1 just before calling the reached event; removing the
  // interpreter then would cut that event off.
  if (game.VariableValue(SpecialVariableEventExecuting) == 1) return {};
  game.RemovePlayerInterpreter();
  UserMove& moves = game.UserMoves();
  // A removed program no longer reaches its own closing commands, so the flag and the speed are
  // put back here.
  moves.IsPlayerMovingByUserInput = false;
  // The original speed is not saved: a program read back from a saved game
  // leaves the player's speed as it is.
  if (moves.OrigSpeed == data::Speed0) return {};
  return game.Player().SetSpeed(moves.OrigSpeed);
}

}  // namespace gamestate
