// The game's roles (internal/world) over its records: the input of the
// tick, the view, the current map, the pictures and animations, the
// interpreters' variables, conditions, tables and the random source.
#include "base/fatal.h"
#include "internal/animation/animations.h"
#include "internal/data/project.h"
#include "internal/gamestate/game_areas.h"
#include "internal/gamestate/passability.h"
#include "internal/input/input.h"
#include "internal/picture/picture.h"
#include "internal/variables/variables.h"

namespace gamestate::detail {
namespace {

// The table methods below need a project and stop the program without one. That differs from
// MovesArea, where a missing project gives a default answer.
const data::Game& ProjectOf(const data::Game* project) {
  if (project == nullptr) base::Fatal("gamestate: the rules without a project");
  return *project;
}

}  // namespace

// The input is read at the time of the call and not copied into the game, so answers within one
// tick agree as long as the input is not updated in between.
world::Point RolesArea::PointerPosition() const {
  const auto [x, y] = game_.host_.Input->Position();
  return {x, y};
}

int64_t RolesArea::PressCount() const { return game_.host_.Input->PressCount(); }

int64_t RolesArea::PrevPressCount() const { return game_.host_.Input->PrevPressCount(); }

bool RolesArea::KeyTriggered(std::string_view key) const { return game_.host_.Input->KeyTriggered(key); }

bool RolesArea::KeyPressed(std::string_view key) const { return game_.host_.Input->KeyPressed(key); }

bool RolesArea::KeyReleased(std::string_view key) const { return game_.host_.Input->KeyReleased(key); }

world::Device RolesArea::LastDevice() const { return game_.host_.Input->LastDevice(); }

// Offscreen pixels, as in MovesArea::Offset, and not the map pixels that AnimationArea uses.
world::Point RolesArea::Offset() const { return {game_.offsets_.OffsetX, game_.offsets_.OffsetY}; }

world::Point RolesArea::RecordedOffscreenSize() const { return {game_.offscreenWidth_, game_.offscreenHeight_}; }

int64_t RolesArea::CurrentMapID() const { return game_.map_->MapID(); }

int64_t RolesArea::CurrentRoomID() const { return game_.map_->RoomID(); }

bool RolesArea::IsMainSequenceEventExecuting() const { return game_.map_->IsMainSequenceEventExecuting(); }

bool RolesArea::IsPlayerMovingByUserInput() const { return game_.map_->UserMoves().IsPlayerMovingByUserInput; }

// The same lookup that runs events at the player, limited to TriggerPlayer. Without a player the
// answer is false.
bool RolesArea::EventExistsAtPlayer() const {
  return game_.areas_->Map.ExecutableEventAtPlayer(TriggerPlayer).has_value();
}

// A snapshot of the character, so it does not follow later moves and stays valid when the
// character goes away. The fields are filled by position and several neighbours are plain numbers,
// so a change in their order would compile and swap values: id, size, position, drawn position,
// direction.
std::optional<world::CharacterView> RolesArea::Character(int64_t mapID, int64_t roomID, int64_t eventID) const {
  character::Character* c = game_.areas_->Moves.Character(mapID, roomID, eventID);
  if (c == nullptr) return std::nullopt;
  const character::Point size = c->Size();
  const character::Point at = c->Position();
  const character::Point drawn = c->DrawPosition();
  return world::CharacterView{c->EventID(), size.X, size.Y, at.X, at.Y, drawn.X, drawn.Y, c->Dir()};
}

// Reads the record that MovesArea::MapInput hands out for writing, as the picture ids below do, so
// the answers are as fresh as its last update.
world::Point RolesArea::PressedTile() const { return {game_.mapInput_.PressedX, game_.mapInput_.PressedY}; }

// Gives 0 when the map has no passability.
int64_t RolesArea::TileTag(int64_t x, int64_t y) const { return game_.areas_->Moves.MapTileTagAt(x, y); }

int64_t RolesArea::TriggeredPictureID() const { return game_.mapInput_.TriggeredPictureID; }

int64_t RolesArea::PressedPictureID() const { return game_.mapInput_.PressedPictureID; }

int64_t RolesArea::ReleasedPictureID() const { return game_.mapInput_.ReleasedPictureID; }

// Widens whole numbers to PointF, so no fraction is ever present. PictureArea::PicturePosition
// gives the same place as integers.
world::PointF RolesArea::PicturePosition(int64_t id) const {
  const auto [x, y] = game_.pictures_->PicturePosition(id);
  return {static_cast<double>(x), static_cast<double>(y)};
}

world::Point RolesArea::PictureSize(int64_t id) const {
  const auto [width, height] = game_.pictures_->PictureSize(id);
  return {width, height};
}

bool RolesArea::IsAnimationPlaying(int64_t id) const { return game_.animations_->IsPlaying(id); }

// Uses find at both levels, since indexing would add an empty entry on a mere read. After a value
// of 3 is set for animation 7 under one key, that pair gives 3; another key of 7, or any key of an
// animation without values, gives 0. A stored 0 therefore looks the same as no value.
int64_t RolesArea::AnimationEventValue(int64_t id, std::string_view key) const {
  const auto animation = game_.animationEvents_.find(id);
  if (animation == game_.animationEvents_.end()) return 0;
  const auto value = animation->second.find(key);
  return value == animation->second.end() ? 0 : value->second;
}

// An interpreter the map cannot find gives a successful 0, so a rule that refers to one that has
// gone still evaluates. An error comes just from the interpreter itself. The three readers below
// follow the same pattern with their own empty values.
base::Result<int64_t> RolesArea::ArgNumberVariableValue(int64_t interpreterID, int64_t index) {
  InterpreterInterface* found = game_.map_->FindInterpreter(interpreterID);
  return found ? found->ArgNumberVariableValue(index) : base::Result<int64_t>(0);
}

base::Result<std::string> RolesArea::ArgStringVariableValue(int64_t interpreterID, int64_t index) {
  InterpreterInterface* found = game_.map_->FindInterpreter(interpreterID);
  return found ? found->ArgStringVariableValue(index) : base::Result<std::string>(std::string());
}

// The argument is held as a UUID, so this asks for the UUID value; the default UUID stands for a
// missing interpreter.
base::Result<data::UUID> RolesArea::ArgLocalizedStringVariableValue(int64_t interpreterID, int64_t index) {
  InterpreterInterface* found = game_.map_->FindInterpreter(interpreterID);
  return found ? found->ArgUUIDVariableValue(index) : base::Result<data::UUID>(data::UUID());
}

base::Result<int64_t> RolesArea::LocalNumberVariableValue(int64_t interpreterID, int64_t index) {
  InterpreterInterface* found = game_.map_->FindInterpreter(interpreterID);
  return found ? found->LocalNumberVariableValue(index) : base::Result<int64_t>(0);
}

base::Result<> RolesArea::SetVariableValue(int64_t id, int64_t value) {
  return game_.variables_->SetVariableValue(id, value);
}

// A write to an interpreter that is not found is dropped and still reports success, in line with
// the readers, which give 0 for it.
base::Result<> RolesArea::SetLocalNumberVariableValue(int64_t interpreterID, int64_t index, int64_t value) {
  InterpreterInterface* found = game_.map_->FindInterpreter(interpreterID);
  return found ? found->SetLocalNumberVariableValue(index, value) : base::Result<>();
}

// The role has no manager argument, so the game's stored one is used and must be set by then.
// Rules may in turn read through these roles, so a condition can lead back into this class.
base::Result<bool> RolesArea::MeetsCondition(const data::Condition& condition, const world::Caller& caller) {
  return game_.areas_->Rules.MeetsCondition(*game_.manager_, &condition, caller);
}

base::Result<int64_t> RolesArea::TableRecordID(std::string_view table, int64_t index) {
  return ProjectOf(game_.project_).TableRecordID(table, index);
}

int64_t RolesArea::TableRecordsCount(std::string_view table) {
  return ProjectOf(game_.project_).TableRecordsCount(table);
}

// The interpreter id goes along so that the reference can be resolved for that interpreter. The
// project is checked first, before any rule runs.
base::Result<easymsgpack::Value> RolesArea::InterfaceToTableValue(int64_t interpreterID,
                                                                  const data::TableValueArgs& reference) {
  return game_.areas_->Rules.InterfaceToTableValue(interpreterID, ProjectOf(game_.project_), reference);
}

// Draws from the same source as MovesArea::RandomValue, so each draw here shifts the numbers that
// later calls there receive.
uint64_t RolesArea::RandomUpTo(uint64_t max) { return game_.rand_.UpTo(max); }

}  // namespace gamestate::detail
