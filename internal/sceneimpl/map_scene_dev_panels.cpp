// The map scene's developer panels: made over the running game on a
// build's call, updated and drawn alone while they show.
#include <string>
#include <utility>

#include "base/fatal.h"
#include "internal/gamestate/debug_panel_game.h"
#include "internal/scene/manager.h"
#include "internal/sceneimpl/map_scene.h"
#include "internal/ui/label.h"
#include "internal/ui/switch_button.h"
#include "internal/ui2/canvas.h"
#include "veskel/image.h"

namespace sceneimpl {
namespace {

// Makes the developer panels on demand and runs at most one of them in place of the scene. The
// panels work through one shared adapter, which is made over the current game at first use and
// dropped when the game is replaced. An editor stays in a map by its type after it closes, while
// the configuration panel is rebuilt from small widgets that wrap the interface's own labels and
// switches. The update and draw paths both try the editor first, and both expect a panel to be
// showing.
class DevPanelLabel final : public debug::Widget {
 public:
  DevPanelLabel(int64_t x, int64_t y, std::string text) : label_(ui::NewLabel(x, y)) { label_.Text = std::move(text); }
  void Update(int64_t) override {}
  void Draw(ui2::Canvas& screen) override { label_.Draw(screen); }

 private:
  ui::Label label_;
};

class DevPanelSwitch final : public debug::Widget {
 public:
  DevPanelSwitch(ui::SwitchButton button, std::function<void(bool)> onToggled) : button_(std::move(button)) {
    // The button passes itself and its new state; the panel's callback takes the state alone, so
    // the lambda drops the first argument.
    button_.SetOnToggled([onToggled = std::move(onToggled)](ui::SwitchButton&, bool on) { onToggled(on); });
  }
  void Update(int64_t screenWidth) override { button_.Update(screenWidth); }
  void Draw(ui2::Canvas& screen) override { button_.Draw(screen); }

 private:
  ui::SwitchButton button_;
};

// The configuration panel's labels and switches: the portrait set's own.
class DevPanelWidgets final : public debug::PortraitWidgets {
 public:
  explicit DevPanelWidgets(ui::Env env) : env_(env) {}
  std::unique_ptr<debug::Widget> NewLabel(int64_t x, int64_t y, std::string text) override {
    return std::make_unique<DevPanelLabel>(x, y, std::move(text));
  }
  std::unique_ptr<debug::Widget> NewSwitchButton(int64_t x, int64_t y, bool on,
                                                      std::function<void(bool on)> onToggled) override {
    return std::make_unique<DevPanelSwitch>(ui::NewSwitchButton(env_, x, y, on), std::move(onToggled));
  }

 private:
  ui::Env env_;
};

}  // namespace

debug::Game& MapScene::DebugPanelGame() {
  if (game_ == nullptr) base::Fatal("sceneimpl: a developer panel needs the scene's game");
  // The adapter is built over *game_ and must not be used after that game is gone, so SetGame
  // resets it before the swap.
  if (debugPanelGame_ == nullptr) debugPanelGame_ = std::make_unique<gamestate::DebugPanelGame>(*game_);
  return *debugPanelGame_;
}

void MapScene::ShowDebugPanel(debug::DebugPanelType type) {
  if (host_.Typed == nullptr) base::Fatal("sceneimpl: the developer panels need the host's typed characters");
  auto made = debugPanels_.find(type);
  if (made == debugPanels_.end()) {
    const debug::Env env{*host_.Input, *host_.Sound, *host_.Images, *host_.Typed};
    made = debugPanels_.emplace(std::string(type), std::make_unique<debug::DebugPanel>(env, DebugPanelGame(), type))
               .first;
  }
  // A plain pointer to an editor that debugPanels_ owns. Adding another type's editor leaves it
  // valid; clearing the map does not.
  activeDebugPanel_ = made->second.get();
}

void MapScene::ShowDevConfigPanel() {
  if (devPanelWidgets_ == nullptr) devPanelWidgets_ = std::make_unique<DevPanelWidgets>(WidgetEnv());
  activeDevConfigPanel_ = std::make_unique<debug::DevConfigPanel>(*devPanelWidgets_, DebugPanelGame());
}

void MapScene::CloseDevPanels() {
  activeDebugPanel_ = nullptr;
  activeDevConfigPanel_.reset();
}

void MapScene::SetGame(std::unique_ptr<gamestate::Game> game) {
  // The order matters: first the active pointer goes, then the editors made with the adapter, then
  // the adapter over the old game, and last the game itself.
  CloseDevPanels();
  debugPanels_.clear();
  debugPanelGame_.reset();
  game_ = std::move(game);
}

base::Result<> MapScene::UpdateDevPanel(scene::Manager& manager) {
  if (activeDebugPanel_ != nullptr) {
    if (base::Result<> updated = activeDebugPanel_->Update(); !updated) {
      return base::Fail("sceneimpl: the developer panel's update: %w", updated.error());
    }
    return {};
  }
  // With no editor active the configuration panel is used without a null check, so DevPanelShown
  // must hold before this is called.
  const scene::Size size = manager.OffscreenSize();
  activeDevConfigPanel_->Update(size.Width, size.Height);
  return {};
}

void MapScene::DrawDevPanel(veskel::Image& screen) {
  ui2::ImageCanvas canvas(screen);
  if (activeDebugPanel_ != nullptr) {
    activeDebugPanel_->Draw(canvas);
  } else {
    activeDevConfigPanel_->Draw(canvas);
  }
}

}  // namespace sceneimpl
