/*
 * Loads a picture's image, swaps it for a talking animation and back, and steps its strip of
 * frames each tick. A change of image name goes through SetImageName, which clears what was worked
 * out of the old image before loading the new one. Sizes and repeat information are then looked up
 * on first need and kept until the next reset. Update moves the interpolated values, then the
 * strip, then sees to a text without image, the shader and the typing; a failure ends the tick
 * there.
 */
#include "internal/picture/record.h"

#include <algorithm>
#include <tuple>

#include "base/fatal.h"
#include "internal/assets/names.h"
#include "internal/data/project.h"
#include "veskel/image.h"

namespace picture {

void Picture::ResetImage() {
  Image.reset();
  Info.reset();
  SizeW = SizeH = ImageW = ImageH = 0;
  AnimationDir = 1;
  Frame = 0;
  Typing.reset();
}

base::Result<> Picture::SetImageName(Context& context, std::string name) {
  // The same name keeps the image and the running strip, so setting it again does not jump back to
  // frame 0.
  if (name == ImageName) return {};
  ResetImage();
  ImageName = std::move(name);
  return EnsureRegularImage(context);
}

base::Result<> Picture::EnsureRegularImage(Context& context) {
  if (IsText()) base::Fatal("picture: ensureRegularImage cannot be called on a text image");
  if (ImageName.empty()) {
    Image = nullptr;
    return {};
  }
  base::Result<std::shared_ptr<veskel::Image>> image = context.Assets.GetLocalizedImage("pictures/" + ImageName);
  if (!image) return base::Fail("picture: the image of imageName=%s: %w", ImageName, image.error());
  Image = *std::move(image);
  return {};
}

base::Result<> Picture::ChangeImage(Context& context, std::string_view name) {
  if (IsText()) return base::Fail("picture: imageName=%s cannot be set for a text picture", name);
  return SetImageName(context, assets::NormalizeImageName(name));
}

base::Result<> Picture::StartAnimation(Context& context, const data::PictureAnim& animation) {
  // Kept from the first start only: when one animation follows another, StopAnimation still
  // returns to what was there before both.
  if (!Stored) Stored = StoredState{AnimationSpeed, ImageName, TextID, Frame};
  if (base::Result<> changed = ChangeImage(context, animation.Image); !changed) return changed;
  AnimationSpeed = animation.Speed;
  return {};
}

base::Result<> Picture::StopAnimation(Context& context) {
  if (!Stored) return {};
  StoredState stored = *std::move(Stored);
  Stored.reset();
  AnimationSpeed = stored.AnimationSpeed;
  base::Result<> restored = SetImageName(context, std::move(stored.ImageName));
  // SetImageName puts Frame back to 0 when the name differs, so the stored frame has to be set
  // after it.
  Frame = stored.Frame;
  AnimationDir = 0;
  AnimationCount = 0;
  return restored;
}

const assets::SizeAndRepeatInfo& Picture::ImageInfo(Context& context) {
  if (!Info) {
    if (ImageName.empty()) {
      Info.emplace();
    } else if (auto known = context.Assets.GetLocalizedSizeAndRepeatInfo("pictures/" + ImageName)) {
      Info = *known;
    } else {
      const auto [w, h] = MeasuredImageSize();
      Info = assets::SizeAndRepeatInfo{w, h, assets::RepeatTypePingPong};
    }
  }
  return *Info;
}

std::pair<int64_t, int64_t> Picture::MeasuredImageSize() {
  if (ImageW == 0 && ImageH == 0 && Image) std::tie(ImageW, ImageH) = Image->Size();
  return {ImageW, ImageH};
}

std::pair<int64_t, int64_t> Picture::FrameSize(Context& context) {
  if (RenderMode != RenderModeRegular) return {Width, Height};
  if (ImageName.empty()) return Image ? Image->Size() : std::pair<int64_t, int64_t>{0, 0};
  if (SizeW == 0 || SizeH == 0) {
    const assets::SizeAndRepeatInfo& info = ImageInfo(context);
    std::tie(SizeW, SizeH) = std::pair{info.SizeW, info.SizeH};
    // A frame of no width or height is the whole image.
    if (SizeW <= 0 || SizeH <= 0) std::tie(SizeW, SizeH) = MeasuredImageSize();
  }
  return {SizeW, SizeH};
}

int64_t Picture::FrameCount(Context& context) {
  if (ImageName.empty()) return 1;
  // An image 24 pixels wide with frames of 8 has 3 of them; one of 20 has 2, and its last 4 pixels
  // belong to none.
  const int64_t frameW = FrameSize(context).first;
  // A frame wider than the image, or of no width, is one frame of it.
  return frameW > 0 ? std::max<int64_t>(MeasuredImageSize().first / frameW, 1) : 1;
}

void Picture::ProgressFrame(Context& context, int64_t multiplier) {
  AnimationCount += multiplier * data::SteppingIncrementFrames(AnimationSpeed);
  // At most one frame per call, however large the multiplier; what exceeds whole intervals is
  // carried to the next call.
  if (AnimationCount > FrameInerval) {
    AnimationCount %= FrameInerval;
    Frame += AnimationDir;
  }
  const int64_t count = FrameCount(context);
  if (!ImageName.empty() && ImageInfo(context).RepeatType == assets::RepeatTypeLoop) {
    Frame %= count;
    return;
  }
  // Back and forth: 3 frames run 0, 1, 2, 1, 0. With a single frame both branches apply, and the
  // second leaves Frame at 0 and the direction at 1.
  if (Frame >= count - 1) {
    Frame = count - 1;
    AnimationDir = -1;
  }
  if (Frame <= 0) {
    Frame = 0;
    AnimationDir = 1;
  }
}

base::Result<> Picture::Update(Context& context, const messagesyntax::GameStateValues& values, const data::Game& game) {
  for (interpolation::I* value : {&X, &Y, &ScaleX, &ScaleY, &Angle, &Opacity}) value->Update();
  Tint.Update();
  ProgressFrame(context, 1);
  // A text without an image, such as one just restored from a saved game, is rendered here with
  // its snapshot kept and without the typing effect.
  if (IsText() && !Image) {
    if (base::Result<> rendered = SetImageFromText(context, 0, values, game, true, false); !rendered) {
      return rendered;
    }
  }
  if (Shader) {
    if (base::Result<> updated = Shader->Update(context.Shaders); !updated) return updated;
  }
  return UpdateTyping(context);
}

}  // namespace picture
