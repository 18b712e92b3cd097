// Selector: the row of the settings overlay, 480 pixels wide: a title on
// the left and, on the right, the chosen value between two arrow buttons
// that step through a fixed list of values (disabled at either end).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "internal/languagetag/languagetag.h"
#include "internal/ui2/button.h"
#include "internal/ui2/env.h"
#include "internal/ui2/label.h"
#include "internal/ui2/node.h"

namespace ui2 {

inline constexpr int64_t SelectorWidth = 480;

struct SelectorValue {
  // The shown text, drawn in Lang (the undetermined tag: the interface
  // language).
  std::string String;
  languagetag::Language Lang;
  // What the owner attaches: a language, a volume, a style, a flag.
  std::variant<std::monostate, languagetag::Language, int64_t, std::string, bool> Tag;
};

class Selector final : public ListItem {
 public:
  using OnIndexChanged = std::function<void(Selector&)>;

  Selector(const Selector&) = delete;
  Selector& operator=(const Selector&) = delete;

  // Stores the values, one label each; the index stays.
  void SetValues(std::vector<SelectorValue> values);
  // False, changing nothing, for an index outside the values or equal to
  // the current one; else sets it, runs the change handler and returns true.
  bool SetIndex(int64_t index);
  int64_t Index() const { return index_; }
  // The value at the index; none without values.
  const SelectorValue* SelectedValue() const;
  void SetValueString(size_t i, std::string_view text);
  void SetOnIndexChanged(OnIndexChanged f) { onIndexChanged_ = std::move(f); }
  void SetTitleText(std::string_view text) { titleLabel_.SetText(text); }
  void SetX(int64_t x) { x_ = x; }
  void SetY(int64_t y) { y_ = y; }
  // Force presses the left or right arrow (nothing when it is disabled).
  void ForcePressDecrement() { arrowLeft_.ForcePress(); }
  void ForcePressIncrement() { arrowRight_.ForcePress(); }
  const Button& ArrowLeft() const { return arrowLeft_; }
  const Button& ArrowRight() const { return arrowRight_; }

  int64_t X() const override { return x_; }
  int64_t Y() const override { return y_; }
  int64_t Width() const override { return SelectorWidth; }
  // Places its parts and enables the arrows for the index.
  void Update() override;
  // Places its parts at the row's place now (Update does it too).
  void UpdatePositions();
  bool HandleInput(int64_t offsetX, int64_t offsetY, int64_t screenWidth) override;
  void Draw(Canvas& target) override;

 private:
  friend std::unique_ptr<Selector> NewSelector(Env env);
  Selector(Env env, std::shared_ptr<veskel::Image> left, std::shared_ptr<veskel::Image> right);

  int64_t x_ = 0;
  int64_t y_ = 0;
  std::vector<SelectorValue> values_;
  int64_t index_ = 0;
  Label titleLabel_{0, 0};
  std::vector<Label> valueLabels_;
  Button arrowLeft_;
  Button arrowRight_;
  OnIndexChanged onIndexChanged_;
};

// A selector without values, its arrows the built-in "arrow_left" and
// "arrow_right", each drawn without blue while pressed.
std::unique_ptr<Selector> NewSelector(Env env);

}  // namespace ui2
