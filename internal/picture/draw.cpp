// Drawing the pictures of one layer.
#include <algorithm>
#include <cmath>

#include "base/fatal.h"
#include "internal/picture/nine_patch.h"
#include "internal/picture/picture.h"
#include "internal/picture/record.h"
#include "internal/picture/tinted_copies.h"
#include "veskel/colorm.h"
#include "veskel/geom.h"
#include "veskel/image.h"

namespace picture {
namespace {

// The colour of text where the text sets none: black.
constexpr veskel::RGBA64 DefaultTextColor{0, 0, 0, 0xFFFF};

}  // namespace

void Picture::Draw(Context& context, veskel::Image& screen, int64_t offsetX, int64_t offsetY) {
  if (!Image) return;
  const auto [w, h] = FrameSize(context);
  veskel::GeoM geoM;
  geoM.Translate(std::floor(static_cast<double>(w) * (-1 - OriginX) * 0.5),
                 std::floor(static_cast<double>(h) * (-1 - OriginY) * 0.5));
  geoM.Scale(ScaleX.Current(), ScaleY.Current());
  geoM.Rotate(Angle.Current());
  const double s = LayerScale();
  geoM.Translate((static_cast<double>(offsetX) + X.Current()) * s, (static_cast<double>(offsetY) + Y.Current()) * s);

  veskel::ColorM colorM;
  Tint.Apply(colorM);
  if (const double opacity = Opacity.Current(); opacity < 1) colorM.Scale(1, 1, 1, opacity);
  std::shared_ptr<veskel::Image> source = Image;
  // A shader that did not compile is drawn as none.
  const bool shaded = Shader && !Shader->Plain();
  // A still tint that mixes channels is drawn from a copy made once (a
  // shader draws without tint). Without a tint the matrix at most scales
  // alpha, which is diagonal: the test of its entries is spared.
  if (!IsText() && !shaded && !Tint.Zero() && !Tint.IsChanging() && !IsDiagonal(colorM)) {
    source = context.Tinted.Get(Image, colorM);
    colorM.Reset();
  }
  const veskel::CompositeMode mode =
      BlendType == BlendTypeAdd ? veskel::CompositeModeLighter : veskel::CompositeModeSourceOver;

  if (IsText() && Typing) {
    Image->Clear();
    Typing->Draw(*Image, 0, 0, 2, "start", DefaultTextColor);
  }
  if (FrameCount(context) != 1) {
    const veskel::Rectangle bounds = source->Bounds();
    const int64_t x0 = bounds.MinX + w * Frame;
    source = source->SubImage({x0, bounds.MinY, x0 + w, bounds.MinY + h});
    if (!source || source->Bounds().Empty()) return;
  }

  if (shaded) {
    Shader->Draw(screen, *source, geoM);
  } else if (RenderMode == RenderModeRegular) {
    veskel::DrawImageOptions op;
    op.GeoM = geoM;
    op.ColorM = colorM;
    op.CompositeMode = mode;
    screen.DrawImage(*source, &op);
  } else if (RenderMode == RenderModeNinePatchScale) {
    DrawNinePatches(screen, *source, Width, Height, geoM, colorM);
  }
}

void Pictures::DrawPictures(PictureAnimationDrawer& drawer, veskel::Image& screen, int64_t offsetX, int64_t offsetY,
                            std::string_view priority) {
  if (!picturesToDraw_.empty()) {
    base::Fatalf("picture: p.picturesToDraw must be 0 but %d", static_cast<int64_t>(picturesToDraw_.size()));
  }
  // Emptied at the end of the pass, also when drawing stops it.
  struct Clear {
    std::vector<std::pair<Picture*, int64_t>>& list;
    ~Clear() { list.clear(); }
  } clear{picturesToDraw_};
  for (size_t id = 0; id < pictures_.size(); ++id) {
    if (pictures_[id]) picturesToDraw_.emplace_back(pictures_[id].get(), static_cast<int64_t>(id));
  }
  std::stable_sort(picturesToDraw_.begin(), picturesToDraw_.end(),
                   [](const auto& a, const auto& b) { return a.first->Z.Current() < b.first->Z.Current(); });
  Context context = MakeContext();
  const auto [screenW, screenH] = screen.Size();
  for (const auto& [picture, id] : picturesToDraw_) {
    if (picture->Priority != priority) continue;
    int64_t x = offsetX, y = offsetY;
    if (picture->IsScreen()) {
      const int64_t divisor = priority == LayerText ? 3 : 1;
      x = static_cast<int64_t>(static_cast<double>(screenW / divisor) * picture->AnchorX);
      y = static_cast<int64_t>(static_cast<double>(screenH / divisor) * picture->AnchorY);
    }
    picture->Draw(context, screen, x, y);
    drawer.DrawPictureOriginAnimations(screen, id);
  }
}

}  // namespace picture
