// The map's host, the moves by input and map input, and the game as the
// move-character states and the camera see it.
#include "internal/assets/assets.h"
#include "internal/data/project.h"
#include "internal/gamestate/game_areas.h"
#include "internal/gamestate/go_to_title.h"
#include "internal/gamestate/saved_interpreters.h"
#include "internal/gamestate/passability.h"
#include "internal/gamestate/player_move.h"
#include "internal/picture/picture.h"
#include "internal/variables/variables.h"
#include "internal/world/rules.h"

namespace gamestate::detail {

base::Result<bool> MovesArea::MeetsPageCondition(gamestate::SceneManager& manager, const data::Condition& condition,
                                                 const world::Caller& caller) {
  return game_.areas_->Rules.MeetsCondition(manager, &condition, caller);
}

// The windows area plays the aborter's part, so the map reaches it through its host without
// knowing the area.
Aborter& MovesArea::InterpreterAborter() { return game_.areas_->Windows; }

// The name is resolved against the project, so without one the call does nothing.
void MovesArea::SetBGM(std::string_view name, int64_t volume) {
  if (game_.project_) game_.SetBGM(*game_.project_, name, volume);
}

base::Result<std::unique_ptr<InterpreterInterface>> MovesArea::NewInterpreter(gamestate::SceneManager& manager,
                                                                               InterpreterStart start) {
  return game_.areas_->Map.NewInterpreter(manager, std::move(start));
}

std::unique_ptr<InterpreterInterface> MovesArea::NewBlankInterpreter() {
  return game_.host_.Interpreters->NewBlank();
}

// Runs one update and settles which error the map sees: the interpreter's own, a sound's, or
// either of them marked as coming from a saved interpreter.
base::Result<> MovesArea::UpdateInterpreter(gamestate::SceneManager& manager, InterpreterInterface& interpreter) {
  const InterpreterID id = interpreter.ID();
  base::Result<> ran = interpreter.Update(manager, game_.areas_->Services);
  // A sound it played that failed is its error too.
  if (ran) {
    // The audio is asked when the update itself succeeded, so a sound's error cannot replace the
    // interpreter's own.
    if (std::optional<base::Error> played = game_.host_.Audio->TakeError()) ran = base::Fail(*played);
  }
  // Ids up to savedLastInterpreterID_ count as restored from a save. If that is 5, a failure of
  // interpreter 3 is wrapped in SavedInterpreterFailed, while one of interpreter 6 goes out as it
  // is. GoToTitle is let through unwrapped even for a saved id, since it is a request to leave for
  // the title and not a failure.
  if (ran || id > game_.savedLastInterpreterID_ || ran.error().Is(GoToTitle())) return ran;
  return base::Fail("%w %d: %v", SavedInterpreterFailed(), id, ran.error());
}

void MovesArea::RecycleInterpreter(std::unique_ptr<InterpreterInterface> finished) {
  game_.host_.Interpreters->Recycle(std::move(finished));
}

// The namespace must be spelled out: inside this class the bare name finds this method, which
// hides the free function.
base::Result<> MovesArea::AbortPlayerInterpreter() { return gamestate::AbortPlayerInterpreter(*this); }

assets::Store& MovesArea::Assets() { return *game_.host_.Assets; }

const tileset::Metadata& MovesArea::TileSetMetadata() { return metadata_; }

// The flag and the pointer agree: when nothing is found the entry is false and null. The metadata
// is borrowed, not copied.
StoreMetadata::Entry StoreMetadata::GetMetadata(std::string_view imageName) const {
  const data::AssetMetadata* found = store_.FindMetadata(imageName);
  return {found != nullptr, found};
}

UserMove& MovesArea::UserMoves() { return game_.map_->UserMoves(); }

bool MovesArea::IsPlayerControlEnabled() const { return game_.playerControlEnabled_; }

bool MovesArea::IsMainSequenceEventExecuting() const { return game_.map_->IsMainSequenceEventExecuting(); }

std::optional<TileEvent> MovesArea::ExecutableEventAt(int64_t x, int64_t y, int64_t triggers) {
  return game_.map_->ExecutableEventAt(x, y, triggers);
}

// Needs a player character on the map. Code that may run without one should go through Character,
// which can answer null.
character::Character& MovesArea::Player() { return game_.map_->PlayerCharacter()->Get(); }

// Needs the map to have a passability. MapPassableAt, MapTileTagAt and MapForPath test for null
// instead and have an answer for that case.
gamestate::Passability& MovesArea::CurrentPassability() { return *game_.map_->Passability(*this); }

// A missing project or missing system data counts as not allowed.
bool MovesArea::AllowPlayerDiagonalMove() const {
  return game_.project_ && game_.project_->System && game_.project_->System->AllowPlayerDiagonalMove;
}

data::Speed MovesArea::PlayerSpeed() const { return game_.playerSpeed_; }

// A busy window holds automatic saving back even when it is enabled. The 0 is the same argument
// that IsWindowBusy passes, so both ask the same question.
bool MovesArea::CanAutoSave() const { return game_.autoSaveEnabled_ && !game_.windows_->IsBusy(0); }

// The interface passes no manager, so the one the game keeps is used; it must be set before this,
// StartPlayerMoveProgram or TryRunDirectEvent is called.
base::Result<> MovesArea::RequestSaveProgress() { return game_.RequestSaveProgress(0, *game_.manager_); }

bool MovesArea::IsPlayerInterpreterInMainSet() const { return game_.map_->IsPlayerInterpreterInMainSet(); }

void MovesArea::RemovePlayerInterpreter() { game_.map_->RemovePlayerInterpreter(*this); }

// A failed read is taken as 0 and its error is dropped, because this interface returns a plain
// number.
int64_t MovesArea::VariableValue(int64_t id) { return game_.variables_->VariableValue(id).value_or(0); }

base::Result<int64_t> MovesArea::StartPlayerMoveProgram(data::CommandList program,
                                                        std::optional<int64_t> targetEventID) {
  return game_.map_->StartPlayerMoveProgram(*game_.manager_, *this, std::move(program), targetEventID);
}

input::State& MovesArea::Input() { return *game_.host_.Input; }

MapInputState& MovesArea::MapInput() { return game_.mapInput_; }

bool MovesArea::IsTitle() const { return game_.isTitle_; }

bool MovesArea::JustAfterSettingRoomID() const { return game_.map_->JustAfterSettingRoomID(); }

bool MovesArea::IsWindowBusy() const { return game_.windows_->IsBusy(0); }

bool MovesArea::InventoryVisible() const { return game_.inventoryVisible_; }

// The offset in offscreen pixels, undivided. AnimationArea::Offset gives the same offset divided
// by 3, so the two must not be mixed.
character::Point MovesArea::Offset() const { return {game_.offsets_.OffsetX, game_.offsets_.OffsetY}; }

character::Point MovesArea::OffscreenSize() const { return {game_.offscreenWidth_, game_.offscreenHeight_}; }

// The view borrows the project's text and must not outlive it. Without a project or system data it
// is empty.
std::string_view MovesArea::DefaultInputMode() const {
  if (!game_.project_ || !game_.project_->System) return {};
  return game_.project_->System->DefaultInputMode;
}

void MovesArea::ShowMarker() { game_.marker_.Show(); }

void MovesArea::HideMarker() { game_.marker_.Hide(); }

void MovesArea::ResetMarkerAnimation() { game_.marker_.ResetAnimation(); }

void MovesArea::SetMarkerPosition(int64_t x, int64_t y) { game_.marker_.SetPosition(x, y); }

base::Result<bool> MovesArea::TryRunDirectEvent(int64_t x, int64_t y) {
  return game_.map_->TryRunDirectEvent(*game_.manager_, *this, x, y);
}

int64_t MovesArea::TouchingPictureID(character::Point pointer, character::Point offset, character::Point screenSize) {
  return game_.pictures_->TouchingPictureID(pointer.X, pointer.Y, offset.X, offset.Y, screenSize.X, screenSize.Y);
}

// FindCharacter knows just the event id, so the map and room are compared first. With map 1, room
// 2 current, asking for event 4 of room 3 gives null, even if room 2 has an event 4 of its own.
// The player is exempt, because it does not belong to one room. The pointer is borrowed from the
// map.
character::Character* MovesArea::Character(int64_t mapID, int64_t roomID, int64_t eventID) {
  Map& map = *game_.map_;
  if (eventID != character::PlayerEventID && (mapID != map.MapID() || roomID != map.RoomID())) return nullptr;
  MapCharacter* found = map.FindCharacter(eventID);
  return found ? &found->Get() : nullptr;
}

// Either lookup may give null, and both results go on unchecked, so the free function decides the
// direction for a missing character.
data::Dir MovesArea::DirToCharacter(int64_t mapID, int64_t roomID, int64_t srcEventID, int64_t dstEventID) {
  return gamestate::DirToCharacter(Character(mapID, roomID, srcEventID), Character(mapID, roomID, dstEventID));
}

bool MovesArea::MapEventExistsAt(int64_t x, int64_t y) { return !game_.map_->EventsAt(x, y).empty(); }

// Without a passability every tile counts as blocked.
bool MovesArea::MapPassableAt(bool through, int64_t x, int64_t y, bool ignoreCharacters, int64_t tileXNum,
                              int64_t tileYNum) {
  gamestate::Passability* passability = game_.map_->Passability(*this);
  return passability && passability->Passable(through, x, y, ignoreCharacters, tileXNum, tileYNum);
}

// The tag is 0 when there is no passability, so 0 does not prove that a tile was looked at.
int64_t MovesArea::MapTileTagAt(int64_t x, int64_t y) {
  gamestate::Passability* passability = game_.map_->Passability(*this);
  return passability ? passability->TileTag(x, y) : 0;
}

// The search view is kept in search_ and rebuilt on each call, so the returned reference holds
// until the next call and no longer: finish one path search before asking for another. Without a
// passability the caller gets noRoom_, which leaves an earlier search_ in place.
path::Map& MovesArea::MapForPath(bool through, bool ignoreCharacters, int64_t tileXNum, int64_t tileYNum) {
  gamestate::Passability* passability = game_.map_->Passability(*this);
  if (passability == nullptr) return noRoom_;
  search_.emplace(*passability, through, ignoreCharacters, tileXNum, tileYNum);
  return *search_;
}

// The result is min plus a draw from Intn over max - min. With min -2 and max 3 the span is 5, and
// a draw of 4 gives 2. The sums are done unsigned, where wrapping is defined, since a signed
// difference of far-apart bounds would overflow.
int64_t MovesArea::RandomValue(int64_t min, int64_t max) {
  const int64_t span = static_cast<int64_t>(static_cast<uint64_t>(max) - static_cast<uint64_t>(min));
  return static_cast<int64_t>(static_cast<uint64_t>(min) + static_cast<uint64_t>(game_.rand_.Intn(span)));
}

std::pair<int64_t, int64_t> MovesArea::RoomSize() { return game_.map_->RoomSize(); }

// Rules and Roles go in together: the shared function works out the value from them, so the map
// resolves values by the same code as the rest of that layer.
base::Result<int64_t> MovesArea::ValueByValueType(int64_t interpreterID, data::ValueType valueType, int64_t value) {
  return world::ValueByValueType(game_.areas_->Rules, game_.areas_->Roles, interpreterID, valueType, value);
}

// The third member marks a node that was found. A missing animation node gives a default
// NodePosition, so the camera should test the mark before using the coordinates.
camera::NodePosition MovesArea::AnimationNodePosition(int64_t animationID, std::string_view nodeName) {
  const std::optional<world::PointF> at = game_.areas_->Pictures.AnimationNodePosition(animationID, nodeName);
  return at ? camera::NodePosition{at->X, at->Y, true} : camera::NodePosition{};
}

// Passing the current ids makes the map and room test in Character succeed, so null here means
// that the map has no such character.
const character::Character* MovesArea::CharacterInCurrentRoom(int64_t eventID) {
  return Character(game_.map_->MapID(), game_.map_->RoomID(), eventID);
}

}  // namespace gamestate::detail
