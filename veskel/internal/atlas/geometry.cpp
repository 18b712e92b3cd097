#include "veskel/internal/atlas/geometry.h"

#include <algorithm>
#include <cmath>

#include "base/fatal.h"

namespace veskel::atlas {

float AdjustDestinationPixel(float x) {
  const auto ix = static_cast<float>(std::floor(static_cast<double>(x)));
  const float frac = x - ix;
  if (frac < 3.0f / 16.0f) return ix;
  if (frac < 8.0f / 16.0f) return ix + 5.0f / 16.0f;
  if (frac < 13.0f / 16.0f) return ix + 11.0f / 16.0f;
  // NaN compares false everywhere and ends here: NaN + 1 is NaN.
  return ix + 1;
}

int NewPageSide(int borderedWidth, int borderedHeight, int minSize, int maxSize) {
  int side = std::min(minSize, maxSize);
  while (side < borderedWidth || side < borderedHeight) {
    if (side >= maxSize) {
      base::Fatalf("atlas: the image being put on an atlas is too big: width: %d, height: %d", borderedWidth - 2,
                   borderedHeight - 2);
    }
    side = static_cast<int>(std::min<int64_t>(int64_t{side} * 2, maxSize));
  }
  return side;
}

int64_t PutBackThreshold(int64_t isolatedCount) {
  constexpr int64_t kBaseCountToPutOnAtlas = 10;
  return kBaseCountToPutOnAtlas << std::clamp<int64_t>(isolatedCount, 0, 31);
}

}  // namespace veskel::atlas
