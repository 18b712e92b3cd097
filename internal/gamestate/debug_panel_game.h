// DebugPanelGame: the running game as the developer panels see it
// (debug::Game): the project's switch and variable groups, the game's
// own switch and variable tables, and the two developer switches that hide
// the tap marker and the message windows. The map scene makes one over the
// game it owns when a build shows a panel.
//
//   gamestate::DebugPanelGame panelGame(*game);
//   debug::DebugPanel editor(env, panelGame, debug::DebugPanelTypeSwitch);
#pragma once

#include <cstdint>
#include <memory>

#include "internal/debug/debug.h"

namespace gamestate {

class Game;

class DebugPanelGame final : public debug::Game {
 public:
  // The game outlives the adapter.
  explicit DebugPanelGame(gamestate::Game& game);
  ~DebugPanelGame() override;

  // The system settings of the game's project as of its last tick; a game
  // read from a save knows its project only from its first tick on, and
  // before that the panels list no groups.
  const data::System& System() const override;
  // The game's tables, which grow to the id as the interpreter's writes
  // make them; an id they refuse is the error.
  base::Result<bool> SwitchValue(int64_t id) override;
  base::Result<> SetSwitchValue(int64_t id, bool value) override;
  base::Result<int64_t> VariableValue(int64_t id) override;
  base::Result<> SetVariableValue(int64_t id, int64_t value) override;
  bool MarkerAlwaysHidden() const override;
  void SetMarkerAlwaysHidden(bool hidden) override;
  bool WindowAlwaysHidden() const override;
  void SetWindowAlwaysHidden(bool hidden) override;

 private:
  gamestate::Game& game_;
  // What System() gives while the game has no project.
  std::unique_ptr<const data::System> noSystem_;
};

}  // namespace gamestate
