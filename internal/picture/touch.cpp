// The touch query: which picture the pointer is on.
#include <cmath>

#include "internal/picture/picture.h"
#include "internal/picture/record.h"
#include "veskel/geom.h"

namespace picture {

// Maps the point back into the image's own pixels and tests it against the frame's size. With
// OriginX 0 and w 32 the last translation adds 16, so a pointer exactly at X lands on u = 16, the
// middle.
bool Picture::Touches(Context& context, double x, double y) {
  const auto [w, h] = FrameSize(context);
  // The drawing's transform undone, in reverse.
  veskel::GeoM inverse;
  inverse.Translate(-X.Current(), -Y.Current());
  inverse.Rotate(-Angle.Current());
  inverse.Scale(LayerScale() / ScaleX.Current(), LayerScale() / ScaleY.Current());
  inverse.Translate(std::floor((OriginX + 1) * static_cast<double>(w) * 0.5),
                    std::floor((OriginY + 1) * static_cast<double>(h) * 0.5));
  const auto [u, v] = inverse.Apply(x, y);
  // Both edges count; a scale of 0 gives no number, which touches nothing.
  return 0 <= u && u <= static_cast<double>(w) && 0 <= v && v <= static_cast<double>(h);
}

int64_t Pictures::TouchingPictureID(int64_t x, int64_t y, int64_t offsetX, int64_t offsetY, int64_t screenW,
                                    int64_t screenH) {
  Context context = MakeContext();
  // Goes from the highest id down, so of overlapping pictures the one with the higher id wins.
  for (int64_t id = IDLimit() - 1; id >= 0; --id) {
    Picture* p = pictures_[static_cast<size_t>(id)].get();
    if (p == nullptr || !p->Image || !p->Touchable) continue;
    double px = 0, py = 0;
    if (p->IsScreen()) {
      // Keeps the fraction: x 600 on a 960 wide screen with AnchorX 0.5 gives (600 - 480) / 3 =
      // 40.
      px = (static_cast<double>(x) - static_cast<double>(screenW) * p->AnchorX) / 3;
      py = (static_cast<double>(y) - static_cast<double>(screenH) * p->AnchorY) / 3;
    } else {
      // Divides as integers before the cast, dropping the fraction: x 100 with offset 0 gives 33.
      px = static_cast<double>((x - offsetX) / 3);
      py = static_cast<double>((y - offsetY) / 3);
    }
    if (p->Touches(context, px, py)) return id;
  }
  return 0;
}

}  // namespace picture
