// The canonical form of BCP 47 tags, the same on every target: the syntax
// (RFC 5646), the case rules and the registry's replacements for deprecated
// codes and legacy tags.
//
// The replacements cover the legacy tags of the registry and the deprecated
// two-letter codes; rare deprecated three-letter codes stay as written.

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <span>
#include <utility>
#include <vector>

#include "internal/languagetag/locale.h"

namespace languagetag::detail {
namespace {

using Replacement = std::pair<std::string_view, std::string_view>;

// The whole-tag legacy forms of the registry, with the tags they stand for.
constexpr Replacement kLegacyTags[] = {
    {"art-lojban", "jbo"},
    {"en-gb-oed", "en-GB-oxendict"},
    {"i-ami", "ami"},
    {"i-bnn", "bnn"},
    {"i-default", "en-x-i-default"},
    {"i-enochian", "und-x-i-enochian"},
    {"i-hak", "hak"},
    {"i-klingon", "tlh"},
    {"i-lux", "lb"},
    {"i-mingo", "see-x-i-mingo"},
    {"i-navajo", "nv"},
    {"i-pwn", "pwn"},
    {"i-tao", "tao"},
    {"i-tay", "tay"},
    {"i-tsu", "tsu"},
    {"no-bok", "nb"},
    {"no-nyn", "nn"},
    {"sgn-be-fr", "sfb"},
    {"sgn-be-nl", "vgt"},
    {"sgn-ch-de", "sgg"},
    {"zh-guoyu", "cmn"},
    {"zh-hakka", "hak"},
    {"zh-min", "nan-x-zh-min"},
    {"zh-min-nan", "nan"},
    {"zh-xiang", "hsn"},
};

constexpr Replacement kDeprecatedLanguages[] = {
    {"in", "id"}, {"iw", "he"}, {"ji", "yi"}, {"jw", "jv"}, {"mo", "ro"},
};

constexpr Replacement kDeprecatedRegions[] = {
    {"BU", "MM"}, {"DD", "DE"}, {"FX", "FR"}, {"TP", "TL"}, {"YD", "YE"}, {"ZR", "CD"},
};

std::string_view Replace(std::span<const Replacement> table, std::string_view code) {
  for (const auto& [from, to] : table) {
    if (from == code) return to;
  }
  return code;
}

bool IsAlpha(char c) { return c >= 'a' && c <= 'z'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool AllOf(std::string_view s, bool (*pred)(char)) { return std::all_of(s.begin(), s.end(), pred); }
bool IsAlphaSubtag(std::string_view s, size_t min, size_t max) {
  return s.size() >= min && s.size() <= max && AllOf(s, IsAlpha);
}
bool IsVariant(std::string_view s) {
  return (s.size() >= 5 && s.size() <= 8) || (s.size() == 4 && IsDigit(s[0]));
}

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (IsAlpha(c)) c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// The text in lower case split at hyphens, or nothing when a character is
// outside [A-Za-z0-9-] or a subtag is empty or longer than 8.
std::optional<std::vector<std::string>> Subtags(std::string_view text) {
  std::vector<std::string> out(1);
  for (char c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c == '-') {
      out.emplace_back();
    } else if (IsAlpha(c) || IsDigit(c)) {
      out.back() += c;
    } else {
      return std::nullopt;
    }
  }
  for (const std::string& subtag : out) {
    if (subtag.empty() || subtag.size() > 8) return std::nullopt;
  }
  return out;
}

std::string Join(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& part : parts) {
    if (!out.empty()) out += '-';
    out += part;
  }
  return out;
}

// Reads "x-..." from subtags[i] on into out; false when ill-formed.
bool ReadPrivateUse(const std::vector<std::string>& subtags, size_t i, std::vector<std::string>& out) {
  if (i + 1 >= subtags.size()) return false;
  out.insert(out.end(), subtags.begin() + static_cast<std::ptrdiff_t>(i), subtags.end());
  return true;
}

std::optional<std::string> CanonicalizeSubtags(const std::vector<std::string>& subtags) {
  std::vector<std::string> out;
  size_t i = 0;
  if (subtags[0] == "x") {
    out.push_back("und");
    if (!ReadPrivateUse(subtags, 0, out)) return std::nullopt;
    return Join(out);
  }

  // language, with an extended language subtag taking its place
  if (!IsAlphaSubtag(subtags[0], 2, 8)) return std::nullopt;
  std::string language = subtags[i++];
  if (language.size() <= 3 && i < subtags.size() && IsAlphaSubtag(subtags[i], 3, 3)) {
    language = subtags[i++];
  }
  out.emplace_back(Replace(kDeprecatedLanguages, language));

  if (i < subtags.size() && IsAlphaSubtag(subtags[i], 4, 4)) {
    std::string script = subtags[i++];
    script[0] = static_cast<char>(script[0] - 'a' + 'A');
    out.push_back(script);
  }
  if (i < subtags.size()) {
    const std::string& s = subtags[i];
    if (IsAlphaSubtag(s, 2, 2)) {
      out.emplace_back(Replace(kDeprecatedRegions, Upper(s)));
      ++i;
    } else if (s.size() == 3 && AllOf(s, IsDigit)) {
      out.push_back(s);
      ++i;
    }
  }
  // variants, in alphabetical order (as ICU writes them), each once
  std::vector<std::string> variants;
  for (; i < subtags.size() && IsVariant(subtags[i]); ++i) variants.push_back(subtags[i]);
  std::sort(variants.begin(), variants.end());
  if (std::adjacent_find(variants.begin(), variants.end()) != variants.end()) return std::nullopt;
  out.insert(out.end(), variants.begin(), variants.end());

  // extensions, ordered by their singleton as the canonical form wants
  std::vector<std::vector<std::string>> extensions;
  while (i < subtags.size() && subtags[i].size() == 1 && subtags[i] != "x") {
    std::vector<std::string> extension{subtags[i++]};
    for (; i < subtags.size() && subtags[i].size() >= 2; ++i) extension.push_back(subtags[i]);
    if (extension.size() == 1) return std::nullopt;
    for (const auto& other : extensions) {
      if (other[0] == extension[0]) return std::nullopt;
    }
    extensions.push_back(std::move(extension));
  }
  std::sort(extensions.begin(), extensions.end());
  for (const auto& extension : extensions) out.insert(out.end(), extension.begin(), extension.end());

  if (i < subtags.size()) {
    if (subtags[i] != "x" || !ReadPrivateUse(subtags, i, out)) return std::nullopt;
  }
  return Join(out);
}

}  // namespace

std::optional<std::string> Canonicalize(std::string_view text) {
  std::optional<std::vector<std::string>> subtags = Subtags(text);
  if (!subtags) return std::nullopt;
  const std::string lower = Join(*subtags);
  const std::string_view legacy = Replace(kLegacyTags, lower);
  if (legacy == lower) return CanonicalizeSubtags(*subtags);
  std::optional<std::vector<std::string>> replaced = Subtags(legacy);
  return replaced ? CanonicalizeSubtags(*replaced) : std::nullopt;
}

}  // namespace languagetag::detail
