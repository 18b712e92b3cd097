/*
 * Supplies the faces that text is drawn with. BitmapFace reads 16-row cells through its rune
 * table, ZhBitmap takes Han runes from one large sheet and the rest from the wide face, and
 * ScaledFace enlarges another face by a whole factor. Face picks the base face by language tag and
 * wraps it when the scale is above 1. Base faces, the unpacked sheet and scaled faces are made on
 * first use and then kept, so the references handed out stay valid.
 */
#include "internal/font/faces.h"

#include <zlib.h>

#include <map>
#include <mutex>

#include "base/fatal.h"
#include "base/format.h"

namespace font {

namespace {

using veskel::Rectangle;
using veskel::text::AdvanceResult;
using veskel::text::BoundsResult;
using veskel::text::FaceMetrics;
using veskel::text::FixedPoint;
using veskel::text::FixedRect;
using veskel::text::MaskedGlyph;

constexpr int64_t CellHeight = 16;
constexpr int64_t MplusDotX = 4;   // the dot's distance from a cell's left edge
constexpr int64_t MplusDotY = 12;  // and from its top

// Floor division, also for negative numbers.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Holds just the cell's number and reads its pixels from the blob when asked.
class CellMask final : public veskel::text::Mask {
 public:
  CellMask(uint32_t cell, int64_t width) : cell_(cell), width_(width) {}
  Rectangle Bounds() const override { return {0, 0, width_, CellHeight}; }
  uint8_t AlphaAt(int64_t x, int64_t y) const override {
    // Has to come first: CellRow does not check y, and shifting by a negative x is undefined.
    if (x < 0 || x >= width_ || y < 0 || y >= CellHeight) return 0;
    return (CellRow(cell_, static_cast<int>(y)) & (0x8000 >> x)) ? 255 : 0;
  }

 private:
  uint32_t cell_;
  int64_t width_;
};

}  // namespace

// The dot lies 4 pixels right of and 12 below the cell's corner, so a dot at (10, 12) puts a
// narrow glyph at columns 6 to 11, rows 0 to 15. A rune not in the table gives an empty result.
MaskedGlyph BitmapFace::Glyph(FixedPoint dot, char32_t r) const {
  GlyphEntry e;
  if (!table_.Find(r, &e)) return {};
  const int64_t left = (dot.X >> 6) - MplusDotX, top = (dot.Y >> 6) - MplusDotY;
  return MaskedGlyph{Rectangle{left, top, left + e.Advance, top + CellHeight},
                     std::make_shared<CellMask>(e.Cell, e.Advance), 0, 0, veskel::text::FixedInt(e.Advance), true};
}

// Relative to the dot: a narrow glyph reaches from -4 to 2 across and from -12 to 4 down.
BoundsResult BitmapFace::GlyphBounds(char32_t r) const {
  GlyphEntry e;
  if (!table_.Find(r, &e)) return {};
  return BoundsResult{
      FixedRect{veskel::text::FixedInt(-MplusDotX), veskel::text::FixedInt(-MplusDotY),
                veskel::text::FixedInt(e.Advance - MplusDotX), veskel::text::FixedInt(CellHeight - MplusDotY)},
      veskel::text::FixedInt(e.Advance), true};
}

AdvanceResult BitmapFace::GlyphAdvance(char32_t r) const {
  GlyphEntry e;
  if (!table_.Find(r, &e)) return {};
  return AdvanceResult{veskel::text::FixedInt(e.Advance), true};
}

// Only the second rune counts. A combining mark is moved back by its own advance, which cancels
// the advance it adds; other runes get 0.
Fixed BitmapFace::Kern(char32_t, char32_t r) const {
  GlyphEntry e;
  if (!table_.Find(r, &e) || !e.Mark) return 0;
  return -veskel::text::FixedInt(e.Advance);
}

FaceMetrics BitmapFace::Metrics() const {
  return FaceMetrics{veskel::text::FixedInt(16), veskel::text::FixedInt(12), veskel::text::FixedInt(4)};
}

// Enlarges around the dot, which itself stays put: with factor 2 and the dot at 10, the columns 6
// to 12 become 2 to 14.
MaskedGlyph ScaledFace::Glyph(FixedPoint dot, char32_t r) const {
  MaskedGlyph g = inner_.Glyph(dot, r);
  if (!g.Found) return g;
  const int64_t px = dot.X >> 6, py = dot.Y >> 6;
  g.Dst = Rectangle{px + k_ * (g.Dst.MinX - px), py + k_ * (g.Dst.MinY - py), px + k_ * (g.Dst.MaxX - px),
                    py + k_ * (g.Dst.MaxY - py)};
  // The mask now answers in enlarged coordinates, so its offsets must grow by the same factor.
  if (g.MaskImage) g.MaskImage = std::make_shared<ScaledImage>(g.MaskImage, k_);
  g.MaskX *= k_;
  g.MaskY *= k_;
  g.Advance = static_cast<Fixed>(g.Advance * k_);
  return g;
}

BoundsResult ScaledFace::GlyphBounds(char32_t r) const {
  BoundsResult b = inner_.GlyphBounds(r);
  if (!b.Found) return b;
  const auto k = static_cast<Fixed>(k_);
  b.Bounds = FixedRect{b.Bounds.MinX * k, b.Bounds.MinY * k, b.Bounds.MaxX * k, b.Bounds.MaxY * k};
  b.Advance *= k;
  return b;
}

AdvanceResult ScaledFace::GlyphAdvance(char32_t r) const {
  AdvanceResult a = inner_.GlyphAdvance(r);
  if (a.Found) a.Advance *= static_cast<Fixed>(k_);
  return a;
}

Fixed ScaledFace::Kern(char32_t prev, char32_t r) const { return inner_.Kern(prev, r) * static_cast<Fixed>(k_); }

FaceMetrics ScaledFace::Metrics() const {
  const FaceMetrics m = inner_.Metrics();
  const auto k = static_cast<Fixed>(k_);
  return FaceMetrics{m.Height * k, m.Ascent * k, m.Descent * k};
}

Rectangle ScaledImage::Bounds() const {
  const Rectangle b = inner_->Bounds();
  return Rectangle{b.MinX * k_, b.MinY * k_, b.MaxX * k_, b.MaxY * k_};
}

// Plain division would turn -1 / 2 into 0, a pixel inside the mask; floor division gives -1, which
// stays outside.
uint8_t ScaledImage::AlphaAt(int64_t x, int64_t y) const { return inner_->AlphaAt(FloorDiv(x, k_), FloorDiv(y, k_)); }

// Rows follow each other without padding, the leftmost pixel in the top bit. With width 3072,
// pixel (9, 1) is bit 3081: byte 385, mask 0x40.
uint8_t BinaryImage::AlphaAt(int64_t x, int64_t y) const {
  if (!bounds_.Contains(x, y) || !bits_) return 0;
  const size_t bit = static_cast<size_t>(y * width_ + x);
  return ((*bits_)[bit / 8] & (0x80 >> (bit % 8))) ? 255 : 0;
}

// Shares the bits and keeps the parent's coordinates, so a part's first pixel is at its own MinX
// and MinY, not at 0, 0.
BinaryImage BinaryImage::SubImage(const Rectangle& r) const {
  const Rectangle b = r.Intersect(bounds_);
  if (b.Empty()) return BinaryImage(nullptr, 0, 0, Rectangle{});
  return BinaryImage(bits_, width_, height_, b);
}

MaskedGlyph ZhBitmap::Glyph(FixedPoint dot, char32_t r) const {
  const bool han = (r >= 0x4E00 && r <= 0x9FFF) || (r >= 0x3400 && r <= 0x4DBF);
  if (!han) {
    MaskedGlyph g = wide_.Glyph(dot, r);
    // In Traditional Chinese these commas and full stops sit nearer the middle of the cell: 3
    // pixels right and 3 up. ScaledFace enlarges the shift with the rest.
    if (g.Found && tag_ == TagZhHant && (r == 0x3001 || r == 0x3002 || r == 0xFF0C || r == 0xFF0E)) {
      g.Dst = Rectangle{g.Dst.MinX + 3, g.Dst.MinY - 3, g.Dst.MaxX + 3, g.Dst.MaxY - 3};
    }
    return g;
  }
  const FixedRect b = wide_.GlyphBounds(r).Bounds;
  const int64_t w = (static_cast<int64_t>(b.MaxX) - b.MinX) >> 6, h = (static_cast<int64_t>(b.MaxY) - b.MinY) >> 6;
  // The sheet is a grid with the rune's low byte as column and the rest as row. With cells of 12 x
  // 16, U+4E2D is column 45, row 78, at (540, 1248).
  const int64_t mx = static_cast<int64_t>(r % 256) * w, my = static_cast<int64_t>(r / 256) * h;
  auto mask = std::make_shared<BinaryImage>(sheet_.SubImage(Rectangle{mx, my, mx + w, my + h}));
  const int64_t left = FloorDiv(static_cast<int64_t>(dot.X) - MplusDotX * 64, 64);
  const int64_t top = FloorDiv(static_cast<int64_t>(dot.Y) - MplusDotY * 64, 64);
  // The mask offset is mx, my because SubImage keeps the sheet's coordinates.
  return MaskedGlyph{
      Rectangle{left, top, left + w, top + h}, std::move(mask), mx, my, wide_.GlyphAdvance(r).Advance, true};
}

const BitmapFace& NarrowFace() {
  static const BitmapFace face(NarrowTable());
  return face;
}

const BitmapFace& WideFace() {
  static const BitmapFace face(WideTable());
  return face;
}

// Unpacks in a single call into a buffer of the expected size. Both shorter and longer data are
// errors, so a result always has exactly size bytes.
base::Result<std::vector<uint8_t>> Gunzip(std::span<const uint8_t> gz, size_t size) {
  std::vector<uint8_t> out(size);
  z_stream z{};
  // 15 is the largest window; adding 16 makes zlib expect a gzip header and trailer.
  if (inflateInit2(&z, 15 + 16) != Z_OK) return base::Fail("font: gzip: cannot start inflating");
  z.next_in = const_cast<Bytef*>(gz.data());
  z.avail_in = static_cast<uInt>(gz.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  const int rc = inflate(&z, Z_FINISH);
  const size_t got = z.total_out;
  const std::string why = z.msg ? z.msg : "";
  inflateEnd(&z);
  // Data longer than the buffer also ends up here, as the stream cannot reach its end.
  if (rc != Z_STREAM_END) {
    return base::Fail("font: gzip: %s",
                      why.empty() ? std::string(rc == Z_BUF_ERROR ? "unexpected EOF" : "invalid data") : why);
  }
  if (got != size)
    return base::Fail("font: gzip: %d bytes, not %d", static_cast<int64_t>(got), static_cast<int64_t>(size));
  return out;
}

// One bit per pixel: 3072 * 4096 / 8 = 1572864 bytes. Unpacking waits for the first call, and a
// failure is fatal.
const BinaryImage& HanSheet() {
  static const BinaryImage sheet = [] {
    constexpr int64_t Width = 3072, Height = 4096;
    auto bits = Gunzip(CompressedHanSheet(), static_cast<size_t>(Width * Height / 8));
    if (!bits) base::Fatal(bits.error().Message());
    return BinaryImage(std::make_shared<const std::vector<uint8_t>>(std::move(*bits)), Width, Height,
                       Rectangle{0, 0, Width, Height});
  }();
  return sheet;
}

namespace {

enum FaceKind { KindNarrow, KindWide, KindHans, KindHant };

const veskel::text::Face& BaseFace(FaceKind kind) {
  switch (kind) {
    case KindNarrow:
      return NarrowFace();
    case KindWide:
      return WideFace();
    case KindHans: {
      // Built inside the case, so the sheet is not unpacked for languages that do without it.
      static const ZhBitmap face(TagZhHans, HanSheet(), WideFace());
      return face;
    }
    case KindHant: {
      static const ZhBitmap face(TagZhHant, HanSheet(), WideFace());
      return face;
    }
  }
  base::Fatal("font: unknown face kind");
}

}  // namespace

// Tags must match exactly; any language not named here gets the narrow face.
const veskel::text::Face& Face(int64_t scale, const languagetag::Language& lang) {
  const std::string& tag = lang.String();
  FaceKind kind = KindNarrow;
  if (tag == "zh-Hans") {
    kind = KindHans;
  } else if (tag == "zh-Hant") {
    kind = KindHant;
  } else if (tag == "ja" || tag == "ko") {
    kind = KindWide;
  }
  // Checked before the lookup, so a bad scale leaves no empty slot behind.
  if (scale < 1) base::Fatalf("font: a face scale must be 1 or more, not %d", scale);
  const veskel::text::Face& base = BaseFace(kind);
  if (scale == 1) return base;
  // The faces sit behind pointers and are never removed, so a returned reference holds while the
  // map grows.
  static std::map<std::pair<int, int64_t>, std::unique_ptr<ScaledFace>> scaled;
  auto& slot = scaled[{kind, scale}];
  if (!slot) slot = std::make_unique<ScaledFace>(base, scale);
  return *slot;
}

}  // namespace font
