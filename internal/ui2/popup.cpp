/*
 * Runs a modal box whose title bar, title and added children sit in one node list, which updating,
 * input and drawing all walk in the same order. The fading background holds the only visibility
 * state: showing and hiding just start its fades, and the other steps ask it whether to act.
 * Positions inside the box are relative to its corner, which is added to the offset for input and
 * drawing alike.
 */
#include "internal/ui2/popup.h"

#include <algorithm>

#include "internal/input/input.h"
#include "internal/ui2/button.h"
#include "internal/ui2/canvas.h"
#include "internal/ui2/nine_patch.h"
#include "veskel/image.h"

namespace ui2 {
namespace {

constexpr int64_t TitleBarWidth = 454;
constexpr int64_t TitleBarHeight = 59;
// The bar stands at x 1 in the box, so its middle is 1 + 454 / 2 = 228, where the centred title
// goes. This is fixed, whatever width the popup has.
constexpr int64_t TitleX = 228;
constexpr int64_t TitleY = 12;

std::shared_ptr<veskel::Image> NewTitleBar() {
  auto bar = veskel::NewImage(TitleBarWidth, TitleBarHeight);
  bar->Fill(veskel::RGBA64{128 * 257, 128 * 257, 128 * 257, 65535});
  return bar;
}

}  // namespace

Popup::Popup(Env env, int64_t screenWidth, int64_t y, int64_t width, int64_t height)
    : env_(env),
      x_((screenWidth - width) / 2),
      y_(y),
      width_(width),
      height_(height),
      titleBg_(1, 1, 1, NewTitleBar()),
      titleLabel_(TitleX, TitleY) {
  titleLabel_.SetTextAlign(TextAlignCenter);
  titleLabel_.SetScale(2);
  titleBg_.Hide();
  titleLabel_.Hide();
  // List order is drawing order, so the bar must precede the title, or it would cover it.
  nodes_ = {&titleBg_, &titleLabel_};
}

Popup::~Popup() = default;

std::unique_ptr<Popup> NewPopup(Env env, int64_t screenWidth, int64_t y, int64_t width, int64_t height) {
  return std::unique_ptr<Popup>(new Popup(env, screenWidth, y, width, height));
}

void Popup::SetTitle(std::string_view title) {
  titleLabel_.SetText(title);
  if (title.empty()) {
    titleBg_.Hide();
    titleLabel_.Hide();
  } else {
    titleBg_.Show();
    titleLabel_.Show();
  }
}

void Popup::RemoveChild(const Node* node) {
  auto it = std::find(nodes_.begin(), nodes_.end(), node);
  if (it != nodes_.end()) nodes_.erase(it);
}

void Popup::Update() {
  if (fadingBackground_.Update()) return;
  if (!Visible()) return;
  for (Node* node : nodes_) node->Update();
}

bool Popup::HandleInput(int64_t offsetX, int64_t offsetY, int64_t screenWidth) {
  if (!Visible()) return false;
  if (env_.Input.BackButtonTriggered()) {
    env_.Sound.PlaySE("system/cancel", 1);
    Hide();
    return true;
  }
  for (Node* node : nodes_) {
    // The first child to take the input ends the offer; later ones do not see it in this frame.
    if (node->HandleInput(offsetX + x_, offsetY + y_, screenWidth)) break;
  }
  return true;
}

void Popup::Draw(Canvas& target) {
  if (!Visible() || width_ == 0 || height_ == 0) return;
  fadingBackground_.Draw(target);
  const double alpha = fadingBackground_.Alpha();
  Canvas* surface = &target;
  // Box and children are drawn opaque and blended once as a whole; blended one by one, the frame
  // would show through the children.
  if (alpha < 1) {
    const auto size = target.Size();
    // The offscreen is kept between frames and replaced when the target's size differs.
    if (offscreen_ && offscreen_->Size() != size) offscreen_.reset();
    if (offscreen_) {
      offscreen_->Clear();
    } else {
      offscreen_ = target.NewCanvas(size.first, size.second);
    }
    surface = offscreen_.get();
  }
  const std::shared_ptr<veskel::Image> body = backgroundImage_ ? backgroundImage_ : env_.Images.AssetImage(FrameOffImage);
  veskel::GeoM at;
  at.Translate(static_cast<double>(x_), static_cast<double>(y_));
  DrawNinePatches(*surface, *body, width_, height_, &at, nullptr);
  for (Node* node : nodes_) node->DrawAsChild(*surface, x_, y_);
  if (surface != &target) {
    veskel::DrawImageOptions op;
    op.ColorM.Scale(1, 1, 1, alpha);
    target.DrawCanvas(*surface, op);
  }
}

}  // namespace ui2
