// Test support: portrait widgets that only remember what the scenes made of
// them, and that a test taps, drags and toggles by hand: the widget acts at
// the next call the scene makes of it (HandleInput for buttons, Update for
// sliders and switches), as the real widget would in that frame.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "internal/languagetag/languagetag.h"
#include "internal/sceneimpl/portrait.h"

namespace sceneimpl::testing {

struct ScriptedButton final : public Button {
  void SetX(int64_t x) override { X = x; }
  void SetY(int64_t y) override { Y = y; }
  void SetWidth(int64_t width) override { Width = width; }
  void SetText(std::string_view text) override { Text = text; }
  void SetLang(const languagetag::Language& lang) override { Lang = lang; }
  void Show() override { Visible = true; }
  void Hide() override { Visible = false; }
  void Enable() override { Disabled = false; }
  void Disable() override { Disabled = true; }
  void SetOnPressed(std::function<void()> f) override { OnPressed = std::move(f); }
  bool HandleInput(int64_t offsetX, int64_t offsetY, int64_t screenWidth) override;
  void Draw(ui2::Canvas&) override { Drawn += Visible; }

  int64_t X = 0, Y = 0, Width = 0, Height = 0;
  std::string Image, Sound, Text;
  languagetag::Language Lang;
  bool Visible = true, Disabled = false, Tapped = false;
  int64_t Drawn = 0;
  // The offsets of the last HandleInput (a popup's corner).
  int64_t OffsetX = 0, OffsetY = 0;
  std::function<void()> OnPressed;
};

struct ScriptedLabel final : public Label {
  void SetText(std::string_view text) override { Text = text; }
  void Show() override { Visible = true; }
  void Hide() override { Visible = false; }
  void Draw(ui2::Canvas&) override { Drawn += Visible; }
  int64_t X = 0, Y = 0;
  std::string Text;
  bool Visible = true;
  int64_t Drawn = 0;
};

struct ScriptedSlider final : public Slider {
  int64_t Value() const override { return CurrentValue; }
  void SetOnValueChanged(std::function<void(int64_t)> f) override { OnValueChanged = std::move(f); }
  void SetOnReleased(std::function<void(int64_t)> f) override { OnReleased = std::move(f); }
  void Update(int64_t screenWidth) override;
  void Draw(ui2::Canvas&) override {}
  int64_t X = 0, Y = 0, Width = 0, Min = 0, Max = 0, CurrentValue = 0;
  // The next Update: the value dragged to, then whether the drag ends.
  std::optional<int64_t> DragTo;
  bool ReleaseNext = false;
  std::function<void(int64_t)> OnValueChanged, OnReleased;
};

struct ScriptedSwitch final : public SwitchButton {
  void SetOnToggled(std::function<void(bool)> f) override { OnToggled = std::move(f); }
  void Hide() override { IsVisible = false; }
  bool Visible() const override { return IsVisible; }
  void Update(int64_t screenWidth) override;
  void Draw(ui2::Canvas&) override {}
  int64_t X = 0, Y = 0;
  bool On = false, IsVisible = true, ToggleNext = false;
  std::function<void(bool)> OnToggled;
};

struct ScriptedPopup final : public Popup {
  void AddChild(Button& child) override { Buttons.push_back(&child); }
  void AddChild(Label& child) override { Labels.push_back(&child); }
  void Show() override { IsVisible = true; }
  void Hide() override { IsVisible = false; }
  bool Visible() const override { return IsVisible; }
  void Update(int64_t) override {}
  bool HandleInput(int64_t offsetX, int64_t offsetY, int64_t screenWidth) override;
  void Draw(ui2::Canvas&) override {}
  int64_t X = 0, Y = 0, Height = 0;
  bool IsVisible = false;
  std::vector<Button*> Buttons;
  std::vector<Label*> Labels;
};

struct ScriptedCredits final : public Credits {
  void SetData(const data::Credits& credits) override;
  void Show() override { IsVisible = true; }
  void Hide() override { IsVisible = false; }
  bool Visible() const override { return IsVisible; }
  void Update(int64_t) override {}
  void Draw(ui2::Canvas&) override { Drawn++; }
  bool China = false, IsVisible = false;
  size_t Sections = 0;
  int64_t Drawn = 0;
};

class ScriptedWidgets final : public PortraitWidgets {
 public:
  std::unique_ptr<Button> NewTextButton(int64_t x, int64_t y, int64_t width, int64_t height,
                                        std::string soundName) override;
  std::unique_ptr<Button> NewImageButton(int64_t x, int64_t y, std::string_view image, std::string_view pressedImage,
                                         std::string soundName) override;
  std::unique_ptr<Label> NewLabel(int64_t x, int64_t y) override;
  std::unique_ptr<Slider> NewSlider(int64_t x, int64_t y, int64_t width, int64_t min, int64_t max,
                                    int64_t value) override;
  std::unique_ptr<SwitchButton> NewSwitchButton(int64_t x, int64_t y, bool on) override;
  std::unique_ptr<Popup> NewPopup(int64_t screenWidth, int64_t y, int64_t height) override;
  std::unique_ptr<Credits> NewCredits(bool china) override;
  std::pair<int64_t, int64_t> ImageSize(std::string_view) override { return {24, 24}; }

  // The widgets made so far (of the scenes still alive), in order.
  std::vector<ScriptedButton*> Buttons;
  std::vector<ScriptedLabel*> Labels;
  std::vector<ScriptedSlider*> Sliders;
  std::vector<ScriptedSwitch*> Switches;
  std::vector<ScriptedPopup*> Popups;
  std::vector<ScriptedCredits*> MadeCredits;

  // The last button made with the caption; null when none has it.
  ScriptedButton* Find(std::string_view text) const;
  ScriptedLabel* FindLabel(std::string_view text) const;
  // Forgets what the scenes made (before a new scene builds).
  void Forget();
};

}  // namespace sceneimpl::testing
