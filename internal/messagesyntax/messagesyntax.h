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
// unfinished escape pass through untouched.
//
//   messagesyntax::Parser parser = messagesyntax::NewParser(values, game, interpreter_id);
//   messagesyntax::Parsed parsed = parser.ParseMessageSyntax("Gold: \\v[12]");
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "internal/data/uuid.h"

namespace data {
struct Game;
}  // namespace data

namespace messagesyntax {

// Where the values of escapes come from: the game state, or a text
// picture's snapshot of it.
class GameStateValues {
 public:
  virtual ~GameStateValues() = default;
  virtual data::UUID ArgLocalizedStringVariableValue(int64_t interpreter_id, int64_t index) = 0;
  virtual int64_t ArgNumberVariableValue(int64_t interpreter_id, int64_t index) = 0;
  virtual data::UUID ItemValueString(int64_t item_id) = 0;
  virtual int64_t LocalNumberVariableValue(int64_t interpreter_id, int64_t index) = 0;
  virtual int64_t VariableValue(int64_t index) = 0;
};

struct Color {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  uint8_t a = 0;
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
  std::string text;
  // Starts with the default colour at position 0.
  std::vector<ColorPosition> colors;
};

class Parser {
 public:
  Parser(GameStateValues& values, const data::Game& game, int64_t interpreter_id)
      : values_(&values), game_(&game), interpreter_id_(interpreter_id) {}

  // Texts are taken in the current interface language. Data-table cells of
  // the wrong kind, unknown tables and records stop the program.
  Parsed ParseMessageSyntax(std::string_view text) const;

  // The text with its escapes expanded at nesting level `level`, colour
  // changes left as markers.
  std::string Expand(std::string_view text, int level) const;

 private:
  std::string ReplacePart(std::string_view part, int level) const;
  std::string Localized(const data::UUID& id) const;
  std::string TableValueString(std::string_view table, int64_t record, std::string_view column) const;
  // An item id or table record: v[n], av[n], lv[n] or a decimal integer.
  bool ResolveID(std::string_view piece, int64_t& id) const;

  GameStateValues* values_;
  const data::Game* game_;
  int64_t interpreter_id_;
};

inline Parser NewParser(GameStateValues& values, const data::Game& game, int64_t interpreter_id) {
  return Parser(values, game, interpreter_id);
}

}  // namespace messagesyntax
