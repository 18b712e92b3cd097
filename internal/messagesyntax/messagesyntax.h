// The escapes of message texts, expanded against the running game:
//   \v[n] \av[n] \lv[n]   a game, argument or local number variable
//   \as[n]                the text of a text-id argument (its escapes expanded)
//   \i[<id>:name]         an item's name
//   \t[<table>:<record>:<column>]  a data-table cell (its escapes expanded)
//   \c[#rgb] \c[#rrggbb] \c[0]     a colour change, or back to the default
// Names are matched in any letter case; an item id or table record may be
// v[n], av[n] or lv[n]. A malformed escape shows as "(error:<escape>)";
// texts brought in by \as and \t are expanded one level deeper, and from
// level 5 on every escape is an error, so texts that refer to each other
// end. A backslash before anything but a letter ("\.", "\|", "\^") and an
// unfinished escape pass through untouched. The values come from the game's
// roles (internal/world), or from a text picture's snapshot of them; a value
// that the roles refuse (an id out of range) shows its escape as an error.
//
//   messagesyntax::Parser parser = messagesyntax::NewParser(values, interpreters, game, interpreterID);
//   messagesyntax::Parsed parsed = parser.ParseMessageSyntax("Gold: \\v[12]");
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/data/uuid.h"
#include "internal/world/world.h"

namespace data {
struct Game;
}  // namespace data

namespace messagesyntax {

struct Color {
  uint8_t R = 0;
  uint8_t G = 0;
  uint8_t B = 0;
  uint8_t A = 0;
  friend bool operator==(const Color&, const Color&) = default;
};

// A colour change: from Position (characters, that is code points, of the
// expanded text before it) on, Color, or the caller's default colour.
struct ColorPosition {
  int64_t Position = 0;
  messagesyntax::Color Color;
  bool Default = false;
  friend bool operator==(const ColorPosition&, const ColorPosition&) = default;
};

struct Parsed {
  std::string Text;
  // Starts with the default colour at position 0.
  std::vector<ColorPosition> Colors;
};

// The message-text values of the running game, as a window or a text picture
// hands them on: the game's values and its interpreters' variables.
struct GameStateValues {
  world::Values& Values;
  world::InterpreterVariables& Interpreters;
};

class Parser {
 public:
  Parser(world::Values& values, world::InterpreterVariables& interpreters, const data::Game& game,
         int64_t interpreterID)
      : values_(&values), interpreters_(&interpreters), game_(&game), interpreterID_(interpreterID) {}

  // Texts are taken in the current interface language. Data-table cells of
  // the wrong kind, unknown tables and records stop the program.
  Parsed ParseMessageSyntax(std::string_view text) const;

  // The text with its escapes expanded at nesting level `level`, colour
  // changes left as markers.
  std::string Expand(std::string_view text, int level) const;

 private:
  std::string ReplacePart(std::string_view part, int level) const;
  std::string Localized(const data::UUID& id) const;
  // The cell as text; none for a table or record that is not there (the
  // record may come from a saved variable).
  std::optional<std::string> TableValueString(std::string_view table, int64_t record, std::string_view column) const;
  // An item id or table record: v[n], av[n], lv[n] or a decimal integer.
  bool ResolveID(std::string_view piece, int64_t& id) const;
  // Variable `index` by the escape's name "v", "av" or "lv"; none for
  // another name or a value the roles refuse.
  std::optional<int64_t> VariableValue(std::string_view name, int64_t index) const;

  world::Values* values_;
  world::InterpreterVariables* interpreters_;
  const data::Game* game_;
  int64_t interpreterID_;
};

inline Parser NewParser(world::Values& values, world::InterpreterVariables& interpreters, const data::Game& game,
                        int64_t interpreterID) {
  return Parser(values, interpreters, game, interpreterID);
}

inline Parser NewParser(const GameStateValues& values, const data::Game& game, int64_t interpreterID) {
  return Parser(values.Values, values.Interpreters, game, interpreterID);
}

}  // namespace messagesyntax
