/*
 * Gives the debug panel its view of a running game: each call is passed on to the game or its
 * variables, so the panel reads and changes live state and keeps no copy.
 */
#include "internal/gamestate/debug_panel_game.h"

#include "internal/data/project.h"
#include "internal/gamestate/game.h"
#include "internal/variables/variables.h"

namespace gamestate {

// Holds the game by reference, so the game must outlive this object. The empty system is made once
// here because System() returns a reference and needs something lasting to refer to.
DebugPanelGame::DebugPanelGame(gamestate::Game& game) : game_(game), noSystem_(std::make_unique<data::System>()) {}

DebugPanelGame::~DebugPanelGame() = default;

const data::System& DebugPanelGame::System() const {
  const data::Game* project = game_.Project();
  // Falls back to the empty system while there is no project or the project has no system, so
  // callers need no null check.
  return project != nullptr && project->System ? *project->System : *noSystem_;
}

base::Result<bool> DebugPanelGame::SwitchValue(int64_t id) { return game_.Variables().SwitchValue(id); }

base::Result<> DebugPanelGame::SetSwitchValue(int64_t id, bool value) {
  return game_.Variables().SetSwitchValue(id, value);
}

base::Result<int64_t> DebugPanelGame::VariableValue(int64_t id) { return game_.Variables().VariableValue(id); }

base::Result<> DebugPanelGame::SetVariableValue(int64_t id, int64_t value) {
  return game_.Variables().SetVariableValue(id, value);
}

bool DebugPanelGame::MarkerAlwaysHidden() const { return game_.MarkerAlwaysHidden(); }

void DebugPanelGame::SetMarkerAlwaysHidden(bool hidden) { game_.SetMarkerAlwaysHidden(hidden); }

bool DebugPanelGame::WindowAlwaysHidden() const { return game_.WindowAlwaysHidden(); }

void DebugPanelGame::SetWindowAlwaysHidden(bool hidden) { game_.SetWindowAlwaysHidden(hidden); }

}  // namespace gamestate
