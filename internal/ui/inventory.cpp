/*
 * Runs and draws a paged strip of item slots with an info or back button at its corner. The owner
 * sets list, IDs and mode, then calls Update, which refreshes label and button and gives the frame
 * to either the key path or the pointer path. Both report a chosen slot through PressSlot and
 * change no ID, so a choice shows once the owner hands one back. The strip stands at scrollX_ plus
 * dragX_, the sum that hit tests and drawing both read.
 */
#include "internal/ui/inventory.h"

#include <algorithm>
#include <cstdlib>

#include "internal/data/table.h"
#include "internal/data/texts.h"
#include "internal/input/input.h"
#include "internal/lang/lang.h"
#include "internal/ui/units.h"
#include "internal/ui2/canvas.h"
#include "veskel/image.h"

namespace ui {
namespace {

// The strip's first slot, in units from the bar's x.
constexpr int64_t StripX = FrameXMargin + FrameXPadding;
// An empty slot's ID, which no active item has.
constexpr int64_t EmptySlotID = -2;

// Scroll runs negative: page 1 rests at -345. Six slots take 342 pixels, so slot 6 then starts at
// unit 38, where slot 0 had 39.
int64_t CalcScrollX(int64_t page) { return -PageScrollWidth * page; }

std::shared_ptr<veskel::Image> Footer(Env env, std::string_view name) {
  return env.Images.AssetImage("system/footer/" + std::string(name) + ".png");
}

}  // namespace

// Both buttons take the same corner, and the mode decides which is drawn. The info button starts
// disabled because no item is active yet.
Inventory::Inventory(Env env, int64_t x, int64_t y, bool showItemName)
    : env_(env),
      x_(x),
      y_(y),
      showItemName_(showItemName),
      itemLabel_(NewLabel(x + 80, y + 28)),
      infoButton_(NewImageButton(env, x, y, Footer(env, "info_button_off"), Footer(env, "info_button_on"),
                                 std::string(SoundClick))),
      backButton_(NewImageButton(env, x, y, Footer(env, "back_button"), Footer(env, "back_button_on"),
                                 std::string(SoundCancel))),
      bgPanel_(NewImageView(x - 7, y, 1, Footer(env, "panel"))),
      frameCover_(NewImageView(x + FrameXMargin, y + 4, 1, Footer(env, "inventory_mask"))),
      frameBase_(NewImageView(x + FrameXMargin, y + 4, 1, Footer(env, "inventory_bg"))),
      activeCardSlot_(Footer(env, "item_holder_active")),
      combineCardSlot_(Footer(env, "item_holder_selected")),
      cardSlot_(Footer(env, "item_holder")),
      activeDot_(Footer(env, "dot_on")),
      dot_(Footer(env, "dot_off")) {
  itemLabel_.Scale = 1.5;
  itemLabel_.Color = {0x3b, 0x58, 0x48, 0xff};
  itemLabel_.TextAlign = TextAlignCenter;
  infoButton_.DisabledImage = Footer(env, "info_button_disabled");
  infoButton_.Disable();
  // The strip, the slots and the active item's icon over the info button
  // are never mirrored; a mirrored button would lie over the slots and a
  // tap there would press both.
  infoButton_.SetMirrorOnRTL(false);
  backButton_.SetMirrorOnRTL(false);
}

std::unique_ptr<Inventory> NewInventory(Env env, int64_t x, int64_t y, bool showItemName) {
  return std::make_unique<Inventory>(env, x, y, showItemName);
}

// The entries must not be null, since each is dereferenced. The page check comes before the copy
// because it compares the old list with the new one. The target page is reset too, or a glide
// under way would carry the strip off again.
void Inventory::SetItems(std::span<const std::shared_ptr<const data::Item>> items) {
  const auto first = static_cast<size_t>(ItemPerPageCount * pageIndex_);
  if (first >= items.size() || (first < items_.size() && items_[first].ID != items[first]->ID)) {
    pageIndex_ = 0;
    targetPageIndex_ = 0;
    scrollX_ = 0;
  }
  items_.resize(items.size());
  for (size_t i = 0; i < items.size(); i++) {
    items_[i].ID = items[i]->ID;
    items_[i].Name = items[i]->Name;
    items_[i].Icon = items[i]->Icon;
  }
}

void Inventory::SetOnActiveItemPressed(OnBarPressed f) {
  // The lambda holds this, which stays valid because a bar can be neither copied nor moved.
  infoButton_.SetOnPressed([this, f = std::move(f)](Button&) {
    if (f) f(*this);
  });
}

void Inventory::SetOnBackPressed(OnBarPressed f) {
  backButton_.SetOnPressed([this, f = std::move(f)](Button&) {
    if (f) f(*this);
  });
}

// Rounds up: 7 items give (7 + 5) / 6 = 2 pages. An empty list still has one, so that empty
// holders are drawn.
int64_t Inventory::PageCount() const {
  const auto n = static_cast<int64_t>(items_.size());
  return std::max<int64_t>(1, (n + ItemPerPageCount - 1) / ItemPerPageCount);
}

int64_t Inventory::IndexOf(int64_t id) const {
  for (size_t i = 0; i < items_.size(); i++) {
    if (items_[i].ID == id) return static_cast<int64_t>(i);
  }
  return -1;
}

// A pick of 0 means none; a pick that is not in the list falls back to the active item.
int64_t Inventory::KeyStepIndex() const {
  const int64_t picked = mode_ == PreviewMode && combineItemID_ != 0 ? IndexOf(combineItemID_) : -1;
  return picked >= 0 ? picked : ActiveIndex();
}

const InventoryItem* Inventory::ActiveItem() const {
  const int64_t i = ActiveIndex();
  return i < 0 ? nullptr : &items_[static_cast<size_t>(i)];
}

bool Inventory::IsTouchingScroll(int64_t px, int64_t py) const {
  const int64_t left = TileScale * (x_ + StripX), top = TileScale * y_;
  return left <= px && px < left + TileScale * ScrollBarWidth && top <= py && py < top + TileScale * ScrollBarHeight;
}

// Takes the scroll off in pixels: on page 1, with x_ 0, pixel 251 gives (251 + 345 - 117) / 57 =
// 8. A negative d is refused first, as division truncates toward zero and would call -20 slot 0.
// The index may lie past the list's end.
int64_t Inventory::SlotIndexAt(int64_t px, int64_t py) const {
  const int64_t d = px - (TileScale * x_ + scrollX_ + dragX_) - TileScale * StripX;
  const int64_t rowY = py - TileScale * FrameYPadding;
  if (d < 0 || rowY < TileScale * y_ || rowY >= TileScale * (y_ + ItemSize)) return -1;
  return d / (TileScale * ItemSize);
}

void Inventory::PressSlot(int64_t index) {
  if (onSlotPressed_) onSlotPressed_(*this, index);
}

void Inventory::Update(const data::Texts& texts, int64_t screenWidth) {
  if (!visible_) return;
  const InventoryItem* active = ActiveItem();
  itemLabel_.Text = showItemName_ && active ? std::string(texts.Get(lang::Get(), active->Name)) : std::string();
  if (activeItemID_ == 0) {
    infoButton_.Disable();
  } else {
    infoButton_.Enable();
  }
  if (env_.Input.IsLastDeviceKeys()) {
    UpdateKeys();
    return;
  }
  UpdatePointer(screenWidth);
}

void Inventory::UpdatePointer(int64_t screenWidth) {
  const input::State& in = env_.Input;
  auto [px, py] = in.Position();
  // A press above the bar is only noted; the release must come there as well. This precedes the
  // disabled_ check, so a disabled bar still reports it.
  if (py < TileScale * y_) {
    if (in.Triggered()) {
      prepareToCancel_ = true;
      return;
    }
    if (prepareToCancel_ && in.Released() && onOutsidePressed_) onOutsidePressed_(*this);
  }
  if (in.Released()) prepareToCancel_ = false;
  if (disabled_) return;

  const bool touching = IsTouchingScroll(px, py);
  if (in.Triggered() && touching) {
    pressStartX_ = px;
    pressStartIndex_ = SlotIndexAt(px, py);
    autoScrolling_ = false;
    dragging_ = true;
  }
  // Clearing the start index keeps the release of a drag from pressing a slot. Off the strip
  // dragX_ keeps its last value.
  if (dragging_ && std::abs(px - pressStartX_) > ScrollDragThreshold && touching) {
    scrolling_ = true;
    dragX_ = px - pressStartX_;
    pressStartIndex_ = -1;
  }
  if (in.Released()) {
    if (!scrolling_ && touching) {
      const int64_t index = SlotIndexAt(px, py);
      if (index == pressStartIndex_ && index >= 0 && index < static_cast<int64_t>(items_.size())) PressSlot(index);
    }
    pressStartIndex_ = -1;
    targetPageIndex_ = pageIndex_;
    if (dragX_ > SnapDragX && pageIndex_ > 0) targetPageIndex_ = pageIndex_ - 1;
    if (dragX_ < -SnapDragX && pageIndex_ < PageCount() - 1) targetPageIndex_ = pageIndex_ + 1;
    autoScrolling_ = true;
    // Folds the drag into the scroll, so that the glide below starts where the strip is seen, in
    // this same frame.
    scrollX_ += dragX_;
    dragX_ = 0;
    dragging_ = false;
    scrolling_ = false;
  }

  // The buttons read their input before the mode switches the back button, which therefore first
  // answers one frame after a mode change.
  infoButton_.HandleInput(0, 0, screenWidth);
  backButton_.HandleInput(0, 0, screenWidth);
  if (mode_ == DefaultMode) {
    backButton_.Disable();
  } else {
    backButton_.Enable();
  }

  if (autoScrolling_) {
    const int64_t target = CalcScrollX(targetPageIndex_);
    const int64_t diff = target - scrollX_;
    // Less than one step away it lands exactly and cannot swing around the target. The page, and
    // with it the lit dot, changes only on landing.
    if (std::abs(diff) < AutoScrollSpeed) {
      scrollX_ = target;
      pageIndex_ = targetPageIndex_;
      autoScrolling_ = false;
    } else {
      scrollX_ += diff > 0 ? AutoScrollSpeed : -AutoScrollSpeed;
    }
  }
}

void Inventory::UpdateKeys() {
  input::State& in = env_.Input;
  // In the preview mode the steps run from the pick, so that each item can
  // be picked in turn; what a press on the previewed item itself does is
  // the owner's (the map scene drops the pick).
  const int64_t k = KeyStepIndex();
  if (in.KeyTriggered(input::KeyTypeLeft) && k > 0) {
    PressSlot(k - 1);
    pageIndex_ = (k - 1) / ItemPerPageCount;
    scrollX_ = CalcScrollX(pageIndex_);
  }
  // With nothing active k is -1, so right chooses slot 0. The cast keeps an empty list at -1 too;
  // an unsigned 0 - 1 would wrap.
  if (in.KeyTriggered(input::KeyTypeRight) && k < static_cast<int64_t>(items_.size()) - 1) {
    PressSlot(k + 1);
    pageIndex_ = (k + 1) / ItemPerPageCount;
    scrollX_ = CalcScrollX(pageIndex_);
  }
  // In the preview mode the info button lies hidden under the back button
  // and "action" belongs to the open item preview, which uses the item.
  if (mode_ != DefaultMode) return;
  if (in.KeyTriggered(input::KeyTypeAction)) infoButton_.Press();
  if (in.KeyReleased(input::KeyTypeAction)) infoButton_.Release();
}

// Translate precedes Scale, so that the position is scaled from units as well as the size.
void Inventory::DrawUnits(Canvas& screen, const veskel::Image& image, int64_t x, int64_t y) const {
  veskel::DrawImageOptions op;
  op.GeoM.Translate(static_cast<double>(x), static_cast<double>(y));
  op.GeoM.Scale(TileScale, TileScale);
  screen.DrawImage(image, op);
}

void Inventory::Draw(Canvas& screen) {
  if (!visible_) return;
  bgPanel_.Draw(screen);
  frameBase_.Draw(screen);

  const int64_t pages = PageCount();
  // Whole units, truncated: -40 pixels shift the slots by -13.
  const int64_t shift = (scrollX_ + dragX_) / TileScale;
  for (int64_t i = 0; i < ItemPerPageCount * pages; i++) {
    const int64_t slotX = x_ + StripX + ItemSize * i + shift;
    // With the strip at rest on page 0, slot 6 at unit 153 is still drawn, under the frame cover,
    // and slot 7 at 172 is skipped.
    if (slotX < x_ || slotX > x_ + 154) continue;
    const InventoryItem* item = i < static_cast<int64_t>(items_.size()) ? &items_[static_cast<size_t>(i)] : nullptr;
    // An ID of 0 here would match activeItemID_ while nothing is active and highlight every empty
    // slot.
    const int64_t id = item ? item->ID : EmptySlotID;
    const veskel::Image* holder = cardSlot_.get();
    if (id == activeItemID_) {
      holder = activeCardSlot_.get();
    } else if (mode_ == PreviewMode && item && id == combineItemID_) {
      holder = combineCardSlot_.get();
    }
    DrawUnits(screen, *holder, slotX, y_ + 7);
    if (item && !item->Icon.empty()) {
      DrawUnits(screen, *env_.Images.AssetImage("icons/" + item->Icon + ".png"), slotX + 1, y_ + 7);
    }
  }
  frameCover_.Draw(screen);

  if (mode_ == PreviewMode) {
    backButton_.Draw(screen);
  } else {
    infoButton_.Draw(screen);
    if (const InventoryItem* active = ActiveItem(); active && !active->Icon.empty()) {
      DrawUnits(screen, *env_.Images.AssetImage("icons/" + active->Icon + ".png"), x_ + 10,
                y_ + (infoButton_.Pressing() ? 8 : 7));
    }
  }

  if (pages > 1) {
    // Centres the row of dots: two pages put them at 86 and 94, three at 82, 90 and 98.
    for (int64_t j = 0; j < pages; j++) {
      DrawUnits(screen, j == pageIndex_ ? *activeDot_ : *dot_, x_ + 94 - 4 * pages + DotSpace * j, y_ + 26);
    }
  }
  itemLabel_.Draw(screen);
}

}  // namespace ui
