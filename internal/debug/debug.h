// debug: two developer panels that take over the map scene while active.
// DebugPanel is a scrolling editor of the project's switches or number
// variables: tap a group to fold it, tap a switch to flip it, tap the
// arrows beside a variable to step it or its value to type a new one.
// DevConfigPanel has two switches that hide the tap marker and the message
// windows. The map scene shows them in its own place on a build's call
// (sceneimpl::MapScene::ShowDebugPanel); nothing in the shipped program
// makes that call.
//
// What the panels need of the game and of the portrait widget set comes in
// through the small interfaces below; the game root's adapter
// (gamestate::DebugPanelGame) and the map scene's portrait widgets
// implement them.
//
//   debug::DebugPanel panel(env, game, debug::DebugPanelTypeVariable);
//   // each tick:   if (auto r = panel.Update(); !r) return r;
//   // each frame:  panel.Draw(canvas);
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "internal/ui2/env.h"

namespace data {
struct System;
struct VariableData;
}  // namespace data

namespace ui2 {
class Canvas;
}

namespace debug {

using DebugPanelType = std::string_view;
inline constexpr DebugPanelType DebugPanelTypeSwitch = "switch";
inline constexpr DebugPanelType DebugPanelTypeVariable = "variable";

// Pixels per row: a group header or one item.
inline constexpr int64_t RowHeight = 50;

// What the panels read and change of the running game.
class Game {
 public:
  virtual ~Game() = default;
  // The project's system settings, with the switch and variable groups.
  virtual const data::System& System() const = 0;
  virtual base::Result<bool> SwitchValue(int64_t id) = 0;
  virtual base::Result<> SetSwitchValue(int64_t id, bool value) = 0;
  virtual base::Result<int64_t> VariableValue(int64_t id) = 0;
  virtual base::Result<> SetVariableValue(int64_t id, int64_t value) = 0;
  virtual bool MarkerAlwaysHidden() const = 0;
  virtual void SetMarkerAlwaysHidden(bool hidden) = 0;
  virtual bool WindowAlwaysHidden() const = 0;
  virtual void SetWindowAlwaysHidden(bool hidden) = 0;
};

// The characters typed this tick (the engine's input characters).
class Typing {
 public:
  virtual ~Typing() = default;
  virtual std::u32string TypedChars() = 0;
};

// The engine's own: the characters its input sampled for this tick.
class EngineTyping final : public Typing {
 public:
  std::u32string TypedChars() override;
};

// A widget of the portrait set, laid out in its units of three pixels.
class Widget {
 public:
  virtual ~Widget() = default;
  virtual void Update(int64_t screenWidth) = 0;
  virtual void Draw(ui2::Canvas& screen) = 0;
};

// The portrait widgets the configuration panel is made of.
class PortraitWidgets {
 public:
  virtual ~PortraitWidgets() = default;
  // A white label of scale 1, aligned "start".
  virtual std::unique_ptr<Widget> NewLabel(int64_t x, int64_t y, std::string text) = 0;
  // An ON/OFF switch; `onToggled` gets the new state.
  virtual std::unique_ptr<Widget> NewSwitchButton(int64_t x, int64_t y, bool on,
                                                  std::function<void(bool on)> onToggled) = 0;
};

struct Env {
  input::State& Input;
  ui2::SoundPlayer& Sound;
  ui2::ImageSource& Images;
  Typing& Typed;
};

class DebugPanel {
 public:
  DebugPanel(Env env, Game& game, DebugPanelType entityType);

  // Scrolling, touches and number entry, in that order. Errors are the
  // game's (an id its tables refuse).
  base::Result<> Update();
  void Draw(ui2::Canvas& screen);

  double ScrollY() const { return scrollY_; }
  // The item whose value is being typed, if any.
  std::optional<int64_t> EditingEntityID() const { return editingEntityID_; }

 private:
  struct NumberInput {
    int64_t Value = 0;
    std::string EditingText;
    bool WaitForNextChar = false;
  };
  struct Row {
    int64_t Top = 0;
    size_t Group = 0;
    // The item's index in its group; none for the group's header.
    std::optional<size_t> Item;
  };
  const std::vector<std::shared_ptr<data::VariableData>>& Entities() const;
  std::vector<Row> Rows() const;
  bool IsFolded(size_t group) const;
  void Scroll(int64_t rowCount);
  base::Result<> Touch();
  base::Result<> EnterNumber();
  void DrawBox(ui2::Canvas& screen, int64_t x, int64_t y, int64_t width, int64_t height, std::string_view text,
               int64_t inset, int state);

  Env env_;
  Game& game_;
  int64_t touchStartY_ = 0;
  int64_t prevTouchY_ = 0;
  double prevScrollY_ = 0;
  double scrollY_ = 0;
  bool moved_ = false;
  double velocity_ = 0;
  std::string entityType_;
  std::optional<size_t> touchingGroup_;
  std::optional<int64_t> touchingEntityID_;
  int64_t touchingSlot_ = 0;
  std::optional<int64_t> editingEntityID_;
  NumberInput numberInput_;
  int64_t screenHeight_ = 0;
  // The groups folded or unfolded here, by their place in the list; the
  // project's own records stay as they were read.
  std::map<size_t, bool> folded_;
};

class DevConfigPanel {
 public:
  DevConfigPanel(PortraitWidgets& widgets, Game& game) : widgets_(widgets), game_(game) {}

  // Lays the panel out on its first call, for an offscreen image of that
  // size; then updates both switches.
  void Update(int64_t offscreenWidth, int64_t offscreenHeight);
  void Draw(ui2::Canvas& screen);

 private:
  PortraitWidgets& widgets_;
  Game& game_;
  std::unique_ptr<Widget> markerLabel_, windowLabel_, markerButton_, windowButton_;
  bool initialized_ = false;
  int64_t screenWidth_ = 0;
};

}  // namespace debug
