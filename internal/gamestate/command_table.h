// The interpreter's table of commands: one row per command of the data
// model (internal/data/command_list.h), with its number, its name, its
// handler, whether it keeps the interpreter's message windows open when it
// becomes current, and the check of its record before a saved game that
// carries it is resumed (command_check.h). The table is checked where it is
// built (command_table.cpp): a command without a row, a row twice, a row
// that does not state its check, or a handler or check that takes another
// argument record than the command's fails the build.
#pragma once

#include <array>
#include <string_view>

#include "base/error.h"
#include "internal/data/command.h"

namespace gamestate {

class Move;
class Step;
struct CommandCheck;

struct CommandRow {
  data::CommandName Number = data::CommandNameNop;
  std::string_view Name;
  base::Result<Move> (*Run)(Step& step, const data::Command& command) = nullptr;
  bool KeepsWindows = false;
  // The command's record against what it names, for a saved interpreter's
  // command; a check that has nothing to look at passes.
  base::Result<> (*Check)(const CommandCheck& check, const data::Command& command) = nullptr;
};

// The rows by command number; null where no command has the number.
extern const std::array<const CommandRow*, data::CommandNameLimit> CommandRowsByNumber;

// The row of a command number; null for a number no command has (46, 53,
// 54, and those outside 0 to 105).
inline const CommandRow* FindCommand(int number) {
  if (number < 0 || number >= data::CommandNameLimit) return nullptr;
  return CommandRowsByNumber[static_cast<size_t>(number)];
}

}  // namespace gamestate
