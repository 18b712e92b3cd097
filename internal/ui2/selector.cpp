/*
 * Steps through a list of values with two arrow buttons. The arrows and outside callers alike
 * change the index through SetIndex, which checks the range and runs the change handler. SetValues
 * and SetValueString keep values_ and valueLabels_ in step, one label for each value, and Draw
 * shows the label at the index. Update places the parts and disables an arrow that has nowhere to
 * go.
 */
#include "internal/ui2/selector.h"

#include "veskel/image.h"

namespace ui2 {
namespace {

constexpr double SelectorTextScale = 2;
// Halfway between the left arrow's x, 240, and the row's right edge, 480.
constexpr int64_t ValueCentre = 360;
constexpr int64_t LeftArrowX = 240;
constexpr int64_t ArrowY = 2;

// The arrow without its blue channel: its look while pressed.
std::shared_ptr<veskel::Image> PressedArrow(const veskel::Image& arrow) {
  auto [w, h] = arrow.Size();
  auto pressed = veskel::NewImage(w, h);
  veskel::DrawImageOptions op;
  op.ColorM.Scale(1, 1, 0, 1);
  pressed->DrawImage(arrow, &op);
  return pressed;
}

}  // namespace

Selector::Selector(Env env, std::shared_ptr<veskel::Image> left, std::shared_ptr<veskel::Image> right)
    : arrowLeft_(NewImageButton(env, 0, 0, left, PressedArrow(*left), "system/cursor")),
      arrowRight_(NewImageButton(env, 0, 0, right, PressedArrow(*right), "system/cursor")) {
  titleLabel_.SetScale(SelectorTextScale);
  // The handlers capture this, so the selector must stay at one address; the deleted copying sees
  // to that.
  arrowLeft_.SetOnPressed([this](Button&) { SetIndex(index_ - 1); });
  arrowRight_.SetOnPressed([this](Button&) { SetIndex(index_ + 1); });
}

std::unique_ptr<Selector> NewSelector(Env env) {
  return std::unique_ptr<Selector>(
      new Selector(env, env.Images.BuiltInImage("arrow_left"), env.Images.BuiltInImage("arrow_right")));
}

void Selector::SetValues(std::vector<SelectorValue> values) {
  values_ = std::move(values);
  valueLabels_.clear();
  for (const SelectorValue& value : values_) {
    Label& label = valueLabels_.emplace_back(0, 0);
    label.SetText(value.String);
    label.SetLang(value.Lang);
    label.SetTextAlign(TextAlignCenter);
    label.SetScale(SelectorTextScale);
  }
}

bool Selector::SetIndex(int64_t index) {
  if (index < 0 || index >= static_cast<int64_t>(values_.size()) || index == index_) return false;
  // Set before the handler runs, so that SelectedValue gives the handler the new value.
  index_ = index;
  if (onIndexChanged_) onIndexChanged_(*this);
  return true;
}

const SelectorValue* Selector::SelectedValue() const {
  if (index_ < 0 || index_ >= static_cast<int64_t>(values_.size())) return nullptr;
  return &values_[static_cast<size_t>(index_)];
}

void Selector::SetValueString(size_t i, std::string_view text) {
  if (i >= values_.size()) return;
  // The tag stays and the change handler is not run, so texts can be renewed without reporting a
  // change.
  values_[i].String = text;
  valueLabels_[i].SetText(text);
}

void Selector::UpdatePositions() {
  titleLabel_.SetX(x_);
  titleLabel_.SetY(y_);
  for (Label& label : valueLabels_) {
    label.SetX(x_ + ValueCentre);
    label.SetY(y_);
  }
  arrowLeft_.SetX(x_ + LeftArrowX);
  arrowLeft_.SetY(y_ + ArrowY);
  arrowRight_.SetX(x_ + SelectorWidth - arrowRight_.Width());
  arrowRight_.SetY(y_ + ArrowY);
}

void Selector::Update() {
  UpdatePositions();
  if (index_ <= 0) {
    arrowLeft_.Disable();
  } else {
    arrowLeft_.Enable();
  }
  // The cast comes before the subtraction: without values the last index is then -1 and both
  // arrows are disabled, where an unsigned size would wrap.
  if (index_ >= static_cast<int64_t>(values_.size()) - 1) {
    arrowRight_.Disable();
  } else {
    arrowRight_.Enable();
  }
}

bool Selector::HandleInput(int64_t offsetX, int64_t offsetY, int64_t screenWidth) {
  if (arrowLeft_.HandleInput(offsetX, offsetY, screenWidth)) return true;
  return arrowRight_.HandleInput(offsetX, offsetY, screenWidth);
}

void Selector::Draw(Canvas& target) {
  titleLabel_.DrawAsChild(target, 0, 0);
  if (index_ >= 0 && index_ < static_cast<int64_t>(valueLabels_.size())) {
    valueLabels_[static_cast<size_t>(index_)].DrawAsChild(target, 0, 0);
  }
  arrowLeft_.Draw(target);
  arrowRight_.Draw(target);
}

}  // namespace ui2
