/*
 * Measures text by adding up glyph boxes in 1/64-pixel units, and wraps it by measuring candidate
 * lines. MeasureSizeWithScale shapes the text first, splits it at line feeds and asks BoundString
 * for each line, which answers from a per-face cache or runs ComputeBounds. InsertNewLines calls
 * the same measurement at scale 1 for every join it tries, so wrapping and measuring agree on
 * widths. The caches and the direction answers are process-wide and unlocked, so callers must stay
 * on one thread.
 */
#include <algorithm>
#include <optional>
#include <unordered_map>

#include "internal/font/draw_internal.h"
#include "internal/font/faces.h"
#include "internal/font/shape.h"
#include "internal/lang/lang.h"
#include "veskel/text/utf8.h"

namespace font {

namespace {

using veskel::text::FixedRect;

constexpr size_t MaxBoundsPerFace = 256;

// The transparent hash, together with std::equal_to<>, lets find take a string_view, so a cache
// hit builds no std::string.
struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};

struct BoundsCache {
  std::unordered_map<std::string, TextBounds, TextHash, std::equal_to<>> texts;
  int64_t computed = 0;
};

// The key is a face's address, so a face measured here must outlive its entries; another face at a
// reused address would get the old bounds. The map itself is never destroyed.
std::unordered_map<const veskel::text::Face*, BoundsCache>& BoundsCaches() {
  static auto* caches = new std::unordered_map<const veskel::text::Face*, BoundsCache>;
  return *caches;
}

bool Empty(const FixedRect& r) { return r.MinX >= r.MaxX || r.MinY >= r.MaxY; }

// An empty box is ignored, so its coordinates cannot stretch the result.
FixedRect Union(const FixedRect& a, const FixedRect& b) {
  if (Empty(a)) return b;
  if (Empty(b)) return a;
  return FixedRect{std::min(a.MinX, b.MinX), std::min(a.MinY, b.MinY), std::max(a.MaxX, b.MaxX),
                   std::max(a.MaxY, b.MaxY)};
}

TextBounds ComputeBounds(const veskel::text::Face& face, std::string_view text) {
  TextBounds out;
  veskel::text::Fixed x = 0;
  char32_t prev = 0;
  // A separate flag is needed because 0 is itself a valid rune and cannot mean "no previous rune".
  bool hasPrev = false;
  while (!text.empty()) {
    size_t width;
    const char32_t r = veskel::text::DecodeRune(text, &width);
    text.remove_prefix(width);
    // The kern must move the pen before the box is placed. For "e" and a 6-pixel combining mark x
    // goes 6, 0, so both boxes span -4 to 2 and the width stays 6.
    if (hasPrev) x += face.Kern(prev, r);
    veskel::text::BoundsResult b = face.GlyphBounds(r);
    b.Bounds.MinX += x;
    b.Bounds.MaxX += x;
    out.Bounds = Union(out.Bounds, b.Bounds);
    x += b.Advance;
    prev = r;
    hasPrev = true;
  }
  out.Advance = x;
  return out;
}

}  // namespace

TextBounds BoundString(const veskel::text::Face& face, std::string_view text) {
  BoundsCache& cache = BoundsCaches()[&face];
  if (auto it = cache.texts.find(text); it != cache.texts.end()) return it->second;
  // A full cache is dropped whole before the new entry goes in, so it holds at most 256 texts. The
  // computed count survives the clearing.
  if (cache.texts.size() >= MaxBoundsPerFace) cache.texts.clear();
  const TextBounds b = ComputeBounds(face, text);
  ++cache.computed;
  cache.texts.emplace(std::string(text), b);
  return b;
}

size_t BoundsCacheSize(const veskel::text::Face& face) { return BoundsCaches()[&face].texts.size(); }
int64_t BoundsComputed(const veskel::text::Face& face) { return BoundsCaches()[&face].computed; }

std::pair<std::string_view, std::optional<std::string_view>> SplitByNewLine(std::string_view text) {
  const size_t lf = text.find('\n');
  // No line feed gives nullopt, while a final one gives an empty rest. Callers looping over lines
  // need that difference to know when to stop.
  if (lf == std::string_view::npos) return {text, std::nullopt};
  return {text.substr(0, lf), text.substr(lf + 1)};
}

// The language service normalises the tag for every question, and text asks
// for every rune, so the answers for tags other than the current one (whose
// recorded answer is cheap) are kept.
bool IsRTL(const languagetag::Language& lang) {
  if (lang == lang::Get()) return lang::IsCurrentLangRTL();
  static auto* answers = new std::unordered_map<languagetag::Language, bool>;
  auto it = answers->find(lang);
  if (it == answers->end()) it = answers->emplace(lang, lang::IsRTL(lang)).first;
  return it->second;
}

std::pair<int64_t, int64_t> MeasureSizeWithScale(int64_t scale, std::string_view text, const languagetag::Language& lang) {
  const veskel::text::Face& face = Face(scale, lang);
  // Shaping comes before measuring because ligatures change the width. The string must stay alive
  // while rest and the lines point into it.
  std::string shaped = PresentationForms(text, IsRTL(lang), lang);
  std::string_view rest = shaped;
  while (!rest.empty() && rest.back() == '\n') rest.remove_suffix(1);
  int64_t width = 0, lines = 0;
  for (;;) {
    auto [line, after] = SplitByNewLine(rest);
    const FixedRect b = BoundString(face, line).Bounds;
    width = std::max<int64_t>(width, static_cast<int64_t>(b.MaxX) - b.MinX);
    ++lines;
    if (!after) break;
    rest = *after;
  }
  const int64_t height = RenderingLineHeight * 64 * scale * lines;
  // Adding 63 before dividing rounds up to a whole pixel: 65 units become 2 pixels.
  return {(width + 63) / 64, (height + 63) / 64};
}

std::pair<int64_t, int64_t> MeasureSize(std::string_view text, const languagetag::Language& lang) {
  return MeasureSizeWithScale(1, text, lang);
}

std::string InsertNewLines(std::string_view text, int64_t width, const languagetag::Language& lang) {
  const std::string& tag = lang.String();
  const bool perRune = tag == "ja" || tag == "zh-Hans" || tag == "zh-Hant";
  const std::string joiner = perRune ? "" : " ";
  std::vector<std::string> units;
  if (perRune) {
    while (!text.empty()) {
      size_t w;
      veskel::text::DecodeRune(text, &w);
      units.emplace_back(text.substr(0, w));
      text.remove_prefix(w);
    }
  } else {
    for (;;) {
      const size_t sp = text.find(' ');
      // A leading space gives sp == 0 and no unit, so runs of spaces collapse. Without a further
      // space, substr takes all that is left, which is empty after a trailing space and is erased
      // below.
      if (sp != 0) units.emplace_back(text.substr(0, sp));
      if (sp == std::string_view::npos) break;
      text.remove_prefix(sp + 1);
    }
    std::erase_if(units, [](const std::string& u) { return u.empty(); });
  }
  std::vector<std::string> lines;
  for (const std::string& unit : units) {
    if (lines.empty()) {
      lines.push_back(unit);
      continue;
    }
    std::string joined = lines.back() + joiner + unit;
    // The joined line is measured whole, since shaping and kerning can cross the join. At width
    // 30, "aa bb" takes 5 * 6 = 30 and fits; adding " cc" makes 48 and starts a new line.
    if (MeasureSizeWithScale(1, joined, lang).first <= width) {
      lines.back() = std::move(joined);
    } else {
      lines.push_back(unit);
    }
  }
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += '\n';
    out += lines[i];
  }
  return out;
}

std::string ToValidContent(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

bool CanRenderFast(char32_t r) { return r < 576; }

std::optional<veskel::RGBA64> ColorAt(const std::vector<ColorPosition>& runs, int64_t index) {
  std::optional<veskel::RGBA64> out;
  for (const ColorPosition& run : runs) {
    // Later matches overwrite earlier ones, so runs must be in ascending Position. An index before
    // the first run gives no colour.
    if (run.Position <= index) out = run.Color;
  }
  return out;
}

}  // namespace font
