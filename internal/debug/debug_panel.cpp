/*
 * Runs the scrolling list of switches or variables. Each tick Update scrolls, then matches the
 * touch against the rows, then feeds typed digits to the item being edited; Draw lays out the same
 * rows from scrollY_. Values are read from the game whenever they are needed, and the panel itself
 * keeps just the scroll, touch, fold and typing state. Draw also records the screen height that
 * Scroll and Touch use on the next tick, so until the first Draw that height is 0.
 */
#include <charconv>
#include <cmath>

#include "base/fatal.h"
#include "internal/data/project.h"
#include "internal/debug/debug.h"
#include "internal/font/font.h"
#include "internal/input/input.h"
#include "internal/ui2/canvas.h"
#include "internal/ui2/nine_patch.h"
#include "veskel/image.h"

namespace debug {
namespace {

// Applied once a tick: a drag that ends at -20 a tick coasts on by -18, then -16.2, and so on
// until the speed falls below 0.01.
constexpr double VelocityDecay = 0.9;
// Compared with the movement since the last tick, not since the press began: 5 pixels still count
// as resting, 6 as a drag.
constexpr int64_t DragThreshold = 5;
constexpr int64_t RowInset = 10;
constexpr int64_t BoxHeight = 40;
// The value box of an item and its slots: the left arrow below x 380, the
// right one above 440, the value between.
constexpr int64_t ValueX = 360;
constexpr int64_t ValueWidth = 100;
constexpr int64_t ArrowWidth = 20;

enum BoxState { BoxPlain = 0, BoxLit = 1, BoxTouched = 2, BoxEditing = 3 };

// Both ends count, which is why callers pass the last pixel of a box (height or width less 1) as
// the upper limit.
bool Inside(int64_t v, int64_t low, int64_t high) { return v >= low && v <= high; }

}  // namespace

DebugPanel::DebugPanel(Env env, Game& game, DebugPanelType entityType)
    : env_(env), game_(game), entityType_(entityType) {}

// The type is checked here at each use, not in the constructor, so an unknown one stops the
// program at the first Update.
const std::vector<std::shared_ptr<data::VariableData>>& DebugPanel::Entities() const {
  if (entityType_ == DebugPanelTypeSwitch) return game_.System().Switches;
  if (entityType_ == DebugPanelTypeVariable) return game_.System().Variables;
  base::Fatalf("Update: invalid entityType %s", entityType_);
}

bool DebugPanel::IsFolded(size_t group) const {
  auto it = folded_.find(group);
  return it != folded_.end() ? it->second : Entities()[group]->IsFolded;
}

// Tops are floored, not truncated, so rows stay 50 apart across zero: at scroll -20.5 the first
// two are -21 and 29, where truncation would give -20 and 29.
std::vector<DebugPanel::Row> DebugPanel::Rows() const {
  std::vector<Row> rows;
  const auto& groups = Entities();
  double top = scrollY_;
  for (size_t g = 0; g < groups.size(); g++) {
    rows.push_back({static_cast<int64_t>(std::floor(top)), g, std::nullopt});
    top += RowHeight;
    if (IsFolded(g)) continue;
    for (size_t i = 0; i < groups[g]->Items.size(); i++) {
      rows.push_back({static_cast<int64_t>(std::floor(top)), g, i});
      top += RowHeight;
    }
  }
  return rows;
}

base::Result<> DebugPanel::Update() {
  const std::vector<Row> rows = Rows();
  // Touch builds its own rows after this, since scrolling has moved them. A group folded there
  // changes the count used here from the next tick on.
  Scroll(static_cast<int64_t>(rows.size()));
  if (base::Result<> touched = Touch(); !touched) return touched;
  return EnterNumber();
}

void DebugPanel::Scroll(int64_t rowCount) {
  input::State& in = env_.Input;
  const double wheel = in.Wheel().second;
  if (std::abs(wheel) > 0.01) {
    velocity_ = 4 * wheel;
    scrollY_ += velocity_;
  } else {
    const int64_t y = in.Position().second;
    // A new press stops any coasting and fixes the points that the drag is measured from.
    if (in.Triggered()) {
      velocity_ = 0;
      prevScrollY_ = scrollY_;
      touchStartY_ = prevTouchY_ = y;
      moved_ = false;
    }
    if (!in.Pressed()) {
      scrollY_ += velocity_;
    } else {
      // Measured from the start of the press, so the list stays under the finger: from y 380 to
      // 280 it moves by -100 in all.
      scrollY_ = static_cast<double>(y - touchStartY_) + prevScrollY_;
      if (std::abs(y - prevTouchY_) > DragThreshold) {
        moved_ = true;
        velocity_ = static_cast<double>(y - prevTouchY_);
      }
    }
    prevTouchY_ = y;
  }
  velocity_ *= VelocityDecay;
  if (std::abs(velocity_) < 0.01) velocity_ = 0;
  // One row more than the list has, so it ends 50 above the bottom: 17 rows on a height of 600
  // stop at -300.
  const double lowest = static_cast<double>(screenHeight_ - (rowCount + 1) * RowHeight);
  if (scrollY_ < lowest) scrollY_ = lowest;
  // Must come after the lower limit. For a list that fits, that limit is positive (7 rows on 600
  // give 200), and this line brings the list back to 0.
  if (scrollY_ > 0) scrollY_ = 0;
}

base::Result<> DebugPanel::Touch() {
  touchingGroup_.reset();
  touchingEntityID_.reset();
  // moved_ stays set until the next press, so the release that ends a drag does not act on the row
  // under it.
  if (velocity_ != 0 || moved_) return {};
  input::State& in = env_.Input;
  const bool pressed = in.Pressed(), released = in.Released();
  if (!pressed && !released) return {};
  const auto [x, y] = in.Position();
  const bool isSwitch = entityType_ == DebugPanelTypeSwitch;
  for (const Row& row : Rows()) {
    if (!Inside(row.Top + RowInset, -40, screenHeight_)) continue;
    // Just the 40-pixel box takes touches, not the gap of 10 above it: a row at 50 answers to y 60
    // to 99.
    if (!Inside(y, row.Top + RowInset, row.Top + RowHeight - 1)) continue;
    const data::VariableData& group = *Entities()[row.Group];
    if (!row.Item) {
      if (!Inside(x, 20, 479)) continue;
      if (pressed) touchingGroup_ = row.Group;
      if (released) {
        env_.Sound.PlaySE("system/click", 0.1);
        folded_[row.Group] = !IsFolded(row.Group);
      }
      return {};
    }
    if (!Inside(x, ValueX, ValueX + ValueWidth - 1)) continue;
    const int64_t id = group.Items[*row.Item]->ID;
    // x 360 to 379 is slot 0, 380 to 440 slot 1, 441 to 459 slot 2. The slot is kept after the
    // touch ends, as Draw needs it to show the edited value.
    touchingSlot_ = x < ValueX + ArrowWidth ? 0 : x > ValueX + ValueWidth - ArrowWidth ? 2 : 1;
    if (pressed) touchingEntityID_ = id;
    if (!released) return {};
    if (isSwitch) {
      base::Result<bool> on = game_.SwitchValue(id);
      if (!on) return base::Fail(on.error());
      if (base::Result<> set = game_.SetSwitchValue(id, !*on); !set) return set;
      env_.Sound.PlaySE("system/click", 0.1);
      return {};
    }
    base::Result<int64_t> value = game_.VariableValue(id);
    if (!value) return base::Fail(value.error());
    if (touchingSlot_ == 1) {
      editingEntityID_ = id;
      // The false flag makes the first digit typed replace the shown value instead of extending
      // it.
      numberInput_ = {*value, std::to_string(*value), false};
      return {};
    }
    // Wrapping, as number variables do.
    const int64_t step = touchingSlot_ == 0 ? -1 : 1;
    // Added as unsigned because signed overflow is undefined: the largest value plus 1 becomes the
    // smallest.
    if (base::Result<> set = game_.SetVariableValue(id, static_cast<int64_t>(static_cast<uint64_t>(*value) + step));
        !set) {
      return set;
    }
    env_.Sound.PlaySE("system/click", 0.1);
    return {};
  }
  return {};
}

base::Result<> DebugPanel::EnterNumber() {
  if (!editingEntityID_) return {};
  // A press anywhere ends the editing. Nothing is left to store, since the value is written on
  // each tick.
  if (env_.Input.Triggered()) {
    editingEntityID_.reset();
    return {};
  }
  for (char32_t c : env_.Typed.TypedChars()) {
    // A minus drops what was typed so far and starts a new number.
    if (c == U'-') {
      numberInput_.EditingText.assign(1, '-');
      numberInput_.WaitForNextChar = true;
    } else if (c >= U'0' && c <= U'9') {
      const char digit = static_cast<char>('0' + (c - U'0'));
      if (numberInput_.WaitForNextChar) {
        numberInput_.EditingText.push_back(digit);
      } else {
        numberInput_.EditingText.assign(1, digit);
        numberInput_.WaitForNextChar = true;
      }
    }
  }
  // A text that is no number yet ("-", or past the range) keeps the value.
  const std::string& text = numberInput_.EditingText;
  int64_t value = 0;
  const std::from_chars_result r = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end check demands that the whole text was read. After "42", a "-" fails to parse and 42
  // stays; a following 5 makes it -5.
  if (r.ec == std::errc() && r.ptr == text.data() + text.size()) numberInput_.Value = value;
  // Written even when nothing was typed, so a change the game makes to this variable meanwhile is
  // overwritten.
  return game_.SetVariableValue(*editingEntityID_, numberInput_.Value);
}

void DebugPanel::DrawBox(ui2::Canvas& screen, int64_t x, int64_t y, int64_t width, int64_t height,
                         std::string_view text, int64_t inset, int state) {
  const std::shared_ptr<veskel::Image> frame = env_.Images.AssetImage(
      state == BoxPlain ? "system/common/9patch_frame_off.png" : "system/common/9patch_frame_on.png");
  veskel::GeoM geoM;
  geoM.Translate(static_cast<double>(x), static_cast<double>(y));
  veskel::ColorM colorM;
  if (state == BoxTouched) colorM.Scale(1, 1, 0, 1);
  if (state == BoxEditing) colorM.Scale(1, 0.7, 0, 1);
  ui2::DrawNinePatches(screen, *frame, width, height, &geoM, &colorM);
  font::DrawTextOptions op;
  op.Scale = 1;
  op.Color = veskel::RGBA64{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
  screen.DrawText(text, x + inset, y + 10, op);
}

void DebugPanel::Draw(ui2::Canvas& screen) {
  screenHeight_ = screen.Size().second;
  const bool isSwitch = entityType_ == DebugPanelTypeSwitch;
  for (const Row& row : Rows()) {
    if (!Inside(row.Top, -40, screenHeight_)) continue;
    const int64_t y = row.Top + RowInset;
    const data::VariableData& group = *Entities()[row.Group];
    if (!row.Item) {
      // An empty optional equals no group, so without a touch the header is drawn lit.
      DrawBox(screen, 20, y, 440, BoxHeight, group.Name, 20, touchingGroup_ == row.Group ? BoxTouched : BoxLit);
      continue;
    }
    const data::VariableItem& item = *group.Items[*row.Item];
    DrawBox(screen, 40, y, 420, BoxHeight, item.Name, 20, BoxPlain);
    const bool touched = touchingEntityID_ == item.ID;
    if (isSwitch) {
      // An id the game refuses is drawn as OFF, or as 0 for a variable; Draw has no way to return
      // the error.
      const bool on = game_.SwitchValue(item.ID).value_or(false);
      DrawBox(screen, ValueX, y, ValueWidth, BoxHeight, on ? "ON" : "OFF", 45,
              touched ? BoxTouched : on ? BoxLit : BoxPlain);
      continue;
    }
    const bool editing = editingEntityID_ == item.ID && touchingSlot_ == 1;
    const std::string value = editing ? numberInput_.EditingText
                                      : std::to_string(game_.VariableValue(item.ID).value_or(0));
    // The value box spans the full width and is drawn first; the arrow boxes then cover its two
    // ends, at 360 and 440.
    DrawBox(screen, ValueX, y, ValueWidth, BoxHeight, value, 45,
            editing ? BoxEditing : touched && touchingSlot_ == 1 ? BoxTouched : BoxPlain);
    DrawBox(screen, ValueX, y, ArrowWidth, BoxHeight, "◀", 4, touched && touchingSlot_ == 0 ? BoxTouched : BoxPlain);
    DrawBox(screen, ValueX + ValueWidth - ArrowWidth, y, ArrowWidth, BoxHeight, "▶", 4,
            touched && touchingSlot_ == 2 ? BoxTouched : BoxPlain);
  }
}

}  // namespace debug
