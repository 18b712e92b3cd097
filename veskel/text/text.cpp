/*
 * Draws text as one cached image per glyph. DrawWithOptions walks the runes with a 26.6 pen;
 * GetGlyphImage returns the cached image or, on a miss, measures the glyph, renders it with
 * DrawString and uploads it, and DrawGlyph places it. All caches hang off Caches(), and the
 * helpers taking a FaceCache expect the caller to hold textM. Eviction runs once a draw has
 * finished, by the age in ticks of each image's last use.
 */
#include "veskel/text/text.h"

#include <atomic>
#include <cmath>
#include <mutex>
#include <unordered_map>

#include "veskel/internal/hooks/hooks.h"
#include "veskel/text/utf8.h"

namespace veskel::text {

namespace {

struct GlyphImageCacheEntry {
  std::shared_ptr<Image> image;  // none for a glyph without pixels
  int64_t atime = 0;
};

// Only images are evicted. Advances and bounds stay, so a dropped glyph is rendered again without
// being measured again. The key is the face's address, so a face must outlive its use here:
// another at the same address would find its entries.
struct FaceCache {
  std::unordered_map<char32_t, Fixed> advances;
  std::unordered_map<char32_t, FixedRect> bounds;
  std::unordered_map<char32_t, GlyphImageCacheEntry> images;
  int64_t rasterised = 0;
};

constexpr size_t MaxImagesPerFace = 512;
constexpr int64_t EvictionAge = 60;

std::mutex textM;
std::atomic<int64_t> monotonicClock{0};

// The caches, made on first use together with the before-update hook that
// counts the ticks (registered then rather than at static initialisation,
// which could run before the hook registry's own).
std::unordered_map<const Face*, FaceCache>& Caches() {
  static auto* caches = [] {
    hooks::AppendHookOnBeforeUpdate([] {
      monotonicClock.fetch_add(1);
      return base::Result<>();
    });
    // Never deleted, so no cached image is destroyed during static destruction at exit.
    return new std::unordered_map<const Face*, FaceCache>;
  }();
  return *caches;
}

Fixed GlyphAdvance(FaceCache& cache, const Face& face, char32_t r) {
  auto it = cache.advances.find(r);
  if (it != cache.advances.end()) return it->second;
  const Fixed a = face.GlyphAdvance(r).Advance;
  cache.advances.emplace(r, a);
  return a;
}

// The reference survives later insertions, since unordered_map does not move its elements when it
// grows.
const FixedRect& GetGlyphBounds(FaceCache& cache, const Face& face, char32_t r) {
  auto it = cache.bounds.find(r);
  if (it != cache.bounds.end()) return it->second;
  return cache.bounds.emplace(r, face.GlyphBounds(r).Bounds).first->second;
}

// Also exact for negatives, as the shift rounds down and the mask gives the rest: -144 is -3 + 48
// / 64 = -2.25.
double Fixed26_6ToFloat64(Fixed v) { return static_cast<double>(v >> 6) + static_cast<double>(v & 63) / 64.0; }

Image* GetGlyphImage(FaceCache& cache, const Face& face, char32_t r) {
  const int64_t now = monotonicClock.load();
  if (auto it = cache.images.find(r); it != cache.images.end()) {
    it->second.atime = now;
    return it->second.image.get();
  }
  const FixedRect b = GetGlyphBounds(cache, face, r);
  // Width and height rounded up to whole pixels, widened first so the subtraction cannot overflow
  // 32 bits.
  int64_t w = (static_cast<int64_t>(b.MaxX) - b.MinX + 63) >> 6;
  int64_t h = (static_cast<int64_t>(b.MaxY) - b.MinY + 63) >> 6;
  if (w <= 0 || h <= 0) {
    cache.images.emplace(r, GlyphImageCacheEntry{nullptr, now});
    return nullptr;
  }
  // A fractional left or top edge shifts the glyph inside its first pixel, so it may spill into
  // one more: bounds -144 to -16 are 2 pixels wide but need 3.
  if (b.MinX & 63) ++w;
  if (b.MinY & 63) ++h;
  RGBAImage picture(Rectangle{0, 0, w, h});
  // -MinX rounded up to whole pixels, which keeps the glyph inside the picture: for MinX = -144
  // the dot is at 192 and the left edge at 48, or 0.75 pixel.
  const FixedPoint dot{static_cast<Fixed>((63 - static_cast<int64_t>(b.MinX)) >> 6 << 6),
                       static_cast<Fixed>((63 - static_cast<int64_t>(b.MinY)) >> 6 << 6)};
  std::string one;
  AppendRune(one, r);
  DrawString(picture, face, dot, RGBA64{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}, one);
  auto image = NewImageFromImage(picture);
  ++cache.rasterised;
  // Taken before the move empties image; the cache entry owns the object, so the pointer holds
  // until eviction.
  Image* raw = image.get();
  cache.images.emplace(r, GlyphImageCacheEntry{std::move(image), now});
  return raw;
}

void DrawGlyph(Image& dst, const FixedRect& b, const Image& image, Fixed dx, Fixed dy,
               const DrawImageOptions* options) {
  DrawImageOptions op;
  if (options) op = *options;
  op.GeoM.Reset();
  // Flooring matches the whole-pixel dot of the rendered picture: dx = 320 with MinX = -144 gives
  // 2.75, drawn at 2. The sums are unsigned so that overflow wraps instead of being undefined.
  op.GeoM.Translate(
      std::floor(Fixed26_6ToFloat64(static_cast<Fixed>(static_cast<uint32_t>(dx) + static_cast<uint32_t>(b.MinX)))),
      std::floor(Fixed26_6ToFloat64(static_cast<Fixed>(static_cast<uint32_t>(dy) + static_cast<uint32_t>(b.MinY)))));
  // Comes after the glyph's own offset, so a caller's scale also spreads the glyphs apart.
  if (options) op.GeoM.Concat(options->GeoM);
  dst.DrawImage(image, &op);
}

void Evict(FaceCache& cache) {
  if (cache.images.size() <= MaxImagesPerFace) return;
  // When every entry is recent nothing goes, and the cache stays above the limit.
  const int64_t oldest = monotonicClock.load() - EvictionAge;
  std::erase_if(cache.images, [oldest](const auto& entry) { return entry.second.atime < oldest; });
}

}  // namespace

void Draw(Image& dst, std::string_view text, const Face& face, int64_t x, int64_t y, RGBA64 clr) {
  DrawImageOptions op;
  op.GeoM.Translate(static_cast<double>(x), static_cast<double>(y));
  op.ColorM.ScaleWithColor(clr);
  DrawWithOptions(dst, text, face, &op);
}

void DrawWithOptions(Image& dst, std::string_view text, const Face& face, const DrawImageOptions* options) {
  // Held while the face's methods run and not recursive, so a Face must not call back into these
  // functions.
  std::lock_guard lock(textM);
  FaceCache& cache = Caches()[&face];
  const Fixed lineHeight = face.Metrics().Height;
  Fixed dx = 0, dy = 0;
  char32_t prev = 0;
  bool hasPrev = false;
  while (!text.empty()) {
    size_t width;
    const char32_t r = DecodeRune(text, &width);
    text.remove_prefix(width);
    if (hasPrev) dx += face.Kern(prev, r);
    if (r == U'\n') {
      dx = 0;
      dy += lineHeight;
      // Kerning before the newline was wiped with dx; this stops kerning after it.
      hasPrev = false;
      continue;
    }
    if (Image* image = GetGlyphImage(cache, face, r))
      DrawGlyph(dst, GetGlyphBounds(cache, face, r), *image, dx, dy, options);
    dx += GlyphAdvance(cache, face, r);
    prev = r;
    hasPrev = true;
  }
  Evict(cache);
}

void CacheGlyphs(const Face& face, std::string_view text) {
  // Refreshes the age of glyphs already cached, but fetches no advances; the first draw does that.
  std::lock_guard lock(textM);
  FaceCache& cache = Caches()[&face];
  while (!text.empty()) {
    size_t width;
    const char32_t r = DecodeRune(text, &width);
    text.remove_prefix(width);
    GetGlyphImage(cache, face, r);
  }
}

CacheStats Stats(const Face& face) {
  std::lock_guard lock(textM);
  const FaceCache& cache = Caches()[&face];
  return CacheStats{static_cast<int64_t>(cache.images.size()), cache.rasterised};
}

bool HasGlyphImage(const Face& face, char32_t r) {
  std::lock_guard lock(textM);
  // True for a glyph without pixels too, and does not count as a use.
  return Caches()[&face].images.contains(r);
}

int64_t Ticks() {
  // Makes sure the hook is registered; until then no update is counted.
  Caches();
  return monotonicClock.load();
}

}  // namespace veskel::text
