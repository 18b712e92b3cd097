// The runtime's 12-pixel faces: the narrow and the wide bitmap face, a face
// magnified by a whole number, and the two Chinese faces that draw Han from
// a 1-bit glyph sheet; and the choice of face for a scale and a language.
//
//   const veskel::text::Face& f = font::Face(2, languagetag::Language::MustParse("ja"));
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "base/error.h"
#include "internal/font/face_data.h"
#include "internal/languagetag/languagetag.h"
#include "veskel/text/face.h"

namespace font {

using veskel::text::Fixed;

// A glyph cell: 16 rows, the dot 4 pixels right of its left edge and 12
// below its top; advance 6 or 12 pixels; metrics 16, ascent 12, descent 4.
class BitmapFace final : public veskel::text::Face {
 public:
  explicit BitmapFace(const FaceTable& table) : table_(table) {}
  veskel::text::MaskedGlyph Glyph(veskel::text::FixedPoint dot, char32_t r) const override;
  veskel::text::BoundsResult GlyphBounds(char32_t r) const override;
  veskel::text::AdvanceResult GlyphAdvance(char32_t r) const override;
  // Minus the rune's own advance before a nonspacing mark, else 0.
  Fixed Kern(char32_t prev, char32_t r) const override;
  veskel::text::FaceMetrics Metrics() const override;

 private:
  const FaceTable& table_;
};

// Another face magnified k times.
class ScaledFace final : public veskel::text::Face {
 public:
  ScaledFace(const veskel::text::Face& inner, int64_t k) : inner_(inner), k_(k) {}
  veskel::text::MaskedGlyph Glyph(veskel::text::FixedPoint dot, char32_t r) const override;
  veskel::text::BoundsResult GlyphBounds(char32_t r) const override;
  veskel::text::AdvanceResult GlyphAdvance(char32_t r) const override;
  Fixed Kern(char32_t prev, char32_t r) const override;
  veskel::text::FaceMetrics Metrics() const override;

 private:
  const veskel::text::Face& inner_;
  int64_t k_;
};

// A mask magnified k times: pixel (x, y) is the inner mask's (x / k, y / k),
// rounding down.
class ScaledImage final : public veskel::text::Mask {
 public:
  ScaledImage(std::shared_ptr<const veskel::text::Mask> inner, int64_t k) : inner_(std::move(inner)), k_(k) {}
  veskel::Rectangle Bounds() const override;
  uint8_t AlphaAt(int64_t x, int64_t y) const override;

 private:
  std::shared_ptr<const veskel::text::Mask> inner_;
  int64_t k_;
};

// A 1-bit alpha image: rows of `width` bits, the most significant bit of a
// byte first; a set bit is opaque. A sub-image shares the bits.
class BinaryImage final : public veskel::text::Mask {
 public:
  BinaryImage(std::shared_ptr<const std::vector<uint8_t>> bits, int64_t width, int64_t height, veskel::Rectangle bounds)
      : bits_(std::move(bits)), width_(width), height_(height), bounds_(bounds) {}
  veskel::Rectangle Bounds() const override { return bounds_; }
  uint8_t AlphaAt(int64_t x, int64_t y) const override;
  // The intersection with r; empty without bits when there is none.
  BinaryImage SubImage(const veskel::Rectangle& r) const;

 private:
  std::shared_ptr<const std::vector<uint8_t>> bits_;
  int64_t width_;
  int64_t height_;
  veskel::Rectangle bounds_;
};

enum ZhTag : int { TagZhHans = 0, TagZhHant = 1 };

// A Chinese face: Han from the glyph sheet, everything else and all metrics
// from the wide face.
class ZhBitmap final : public veskel::text::Face {
 public:
  ZhBitmap(ZhTag tag, const BinaryImage& sheet, const veskel::text::Face& wide)
      : tag_(tag), sheet_(sheet), wide_(wide) {}
  veskel::text::MaskedGlyph Glyph(veskel::text::FixedPoint dot, char32_t r) const override;
  veskel::text::BoundsResult GlyphBounds(char32_t r) const override { return wide_.GlyphBounds(r); }
  veskel::text::AdvanceResult GlyphAdvance(char32_t r) const override { return wide_.GlyphAdvance(r); }
  Fixed Kern(char32_t prev, char32_t r) const override { return wide_.Kern(prev, r); }
  veskel::text::FaceMetrics Metrics() const override { return wide_.Metrics(); }

 private:
  ZhTag tag_;
  const BinaryImage& sheet_;
  const veskel::text::Face& wide_;
};

const BitmapFace& NarrowFace();
const BitmapFace& WideFace();
// The sheet, decompressed on first use; a damaged one stops the program
// with the decompression error.
const BinaryImage& HanSheet();
// The size bytes that gz decompresses to.
base::Result<std::vector<uint8_t>> Gunzip(std::span<const uint8_t> gz, size_t size);

// The face for a whole-number scale (1 or more) and a language tag,
// compared as it is: zh-Hans and zh-Hant get the Chinese faces, ja and ko
// the wide face, every other tag the narrow one. The same scale and kind
// always give the same face.
const veskel::text::Face& Face(int64_t scale, const languagetag::Language& lang);

}  // namespace font
