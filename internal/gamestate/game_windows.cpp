// The message windows' services: forwarding to the windows, the speakers of
// the current room, and the choices filtered by their conditions.
#include "base/fatal.h"
#include "internal/data/message_args.h"
#include "internal/data/project.h"
#include "internal/gamestate/evaluator.h"
#include "internal/gamestate/game_areas.h"
#include "internal/scene/scene_manager.h"

namespace gamestate::detail {

void WindowArea::AbortForInterpreter(InterpreterID id) { game_.windows_->CloseImmediatelyForInterpreter(id); }

bool WindowArea::CanWindowProceed(InterpreterID id) { return game_.windows_->CanProceed(id); }

bool WindowArea::IsWindowAnimating(InterpreterID id) { return game_.windows_->IsAnimating(id); }

bool WindowArea::IsWindowBusy(InterpreterID id) { return game_.windows_->IsBusy(id); }

bool WindowArea::IsBusyWithChoosing() { return game_.windows_->IsBusyWithChoosing(); }

// Closes the windows of the interpreter and of its whole chain of callers, from the inside out. If
// 5 was called by 3, the windows of 5 close first, then those of 3; a null Superior ends the walk.
void WindowArea::CloseWindowsForInterpreter(InterpreterInterface& interpreter) {
  for (InterpreterInterface* at = &interpreter; at != nullptr; at = at->Superior()) {
    game_.windows_->CloseForInterpreter(at->ID());
  }
}

// Gives null when the speaker belongs to another map or room, because its event ID could name a
// different event on the current map. The player is exempt, being looked up on whatever map is
// current.
std::shared_ptr<window::Character> WindowArea::Speaker(const world::Caller& speaker) {
  Map& map = *game_.map_;
  if (speaker.EventID != character::PlayerEventID &&
      (speaker.MapID != map.MapID() || speaker.RoomID != map.RoomID())) {
    return nullptr;
  }
  return map.SharedCharacter(speaker.EventID);
}

// Returns false with nothing shown when the speaker has no character here, since a balloon needs
// one.
bool WindowArea::ShowBalloon(const world::Caller& speaker, int64_t pictureID, const data::UUID& contentID,
                             std::string_view balloonType, const data::MessageStyle& style,
                             std::string_view coordinateType, int64_t x, int64_t y, double anchorX, double anchorY) {
  std::shared_ptr<window::Character> character = Speaker(speaker);
  if (!character) return false;
  game_.windows_->ShowBalloon(contentID, balloonType, std::move(character), pictureID, speaker.InterpreterID, style,
                              coordinateType, x, y, anchorX, anchorY);
  return true;
}

// Unlike ShowBalloon, this shows the message even when Speaker gives null; the null is passed on
// to the windows.
void WindowArea::ShowMessage(const world::Caller& speaker, int64_t pictureID, const data::UUID& contentID,
                             std::string_view background, std::string_view positionType, std::string_view textAlign,
                             const data::MessageStyle& style) {
  game_.windows_->ShowMessage(contentID, Speaker(speaker), pictureID, background, positionType, textAlign,
                              speaker.InterpreterID, style);
}

// Conditions pair with choices by index. The first condition that fails to evaluate returns its
// error before the window call, so no partial set of choices appears.
base::Result<> WindowArea::ShowChoices(gamestate::SceneManager& manager, const world::Caller& caller,
                                       const std::vector<data::UUID>& choiceIDs,
                                       const std::vector<data::ChoiceCondition>& conditions, bool cancelable) {
  Evaluator& rules = game_.areas_->Rules;
  std::vector<window::Choice> shown;
  for (size_t i = 0; i < choiceIDs.size(); ++i) {
    // The conditions may be fewer than the choices: with 3 choices and 1 condition, the second and
    // third get a null entry and are shown unchecked.
    const data::ChoiceCondition* entry = i < conditions.size() ? &conditions[i] : nullptr;
    if (entry && entry->Visible) {
      base::Result<bool> visible = rules.MeetsCondition(manager, &*entry->Visible, caller);
      if (!visible) return base::Fail(visible.error());
      // A hidden choice leaves no gap, so the window's index counts only shown choices;
      // RealChoiceIndex turns it back.
      if (!*visible) continue;
    }
    window::Choice choice{choiceIDs[i], false};
    if (entry && entry->Checked) {
      base::Result<bool> checked = rules.MeetsCondition(manager, &*entry->Checked, caller);
      if (!checked) return base::Fail(checked.error());
      choice.Checked = *checked;
    }
    shown.push_back(choice);
  }
  const data::Game* project = manager.Game();
  if (project == nullptr) base::Fatal("gamestate: ShowChoices without a project");
  game_.windows_->ShowChoices(manager.OffscreenSize().Width, *project, shown, cancelable, caller.InterpreterID);
  return {};
}

// Maps an index among the shown choices to one among all. With visible, hidden, visible and
// chosenIndex 1, entry 0 raises the count to 1, entry 1 is skipped and entry 2 matches, giving 2.
// The conditions are evaluated anew, so they must still answer as they did when the choices were
// shown.
base::Result<int64_t> WindowArea::RealChoiceIndex(gamestate::SceneManager& manager, int64_t chosenIndex,
                                                  const world::Caller& caller,
                                                  const std::vector<data::ChoiceCondition>& conditions) {
  // Without conditions no choice was hidden, so both indexes are the same.
  if (conditions.empty()) return chosenIndex;
  int64_t visibleCount = 0;
  for (size_t i = 0; i < conditions.size(); ++i) {
    const data::ChoiceCondition& entry = conditions[i];
    bool visible = true;
    if (entry.Visible) {
      base::Result<bool> met = game_.areas_->Rules.MeetsCondition(manager, &*entry.Visible, caller);
      if (!met) return base::Fail(met.error());
      visible = *met;
    }
    if (!visible) continue;
    if (visibleCount == chosenIndex) return static_cast<int64_t>(i);
    ++visibleCount;
  }
  // Reached when chosenIndex matches no visible entry, as a negative one never does.
  return -1;
}

bool WindowArea::HasChosenWindowIndex() { return game_.windows_->HasChosenIndex(); }

int64_t WindowArea::ChosenWindowIndex() { return game_.windows_->ChosenIndex(); }

// Prefers the manager's project and falls back to the game's own while no manager is set. The
// result is a reference, so having neither is fatal.
const data::Game& WindowArea::Game() {
  const data::Game* project = game_.manager_ ? game_.manager_->Game() : game_.project_;
  if (project == nullptr) base::Fatal("gamestate: the message windows without a project");
  return *project;
}

// Needs game_.manager_ to be set; there is no fallback as in Game().
std::pair<int64_t, int64_t> WindowArea::OffscreenSize() {
  const scene::Size size = game_.manager_->OffscreenSize();
  return {size.Width, size.Height};
}

int64_t WindowArea::BottomOffset() { return game_.manager_->BottomOffset(); }

}  // namespace gamestate::detail
