// Language tags on Windows. Windows has no BCP 47 reader, so the syntax
// (RFC 5646), the case rules and the registry's replacements for deprecated
// codes and legacy tags are done here; likely scripts and names for
// languages come from the system's locale data (ResolveLocaleName,
// GetLocaleInfoEx).
//
// The replacements cover the legacy tags of the registry and the deprecated
// two-letter codes; rare deprecated three-letter codes stay as written.

#include <windows.h>

#include <algorithm>
#include <array>
#include <span>
#include <utility>
#include <vector>

#include "internal/data/languagetag.h"

namespace data::languagetag {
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

std::wstring Wide(std::string_view ascii) { return std::wstring(ascii.begin(), ascii.end()); }

std::string Utf8(const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return "";
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
  out.pop_back();  // the terminating NUL
  return out;
}

std::optional<std::wstring> LocaleInfo(const std::wstring& locale, LCTYPE type) {
  std::array<wchar_t, 256> buffer{};
  if (GetLocaleInfoEx(locale.c_str(), type, buffer.data(), static_cast<int>(buffer.size())) == 0) {
    return std::nullopt;
  }
  return std::wstring(buffer.data());
}

// The script subtag of a tag ("Hant" of "zh-Hant-TW"), or "".
std::string ExplicitScript(std::string_view tag) {
  const size_t hyphen = tag.find('-');
  if (hyphen == std::string_view::npos) return "";
  const std::string_view second = tag.substr(hyphen + 1, tag.find('-', hyphen + 1) - hyphen - 1);
  if (second.size() != 4 || IsDigit(second[0])) return "";
  return std::string(second);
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

std::string LikelyLanguage(std::string_view tag) {
  const std::string_view language = tag.substr(0, tag.find('-'));
  // Windows keeps no likely-subtag data; the undetermined language is
  // taken as English, the most likely language of the undetermined tag.
  return language == "und" ? "en" : std::string(language);
}

std::string LikelyScript(std::string_view tag) {
  if (std::string script = ExplicitScript(tag); !script.empty()) return script;
  // The specific locale the system resolves the tag to ("zh-TW" for
  // "zh-Hant", "sr-Latn-RS" for "sr") tells the script when its name has
  // one; otherwise its script list does ("Hani;Hant;", alphabetical) when
  // it holds one script, or one of the composite scripts that stand for a
  // whole mix (Chinese, Japanese, Korean writing). Anything else is no guess.
  std::array<wchar_t, LOCALE_NAME_MAX_LENGTH> resolved{};
  if (ResolveLocaleName(Wide(tag).c_str(), resolved.data(), static_cast<int>(resolved.size())) <= 1) return "";
  if (std::string script = ExplicitScript(Utf8(resolved.data())); !script.empty()) return script;
  std::optional<std::wstring> scripts = LocaleInfo(resolved.data(), LOCALE_SSCRIPTS);
  if (!scripts) return "";
  if (scripts->size() == 5) return Utf8(scripts->substr(0, 4).c_str());  // "Latn;"
  for (std::wstring_view composite : {L"Hans", L"Hant", L"Jpan", L"Kore"}) {
    if (scripts->find(composite) != std::wstring::npos) return Utf8(std::wstring(composite).c_str());
  }
  return "";
}

std::string SelfName(std::string_view tag) {
  std::optional<std::wstring> name = LocaleInfo(Wide(tag), LOCALE_SNATIVEDISPLAYNAME);
  if (!name || name->empty()) return std::string(tag);
  return Utf8(name->c_str());
}

}  // namespace data::languagetag
