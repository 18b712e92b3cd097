// Banner pictures of the news and other-games popups: PNG or JPEG files from
// the web, decoded only when their declared size is within MaxBannerSide on
// each side (a file that claims 30000 x 30000 pixels is refused before any
// pixel memory is taken), and the placement that makes a picture cover a
// thumbnail's box, centred, the overhang of one axis cut off.
#pragma once

#include <cstdint>
#include <span>

#include "base/error.h"
#include "veskel/readable.h"

namespace ui2 {

inline constexpr int64_t MaxBannerSide = 4096;

base::Result<veskel::RGBAImage> DecodeBanner(std::span<const uint8_t> bytes);
// The JPEG part of it (libjpeg-turbo), premultiplied RGBA like every
// decoded picture (all opaque).
base::Result<veskel::RGBAImage> DecodeJPEG(std::span<const uint8_t> bytes);

// The picture of iw x ih scaled by Scale and then moved by (TX, TY) covers
// width x height.
struct ThumbnailPlacement {
  double Scale = 1;
  double TX = 0;
  double TY = 0;
  friend bool operator==(const ThumbnailPlacement&, const ThumbnailPlacement&) = default;
};
ThumbnailPlacement PlaceThumbnail(int64_t iw, int64_t ih, int64_t width, int64_t height);

}  // namespace ui2
