// The player, events and map services: forwarding to the current map.
#include "internal/data/project.h"
#include "internal/gamestate/game_areas.h"
#include "internal/gamestate/player_move.h"

namespace gamestate::detail {

// The limit is tested before the increment, so a refused call leaves the counter as it was and the
// next call fails in the same way. With the counter at 0 the call returns 1 and the counter
// becomes 1.
base::Result<InterpreterID> MapArea::GenerateInterpreterID() {
  if (game_.lastInterpreterID_ >= MaxInterpreterID) {
    return base::Fail("gamestate: no interpreter id is left after %d", game_.lastInterpreterID_);
  }
  return ++game_.lastInterpreterID_;
}

character::Character* MapArea::Character(int64_t mapID, int64_t roomID, int64_t eventID) {
  return game_.areas_->Moves.Character(mapID, roomID, eventID);
}

bool MapArea::IsCurrentRoom(int64_t mapID, int64_t roomID) {
  return mapID == game_.map_->MapID() && roomID == game_.map_->RoomID();
}

// Returns a reference, so the case without a room needs a vector that outlives the call; the
// static empty one serves for that.
const std::vector<std::shared_ptr<data::Event>>& MapArea::CurrentEvents() {
  static const std::vector<std::shared_ptr<data::Event>> none;
  const data::Room* room = game_.map_->CurrentRoom();
  return room ? room->Events : none;
}

// Looks the character up again by its event id, because the page belongs to the map's own record
// of it. An event the map does not hold gives an empty page.
EventPage MapArea::CurrentPage(const character::Character& event) {
  const MapCharacter* found = game_.map_->FindCharacter(event.EventID());
  return found ? game_.map_->CurrentPage(*found) : EventPage{};
}

// No player and no matching event both come back as nullopt. RolesArea::EventExistsAtPlayer builds
// its answer on this.
std::optional<TileEvent> MapArea::ExecutableEventAtPlayer(int64_t triggers) {
  MapCharacter* player = game_.map_->PlayerCharacter();
  if (player == nullptr) return std::nullopt;
  const character::Point at = player->Get().Position();
  return game_.map_->ExecutableEventAt(at.X, at.Y, triggers);
}

base::Result<> MapArea::RefreshEvents(gamestate::SceneManager& manager) {
  return game_.map_->RefreshEvents(manager, game_.areas_->Moves);
}

void MapArea::SetPlayerDir(data::Dir dir) {
  if (MapCharacter* player = game_.map_->PlayerCharacter()) player->Get().SetDir(dir);
}

// Without a player the result is a value-initialised Point, which a caller cannot tell from a
// position by its type.
character::Point MapArea::PlayerPosition() {
  MapCharacter* player = game_.map_->PlayerCharacter();
  return player ? player->Get().Position() : character::Point{};
}

// The windows are closed after the move has succeeded; a failed move returns first and leaves them
// untouched. The id passed on is that of the interpreter that asked, or 0 when the move has none.
base::Result<> MapArea::TransferPlayerImmediately(int64_t roomID, int64_t x, int64_t y,
                                                  InterpreterInterface* interpreter) {
  if (base::Result<> moved = game_.map_->TransferPlayerImmediately(game_.areas_->Moves, roomID, x, y, interpreter);
      !moved) {
    return moved;
  }
  game_.windows_->CloseImmediatelyForOtherInterpreters(interpreter ? interpreter->ID() : 0);
  return {};
}

bool MapArea::IsMainSequenceEventExecuting() { return game_.map_->IsMainSequenceEventExecuting(); }

// Reads the flag in the map's UserMoves record, the one that MovesArea::UserMoves gives out for
// writing and FinishPlayerMovingByUserInput clears.
bool MapArea::IsPlayerMovingByUserInput() { return game_.map_->UserMoves().IsPlayerMovingByUserInput; }

void MapArea::FinishPlayerMovingByUserInput() { game_.map_->UserMoves().IsPlayerMovingByUserInput = false; }

// Passes Moves as the host, as MovesArea::AbortPlayerInterpreter passes itself, so both routes run
// the same abort.
base::Result<> MapArea::CancelTouchMove() { return AbortPlayerInterpreter(game_.areas_->Moves); }

// Both flags are carried over unchanged, so a caller can weigh Terminated together with Found.
InterpreterState MapArea::IsInterpreterTerminated(InterpreterID id) {
  const Map::TerminatedState state = game_.map_->IsInterpreterTerminated(id);
  return {state.Terminated, state.Found};
}

// Ownership goes to the map whether or not the call succeeds: the caller's pointer is already
// empty when the result arrives.
base::Result<> MapArea::AddInterpreter(std::unique_ptr<InterpreterInterface> interpreter) {
  return game_.map_->AddInterpreter(std::move(interpreter));
}

base::Result<> MapArea::AddNonPageRouteInterpreter(std::unique_ptr<InterpreterInterface> interpreter) {
  return game_.map_->AddNonPageRouteInterpreter(std::move(interpreter));
}

base::Result<> MapArea::AddParallelInterpreter(std::unique_ptr<InterpreterInterface> interpreter) {
  return game_.map_->AddParallelInterpreter(std::move(interpreter));
}

void MapArea::RemoveNonPageRoutes(int64_t eventID) { game_.map_->RemoveNonPageRoutes(eventID); }

// The new interpreter is given the game's Services here, so callers supply just the manager and
// the start. MovesArea::NewInterpreter comes through this method too.
base::Result<std::unique_ptr<InterpreterInterface>> MapArea::NewInterpreter(gamestate::SceneManager& manager,
                                                                             InterpreterStart start) {
  return game_.host_.Interpreters->NewInterpreter(manager, game_.areas_->Services, std::move(start));
}

// Takes the interpreter over for good; the caller must drop every raw pointer or reference to it
// before calling.
void MapArea::RecycleInterpreter(std::unique_ptr<InterpreterInterface> finished) {
  game_.host_.Interpreters->Recycle(std::move(finished));
}

}  // namespace gamestate::detail
