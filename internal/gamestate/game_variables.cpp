// The switches, variables and lists services: forwarding to the game's
// variables, ids taken from variables resolved first.
#include "internal/gamestate/game_areas.h"
#include "internal/variables/variables.h"

namespace gamestate::detail {

base::Result<bool> VariableArea::SwitchValue(int64_t id) { return game_.variables_->SwitchValue(id); }

base::Result<> VariableArea::SetSwitchValue(int64_t id, bool value) {
  return game_.variables_->SetSwitchValue(id, value);
}

// The id names a variable, and that variable's value is the id of the switch to set: if variable 3
// holds 12, a call with id 3 sets switch 12. When the read fails, its error is returned and no
// switch changes.
base::Result<> VariableArea::SetSwitchRefValue(int64_t id, bool value) {
  base::Result<int64_t> target = game_.variables_->VariableValue(id);
  if (!target) return base::Fail(target.error());
  return game_.variables_->SetSwitchValue(*target, value);
}

// Works as SetSwitchRefValue does, but the switch's id is read from a local number variable of the
// given interpreter, looked up through the Roles area.
base::Result<> VariableArea::SetSwitchLocalRefValue(InterpreterID interpreterID, int64_t id, bool value) {
  base::Result<int64_t> target = game_.areas_->Roles.LocalNumberVariableValue(interpreterID, id);
  if (!target) return base::Fail(target.error());
  return game_.variables_->SetSwitchValue(*target, value);
}

// Map and room are read from the current map at the time of the call. A caller passes only the
// event, so it can't reach a self switch of another map or room from here.
base::Result<> VariableArea::SetSelfSwitchValue(int64_t eventID, int64_t id, bool value) {
  return game_.variables_->SetSelfSwitchValue(game_.map_->MapID(), game_.map_->RoomID(), eventID, id, value);
}

base::Result<int64_t> VariableArea::VariableValue(int64_t id) { return game_.variables_->VariableValue(id); }

base::Result<> VariableArea::SetVariableValue(int64_t id, int64_t value) {
  return game_.variables_->SetVariableValue(id, value);
}

void VariableArea::ClearAllSwitches() { game_.variables_->ClearAllSwitches(); }

void VariableArea::ClearAllVariables() { game_.variables_->ClearAllVariables(); }

void VariableArea::ClearAllSelfSwitches() { game_.variables_->ClearAllSelfSwitches(); }

int64_t VariableArea::ListSize(int64_t list) { return game_.variables_->ListSize(list); }

// The record is taken by value and moved on; a caller that still needs its own passes a copy.
base::Result<> VariableArea::ListPushBack(int64_t list, variables::ListRecord record) {
  return game_.variables_->ListPushBack(list, std::move(record));
}

base::Result<variables::ListRecord> VariableArea::ListPopBack(int64_t list) {
  return game_.variables_->ListPopBack(list);
}

// An absent value comes back as an empty optional, not as an error, so the caller decides what it
// means.
std::optional<int64_t> VariableArea::ListGet(int64_t list, int64_t index, std::string_view key) {
  return game_.variables_->ListGet(list, index, key);
}

base::Result<> VariableArea::ListSet(int64_t list, int64_t index, std::string_view key, int64_t value) {
  return game_.variables_->ListSet(list, index, key, value);
}

base::Result<> VariableArea::ListInsert(int64_t list, int64_t index, variables::ListRecord record) {
  return game_.variables_->ListInsert(list, index, std::move(record));
}

base::Result<> VariableArea::ListDelete(int64_t list, int64_t index) {
  return game_.variables_->ListDelete(list, index);
}

base::Result<> VariableArea::ListSort(int64_t list, const std::vector<variables::ListSortCondition>& conditions) {
  return game_.variables_->ListSort(list, conditions);
}

std::optional<int64_t> VariableArea::ListFindIndex(int64_t list,
                                                   const std::vector<variables::ListMatchCondition>& conditions) {
  return game_.variables_->ListFindIndex(list, conditions);
}

// ListShuffle gets an adapter that hands the element count and the swap callback on to the game's
// rand_. The list's code so needs to know only the Shuffler interface.
void VariableArea::ListShuffle(int64_t list) {
  // The game's random source shuffles.
  class GameShuffler final : public variables::Shuffler {
   public:
    explicit GameShuffler(Rand& rand) : rand_(rand) {}
    void Shuffle(int64_t n, const std::function<void(int64_t, int64_t)>& swap) override { rand_.Shuffle(n, swap); }

   private:
    // A reference is enough because the adapter lives only for this call; nothing may keep it
    // after ListShuffle returns.
    Rand& rand_;
  } shuffler(game_.rand_);
  game_.variables_->ListShuffle(list, shuffler);
}

void VariableArea::ListClear(int64_t list) { game_.variables_->ListClear(list); }

}  // namespace gamestate::detail
