/*
 * Stands in for the portrait widgets: each factory hands the widget to its caller and keeps a raw
 * pointer in a list. A test picks a widget from there and sets a pending action, which the widget
 * carries out through its callback when next polled. The lists own nothing, so a pointer is good
 * only while the caller keeps the widget.
 */
#include "internal/sceneimpl/testing/scripted_widgets.h"

#include "internal/data/project.h"

namespace sceneimpl::testing {

// The offsets are recorded even without a tap. A tap on a hidden or disabled button stays pending
// until the button can take it.
bool ScriptedButton::HandleInput(int64_t offsetX, int64_t offsetY, int64_t) {
  OffsetX = offsetX;
  OffsetY = offsetY;
  if (!Tapped || !Visible || Disabled) return false;
  // Cleared before the callback, so that handling input again from inside it does not press twice.
  Tapped = false;
  if (OnPressed) OnPressed();
  return true;
}

// One event per update, the drag first: with DragTo 70 and ReleaseNext both set, the first update
// reports 70 as changed and the second reports 70 as released. DragTo is not held to Min and Max.
void ScriptedSlider::Update(int64_t) {
  if (DragTo) {
    CurrentValue = *DragTo;
    DragTo.reset();
    if (OnValueChanged) OnValueChanged(CurrentValue);
    return;
  }
  if (ReleaseNext) {
    ReleaseNext = false;
    if (OnReleased) OnReleased(CurrentValue);
  }
}

void ScriptedSwitch::Update(int64_t) {
  if (!ToggleNext || !IsVisible) return;
  ToggleNext = false;
  On = !On;
  if (OnToggled) OnToggled(On);
}

// A visible popup takes the input even when no button does. Buttons after the one that acts are
// not polled.
bool ScriptedPopup::HandleInput(int64_t offsetX, int64_t offsetY, int64_t screenWidth) {
  if (!IsVisible) return false;
  for (Button* b : Buttons) {
    if (b->HandleInput(offsetX + X, offsetY + Y, screenWidth)) break;
  }
  return true;
}

void ScriptedCredits::SetData(const data::Credits& credits) { Sections = credits.Sections.size(); }

std::unique_ptr<Button> ScriptedWidgets::NewTextButton(int64_t x, int64_t y, int64_t width, int64_t height,
                                                       std::string soundName) {
  auto b = std::make_unique<ScriptedButton>();
  b->X = x;
  b->Y = y;
  b->Width = width;
  b->Height = height;
  b->Sound = std::move(soundName);
  Buttons.push_back(b.get());
  return b;
}

std::unique_ptr<Button> ScriptedWidgets::NewImageButton(int64_t x, int64_t y, std::string_view image, std::string_view,
                                                        std::string soundName) {
  std::unique_ptr<Button> b = NewTextButton(x, y, 24, 24, std::move(soundName));
  // NewTextButton has just appended this button, so it is the last in the list.
  Buttons.back()->Image = image;
  return b;
}

std::unique_ptr<Label> ScriptedWidgets::NewLabel(int64_t x, int64_t y) {
  auto l = std::make_unique<ScriptedLabel>();
  l->X = x;
  l->Y = y;
  Labels.push_back(l.get());
  return l;
}

std::unique_ptr<Slider> ScriptedWidgets::NewSlider(int64_t x, int64_t y, int64_t width, int64_t min, int64_t max,
                                                   int64_t value) {
  auto s = std::make_unique<ScriptedSlider>();
  s->X = x;
  s->Y = y;
  s->Width = width;
  s->Min = min;
  s->Max = max;
  s->CurrentValue = value;
  Sliders.push_back(s.get());
  return s;
}

std::unique_ptr<SwitchButton> ScriptedWidgets::NewSwitchButton(int64_t x, int64_t y, bool on) {
  auto s = std::make_unique<ScriptedSwitch>();
  s->X = x;
  s->Y = y;
  s->On = on;
  Switches.push_back(s.get());
  return s;
}

std::unique_ptr<Popup> ScriptedWidgets::NewPopup(int64_t screenWidth, int64_t y, int64_t height) {
  auto p = std::make_unique<ScriptedPopup>();
  // Centres a width of 152 in a third of the screen width: 480 gives 160, then 8 to spare, so X is
  // 4.
  p->X = (screenWidth / 3 - 152) / 2;
  p->Y = y;
  p->Height = height;
  Popups.push_back(p.get());
  return p;
}

std::unique_ptr<Credits> ScriptedWidgets::NewCredits(bool china) {
  auto c = std::make_unique<ScriptedCredits>();
  c->China = china;
  MadeCredits.push_back(c.get());
  return c;
}

ScriptedButton* ScriptedWidgets::Find(std::string_view text) const {
  // Newest first, by the text held now, so a relabelled button is found under its new caption.
  // Each pointer passed on the way is read and must still be alive.
  for (auto it = Buttons.rbegin(); it != Buttons.rend(); ++it) {
    if ((*it)->Text == text) return *it;
  }
  return nullptr;
}

ScriptedLabel* ScriptedWidgets::FindLabel(std::string_view text) const {
  for (auto it = Labels.rbegin(); it != Labels.rend(); ++it) {
    if ((*it)->Text == text) return *it;
  }
  return nullptr;
}

void ScriptedWidgets::Forget() {
  Buttons.clear();
  Labels.clear();
  Sliders.clear();
  Switches.clear();
  Popups.clear();
  MadeCredits.clear();
}

}  // namespace sceneimpl::testing
