// The size-suffix names, matched from the right. The structure fixes every
// part: the extension follows the last ".", the attribute the last "@",
// the height and the width sit between the last underscores, so the
// longest name that leaves a valid suffix is the only one.
#include "internal/assets/names.h"

#include <charconv>

namespace assets {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAlnum(char c) { return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAttributeChar(char c) { return IsAlnum(c) || c == '-'; }

// Decimal digits to an integer; digits beyond the integers wrap, as the
// frame size of such a name is meaningless anyway.
int64_t Decimal(std::string_view digits) {
  uint64_t v = 0;
  for (char c : digits) v = v * 10 + static_cast<uint64_t>(c - '0');
  return static_cast<int64_t>(v);
}

// Splits "<rest>_<digits>" at its last underscore; none unless the part
// after it is a non-empty run of digits.
std::optional<std::string_view> CutDigits(std::string_view& s) {
  const size_t cut = s.rfind('_');
  if (cut == std::string_view::npos) return std::nullopt;
  std::string_view digits = s.substr(cut + 1);
  if (digits.empty()) return std::nullopt;
  for (char c : digits) {
    if (!IsDigit(c)) return std::nullopt;
  }
  s = s.substr(0, cut);
  return digits;
}

}  // namespace

std::optional<ImageFileName> ParseSizeSuffix(std::string_view stem) {
  ImageFileName out;
  // The attribute: a non-empty run of attribute characters after a final "@".
  size_t run = stem.size();
  while (run > 0 && IsAttributeChar(stem[run - 1])) run--;
  if (run > 0 && run < stem.size() && stem[run - 1] == '@') {
    out.Attribute = std::string(stem.substr(run));
    stem = stem.substr(0, run - 1);
  }
  constexpr std::string_view loop = "_loop";
  if (stem.ends_with(loop)) {
    out.Loop = true;
    stem.remove_suffix(loop.size());
  }
  std::optional<std::string_view> height = CutDigits(stem);
  if (!height) return std::nullopt;
  std::optional<std::string_view> width = CutDigits(stem);
  if (!width) return std::nullopt;
  // The name: at least one character, none of them a line break.
  if (stem.empty() || stem.find('\n') != std::string_view::npos) return std::nullopt;
  out.Name = std::string(stem);
  out.Width = Decimal(*width);
  out.Height = Decimal(*height);
  return out;
}

std::optional<ImageFileName> ParseSizeSuffixWithExt(std::string_view path) {
  const size_t dot = path.rfind('.');
  if (dot == std::string_view::npos || dot + 1 == path.size()) return std::nullopt;
  for (char c : path.substr(dot + 1)) {
    if (!IsAlnum(c)) return std::nullopt;
  }
  return ParseSizeSuffix(path.substr(0, dot));
}

ImageFileName AnalyzeImageFileName(std::string_view path) {
  if (std::optional<ImageFileName> parsed = ParseSizeSuffixWithExt(path)) return *parsed;
  return ImageFileName{.Name = std::string(path)};
}

std::string NormalizeImageName(std::string_view name) {
  if (std::optional<ImageFileName> parsed = ParseSizeSuffix(name)) return parsed->Name;
  return std::string(name);
}

std::optional<std::string> MetadataImageName(std::string_view path) {
  constexpr std::string_view prefix = "images/";
  constexpr std::string_view suffix = "_metadata.json";
  if (!path.starts_with(prefix) || !path.ends_with(suffix)) return std::nullopt;
  if (path.size() < prefix.size() + suffix.size() + 1) return std::nullopt;
  std::string_view name = path.substr(prefix.size(), path.size() - prefix.size() - suffix.size());
  if (name.find('\n') != std::string_view::npos) return std::nullopt;
  return std::string(name);
}

std::string JoinPath(std::string_view folder, std::string_view key) {
  while (!folder.empty() && folder.back() == '/') folder.remove_suffix(1);
  if (folder.empty()) return std::string(key);
  std::string out(folder);
  out += '/';
  out += key;
  return out;
}

}  // namespace assets
