// Popup: the modal window of the landscape set, a nine-patch box centred
// horizontally over the fading backdrop, with an optional grey title bar
// and child Nodes placed relative to its corner. While it fades, the box is
// drawn through an offscreen canvas so that it fades as one; while it is
// visible (fades included) it takes all input.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "internal/ui2/env.h"
#include "internal/ui2/fading_background.h"
#include "internal/ui2/image_view.h"
#include "internal/ui2/label.h"

namespace ui2 {

class Popup {
 public:
  ~Popup();
  Popup(const Popup&) = delete;
  Popup& operator=(const Popup&) = delete;

  // Shows the title bar and the title exactly when the title is not empty.
  void SetTitle(std::string_view title);
  // The box's nine-patch source; none: the asset "system/common/9patch_frame_off.png".
  void SetBackgroundImage(std::shared_ptr<veskel::Image> image) { backgroundImage_ = std::move(image); }
  // The node must outlive the popup or be removed first.
  void AddChild(Node* node) { nodes_.push_back(node); }
  void RemoveChild(const Node* node);

  void Show() { fadingBackground_.Show(); }
  void Hide() { fadingBackground_.Hide(); }
  bool Visible() const { return fadingBackground_.Visible(); }
  FadingBackground& Background() { return fadingBackground_; }
  int64_t X() const { return x_; }
  int64_t Y() const { return y_; }

  // The fade, then the children while visible.
  void Update();
  // While visible: the platform back button closes it with "system/cancel",
  // else the children get the input; either way the input is taken.
  bool HandleInput(int64_t offsetX, int64_t offsetY, int64_t screenWidth);
  void Draw(Canvas& target);

 private:
  friend std::unique_ptr<Popup> NewPopup(Env env, int64_t screenWidth, int64_t y, int64_t width, int64_t height);
  Popup(Env env, int64_t screenWidth, int64_t y, int64_t width, int64_t height);

  Env env_;
  int64_t x_;
  int64_t y_;
  int64_t width_;
  int64_t height_;
  std::vector<Node*> nodes_;
  FadingBackground fadingBackground_;
  ImageView titleBg_;
  Label titleLabel_;
  std::shared_ptr<veskel::Image> backgroundImage_;
  std::unique_ptr<Canvas> offscreen_;
};

// A hidden popup of width x height at y, centred on a screen of screenWidth.
std::unique_ptr<Popup> NewPopup(Env env, int64_t screenWidth, int64_t y, int64_t width, int64_t height);

}  // namespace ui2
