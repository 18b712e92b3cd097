/*
 * Draws lines of text onto an image in one of three ways, which DrawText chooses after filling in
 * the defaults. Text of one colour that is shown whole and whose runes all pass CanRenderFast is
 * put together from ready palette cells. Other text is drawn glyph by glyph at a whole scale. At a
 * fractional scale that same routine first draws a larger picture, which is shrunk and kept in a
 * cache. Each way swaps the sides of "start" and "end" for right-to-left languages.
 */
#include <cmath>
#include <optional>

#include "base/fatal.h"
#include "base/lru.h"
#include "internal/font/draw_internal.h"
#include "internal/font/faces.h"
#include "internal/font/shape.h"
#include "internal/lang/lang.h"
#include "veskel/text/text.h"
#include "veskel/text/utf8.h"

namespace font {

namespace {

// Set by DrawText just before it calls a way; calling one of the three ways directly leaves it as
// it was.
DrawWay lastWay = DrawWay::None;

// The longest prefix of at most n bytes that does not cut a UTF-8 sequence.
size_t RuneBoundary(std::string_view text, int64_t n) {
  // Must come before the cast: a count of -1 would become a huge size_t and show the whole text.
  if (n <= 0) return 0;
  if (static_cast<size_t>(n) >= text.size()) return text.size();
  // The bytes 61 C3 A9 62 cut at 2 would start the rest with the continuation byte A9, so the cut
  // steps back to 1.
  auto cut = static_cast<size_t>(n);
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return cut;
}

// Owns its strings, since an entry outlives the caller's views. The position is left out because
// it is applied only when the reduced picture is drawn.
struct ReducedKey {
  std::string text;
  double scale;
  double lineHeight;
  uint64_t color;
  languagetag::Language lang;
  std::string align;
  bool operator==(const ReducedKey&) const = default;
};

struct ReducedKeyHash {
  size_t operator()(const ReducedKey& k) const {
    size_t h = std::hash<std::string>()(k.text);
    h = h * 31 + std::hash<double>()(k.scale);
    h = h * 31 + std::hash<double>()(k.lineHeight);
    h = h * 31 + std::hash<uint64_t>()(k.color);
    h = h * 31 + std::hash<languagetag::Language>()(k.lang);
    return h * 31 + std::hash<std::string>()(k.align);
  }
};

// Sixteen bits per channel, so different colours never share a value: opaque red gives
// 0xFFFF00000000FFFF.
uint64_t PackColor(veskel::RGBA64 c) {
  return uint64_t{c.r} << 48 | uint64_t{c.g} << 32 | uint64_t{c.b} << 16 | uint64_t{c.a};
}

}  // namespace

DrawWay LastDrawWay() { return lastWay; }

// The pen runs in 1/64 pixels, while x, y and the widths are whole pixels. Colour runs are looked
// up by a rune index that counts the shaped runes and goes on across lines: in "ab\ncd" the c has
// index 3.
void DrawTextLangIntScale(veskel::Image& dst, std::string_view text, int64_t x, int64_t y, int64_t scale,
                          std::string_view align, size_t shownBytes, double lineHeight,
                          const std::vector<ColorPosition>& runs, const languagetag::Language& lang) {
  const veskel::text::Face& face = Face(scale, lang);
  veskel::text::CacheGlyphs(face, text);
  const int64_t height = face.Metrics().Height;
  // Negative, as a cell begins left of its dot. Subtracting it puts the cell's edge, not the dot,
  // at x: at scale 2 the dot goes to x + 8.
  const int64_t dotLeft = face.GlyphBounds(U'.').Bounds.MinX;
  const bool rtl = IsRTL(lang);
  const auto intLineHeight = static_cast<int64_t>(lineHeight);
  // Half of the spare line height goes above the glyphs. At scale 2 with line height 36 the face
  // is 32 high, so the top is y + 2 and the baseline y + 26.
  int64_t top = y + (intLineHeight - (height + 32) / 64) / 2;
  std::string_view shown = text.substr(0, shownBytes);
  std::string_view full = text;
  int64_t index = 0;
  // Both views move on by one line per turn, so the shown part is always paired with the whole
  // line it was cut from.
  while (!shown.empty()) {
    auto [shownLine, shownRest] = SplitByNewLine(shown);
    auto [fullLine, fullRest] = SplitByNewLine(full);
    const std::string shaped = PresentationForms(shownLine, rtl, lang);
    // Alignment uses the whole line's width, so a line being typed does not move as more of it is
    // shown.
    const int64_t fullWidth = MeasureSizeWithScale(scale, fullLine, lang).first;
    int64_t pen = 64 * x - dotLeft;
    if (!rtl) {
      if (align == "end") {
        pen -= 64 * fullWidth;
      } else if (align == "center") {
        pen -= 64 * (fullWidth / 2);
      }
    } else {
      // Here the right edge has to stay in place, so the pen starts further left as more is shown.
      // With 40 of 100 pixels shown, "start" begins at x - 40, "end" at x + 60 and "center" at x +
      // 10.
      const int64_t shownWidth = MeasureSizeWithScale(scale, shownLine, lang).first;
      if (align == "start") {
        pen -= 64 * shownWidth;
      } else if (align == "end") {
        pen += 64 * (fullWidth - shownWidth);
      } else if (align == "center") {
        pen += 64 * (fullWidth / 2 - shownWidth);
      }
    }
    const int64_t baseline = top + 12 * scale;
    std::string_view rest = shaped;
    char32_t prev = 0;
    bool hasPrev = false;
    while (!rest.empty()) {
      size_t w;
      const char32_t r = veskel::text::DecodeRune(rest, &w);
      const std::string_view one = rest.substr(0, w);
      rest.remove_prefix(w);
      // Added before drawing: for a combining mark it is negative and pulls the mark back over the
      // rune before it.
      if (hasPrev) pen += face.Kern(prev, r);
      // A rune without a colour is not drawn but still moves the pen and the index.
      if (std::optional<veskel::RGBA64> clr = ColorAt(runs, index)) {
        veskel::text::Draw(dst, one, face, pen >> 6, baseline, *clr);
      }
      pen += 64 * MeasureSizeWithScale(scale, one, lang).first;
      prev = r;
      hasPrev = true;
      ++index;
    }
    ++index;  // the line break
    top += intLineHeight;
    if (!shownRest) break;
    shown = *shownRest;
    full = fullRest ? *fullRest : std::string_view();
  }
}

// Draws at the scale rounded up and shrinks the result, since faces exist only for whole scales:
// 1.5 is drawn at 2 and reduced by 0.75.
void DrawTextLangFloatScale(veskel::Image& dst, std::string_view text, int64_t x, int64_t y, double scale,
                            std::string_view align, size_t shownBytes, double lineHeight, veskel::RGBA64 clr,
                            const languagetag::Language& lang) {
  const auto [n, h] = MeasureSizeWithScale(1, text, lang);
  if (n == 0 || h == 0) return;
  const bool rtl = IsRTL(lang);
  // Kept until the process ends, never destroyed: its images must not be
  // released after the graphics are gone.
  static auto& cache = *new base::LRU<ReducedKey, std::shared_ptr<veskel::Image>, ReducedKeyHash>(20);
  ReducedKey key{std::string(text), scale, lineHeight, PackColor(clr), lang, std::string(align)};
  std::shared_ptr<veskel::Image> reduced;
  if (auto* hit = cache.Get(key)) {
    reduced = *hit;
  } else {
    const auto k = static_cast<int64_t>(std::ceil(scale));
    auto big = veskel::NewImage(n * k, h * k);
    int64_t anchor = 0;
    // The big picture is exactly as wide as the text, so the anchor is the edge or middle that the
    // alignment refers to.
    if ((!rtl && align == "end") || (rtl && align == "start")) {
      anchor = n * k;
    } else if (align == "center") {
      anchor = n * k / 2;
    }
    // The line height is in final pixels and must be enlarged to survive the shrinking: 27 at
    // scale 1.5 becomes 36 here.
    DrawTextLangIntScale(*big, text, anchor, 0, k, align, shownBytes, lineHeight * static_cast<double>(k) / scale,
                         {ColorPosition{0, clr}}, lang);
    reduced = veskel::NewImage(static_cast<int64_t>(std::ceil(static_cast<double>(n) * scale)),
                               static_cast<int64_t>(std::ceil(static_cast<double>(h) * scale)));
    veskel::DrawImageOptions op;
    op.GeoM.Scale(scale / static_cast<double>(k), scale / static_cast<double>(k));
    op.Filter = veskel::FilterLinear;
    reduced->DrawImage(*big, &op);
    // The key is moved away, so it must not be used after this.
    cache.Put(std::move(key), reduced);
  }
  double px = static_cast<double>(x);
  const double width = static_cast<double>(n) * scale;
  if ((!rtl && align == "end") || (rtl && align == "start")) {
    px -= width;
  } else if (align == "center") {
    px -= width / 2;
  }
  veskel::DrawImageOptions op;
  op.GeoM.Translate(std::floor(px), static_cast<double>(y));
  dst.DrawImage(*reduced, &op);
}

void DrawTextWithFastLatinPalette(veskel::Image& dst, std::string_view text, int64_t x, int64_t y, double scale,
                                  std::string_view align, double lineHeight, veskel::RGBA64 clr,
                                  const languagetag::Language& lang) {
  // Also keeps the divisions by alpha below from dividing by zero.
  if (clr.a == 0) return;
  const FastLatinPalette& palette = GetFastLatinPalette(scale);
  const bool rtl = IsRTL(lang);
  const languagetag::Language english = languagetag::Language::MustParse("en");
  veskel::DrawImageOptions op;
  const double a = clr.a;
  // The colour channels are divided by alpha to undo premultiplication, and alpha is applied as a
  // factor of its own.
  op.ColorM.Scale(clr.r / a, clr.g / a, clr.b / a, a / 65535.0);
  double top = static_cast<double>(y);
  std::string_view rest = text;
  for (;;) {
    auto [line, after] = SplitByNewLine(rest);
    // Measured at scale 1 and multiplied afterwards, because the scale may be fractional here.
    const double c = static_cast<double>(MeasureSizeWithScale(1, line, english).first);
    double px = static_cast<double>(x);
    if ((!rtl && align == "end") || (rtl && align == "start")) {
      px -= c * scale;
    } else if (align == "center") {
      px -= c * scale / 2;
    }
    px = std::floor(px);
    std::string_view runes = line;
    while (!runes.empty()) {
      size_t w;
      const char32_t r = veskel::text::DecodeRune(runes, &w);
      runes.remove_prefix(w);
      if (r < palette.Parts.size() && palette.Parts[r]) {
        // The options are reused to keep their colour, so the previous rune's position has to be
        // cleared.
        op.GeoM.Reset();
        op.GeoM.Translate(px, top);
        dst.DrawImage(*palette.Parts[r], &op);
      }
      // Runes without a cell take up their width too.
      px += 6 * scale;
    }
    if (!after) break;
    rest = *after;
    top += lineHeight;
  }
}

void DrawText(veskel::Image& dst, std::string_view rawText, int64_t x, int64_t y, const DrawTextOptions& options) {
  const double scale = options.Scale == 0 ? 2 : options.Scale;
  const std::string text = ToValidContent(rawText);
  const std::string align = options.TextAlign.empty() ? "start" : options.TextAlign;
  // Counted in the converted text: "ab\r\ncd" becomes five bytes, so a count of 6 shows all of it.
  const size_t shownBytes = options.UseByteCount ? RuneBoundary(text, options.ByteCount) : text.size();
  const languagetag::Language lang = options.Language == languagetag::Language() ? lang::Get() : options.Language;
  // A given line height is in final pixels and is not multiplied by the scale; the default is.
  const double lineHeight =
      options.LineHeight != 0 ? static_cast<double>(options.LineHeight) : RenderingLineHeight * scale;
  // An empty run list counts as none.
  const bool hasRuns = options.ColorPositions && !options.ColorPositions->empty();
  // Past these two checks, Color is set whenever there are no runs, which the dereferences below
  // rely on.
  if (options.Color && hasRuns) {
    base::Fatal("font: Color and ColorPositions are exclusive and must not be specified at the same time");
  }
  if (!options.Color && !hasRuns) base::Fatal("font: either Color or ColorPositions must be specified");

  // The palette way takes one colour and no byte count. A count that covers the whole text still
  // qualifies.
  bool fast = !hasRuns && shownBytes == text.size();
  for (std::string_view rest = text; fast && !rest.empty();) {
    size_t w;
    fast = CanRenderFast(veskel::text::DecodeRune(rest, &w));
    rest.remove_prefix(w);
  }
  if (fast) {
    lastWay = DrawWay::Palette;
    DrawTextWithFastLatinPalette(dst, text, x, y, scale, align, lineHeight, *options.Color, lang);
    return;
  }
  // Tested after the palette, so plain Latin text in one colour skips the cache even at 1.5.
  if (scale != std::floor(scale)) {
    lastWay = DrawWay::FloatScale;
    const veskel::RGBA64 clr = options.Color ? *options.Color : options.ColorPositions->front().Color;
    DrawTextLangFloatScale(dst, text, x, y, scale, align, shownBytes, lineHeight, clr, lang);
    return;
  }
  lastWay = DrawWay::IntScale;
  const std::vector<ColorPosition> runs =
      hasRuns ? *options.ColorPositions : std::vector<ColorPosition>{ColorPosition{0, *options.Color}};
  DrawTextLangIntScale(dst, text, x, y, static_cast<int64_t>(scale), align, shownBytes, lineHeight, runs, lang);
}

}  // namespace font
