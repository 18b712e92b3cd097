/*
 * Tells PNG from JPEG by the leading bytes, not by any name, and passes the file to the matching
 * decoder. A PNG's declared size is checked here, before decoding, while DecodeJPEG checks its
 * own. PlaceThumbnail separately works out how a picture covers a box.
 */
#include "internal/ui2/banner.h"

#include <algorithm>
#include <iterator>

#include "internal/assets/png.h"

namespace ui2 {
namespace {

constexpr uint8_t PNGSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Widens each byte before shifting, so a high first byte cannot overflow a signed int. The caller
// must provide four bytes.
uint32_t BigEndian32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

bool IsPNG(std::span<const uint8_t> bytes) {
  return bytes.size() >= sizeof(PNGSignature) && std::equal(std::begin(PNGSignature), std::end(PNGSignature), bytes.begin());
}

bool IsJPEG(std::span<const uint8_t> bytes) { return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF; }

base::Result<void> CheckSide(int64_t width, int64_t height) {
  if (width > MaxBannerSide || height > MaxBannerSide) {
    return base::Fail("ui2: the banner declares %dx%d pixels, more than %d on a side", width, height, MaxBannerSide);
  }
  return {};
}

}  // namespace

base::Result<veskel::RGBAImage> DecodeBanner(std::span<const uint8_t> bytes) {
  if (IsPNG(bytes)) {
    // The header chunk comes first: its width and height follow the
    // signature, the chunk's length and its name.
    if (bytes.size() < 24) return base::Fail("ui2: the banner PNG ends in its header");
    // 8 signature bytes, 4 of length and 4 of name put the width at 16 and the height at 20.
    if (base::Result<void> ok = CheckSide(BigEndian32(&bytes[16]), BigEndian32(&bytes[20])); !ok) return base::Fail(ok.error());
    return assets::DecodePNG(bytes);
  }
  if (IsJPEG(bytes)) return DecodeJPEG(bytes);
  return base::Fail("ui2: the banner is neither PNG nor JPEG");
}

ThumbnailPlacement PlaceThumbnail(int64_t iw, int64_t ih, int64_t width, int64_t height) {
  const double target = static_cast<double>(width) / static_cast<double>(height);
  const double picture = static_cast<double>(iw) / static_cast<double>(ih);
  // The box is relatively wider, so the widths are matched and the height overhangs; TY is then
  // negative.
  if (target > picture) {
    const double scale = static_cast<double>(width) / static_cast<double>(iw);
    return {scale, 0, (static_cast<double>(height) - static_cast<double>(ih) * scale) * 0.5};
  }
  // Not a plain else, since NaN fails both comparisons. A 200 x 100 picture in a 100 x 100 box
  // gets scale 1 and TX -50.
  if (target <= picture) {
    const double scale = static_cast<double>(height) / static_cast<double>(ih);
    return {scale, (static_cast<double>(width) - static_cast<double>(iw) * scale) * 0.5, 0};
  }
  // A ratio is not a number (a 0 x 0 size).
  return {1, 0, 0};
}

}  // namespace ui2
