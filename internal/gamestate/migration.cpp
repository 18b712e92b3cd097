/*
 * Turns the build setting's text into the table of shifts by game key, parsed once at the first
 * request; a malformed setting ends in base::Fatal there.
 */
#include "internal/gamestate/migration.h"

#include <charconv>

#include "base/fatal.h"

#ifndef PLAYER_WIDE_MAP_SHIFTS
#define PLAYER_WIDE_MAP_SHIFTS ""
#endif

namespace gamestate {
namespace {

bool ParseInt(std::string_view text, int64_t& out) {
  const char* end = text.data() + text.size();
  auto [at, error] = std::from_chars(text.data(), end, out);
  // The whole text must be the number, so "3x" fails, as do an empty text and a value beyond
  // int64_t.
  return error == std::errc() && at == end;
}

}  // namespace

base::Result<WideMapShifts> ParseWideMapShifts(std::string_view setting) {
  WideMapShifts table;
  while (!setting.empty()) {
    const size_t end = setting.find(';');
    const std::string_view entry = setting.substr(0, end);
    setting = end == std::string_view::npos ? std::string_view() : setting.substr(end + 1);
    if (entry.empty()) continue;
    const size_t equals = entry.find('=');
    // Searching from the equals sign on lets a key hold a comma: "a,b=1,-2" gives key "a,b" and
    // shift (1, -2).
    const size_t comma = entry.find(',', equals == std::string_view::npos ? 0 : equals);
    GridShift shift;
    if (equals == 0 || equals == std::string_view::npos || comma == std::string_view::npos ||
        !ParseInt(entry.substr(equals + 1, comma - equals - 1), shift.X) ||
        !ParseInt(entry.substr(comma + 1), shift.Y)) {
      return base::Fail("gamestate: invalid wide-map shift: %q", entry);
    }
    // emplace keeps the first entry of a repeated key.
    table.emplace(std::string(entry.substr(0, equals)), shift);
  }
  return table;
}

const WideMapShifts& BuildWideMapShifts() {
  static const WideMapShifts table = [] {
    base::Result<WideMapShifts> parsed = ParseWideMapShifts(PLAYER_WIDE_MAP_SHIFTS);
    if (!parsed) base::Fatal(parsed.error().Message());
    return *parsed;
  }();
  return table;
}

}  // namespace gamestate
