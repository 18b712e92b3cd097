/*
 * Turns a text into the glyph order to draw, line by line: Shape splits at line feeds, and
 * ShapeLine runs FriBidi's steps over each line or returns it untouched when nothing in it can
 * change. PresentationForms puts a cache of whole texts in front and lets "en" through unshaped.
 */
#include "internal/font/shape.h"

#include <fribidi.h>

#include "base/lru.h"
#include "veskel/text/utf8.h"

namespace font {

namespace {

// Runes that the bidirectional algorithm or the Arabic shaping may change in
// a left-to-right paragraph: the Hebrew, Arabic, Syriac, Thaana, N'Ko and
// Samaritan blocks, their presentation forms, and the explicit
// right-to-left controls.
bool MayChange(char32_t r) {
  return (r >= 0x0590 && r <= 0x08FF) || (r >= 0xFB1D && r <= 0xFDFF) || (r >= 0xFE70 && r <= 0xFEFF) ||
         r == 0x200F || r == 0x202B || r == 0x202E || r == 0x2067 || r == 0x061C || (r >= 0x10800 && r <= 0x10FFF) ||
         (r >= 0x1E800 && r <= 0x1EFFF);
}

std::string ShapeLine(std::string_view line, bool rtl) {
  std::vector<char32_t> runes = veskel::text::Runes(line);
  if (runes.empty()) return std::string();
  // Only a left-to-right line may skip the work: in a right-to-left paragraph even Latin words and
  // punctuation can change places.
  if (!rtl) {
    bool any = false;
    for (char32_t r : runes) any = any || MayChange(r);
    if (!any) return std::string(line);
  }
  const auto n = static_cast<FriBidiStrIndex>(runes.size());
  std::vector<FriBidiChar> str(runes.begin(), runes.end());
  std::vector<FriBidiCharType> types(runes.size());
  std::vector<FriBidiBracketType> brackets(runes.size());
  std::vector<FriBidiLevel> levels(runes.size());
  std::vector<FriBidiArabicProp> joining(runes.size());
  // Each step feeds the next: types give the brackets and levels, levels the joining, joining the
  // shaped letters. fribidi_shape rewrites str in place and expects logical order, so the
  // reordering has to come last.
  fribidi_get_bidi_types(str.data(), n, types.data());
  fribidi_get_bracket_types(str.data(), n, types.data(), brackets.data());
  FriBidiParType base = rtl ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR;
  // A result of 0 is FriBidi's failure; the line is then kept as it came.
  if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &base, levels.data()) == 0) {
    return std::string(line);
  }
  fribidi_get_joining_types(str.data(), n, joining.data());
  fribidi_join_arabic(types.data(), n, levels.data(), joining.data());
  const FriBidiFlags flags = FRIBIDI_FLAGS_DEFAULT | FRIBIDI_FLAGS_ARABIC;
  fribidi_shape(flags, levels.data(), n, joining.data(), str.data());
  if (fribidi_reorder_line(flags, types.data(), n, 0, base, levels.data(), str.data(), nullptr) == 0) {
    return std::string(line);
  }
  std::string out;
  out.reserve(line.size());
  for (FriBidiChar r : str) {
    // A lam-alef ligature leaves a filler where its alef was.
    if (r == FRIBIDI_CHAR_FILL) continue;
    veskel::text::AppendRune(out, r);
  }
  return out;
}

struct ShapeKey {
  std::string text;
  bool rtl;
  languagetag::Language lang;
  bool operator==(const ShapeKey&) const = default;
};

struct ShapeKeyHash {
  size_t operator()(const ShapeKey& k) const {
    return std::hash<std::string>()(k.text) ^ (std::hash<languagetag::Language>()(k.lang) * 31) ^ (k.rtl ? 0x9e3779b9 : 0);
  }
};

}  // namespace

std::string Shape(std::string_view text, bool rtl) {
  std::string out;
  for (;;) {
    // A trailing line feed leaves an empty last line, which adds nothing: "a\n" comes back as
    // "a\n".
    const size_t lf = text.find('\n');
    out += ShapeLine(text.substr(0, lf), rtl);
    if (lf == std::string_view::npos) break;
    out += '\n';
    text.remove_prefix(lf + 1);
  }
  return out;
}

std::string PresentationForms(std::string_view text, bool rtl, const languagetag::Language& lang) {
  // The test is on the whole tag: "en-US" goes on to Shape, while "en" returns unshaped even with
  // rtl set.
  if (lang.String() == "en") return std::string(text);
  static base::LRU<ShapeKey, std::string, ShapeKeyHash> cache(100);
  ShapeKey key{std::string(text), rtl, lang};
  if (const std::string* hit = cache.Get(key)) return *hit;
  std::string shaped = Shape(text, rtl);
  cache.Put(std::move(key), shaped);
  return shaped;
}

}  // namespace font
