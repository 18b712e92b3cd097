// The images of the message windows from the asset store, and the nine-patch
// drawing of their boxes (internal).
#pragma once

#include <cstdint>
#include <memory>

#include "veskel/colorm.h"
#include "veskel/geom.h"
#include "veskel/readable.h"

namespace assets {
class Store;
}  // namespace assets

namespace veskel {
class Image;
}  // namespace veskel

namespace window::detail {

struct BalloonType;

struct Art {
  std::shared_ptr<veskel::Image> Balloon;
  std::shared_ptr<veskel::Image> Shout;
  std::shared_ptr<veskel::Image> Focused;
  std::shared_ptr<veskel::Image> Banner;

  // Each image missing from the store stops the program.
  static Art Load(assets::Store& store);
  const veskel::Image& BoxImage(const BalloonType& type) const;
};

// Draws the part of src through geo and cm.
void DrawPart(veskel::Image& target, const veskel::Image& src, const veskel::Rectangle& part, const veskel::GeoM& geo,
              const veskel::ColorM& cm = {});

// Draws src's 3 x 3 parts (columns and rows [0, c), [c, c + b) and
// [c + b, 2c + b)) as a frame of width x height at (x, y): the corners as
// they are, the edges and the middle tiled with b-sized parts, the last
// tile reaching under the far corner, which comes after it. Every tile is
// moved to its place and then through geo.
void DrawNinePatch(veskel::Image& target, const veskel::Image& src, int64_t x, int64_t y, int64_t width,
                   int64_t height, int64_t c, int64_t b, const veskel::GeoM& geo);

}  // namespace window::detail
