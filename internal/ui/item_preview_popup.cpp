/*
 * Shows one item enlarged, or two side by side, in a popup whose buttons report to callbacks. The
 * setters store small copies of the items, which Draw turns into boxes, while HandleInput passes
 * the key and the pointer on to the two buttons. visible_ gates Update, HandleInput and Draw but
 * not the setters, so the content can be prepared before Show. Positions are kept in units and
 * become pixels through TileScale when drawn.
 */
#include "internal/ui/item_preview_popup.h"

#include "internal/data/table.h"
#include "internal/input/input.h"
#include "internal/texts/texts.h"
#include "internal/ui/frame_images.h"
#include "internal/ui/units.h"
#include "internal/ui2/canvas.h"
#include "veskel/image.h"

namespace ui {
namespace {

std::shared_ptr<veskel::Image> Part(Env env, std::string_view name) {
  return env.Images.AssetImage("system/itempreview/" + std::string(name) + ".png");
}

// Copies the two fields needed for comparing and drawing, so the popup holds no reference to the
// item. Null becomes nullopt, which the setters store as an empty slot.
std::optional<PreviewItem> Kept(const std::shared_ptr<const data::Item>& item) {
  if (!item) return std::nullopt;
  return PreviewItem{item->ID, item->Icon};
}

// Draws image with its top-left corner at unit (x, y), `scale` times its
// size, unmirrored.
void DrawAt(Canvas& screen, const veskel::Image& image, int64_t x, int64_t y, double scale) {
  veskel::DrawImageOptions op;
  // The scale goes in before the translation; the other way round the offset would be scaled as
  // well.
  op.GeoM.Scale(scale, scale);
  op.GeoM.Translate(static_cast<double>(TileScale * x), static_cast<double>(TileScale * y));
  screen.DrawImage(image, op);
}

}  // namespace

ItemPreviewPopup::ItemPreviewPopup(Env env, int64_t x, int64_t y)
    : env_(env),
      x_(x),
      y_(y),
      frameImage_(Part(env, "details")),
      previewBoxImage_(Part(env, "preview_box")),
      closeButton_(NewImageButton(env, 135, 5, Part(env, "cancel_off"), Part(env, "cancel_on"),
                                  std::string(SoundCancel))),
      actionButton_(NewImageButton(env, 54, 93, Part(env, "action_button_off"), Part(env, "action_button_on"),
                                   std::string(SoundClick))) {}

std::unique_ptr<ItemPreviewPopup> NewItemPreviewPopup(Env env, int64_t x, int64_t y) {
  return std::make_unique<ItemPreviewPopup>(env, x, y);
}

void ItemPreviewPopup::SetActiveItem(const std::shared_ptr<const data::Item>& item) {
  if (!item) {
    item_.reset();
    combineItem_.reset();
    combine_.reset();
    return;
  }
  // Returning here leaves combineItem_ and combine_ alone, so setting the same item again and
  // again does not lose the pick.
  if (item_ && item_->ID == item->ID) return;
  item_ = Kept(item);
  combineItem_.reset();
  combine_.reset();
}

void ItemPreviewPopup::SetCombineItem(const std::shared_ptr<const data::Item>& item,
                                      std::shared_ptr<const data::Combine> combine) {
  combineItem_ = Kept(item);
  combine_ = std::move(combine);
}

void ItemPreviewPopup::Hide() {
  visible_ = false;
  // HandleInput stops at visible_ while hidden, so a release would not reach the buttons and a
  // held press would still be there at the next Show.
  closeButton_.CancelPress();
  actionButton_.CancelPress();
}

void ItemPreviewPopup::SetEnabled(bool enabled) {
  if (enabled) {
    closeButton_.Enable();
    actionButton_.Enable();
  } else {
    closeButton_.Disable();
    actionButton_.Disable();
  }
}

void ItemPreviewPopup::SetOnClosePressed(OnPressed f) {
  // Captures this, which is why the popup must stay at one address; its copy operations are
  // deleted. An empty f is wrapped too and skipped at the press.
  closeButton_.SetOnPressed([this, f = std::move(f)](Button&) {
    if (f) f(*this);
  });
}

void ItemPreviewPopup::SetOnActionPressed(OnPressed f) {
  actionButton_.SetOnPressed([this, f = std::move(f)](Button&) {
    if (f) f(*this);
  });
}

void ItemPreviewPopup::Update(const languagetag::Language& lang) {
  if (!visible_) return;
  actionButton_.SetText(texts::Text(lang, texts::TextIDItemCheck));
}

// A press begun while the popup was hidden has nothing to release; a
// release while the button is disabled (an event began meanwhile) only
// lifts it.
void ItemPreviewPopup::HandleActionKey() {
  input::State& in = env_.Input;
  if (actionButton_.Disabled()) {
    if (in.KeyReleased(input::KeyTypeAction)) actionButton_.CancelPress();
    return;
  }
  // The trigger is handled before the release, so both in one frame would still make a complete
  // press.
  if (in.KeyTriggered(input::KeyTypeAction)) actionButton_.Press();
  if (in.KeyReleased(input::KeyTypeAction)) actionButton_.Release();
}

bool ItemPreviewPopup::HandleInput(int64_t offsetX, int64_t offsetY, int64_t screenWidth) {
  if (!visible_) return false;
  HandleActionKey();
  // The action button sees the pointer only if the close button did not take it. The offsets must
  // match those in Draw, or the buttons would react beside their images.
  if (!closeButton_.HandleInput(offsetX + x_, offsetY + y_, screenWidth)) {
    actionButton_.HandleInput(offsetX + x_, offsetY + y_, screenWidth);
  }
  return true;
}

void ItemPreviewPopup::DrawItem(Canvas& screen, int64_t bx, int64_t by, const PreviewItem& item) {
  DrawAt(screen, *previewBoxImage_, bx, by, TileScale);
  if (item.Icon.empty()) return;
  // TileScale applies twice: at 3 the icon is drawn nine times its size, 3 units inside the box's
  // corner.
  DrawAt(screen, *env_.Images.AssetImage("icons/" + item.Icon + ".png"), bx + 3, by + 3, TileScale * TileScale);
}

void ItemPreviewPopup::Draw(Canvas& screen) {
  if (!visible_) return;
  DrawBackdrop(screen);
  DrawAt(screen, *frameImage_, x_ + 6, y_, TileScale);
  if (item_) {
    // Comparing IDs keeps an item picked as its own partner in the single middle box.
    if (combineItem_ && combineItem_->ID != item_->ID) {
      DrawItem(screen, x_ + 16, y_ + 28, *item_);
      DrawItem(screen, x_ + 88, y_ + 28, *combineItem_);
    } else {
      DrawItem(screen, x_ + 54, y_ + 28, *item_);
    }
  }
  closeButton_.DrawAsChild(screen, x_, y_);
  actionButton_.DrawAsChild(screen, x_, y_);
}

}  // namespace ui
