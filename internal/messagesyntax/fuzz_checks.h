// Tests and fuzzing only: what must hold for any message text. Parsing
// gives the default colour at 0 first, colour positions in order within the
// text, and no byte 255 in the result. Table escapes are left out: unknown
// tables stop the program by design. Gives the failure, or "".
#pragma once

#include <string>
#include <string_view>

#include "internal/data/project.h"
#include "internal/messagesyntax/messagesyntax.h"
#include "internal/messagesyntax/utf8.h"
#include "internal/world/scripted_test_util.h"

namespace messagesyntax::fuzzing {

inline std::string CheckParse(std::string_view text) {
  for (std::string_view table : {"t[", "T["}) {
    if (text.find(table) != std::string_view::npos) return "";
  }
  world::testutil::ScriptedGame values;
  values.Variables = {{1, -7}, {2, 1 << 20}};
  values.Args = {{{1, 0}, 3}};
  const data::Game game;
  const Parsed parsed = NewParser(values, values, game, 1).ParseMessageSyntax(text);
  if (parsed.Colors.empty() || !(parsed.Colors[0] == ColorPosition{0, {}, true})) return "no default colour first";
  const int64_t characters = detail::CountCharacters(parsed.Text);
  for (size_t i = 1; i < parsed.Colors.size(); ++i) {
    if (parsed.Colors[i].Position < parsed.Colors[i - 1].Position) return "colour positions out of order";
    if (parsed.Colors[i].Position > characters) return "colour position beyond the text";
  }
  if (parsed.Text.find('\xff') != std::string::npos) return "byte 255 left in the text";
  return "";
}

}  // namespace messagesyntax::fuzzing
