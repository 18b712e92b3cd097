// Inventory: the item bar at the bottom of the map screen. It shows the
// held items as a strip of holders, six a page, that the pointer drags
// from page to page (a release past 60 pixels glides to the neighbour
// page); it highlights the active item and, while an item is previewed,
// the item picked to combine with it; it names the active item and offers
// an info button (inspect or use it) that a back button replaces while a
// preview is open. With keys last used, "left" and "right" choose the
// neighbour item (in the preview mode the neighbour of the item picked to
// combine with, so that any item can be picked) and "action" presses the
// info button (outside the preview mode, where "action" is the preview's
// own). It changes no game
// state itself: its owner hears it through the callbacks and hands it the
// game's items, active item and mode every frame.
//
// The strip's scroll state is kept in pixels, everything else in units.
//
//   auto bar = ui::NewInventory(env, x, y, showItemName);
//   bar->SetOnSlotPressed([&](ui::Inventory&, int64_t index) { ... });
//   bar->SetItems(gameItems.ActiveGroupItems());   // every frame, then
//   bar->Update(texts, screenWidth);
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "internal/data/uuid.h"
#include "internal/ui/button.h"
#include "internal/ui/image_view.h"
#include "internal/ui/label.h"

namespace data {
struct Item;
class Texts;
}  // namespace data

namespace ui {

enum InventoryMode : int {
  DefaultMode = 0,
  PreviewMode = 1,
};

inline constexpr int64_t ItemPerPageCount = 6;
inline constexpr int64_t ItemSize = 19;  // slot pitch, units
inline constexpr int64_t FrameXMargin = 34;
inline constexpr int64_t FrameXPadding = 5;
inline constexpr int64_t FrameYPadding = 6;
inline constexpr int64_t ScrollBarWidth = 120;
inline constexpr int64_t ScrollBarHeight = 24;
inline constexpr int64_t ScrollDragThreshold = 5;  // pixels
inline constexpr int64_t SnapDragX = 60;           // pixels
inline constexpr int64_t AutoScrollSpeed = 20;     // pixels a frame
inline constexpr int64_t DotSpace = 8;
// One page of scroll in pixels: consecutive pages sit one unit apart.
inline constexpr int64_t PageScrollWidth = 345;

// What the bar keeps of a project item.
struct InventoryItem {
  int64_t ID = 0;
  data::UUID Name;   // text id
  std::string Icon;  // image name below "icons/", without extension
};

class Inventory {
 public:
  using OnSlotPressed = std::function<void(Inventory&, int64_t index)>;
  using OnBarPressed = std::function<void(Inventory&)>;

  Inventory(Env env, int64_t x, int64_t y, bool showItemName);
  Inventory(const Inventory&) = delete;
  Inventory& operator=(const Inventory&) = delete;

  // Copies the records' ID, name and icon. When the first slot of the
  // current page is past the new list's end, or holds another item than
  // before, the bar first returns to page 0.
  void SetItems(std::span<const std::shared_ptr<const data::Item>> items);
  void SetActiveItemID(int64_t id) { activeItemID_ = id; }
  void SetCombineItemID(int64_t id) { combineItemID_ = id; }
  void SetMode(InventoryMode mode) { mode_ = mode; }
  InventoryMode Mode() const { return mode_; }
  // Blocks the pointer's slot presses, drags, glide and buttons; keys still
  // work.
  void SetDisabled(bool disabled) { disabled_ = disabled; }
  void Show() { visible_ = true; }
  void Hide() { visible_ = false; }
  bool Visible() const { return visible_; }

  // A slot was tapped, or a neighbour chosen by key; the index counts
  // across pages.
  void SetOnSlotPressed(OnSlotPressed f) { onSlotPressed_ = std::move(f); }
  // The pointer was pressed and released above the bar.
  void SetOnOutsidePressed(OnBarPressed f) { onOutsidePressed_ = std::move(f); }
  // The info button fired.
  void SetOnActiveItemPressed(OnBarPressed f);
  // The back button fired.
  void SetOnBackPressed(OnBarPressed f);

  // One frame of input; texts is the project's text table, screenWidth the
  // screen's width in pixels.
  void Update(const data::Texts& texts, int64_t screenWidth);
  void Draw(Canvas& screen);

  const std::vector<InventoryItem>& Items() const { return items_; }
  int64_t PageIndex() const { return pageIndex_; }
  int64_t PageCount() const;
  int64_t ScrollX() const { return scrollX_; }
  const Button& InfoButton() const { return infoButton_; }
  const Button& BackButton() const { return backButton_; }
  const Label& ItemLabel() const { return itemLabel_; }

 private:
  // The index of the first item of that ID; -1 for none.
  int64_t IndexOf(int64_t id) const;
  int64_t ActiveIndex() const { return IndexOf(activeItemID_); }
  // Where "left" and "right" step from: the item picked to combine with in
  // the preview mode, else the active item.
  int64_t KeyStepIndex() const;
  const InventoryItem* ActiveItem() const;
  bool IsTouchingScroll(int64_t px, int64_t py) const;
  int64_t SlotIndexAt(int64_t px, int64_t py) const;
  void PressSlot(int64_t index);
  void UpdateKeys();
  void UpdatePointer(int64_t screenWidth);
  void DrawUnits(Canvas& screen, const veskel::Image& image, int64_t x, int64_t y) const;

  Env env_;
  int64_t x_;
  int64_t y_;
  bool showItemName_;
  Label itemLabel_;
  bool visible_ = true;
  bool disabled_ = false;
  std::vector<InventoryItem> items_;
  int64_t activeItemID_ = 0;
  int64_t combineItemID_ = 0;
  Button infoButton_;
  Button backButton_;
  // -1: no press that may become a tap.
  int64_t pressStartIndex_ = -1;
  int64_t pressStartX_ = 0;
  int64_t scrollX_ = 0;
  int64_t dragX_ = 0;
  bool dragging_ = false;
  bool scrolling_ = false;
  bool autoScrolling_ = false;
  bool prepareToCancel_ = false;
  int64_t pageIndex_ = 0;
  int64_t targetPageIndex_ = 0;
  ImageView bgPanel_;
  ImageView frameCover_;
  ImageView frameBase_;
  std::shared_ptr<veskel::Image> activeCardSlot_;
  std::shared_ptr<veskel::Image> combineCardSlot_;
  std::shared_ptr<veskel::Image> cardSlot_;
  std::shared_ptr<veskel::Image> activeDot_;
  std::shared_ptr<veskel::Image> dot_;
  InventoryMode mode_ = DefaultMode;
  OnSlotPressed onSlotPressed_;
  OnBarPressed onOutsidePressed_;
};

// A visible, enabled bar without items at (x, y) units, on page 0 in the
// default mode.
std::unique_ptr<Inventory> NewInventory(Env env, int64_t x, int64_t y, bool showItemName);

}  // namespace ui
