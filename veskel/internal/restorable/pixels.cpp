/*
 * Stores the uploaded pixels of an image as a list of rectangles, oldest first, so that Apply can
 * upload them again and At can answer without the GPU. Where records overlap the newest wins: At
 * searches from the back and Apply uploads from the front. Byte blocks may be shared with pending
 * uploads, so a change goes into a new copy and never into the old block.
 */
#include "veskel/internal/restorable/pixels.h"

#include <algorithm>
#include <cstring>

#include "base/fatal.h"
#include "veskel/internal/graphicscommand/graphicscommand.h"

namespace veskel::restorable {
namespace {

size_t PixelCount(const Rect& r) { return static_cast<size_t>(r.Width()) * static_cast<size_t>(r.Height()); }

}  // namespace

// An empty rectangle counts as inside any other.
bool Rect::In(const Rect& r) const {
  if (Empty()) return true;
  return r.MinX <= MinX && MaxX <= r.MaxX && r.MinY <= MinY && MaxY <= r.MaxY;
}

bool Rect::Overlaps(const Rect& r) const { return !Intersect(r).Empty(); }

Rect Rect::Intersect(const Rect& r) const {
  Rect i{std::max(MinX, r.MinX), std::max(MinY, r.MinY), std::min(MaxX, r.MaxX), std::min(MaxY, r.MaxY)};
  return i.Empty() ? Rect{} : i;
}

// Records fully covered by rect can no longer show and are dropped; partly covered ones stay below
// the new record.
void PixelsRecords::AddOrReplace(std::span<const uint8_t> pix, const Rect& rect) {
  const size_t want = 4 * PixelCount(rect);
  if (pix.size() != want) {
    base::Fatalf("restorable: len(pixels) must be 4*%d*%d = %d but %d%s", rect.Width(), rect.Height(),
                 static_cast<int64_t>(want), static_cast<int64_t>(pix.size()), pix.empty() ? " (nil)" : "");
  }
  std::erase_if(records_, [&](const Record& r) { return r.rect.In(rect); });
  records_.push_back({rect, std::make_shared<std::vector<uint8_t>>(pix.begin(), pix.end()), nullptr});
}

void PixelsRecords::AddWithMask(std::span<const uint8_t> pix, std::span<const uint8_t> mask, const Rect& rect) {
  const size_t n = PixelCount(rect);
  for (auto it = records_.rbegin(); it != records_.rend(); ++it) {
    if (!it->rect.Overlaps(rect)) continue;
    // A newer record that overlaps but has another rectangle ends the search, since merging
    // beneath it would hide the new pixels. With a 4 by 4 record, then a 2 by 2 one on its corner,
    // another masked 4 by 4 is appended.
    if (it->rect != rect) break;
    Record& r = *it;
    if (r.pix->size() != pix.size()) {
      base::Fatalf("restorable: len(p.pix) (%d) and len(pix) (%d) must match but not",
                   static_cast<int64_t>(r.pix->size()), static_cast<int64_t>(pix.size()));
    }
    if (r.mask && r.mask->size() != mask.size()) {
      base::Fatalf("restorable: len(p.mask) (%d) and len(mask) (%d) must match but not",
                   static_cast<int64_t>(r.mask->size()), static_cast<int64_t>(mask.size()));
    }
    // Copies keep the pixels that earlier uploads may still reference.
    auto merged = std::make_shared<std::vector<uint8_t>>(*r.pix);
    for (size_t k = 0; k < n; ++k) {
      if (MaskBit(mask, k)) std::memcpy(merged->data() + 4 * k, pix.data() + 4 * k, 4);
    }
    r.pix = std::move(merged);
    if (r.mask) {
      auto bits = std::make_shared<std::vector<uint8_t>>(*r.mask);
      for (size_t i = 0; i < bits->size(); ++i) (*bits)[i] |= mask[i];
      r.mask = std::move(bits);
    } else {
      // A record without a mask takes the new one over.
      r.mask = std::make_shared<std::vector<uint8_t>>(mask.begin(), mask.end());
    }
    return;
  }
  records_.push_back({rect, std::make_shared<std::vector<uint8_t>>(pix.begin(), pix.end()),
                      std::make_shared<std::vector<uint8_t>>(mask.begin(), mask.end())});
}

void PixelsRecords::Clear(const Rect& rect) {
  std::erase_if(records_, [&](const Record& r) { return r.rect.In(rect); });
  for (Record& r : records_) {
    const Rect i = r.rect.Intersect(rect);
    if (i.Empty()) continue;
    auto pix = std::make_shared<std::vector<uint8_t>>(*r.pix);
    for (int y = i.MinY; y < i.MaxY; ++y) {
      // For a record spanning x 2 to 10 from y 1, clearing from x 4 at y 3 gives row 2 * 8 = 16
      // and pixel 18, so byte 72.
      const size_t row = static_cast<size_t>(y - r.rect.MinY) * static_cast<size_t>(r.rect.Width());
      std::memset(pix->data() + 4 * (row + static_cast<size_t>(i.MinX - r.rect.MinX)), 0,
                  4 * static_cast<size_t>(i.Width()));
    }
    r.pix = std::move(pix);
  }
}

std::optional<RGBA> PixelsRecords::At(int x, int y) const {
  for (auto it = records_.rbegin(); it != records_.rend(); ++it) {
    if (!it->rect.Contains(x, y)) continue;
    const size_t k = static_cast<size_t>(y - it->rect.MinY) * static_cast<size_t>(it->rect.Width()) +
                     static_cast<size_t>(x - it->rect.MinX);
    // A pixel the mask leaves out was not written by this record, so an older one may hold it.
    if (it->mask && !MaskBit(*it->mask, k)) continue;
    const uint8_t* p = it->pix->data() + 4 * k;
    return RGBA{p[0], p[1], p[2], p[3]};
  }
  return std::nullopt;
}

void PixelsRecords::Apply(graphicscommand::Image& image, std::vector<SharedBytes>& keep) const {
  for (const Record& r : records_) {
    // The upload may read the bytes later, so the caller must hold keep until the flush.
    keep.push_back(r.pix);
    std::span<const uint8_t> mask;
    if (r.mask) {
      keep.push_back(r.mask);
      mask = *r.mask;
    }
    image.ReplacePixels(*r.pix, mask, r.rect.MinX, r.rect.MinY, r.rect.Width(), r.rect.Height());
  }
}

}  // namespace veskel::restorable
