// CommandName: the 103 event commands, made from their rows in
// command_list.h. Files hold the wire names; the numbers, which have gaps at
// 46, 53 and 54, exist only in memory.
#pragma once

#include <string_view>

#include "internal/data/command_args.h"
#include "internal/easymsgpack/enum_names.h"

namespace data {

#define DATA_COMMAND_ENUMERATOR(number, name, wire, record, family) CommandName##name = number,
enum CommandName : int { DATA_COMMANDS(DATA_COMMAND_ENUMERATOR) };
#undef DATA_COMMAND_ENUMERATOR

constexpr auto MsgpackEnumNames(CommandName) {
#define DATA_COMMAND_WIRE_NAME(number, name, wire, record, family) {CommandName##name, wire},
  return easymsgpack::Names<CommandName>({DATA_COMMANDS(DATA_COMMAND_WIRE_NAME)}, "data: unexpected command name: %q",
                                         "data: unexpected command name: %d");
#undef DATA_COMMAND_WIRE_NAME
}

// The wire name; empty for a number outside the table.
constexpr std::string_view CommandNameText(CommandName name) {
  for (const auto& entry : MsgpackEnumNames(name).entries) {
    if (entry.value == name) return entry.name;
  }
  return {};
}

// The commands without an argument record (fourteen).
constexpr bool CommandHasNoArgs(CommandName name) {
  switch (name) {
#define DATA_COMMAND_HAS_NO_ARGS(number, name, wire, record, family) \
  case CommandName##name:                                            \
    return CommandFamily::family == CommandFamily::NoArgs;
    DATA_COMMANDS(DATA_COMMAND_HAS_NO_ARGS)
#undef DATA_COMMAND_HAS_NO_ARGS
  }
  return false;
}

}  // namespace data
