/*
 * Turns one tick of pointer and key state into at most one map operation. RunEventIfNeeded passes
 * a row of gates, then tries the pointer, the action key and the direction keys in that order; a
 * tap, even one outside the room, ends the tick. Taps and keys alike end in the player-move
 * functions, whose errors go up to the caller. What outlasts a tick stands in the game's
 * MapInputState, as the functions keep nothing themselves. UpdatePictureTouch is separate: it
 * reads the same pointer but writes only the picture ids.
 */
#include "internal/gamestate/map_input.h"

#include <array>

#include "internal/gamestate/passability.h"
#include "internal/input/input.h"

namespace gamestate {
namespace {

// Offscreen pixels of a tile: 16 map pixels, 3 offscreen pixels each.
constexpr int64_t TilePixels = 16;
constexpr int64_t TileScale = 3;
// The header strip at the top of the screen takes no picture touches.
constexpr int64_t HeaderHeight = 48;

// Subtracts as unsigned, where overflow wraps round, because signed overflow is undefined
// behaviour. The cast back gives the plain difference when it fits: 100 - 200 is -100.
int64_t Difference(int64_t a, int64_t b) { return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b)); }

// The tile in front of a character facing up, right, down or left; none
// for a diagonal facing.
std::optional<character::Point> InFront(character::Point at, data::Dir facing) {
  // The range test relies on the four straight directions being numbered in a row from up to left.
  if (facing < data::DirUp || facing > data::DirLeft) return std::nullopt;
  return character::Neighbour(at.X, at.Y, facing);
}

// The action key: the action event on the player's tile, else the one in
// front of the player.
base::Result<> ActOnEvent(MapInputGame& game) {
  // The marker goes before any event is looked up, so a press that finds nothing still hides it.
  game.ResetMarkerAnimation();
  game.HideMarker();
  const character::Character& player = game.Player();
  character::Point target = player.Position();
  if (!game.ExecutableEventAt(target.X, target.Y, TriggerAction)) {
    // The tile in front is asked only when the player's own has no action event. Finding none is
    // success, not an error.
    const std::optional<character::Point> front = InFront(target, player.Dir());
    if (!front || !game.ExecutableEventAt(front->X, front->Y, TriggerAction)) return {};
    target = *front;
  }
  base::Result<bool> moved = TryMovePlayerByUserInput(game, target.X, target.Y, false, TriggerAction);
  if (!moved) return base::Fail(moved.error());
  return {};
}

// The direction keys held this tick, in the order up, right, down, left.
base::Result<> MoveByKeys(MapInputGame& game) {
  input::State& keys = game.Input();
  constexpr std::array<input::KeyDir, 4> Order = {input::KeyDirUp, input::KeyDirRight, input::KeyDirDown,
                                                  input::KeyDirLeft};
  // Indexed by the key direction itself, so the four KeyDir values must be 0 to 3.
  std::array<bool, 4> held{};
  bool any = false;
  bool isNewMove = false;
  for (const input::KeyDir dir : Order) {
    const int64_t duration = keys.KeyDirDuration(dir);
    held[dir] = duration > 0;
    any = any || held[dir];
    // One key in its first counted tick makes the move new, even when the others have been held
    // longer.
    isNewMove = isNewMove || duration == 1;
  }
  // Without a held key the marker stays, so a tap's marker outlives idle ticks. A held key hides
  // it even if a move is already running.
  if (!any) return {};
  game.ResetMarkerAnimation();
  game.HideMarker();
  if (game.UserMoves().IsPlayerMovingByUserInput || game.IsMainSequenceEventExecuting()) return {};
  data::Dir dir = data::DirNone;
  if (game.AllowPlayerDiagonalMove()) {
    // Of opposite keys, up wins over down and left over right: up, down and right together give
    // up-right.
    const data::Dir vertical = held[input::KeyDirUp] ? data::DirUp
                               : held[input::KeyDirDown] ? data::DirDown
                                                         : data::DirNone;
    const data::Dir horizontal = held[input::KeyDirLeft] ? data::DirLeft
                                 : held[input::KeyDirRight] ? data::DirRight
                                                            : data::DirNone;
    if (vertical == data::DirUp && horizontal == data::DirLeft) {
      dir = data::DirUpLeft;
    } else if (vertical == data::DirUp && horizontal == data::DirRight) {
      dir = data::DirUpRight;
    } else if (vertical == data::DirDown && horizontal == data::DirLeft) {
      dir = data::DirDownLeft;
    } else if (vertical == data::DirDown && horizontal == data::DirRight) {
      dir = data::DirDownRight;
    } else {
      // All four pairs are handled above and some key is held, so exactly one axis is set here.
      dir = vertical != data::DirNone ? vertical : horizontal;
    }
  } else {
    // The first held key in Order wins, so down and left give down. Here right comes before left,
    // unlike in the diagonal branch.
    for (const input::KeyDir key : Order) {
      if (held[key]) {
        // Needs both enums to number the four directions alike.
        dir = static_cast<data::Dir>(key);
        break;
      }
    }
  }
  base::Result<bool> moved = TryMovePlayerByUserInputByKey(game, dir, isNewMove);
  if (!moved) return base::Fail(moved.error());
  return {};
}

}  // namespace

base::Result<> TryMovePlayerByTap(MapInputGame& game, int64_t tx, int64_t ty) {
  const auto [width, height] = game.CurrentPassability().RoomSize();
  if (tx < 0 || tx >= width || ty < 0 || ty >= height) return {};
  MapInputState& state = game.MapInput();
  game.SetMarkerPosition(tx, ty);
  base::Result<bool> ran = game.TryRunDirectEvent(tx, ty);
  if (!ran) return base::Fail(ran.error());
  if (*ran) {
    state.TriggeringFailed = false;
    return {};
  }
  base::Result<bool> started = TryMovePlayerByUserInput(game, tx, ty, true, TriggerPlayer | TriggerAction);
  if (!started) return base::Fail(started.error());
  // A tap that only turns the player counts as failed. An error returns earlier and leaves the
  // flag as it was.
  state.TriggeringFailed = !*started;
  return {};
}

base::Result<> RunEventIfNeeded(MapInputGame& game, bool itemPreviewPopupVisible, int64_t inventoryHeight) {
  MapInputState& state = game.MapInput();
  // These states clear a failed tap, while a busy window below leaves the flag alone.
  if (itemPreviewPopupVisible || game.IsTitle() || game.JustAfterSettingRoomID()) {
    state.TriggeringFailed = false;
    return {};
  }
  if (game.IsWindowBusy()) return {};
  input::State& pointer = game.Input();
  const auto [x, y] = pointer.Position();
  // On the inventory bar neither the pointer nor the keys act on the map.
  if (game.InventoryVisible() && y > Difference(game.OffscreenSize().Y, inventoryHeight)) return {};

  const character::Point offset = game.Offset();
  const int64_t mapX = Difference(x, offset.X);
  const int64_t mapY = Difference(y, offset.Y);
  // Tested before dividing, since division rounds towards zero: -47 / 16 / 3 is 0 and would pass
  // for the first tile. A pointer left of or above the room falls through to the keys.
  if (mapX >= 0 && mapY >= 0) {
    const int64_t tx = mapX / TilePixels / TileScale;
    const int64_t ty = mapY / TilePixels / TileScale;
    // Recorded even while an event runs, and not checked against the room's far edges.
    state.PressedX = pointer.Pressed() ? tx : -1;
    state.PressedY = pointer.Pressed() ? ty : -1;
    if (game.IsMainSequenceEventExecuting()) {
      state.TriggeringFailed = false;
      return {};
    }
    const std::string_view mode = game.DefaultInputMode();
    if (mode == "tap_and_hold") {
      if (pointer.Triggered()) {
        game.ResetMarkerAnimation();
        game.HideMarker();
        state.IsMovePressing = true;
      }
      if (pointer.Released()) {
        game.ShowMarker();
        game.ResetMarkerAnimation();
        state.IsMovePressing = false;
      }
      // Ends the hold also when the press is gone without a release being reported.
      if (!pointer.Pressed()) state.IsMovePressing = false;
      // While held, every tick taps again: the destination follows.
      if (state.IsMovePressing) return TryMovePlayerByTap(game, tx, ty);
    } else if (mode == "tap") {
      if (pointer.Triggered()) {
        game.ShowMarker();
        game.ResetMarkerAnimation();
        return TryMovePlayerByTap(game, tx, ty);
      }
    } else {
      return base::Fail("gamestate: invalid input mode: %s", mode);
    }
  }
  // Needed again for a pointer left of or above the room, which skipped the check inside the
  // block.
  if (game.IsMainSequenceEventExecuting()) {
    state.TriggeringFailed = false;
    return {};
  }
  if (pointer.KeyTriggered(input::KeyTypeAction)) return ActOnEvent(game);
  return MoveByKeys(game);
}

void UpdatePictureTouch(MapInputGame& game, int64_t offscreenWidth, int64_t offscreenHeight) {
  MapInputState& state = game.MapInput();
  // Cleared first, so that every early return leaves no picture touched.
  state.TriggeredPictureID = state.PressedPictureID = state.ReleasedPictureID = 0;
  input::State& pointer = game.Input();
  const auto [x, y] = pointer.Position();
  if (y < HeaderHeight || game.IsMainSequenceEventExecuting() || game.UserMoves().IsPlayerMovingByUserInput) return;
  if (!pointer.Triggered() && !pointer.Pressed() && !pointer.Released()) return;
  const int64_t id = game.TouchingPictureID({x, y}, game.Offset(), {offscreenWidth, offscreenHeight});
  if (pointer.Triggered()) state.TriggeredPictureID = id;
  if (pointer.Pressed()) state.PressedPictureID = id;
  if (pointer.Released()) state.ReleasedPictureID = id;
}

}  // namespace gamestate
