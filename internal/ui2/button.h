// Button: the one push button of the landscape set, as an image button
// (arrows, close buttons), a caption without frame (menu entries, Yes, No,
// Back) or a caption in a nine-patch frame. A pointer tap fires it only when
// it began on the button, never left its input region (the region grown by
// touchExpand), ended within 3 pixels of its start and rested over its last
// three held frames. Keys and gamepads press it through ForcePress, which
// fires it at its next HandleInput and keeps it looking pressed for 5
// frames. It is both a Node and a ListItem.
//
//   ui2::Button ok = ui2::NewTextButton(env, 0, 160, 480, 32, "system/click");
//   ok.SetOnPressed([&](ui2::Button&) { ... });
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "internal/ui2/color.h"
#include "internal/ui2/env.h"
#include "internal/ui2/node.h"
#include "internal/ui2/text_align.h"

namespace veskel {
class ColorM;
class GeoM;
}  // namespace veskel

namespace ui2 {

inline constexpr int64_t DefaultTouchExpand = 10;
inline constexpr int64_t ForcePressFrames = 5;
inline constexpr std::string_view FrameOnImage = "system/common/9patch_frame_on.png";
inline constexpr std::string_view FrameOffImage = "system/common/9patch_frame_off.png";

class Button final : public Node, public ListItem {
 public:
  using OnPressed = std::function<void(Button&)>;
  // Draws a custom face with the button's transform and colour matrix.
  using ImageFunc = std::function<void(Canvas& target, const veskel::GeoM& geoM, const veskel::ColorM& colorM)>;

  struct Look {
    std::shared_ptr<veskel::Image> Image;
    std::shared_ptr<veskel::Image> PressedImage;
    bool ShowFrame = false;
    bool DropShadow = false;
  };
  Button(Env env, int64_t x, int64_t y, int64_t width, int64_t height, std::string soundName, Look look);

  int64_t X() const override { return x_; }
  int64_t Y() const override { return y_; }
  int64_t Width() const override { return width_; }
  int64_t Height() const { return height_; }
  // The image's size times the scale (rounded down), or the button's size.
  veskel::Rectangle Region() const override;
  // Fires (runs the action, then plays the sound) and returns true in the
  // frame a tap or a force press completes.
  bool HandleInput(int64_t offsetX, int64_t offsetY, int64_t screenWidth) override;
  void Update() override {}
  void Draw(Canvas& target) override { DrawAsChild(target, 0, 0); }
  void DrawAsChild(Canvas& target, int64_t offsetX, int64_t offsetY) override;

  // When visible and enabled: fires at the next HandleInput and looks
  // pressed for 5 frames (restarting the count).
  void ForcePress();
  void Show() { visible_ = true; }
  void Hide() { visible_ = false; }
  bool Visible() const { return visible_; }
  void Enable() { disabled_ = false; }
  void Disable() { disabled_ = true; }
  bool Disabled() const { return disabled_; }
  // A press that began on the button goes on, or a force press is pending.
  bool Pressing() const { return pressing_; }

  void SetX(int64_t x) { x_ = x; }
  void SetY(int64_t y) { y_ = y; }
  void SetText(std::string_view text) { text_ = text; }
  const std::string& Text() const { return text_; }
  void SetScale(double scale) { scale_ = scale; }
  void SetColor(Color color) { textColor_ = color; }
  void SetDisabledColor(Color color) { textDisabledColor_ = color; }
  void SetTextAlign(std::string_view align) { textAlign_ = align; }
  void SetTouchExpand(int64_t touchExpand) { touchExpand_ = touchExpand; }
  void SetSoundName(std::string_view name) { soundName_ = name; }
  void SetDropShadow(bool dropShadow) { dropShadow_ = dropShadow; }
  void SetImageFunc(ImageFunc f) { imageFunc_ = std::move(f); }
  // It may drop the button (the sound is still played).
  void SetOnPressed(OnPressed f) { onPressed_ = std::move(f); }
  // In right-to-left languages only the place of the face is mirrored.
  void SetUnmirroredOnRTLLang(bool unmirrored) { unmirrored_ = unmirrored; }

 private:
  using Position = std::pair<int64_t, int64_t>;
  veskel::Rectangle InputRegion() const;
  bool QualifiesAsTap(int64_t offsetX, int64_t offsetY, int64_t screenWidth) const;
  bool Fire();
  void DrawFace(Canvas& target, const veskel::GeoM& geoM, bool pressedLook);
  void DrawCaption(Canvas& target, int64_t offsetX, int64_t offsetY, uint8_t opacity) const;
  const veskel::Image& DisabledImage();

  Env env_;
  int64_t x_;
  int64_t y_;
  int64_t width_;
  int64_t height_;
  double scale_ = 1;
  int64_t touchExpand_ = DefaultTouchExpand;
  bool visible_ = true;
  std::string text_;
  bool disabled_ = false;
  std::shared_ptr<veskel::Image> image_;
  std::shared_ptr<veskel::Image> pressedImage_;
  std::shared_ptr<veskel::Image> disabledImage_;
  ImageFunc imageFunc_;
  bool dropShadow_;
  std::string soundName_;
  bool showFrame_;
  Color textColor_ = White;
  std::optional<Color> textDisabledColor_;
  bool unmirrored_ = false;
  std::string textAlign_{TextAlignCenter};
  Position origPosition_{};
  std::deque<Position> pressingOldPositions_;
  bool pressing_ = false;
  int64_t forcePressedCount_ = 0;
  OnPressed onPressed_;
};

// An image button of the image's size, framed by its image, with a drop
// shadow under its caption; without a pressed image it looks greyed while
// pressed.
Button NewImageButton(Env env, int64_t x, int64_t y, std::shared_ptr<veskel::Image> image,
                      std::shared_ptr<veskel::Image> pressedImage, std::string soundName);
// A caption in the nine-patch frame.
Button NewButton(Env env, int64_t x, int64_t y, int64_t width, int64_t height, std::string soundName);
// A caption alone.
Button NewTextButton(Env env, int64_t x, int64_t y, int64_t width, int64_t height, std::string soundName);

}  // namespace ui2
