/*
 * Passes updates, pointer input and drawing on to the children while the popup is visible, and
 * does nothing while it is hidden. Input and drawing hand each child the popup's position, so a
 * child's coordinates stay relative to the corner.
 */
#include "internal/ui/popup.h"

#include "internal/ui/frame_images.h"
#include "internal/ui/nine_patch.h"
#include "internal/ui/units.h"
#include "internal/ui2/canvas.h"

namespace ui {

void Popup::Update(int64_t screenWidth) {
  if (!visible_) return;
  for (Node* node : nodes_) node->Update(screenWidth);
}

bool Popup::HandleInput(int64_t offsetX, int64_t offsetY, int64_t screenWidth) {
  if (!visible_) return false;
  for (Node* node : nodes_) {
    if (node->HandleInput(offsetX + x_, offsetY + y_, screenWidth)) break;
  }
  return true;
}

void Popup::Draw(Canvas& screen) {
  if (!visible_ || width_ == 0 || height_ == 0) return;
  DrawBackdrop(screen);
  DrawNinePatches(screen, *env_.Images.AssetImage(FrameOffImage), width_, height_, PlaceImage(x_, y_, screen.Size().first), nullptr,
                  NinePatchTypeScale);
  for (Node* node : nodes_) node->DrawAsChild(screen, x_, y_);
}

Popup NewPopup(Env env, int64_t screenWidth, int64_t y, int64_t height) {
  // Pixels become units before centring: 480 pixels are 160 units, so x = (160 - 152) / 2 = 4.
  return Popup(env, (screenWidth / TileScale - PopupWidth) / 2, y, PopupWidth, height);
}

}  // namespace ui
