/*
 * Moves a focus over a list of items by keys and draws a three-piece bar behind the focused one.
 * HandleInput settles the focus first: pointer use clears it, a direction key restores it, a
 * repeat moves it, and the items are offered the input only when no key was used up that way.
 * Drawing follows the same index_, through which the bar finds the item it lights.
 */
#include "internal/ui2/list.h"

#include <algorithm>
#include <array>

#include "internal/input/input.h"
#include "internal/ui2/canvas.h"
#include "veskel/image.h"

namespace ui2 {
namespace {

constexpr int64_t BarColumns = 241;
constexpr int64_t BarRows = 3;
constexpr int64_t BarPeak = 96;
constexpr int64_t BarRise = 120;
// The left piece, one centre column and the right piece take 120 + 1 + 119 = 240 columns; column
// 0, which stays unused, completes the strip's 241.
constexpr int64_t LeftPieceWidth = 120;
constexpr int64_t RightPieceWidth = 119;
// The bar reaches this far beyond the item on each side, and above it.
constexpr int64_t BarOverhang = 64;
constexpr int64_t BarAbove = 8;
constexpr double BarHeight = 48;

// The bar's value (all four channels, premultiplied) in column i.
uint8_t BarValue(int64_t i) {
  // Integer division rounds down: column 119 gives 96 * 119 / 120 = 95, while column 121 still has
  // 96, because 96 * 1 / 120 is 0.
  if (i < BarRise) return static_cast<uint8_t>(BarPeak * i / BarRise);
  if (i == BarRise) return BarPeak;
  return static_cast<uint8_t>(BarPeak - BarPeak * (i - BarRise) / BarRise);
}

std::shared_ptr<veskel::Image> NewBarStrip() {
  std::vector<uint8_t> pix(static_cast<size_t>(BarColumns * BarRows * 4));
  for (int64_t j = 0; j < BarRows; j++) {
    for (int64_t i = 0; i < BarColumns; i++) {
      std::fill_n(pix.begin() + (j * BarColumns + i) * 4, 4, BarValue(i));
    }
  }
  auto strip = veskel::NewImage(BarColumns, BarRows);
  strip->ReplacePixels(pix);
  return strip;
}

}  // namespace

// defaultIndex_ is declared before items_, so it is clamped while the parameter still holds the
// items; after the move there would be nothing to clamp against.
List::List(Env env, std::vector<ListItem*> items, int64_t defaultIndex)
    : env_(env), defaultIndex_(items.empty() ? -1 : std::clamp<int64_t>(defaultIndex, 0, static_cast<int64_t>(items.size()) - 1)),
      items_(std::move(items)) {
  if (env_.Input.IsLastDeviceKeys()) index_ = defaultIndex_;
}

bool List::HandleInput(int64_t offsetX, int64_t offsetY, int64_t screenWidth) {
  input::State& in = env_.Input;
  if (index_ != -1 && !in.IsLastDeviceKeys()) index_ = -1;
  const bool up = in.KeyPressed(input::KeyTypeUp), down = in.KeyPressed(input::KeyTypeDown);
  const bool left = in.KeyPressed(input::KeyTypeLeft), right = in.KeyPressed(input::KeyTypeRight);
  const bool upRepeating = in.KeyRepeatingPressed(input::KeyTypeUp);
  const bool downRepeating = in.KeyRepeatingPressed(input::KeyTypeDown);
  // Restoring the focus uses up the key, so a first "down" lands on the default item and not on
  // the one after it.
  if ((up || down || left || right) && index_ < 0 && defaultIndex_ >= 0) {
    index_ = defaultIndex_;
    env_.Sound.PlaySE("system/cursor", 1);
    return true;
  }
  if ((upRepeating || downRepeating) && !left && !right && index_ >= 0) {
    if (upRepeating) {
      // At either end the key is not used up and goes on to the items below.
      if (index_ > 0) {
        index_--;
        env_.Sound.PlaySE("system/cursor", 1);
        return true;
      }
    } else if (index_ < ItemsNum() - 1) {
      index_++;
      env_.Sound.PlaySE("system/cursor", 1);
      return true;
    }
  }
  for (ListItem* item : items_) {
    if (item->HandleInput(offsetX, offsetY, screenWidth)) return true;
  }
  return false;
}

void List::Update() {
  for (ListItem* item : items_) item->Update();
}

void List::DrawFocusBar(Canvas& target) {
  const ListItem* item = SelectedItem();
  if (!item) return;
  if (!bar_) bar_ = NewBarStrip();
  const double x = static_cast<double>(item->X()), y = static_cast<double>(item->Y() - BarAbove);
  const double w = static_cast<double>(item->Width());
  const double lw = LeftPieceWidth, rw = RightPieceWidth;
  std::array<veskel::CellDraw, 3> pieces;
  pieces[0].Cell = {1, 1, 1 + LeftPieceWidth, 2};
  pieces[0].Options.GeoM.Scale(1, BarHeight);
  pieces[0].Options.GeoM.Translate(x - BarOverhang, y);
  pieces[1].Cell = {1 + LeftPieceWidth, 1, 2 + LeftPieceWidth, 2};
  // For an item 480 wide the centre stretches to 480 - 120 - 119 + 128 = 369, so the pieces
  // together span 608: the item and 64 on each side.
  pieces[1].Options.GeoM.Scale(w - lw - rw + 2 * BarOverhang, BarHeight);
  pieces[1].Options.GeoM.Translate(x + lw - BarOverhang, y);
  pieces[2].Cell = {2 + LeftPieceWidth, 1, BarColumns, 2};
  pieces[2].Options.GeoM.Scale(1, BarHeight);
  pieces[2].Options.GeoM.Translate(x + w - rw + BarOverhang, y);
  // The bar follows its item to the mirrored side in right-to-left
  // languages.
  for (veskel::CellDraw& piece : pieces) MirrorPicture(piece.Options.GeoM, target.Size().first, false, 0, 0);
  target.DrawImageCells(*bar_, pieces);
}

void List::Draw(Canvas& target) {
  DrawFocusBar(target);
  for (ListItem* item : items_) item->Draw(target);
}

}  // namespace ui2
