#include "internal/frameanimation/frameanimation.h"

#include <utility>

#include "base/fatal.h"
#include "internal/assets/assets.h"
#include "veskel/geom.h"
#include "veskel/image.h"

namespace frameanimation {

FrameAnimation::FrameAnimation(assets::Store& store, shader::Shaders& shaders, std::string category,
                               std::string filename, const data::Shader& shader)
    : store_(&store), shaders_(&shaders), category_(std::move(category)), filename_(std::move(filename)) {
  if (!shader.Name.empty()) shader_.emplace(shader);
}

std::string FrameAnimation::Key() const { return category_ + "/" + filename_; }

namespace {

// A frame width of 0 or above the image's would give no frame at all: such
// a strip is one frame of the whole image.
bool FitsImage(const assets::SizeAndRepeatInfo& info, int64_t imageW) { return info.SizeW > 0 && info.SizeW <= imageW; }

}  // namespace

base::Result<> FrameAnimation::Update() {
  if (shader_) {
    if (base::Result<> updated = shader_->Update(*shaders_); !updated) return updated;
  }
  // An image the game does not have (a saved override may name one) fails
  // here, every tick, rather than at the draw.
  base::Result<std::shared_ptr<veskel::Image>> image = store_->GetLocalizedImage(Key());
  if (!image) return base::Fail("frameanimation: %w", image.error());
  std::optional<assets::SizeAndRepeatInfo> info = store_->GetLocalizedSizeAndRepeatInfo(Key());
  const int64_t imageW = info ? (*image)->Size().first : 0;
  if (!info || !FitsImage(*info, imageW)) {
    frame_ = 0;
    animationCount_ = 0;
    return {};
  }
  const int64_t frameCount = imageW / info->SizeW;
  ++animationCount_;
  if (animationCount_ > FrameInterval) {
    animationCount_ %= FrameInterval;
    frame_ += animationDir_;
  }
  switch (info->RepeatType) {
    case assets::RepeatTypeLoop:
      frame_ %= frameCount;
      break;
    case assets::RepeatTypePingPong:
      if (frame_ >= frameCount - 1) {
        frame_ = frameCount - 1;
        animationDir_ = -1;
      }
      if (frame_ <= 0) {
        frame_ = 0;
        animationDir_ = 1;
      }
      break;
    default:
      base::Fatalf("frameanimation: undefined RepeatType: %d", static_cast<int64_t>(info->RepeatType));
  }
  return {};
}

void FrameAnimation::Draw(veskel::Image& dst, int64_t x, int64_t y) {
  if (filename_.empty()) return;
  base::Result<std::shared_ptr<veskel::Image>> found = store_->GetLocalizedImage(Key());
  if (!found) return;  // Update reports it
  const std::shared_ptr<veskel::Image>& image = *found;
  const auto [imageW, imageH] = image->Size();
  int64_t count = 1, cellW = imageW, marginX = 0, marginY = 0;
  if (std::optional<assets::SizeAndRepeatInfo> info = store_->GetLocalizedSizeAndRepeatInfo(Key());
      info && FitsImage(*info, imageW)) {
    count = imageW / info->SizeW;
    cellW = imageW / count;
    marginX = (cellW - info->SizeW) / 2;
    marginY = (imageH - info->SizeH) / 2;
  }
  veskel::GeoM geoM;
  geoM.Translate(static_cast<double>(x - marginX), static_cast<double>(y - imageH - marginY));
  if (subImages_.empty()) {
    for (int64_t i = 0; i < count; ++i) {
      subImages_.push_back(image->SubImage({cellW * i, marginY, cellW * (i + 1), marginY + imageH}));
    }
  }
  // The frames were cut once; a strip that the language made longer shows
  // its first frame beyond them.
  const size_t index = static_cast<size_t>(frame_) < subImages_.size() ? static_cast<size_t>(frame_) : 0;
  const veskel::Image& frame = *subImages_[index];
  if (shader_ && !shader_->Plain()) {
    shader_->Draw(dst, frame, geoM);
    return;
  }
  veskel::DrawImageOptions op;
  op.GeoM = geoM;
  dst.DrawImage(frame, &op);
}

}  // namespace frameanimation
