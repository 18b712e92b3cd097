// Map input: once per tick, the pointer, the "action" key and the
// direction keys of the runtime's virtual keys become map operations. A
// tap (or, in the "tap_and_hold" mode, every tick of a held press) on a
// tile of the room runs the tile's directly triggered event or walks the
// player there; "action" starts the event on or in front of the player;
// the direction keys move the player one tile (diagonals when the project
// allows them). Nothing acts while a message window is busy, right after
// a room change, on the title, or where the pointer lies on the visible
// inventory bar. The pointer also names the touchable picture it presses,
// triggers or releases.
//
//   gamestate::UpdatePictureTouch(game, offscreenW, offscreenH);   // before the map update
//   ...
//   if (auto err = gamestate::RunEventIfNeeded(game, previewOpen, inventoryHeight); !err) ...
#pragma once

#include <cstdint>
#include <string_view>

#include "base/error.h"
#include "internal/character/character.h"
#include "internal/gamestate/player_move.h"

namespace input {
class State;
}  // namespace input

namespace gamestate {

// The game's record of map input.
struct MapInputState {
  // The tile under the pressed pointer this tick; -1 for none.
  int64_t PressedX = -1;
  int64_t PressedY = -1;
  // The last tap neither ran an event nor started a move.
  bool TriggeringFailed = false;
  // A press-and-hold move is running.
  bool IsMovePressing = false;
  // Touchable pictures of this tick; 0 for none.
  int64_t TriggeredPictureID = 0;
  int64_t PressedPictureID = 0;
  int64_t ReleasedPictureID = 0;
};

// The game as map input sees it. Positions and sizes are in offscreen
// pixels (48 to a tile).
class MapInputGame : public PlayerMoveGame {
 public:
  virtual input::State& Input() = 0;
  virtual MapInputState& MapInput() = 0;
  virtual bool IsTitle() const = 0;
  // The room was set up in this tick.
  virtual bool JustAfterSettingRoomID() const = 0;
  // The message windows are busy for any interpreter.
  virtual bool IsWindowBusy() const = 0;
  virtual bool InventoryVisible() const = 0;
  // Where the room's top-left corner lies on the offscreen image.
  virtual character::Point Offset() const = 0;
  virtual character::Point OffscreenSize() const = 0;
  // The project's "defaultInputMode": "tap" or "tap_and_hold".
  virtual std::string_view DefaultInputMode() const = 0;
  // The tap marker: shown or hidden, its animation from its first frame,
  // its destination tile.
  virtual void ShowMarker() = 0;
  virtual void HideMarker() = 0;
  virtual void ResetMarkerAnimation() = 0;
  virtual void SetMarkerPosition(int64_t x, int64_t y) = 0;
  // Runs the event of the tile that a tap triggers directly; whether one
  // ran.
  virtual base::Result<bool> TryRunDirectEvent(int64_t x, int64_t y) = 0;
  // The touchable picture under the pointer; 0 for none.
  virtual int64_t TouchingPictureID(character::Point pointer, character::Point offset,
                                    character::Point screenSize) = 0;
};

// The map input of one tick. An input mode other than "tap" and
// "tap_and_hold" fails with "gamestate: invalid input mode: <mode>".
base::Result<> RunEventIfNeeded(MapInputGame& game, bool itemPreviewPopupVisible, int64_t inventoryHeight);
// A tap on tile (tx, ty); nothing outside the room.
base::Result<> TryMovePlayerByTap(MapInputGame& game, int64_t tx, int64_t ty);
// The touched picture ids of this tick, asked below the header strip only
// while neither an event nor a move by input runs.
void UpdatePictureTouch(MapInputGame& game, int64_t offscreenWidth, int64_t offscreenHeight);

}  // namespace gamestate
