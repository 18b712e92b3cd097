/*
 * Adapts the ui widgets to the abstract interfaces the portrait settings scenes use. Each wrapper
 * owns one ui widget and forwards calls to it, and the ProgramWidgets factories at the end build
 * the ui widget from the shared environment and hand it out behind its interface. Callbacks are
 * rewrapped to drop the widget argument that the ui side passes. Popups are the one place where
 * wrappers meet: a child has to be turned back into its concrete wrapper to reach the ui widget
 * inside.
 */
#include "internal/sceneimpl/program_widgets.h"

#include "base/fatal.h"
#include "internal/ui/button.h"
#include "internal/ui/credits.h"
#include "internal/ui/label.h"
#include "internal/ui/popup.h"
#include "internal/ui/slider.h"
#include "internal/ui/switch_button.h"
#include "veskel/image.h"

namespace sceneimpl {
namespace {

// Holds the ui button by value, so the reference from Widget() is good only while this wrapper
// lives. A popup given that button's address depends on the same lifetime.
class WidgetButton final : public Button {
 public:
  explicit WidgetButton(ui::Button button) : button_(std::move(button)) {}
  void SetX(int64_t x) override { button_.SetX(x); }
  void SetY(int64_t y) override { button_.SetY(y); }
  void SetWidth(int64_t width) override { button_.SetWidth(width); }
  void SetText(std::string_view text) override { button_.SetText(text); }
  void SetLang(const languagetag::Language& lang) override { button_.Lang = lang; }
  void Show() override { button_.Show(); }
  void Hide() override { button_.Hide(); }
  void Enable() override { button_.Enable(); }
  void Disable() override { button_.Disable(); }
  void SetOnPressed(std::function<void()> f) override {
    // The lambda owns the caller's function. It is itself never empty, so the test inside is what
    // lets a caller pass an empty function to get a button that does nothing; calling an empty
    // std::function would throw.
    button_.SetOnPressed([f = std::move(f)](ui::Button&) {
      if (f) f();
    });
  }
  bool HandleInput(int64_t offsetX, int64_t offsetY, int64_t screenWidth) override {
    return button_.HandleInput(offsetX, offsetY, screenWidth);
  }
  void Draw(ui2::Canvas& screen) override { button_.Draw(screen); }
  ui::Button& Widget() { return button_; }

 private:
  ui::Button button_;
};

// Like the button wrapper, it must outlive a popup that was given its inner label.
class WidgetLabel final : public Label {
 public:
  WidgetLabel(int64_t x, int64_t y) : label_(ui::NewLabel(x, y)) {}
  void SetText(std::string_view text) override { label_.Text = text; }
  void Show() override { label_.Show(); }
  void Hide() override { label_.Hide(); }
  void Draw(ui2::Canvas& screen) override { label_.Draw(screen); }
  ui::Label& Widget() { return label_; }

 private:
  ui::Label label_;
};

class WidgetSlider final : public Slider {
 public:
  explicit WidgetSlider(ui::Slider slider) : slider_(std::move(slider)) {}
  int64_t Value() const override { return slider_.Value(); }
  void SetOnValueChanged(std::function<void(int64_t)> f) override {
    // Passes on the value and drops the slider; an empty function is accepted and ignored, here
    // and in SetOnReleased.
    slider_.SetOnValueChanged([f = std::move(f)](ui::Slider&, int64_t value) {
      if (f) f(value);
    });
  }
  void SetOnReleased(std::function<void(int64_t)> f) override {
    slider_.SetOnReleased([f = std::move(f)](ui::Slider&, int64_t value) {
      if (f) f(value);
    });
  }
  void Update(int64_t screenWidth) override { slider_.Update(screenWidth); }
  void Draw(ui2::Canvas& screen) override { slider_.Draw(screen); }

 private:
  ui::Slider slider_;
};

// Once moved in, the ui switch is reachable only through this wrapper, so callers get the new
// state from the toggle callback's argument.
class WidgetSwitch final : public SwitchButton {
 public:
  explicit WidgetSwitch(ui::SwitchButton button) : button_(std::move(button)) {}
  void SetOnToggled(std::function<void(bool)> f) override {
    button_.SetOnToggled([f = std::move(f)](ui::SwitchButton&, bool on) {
      if (f) f(on);
    });
  }
  void Hide() override { button_.Hide(); }
  bool Visible() const override { return button_.Visible(); }
  void Update(int64_t screenWidth) override { button_.Update(screenWidth); }
  void Draw(ui2::Canvas& screen) override { button_.Draw(screen); }

 private:
  ui::SwitchButton button_;
};

class WidgetPopup final : public Popup {
 public:
  explicit WidgetPopup(ui::Popup popup) : popup_(std::move(popup)) {}
  // The children are this set's own.
  void AddChild(Button& child) override { popup_.AddChild(&Own<WidgetButton>(child).Widget()); }
  // The ui popup receives the address of the inner label, not of the wrapper, so the wrapper has
  // to stay alive as long as the popup uses it.
  void AddChild(Label& child) override { popup_.AddChild(&Own<WidgetLabel>(child).Widget()); }
  void Show() override { popup_.Show(); }
  void Hide() override { popup_.Hide(); }
  bool Visible() const override { return popup_.Visible(); }
  void Update(int64_t screenWidth) override { popup_.Update(screenWidth); }
  bool HandleInput(int64_t offsetX, int64_t offsetY, int64_t screenWidth) override {
    return popup_.HandleInput(offsetX, offsetY, screenWidth);
  }
  void Draw(ui2::Canvas& screen) override { popup_.Draw(screen); }

 private:
  // Recovers the concrete wrapper from an interface reference. The pointer form of dynamic_cast
  // yields null for another implementation, such as a test's scripted button, and that ends in
  // Fatal rather than in a null dereference.
  template <class Widget, class Child>
  static Widget& Own(Child& child) {
    auto* own = dynamic_cast<Widget*>(&child);
    if (own == nullptr) base::Fatal("sceneimpl: a popup's child must be a widget of the program's portrait set");
    return *own;
  }

  ui::Popup popup_;
};

// Owns the roll through a pointer, as ui::NewCredits returns one. The methods dereference it
// unchecked, so it must not be null.
class WidgetCredits final : public Credits {
 public:
  explicit WidgetCredits(std::unique_ptr<ui::Credits> credits) : credits_(std::move(credits)) {}
  void SetData(const data::Credits& credits) override { credits_->SetData(credits); }
  void Show() override { credits_->Show(); }
  void Hide() override { credits_->Hide(); }
  bool Visible() const override { return credits_->Visible(); }
  void Update(int64_t screenWidth) override { credits_->Update(screenWidth); }
  void Draw(ui2::Canvas& screen) override { credits_->Draw(screen); }

 private:
  std::unique_ptr<ui::Credits> credits_;
};

}  // namespace

std::unique_ptr<Button> ProgramWidgets::NewTextButton(int64_t x, int64_t y, int64_t width, int64_t height,
                                                      std::string soundName) {
  return std::make_unique<WidgetButton>(ui::NewTextButton(env_, x, y, width, height, std::move(soundName)));
}

std::unique_ptr<Button> ProgramWidgets::NewImageButton(int64_t x, int64_t y, std::string_view image,
                                                       std::string_view pressedImage, std::string soundName) {
  // An empty name means no separate pressed image: null is passed on and no asset is looked up.
  std::shared_ptr<veskel::Image> pressed = pressedImage.empty() ? nullptr : env_.Images.AssetImage(pressedImage);
  return std::make_unique<WidgetButton>(
      ui::NewImageButton(env_, x, y, env_.Images.AssetImage(image), std::move(pressed), std::move(soundName)));
}

// The only factory for a widget here that does not need the environment.
std::unique_ptr<Label> ProgramWidgets::NewLabel(int64_t x, int64_t y) { return std::make_unique<WidgetLabel>(x, y); }

std::unique_ptr<Slider> ProgramWidgets::NewSlider(int64_t x, int64_t y, int64_t width, int64_t min, int64_t max,
                                                  int64_t value) {
  return std::make_unique<WidgetSlider>(ui::Slider(env_, x, y, width, min, max, value));
}

std::unique_ptr<SwitchButton> ProgramWidgets::NewSwitchButton(int64_t x, int64_t y, bool on) {
  return std::make_unique<WidgetSwitch>(ui::NewSwitchButton(env_, x, y, on));
}

// Takes the screen's width, not the popup's own; the caller chooses just the top and the height.
std::unique_ptr<Popup> ProgramWidgets::NewPopup(int64_t screenWidth, int64_t y, int64_t height) {
  return std::make_unique<WidgetPopup>(ui::NewPopup(env_, screenWidth, y, height));
}

std::unique_ptr<Credits> ProgramWidgets::NewCredits(bool china) {
  return std::make_unique<WidgetCredits>(ui::NewCredits(env_, china));
}

// The result is dereferenced directly, so the name must be that of an image the service can
// supply.
std::pair<int64_t, int64_t> ProgramWidgets::ImageSize(std::string_view image) {
  return env_.Images.AssetImage(image)->Size();
}

}  // namespace sceneimpl
