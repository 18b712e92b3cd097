/*
 * Scans message text for escape forms without a regular-expression engine. Each Find function
 * tries every start from the left, measures stretches with Run and returns the first full match as
 * views into its argument, so the text must outlive the result. Taking the longest stretch needs
 * no second try where the byte that must follow can never belong to it.
 */
#include "internal/messagesyntax/escape.h"

#include <charconv>

namespace messagesyntax::detail {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The length of the run of bytes from `from` that satisfy `keep`.
template <class Keep>
size_t Run(std::string_view text, size_t from, Keep keep) {
  // A start at or past the end gives 0, so callers may pass the position after a final bracket.
  size_t end = from;
  while (end < text.size() && keep(text[end])) ++end;
  return end - from;
}

bool NotColon(char c) { return c != ':'; }

}  // namespace

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::optional<Command> FindCommand(std::string_view part) {
  for (size_t start = 0; start < part.size(); ++start) {
    if (part[start] != '\\') continue;
    const size_t letters = Run(part, start + 1, IsLetter);
    const size_t open = start + 1 + letters;
    if (letters == 0 || open >= part.size() || part[open] != '[') continue;
    // The argument runs to the last "]" before the next backslash.
    const size_t run = Run(part, open + 1, [](char c) { return c != '\\'; });
    const std::string_view tail = part.substr(open + 1, run);
    const size_t close = tail.rfind(']');
    // Position 0 means empty brackets, which are no match. For \c[1]a] the last bracket counts, so
    // the argument is "1]a".
    if (close == std::string_view::npos || close == 0) continue;
    return Command{part.substr(start + 1, letters), tail.substr(0, close)};
  }
  return std::nullopt;
}

std::optional<std::string_view> FindItem(std::string_view argument) {
  for (size_t start = 0; start < argument.size(); ++start) {
    const size_t run = Run(argument, start, NotColon);
    if (run == 0) continue;
    // In "a:b:name" the start at "a" fails, as ":b" follows, and the start at "b" matches.
    if (argument.substr(start + run).starts_with(":name")) return argument.substr(start, run);
  }
  return std::nullopt;
}

std::optional<TableCell> FindTable(std::string_view argument) {
  for (size_t start = 0; start < argument.size(); ++start) {
    const size_t first = Run(argument, start, NotColon);
    size_t at = start + first;
    if (first == 0 || at >= argument.size()) continue;
    const size_t second = Run(argument, ++at, NotColon);
    const size_t secondAt = at;
    at += second;
    if (second == 0 || at >= argument.size()) continue;
    const size_t third = Run(argument, ++at, NotColon);
    if (third == 0) continue;
    // Nothing is required after the third piece: "1:2:3:4" gives 1, 2 and 3.
    return TableCell{argument.substr(start, first), argument.substr(secondAt, second), argument.substr(at, third)};
  }
  return std::nullopt;
}

std::optional<Variable> FindVariable(std::string_view piece) {
  for (size_t start = 0; start < piece.size(); ++start) {
    const size_t letters = Run(piece, start, IsLetter);
    size_t at = start + letters;
    if (letters == 0 || at >= piece.size() || piece[at] != '[') continue;
    const size_t digits = Run(piece, ++at, IsDigit);
    if (digits == 0 || at + digits >= piece.size() || piece[at + digits] != ']') continue;
    return Variable{piece.substr(start, letters), piece.substr(at, digits)};
  }
  return std::nullopt;
}

std::optional<int64_t> ParseInt64(std::string_view text) {
  // from_chars takes a minus but no plus, so the plus is dropped here; "+-5" would then pass as -5
  // and is refused.
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    if (text.starts_with('-')) return std::nullopt;
  }
  if (text.empty() || (text.size() == 1 && text[0] == '-')) return std::nullopt;
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Refuses values beyond 64 bits and leftovers, as in "12a".
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace messagesyntax::detail
