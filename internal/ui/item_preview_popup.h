// ItemPreviewPopup: an item of the inventory up close, over the dimmed
// screen: a details frame, the item's icon enlarged in a preview box (or,
// once a second item is picked to combine with it, both icons side by
// side), a close button and an action button that uses the item or the
// combination. While visible it takes every pointer input. It keeps its own
// copy of what it shows of the items; the combination record is kept for
// its owner. The "action" key presses the action button as a tap would, so
// keys and gamepads can use an item as the pointer does.
//
//   auto preview = ui::NewItemPreviewPopup(env, x, y);
//   preview->SetActiveItem(items.Item(eventItem));
//   preview->SetCombineItem(items.Item(picked), project.CreateCombine(active, picked));
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "internal/languagetag/languagetag.h"
#include "internal/ui/button.h"

namespace data {
struct Combine;
struct Item;
}  // namespace data

namespace ui {

// The popup's height in units.
inline constexpr int64_t ItemPreviewPopupHeight = 113;

// What the popup keeps of a project item.
struct PreviewItem {
  int64_t ID = 0;
  std::string Icon;  // image name below "icons/", without extension
};

class ItemPreviewPopup {
 public:
  using OnPressed = std::function<void(ItemPreviewPopup&)>;

  ItemPreviewPopup(Env env, int64_t x, int64_t y);
  ItemPreviewPopup(const ItemPreviewPopup&) = delete;
  ItemPreviewPopup& operator=(const ItemPreviewPopup&) = delete;

  // Another item (by ID) drops the combine pick; the same one keeps it;
  // none clears everything.
  void SetActiveItem(const std::shared_ptr<const data::Item>& item);
  // None, none clears the pick.
  void SetCombineItem(const std::shared_ptr<const data::Item>& item, std::shared_ptr<const data::Combine> combine);
  const std::optional<PreviewItem>& Item() const { return item_; }
  const std::optional<PreviewItem>& CombineItem() const { return combineItem_; }
  const std::shared_ptr<const data::Combine>& Combine() const { return combine_; }

  void Show() { visible_ = true; }
  // Lifts the buttons: a press the closing cut short fires nothing later.
  void Hide();
  bool Visible() const { return visible_; }
  // Enables or disables both buttons.
  void SetEnabled(bool enabled);
  bool CloseButtonEnabled() const { return !closeButton_.Disabled(); }
  void SetOnClosePressed(OnPressed f);
  void SetOnActionPressed(OnPressed f);

  // While visible, the action button's caption in lang.
  void Update(const languagetag::Language& lang);
  // Hidden: false. Visible: "action" works the action button while it is
  // enabled (shown pressed while held, fired on the release); then the
  // pointer goes to the close button, else the action button, at the
  // popup's position; true whatever they answered.
  bool HandleInput(int64_t offsetX, int64_t offsetY, int64_t screenWidth);
  // Shown without an item: the frame and the buttons only.
  void Draw(Canvas& screen);

  const Button& CloseButton() const { return closeButton_; }
  const Button& ActionButton() const { return actionButton_; }

 private:
  void HandleActionKey();
  void DrawItem(Canvas& screen, int64_t bx, int64_t by, const PreviewItem& item);

  Env env_;
  int64_t x_;
  int64_t y_;
  std::optional<PreviewItem> item_;
  std::optional<PreviewItem> combineItem_;
  std::shared_ptr<const data::Combine> combine_;
  bool visible_ = false;
  std::shared_ptr<veskel::Image> frameImage_;
  std::shared_ptr<veskel::Image> previewBoxImage_;
  Button closeButton_;
  Button actionButton_;
};

// A hidden, empty popup with its top-left corner at (x, y) units.
std::unique_ptr<ItemPreviewPopup> NewItemPreviewPopup(Env env, int64_t x, int64_t y);

}  // namespace ui
