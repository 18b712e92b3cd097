#include "veskel/internal/atlas/geometry.h"

#include <algorithm>

#include "base/fatal.h"

namespace veskel::atlas {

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
