// The locale data of language tags on Windows: likely scripts and names for
// languages come from the system (ResolveLocaleName, GetLocaleInfoEx).

#include <windows.h>

#include <array>
#include <optional>
#include <string>

#include "internal/languagetag/locale.h"

namespace languagetag::detail {
namespace {

bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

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
  if (second.size() != 4 || IsAsciiDigit(second[0])) return "";
  return std::string(second);
}

}  // namespace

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

}  // namespace languagetag::detail
