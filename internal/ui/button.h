// Button: the push button of the portrait set, as an image button (with
// optional pressed and disabled faces), a caption in a nine-patch frame or
// a caption alone. A pointer press that starts inside the button (grown by
// touchExpand units on every side) and is released inside it fires the
// button: its callback, then its sound. HandleInput claims the pointer on
// every frame of such a press and on the firing release. Owners press it
// from keys or a gamepad with Press and Release.
//
//   ui::Button ok = ui::NewButton(env, 16, 72, 120, 20, "system/click");
//   ok.SetText("Yes");
//   ok.SetOnPressed([&](ui::Button&) { ... });
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "internal/languagetag/languagetag.h"
#include "internal/ui/node.h"
#include "internal/ui2/color.h"
#include "veskel/readable.h"

namespace ui {

class Button final : public Node {
 public:
  using OnPressed = std::function<void(Button&)>;

  struct Faces {
    std::shared_ptr<veskel::Image> Image;
    std::shared_ptr<veskel::Image> PressedImage;
    bool DropShadow = false;
    bool ShowFrame = true;
  };
  Button(Env env, int64_t x, int64_t y, int64_t width, int64_t height, std::string soundName, Faces faces);

  // Optional faces; without Image the button draws the nine-patch frame.
  std::shared_ptr<veskel::Image> Image;
  std::shared_ptr<veskel::Image> PressedImage;
  std::shared_ptr<veskel::Image> DisabledImage;
  // The caption's language for measuring and drawing; the undetermined
  // tag is the current interface language.
  languagetag::Language Lang;

  void SetX(int64_t x) { x_ = x; }
  void SetY(int64_t y) { y_ = y; }
  void SetWidth(int64_t width) { width_ = width; }
  void SetText(std::string_view text) { text_ = text; }
  void SetOnPressed(OnPressed f) { onPressed_ = std::move(f); }
  void SetTouchExpand(int64_t units) { touchExpand_ = units; }
  void SetScale(double scale) { scale_ = scale; }
  void SetTextColor(ui::Color color) { textColor_ = color; }
  void SetDropShadow(bool dropShadow) { dropShadow_ = dropShadow; }
  void Enable() { disabled_ = false; }
  void Disable() { disabled_ = true; }
  void Show() { visible_ = true; }
  void Hide() { visible_ = false; }
  // false: the button keeps its place, face and hit region in right-to-left
  // languages, as the widget around it does.
  void SetMirrorOnRTL(bool mirror) { mirrorOnRTL_ = mirror; }

  int64_t X() const { return x_; }
  int64_t Y() const { return y_; }
  int64_t Width() const { return width_; }
  int64_t Height() const { return height_; }
  int64_t TouchExpand() const { return touchExpand_; }
  const std::string& Text() const { return text_; }
  bool Disabled() const { return disabled_; }
  bool Visible() const { return visible_; }
  bool Pressing() const { return pressing_; }
  // The hit region in units: the button grown by touchExpand.
  veskel::Rectangle InputRegion() const;

  // A key or gamepad press: the button shows pressed.
  void Press() { pressing_ = true; }
  // A key or gamepad release: when pressed, fires.
  void Release();
  // Drops a press without firing (the button was disabled or hidden while
  // held): the button no longer shows pressed.
  void CancelPress() { pressing_ = false; }

  void Update(int64_t) override {}
  bool HandleInput(int64_t offsetX, int64_t offsetY, int64_t screenWidth) override;
  void Draw(Canvas& screen) { DrawAsChild(screen, 0, 0); }
  void DrawAsChild(Canvas& screen, int64_t offsetX, int64_t offsetY) override;

 private:
  void Fire();
  bool Mirrored() const;
  void DrawCaption(Canvas& screen, int64_t offsetX, int64_t offsetY, int64_t opacity);

  Env env_;
  int64_t x_;
  int64_t y_;
  int64_t width_;
  int64_t height_;
  double scale_ = 1;
  int64_t touchExpand_ = 0;
  bool visible_ = true;
  std::string text_;
  bool disabled_ = false;
  bool dropShadow_;
  bool pressing_ = false;
  std::string soundName_;
  bool showFrame_;
  ui::Color textColor_ = ui2::White;
  bool mirrorOnRTL_ = true;
  OnPressed onPressed_;
};

// An image button of the image's size in pixels, taken as units, with a
// caption shadow.
Button NewImageButton(Env env, int64_t x, int64_t y, std::shared_ptr<veskel::Image> image,
                      std::shared_ptr<veskel::Image> pressedImage, std::string soundName);
// A caption in the nine-patch frame.
Button NewButton(Env env, int64_t x, int64_t y, int64_t width, int64_t height, std::string soundName);
// A caption alone.
Button NewTextButton(Env env, int64_t x, int64_t y, int64_t width, int64_t height, std::string soundName);

}  // namespace ui
