// RegisterCommandFamily's definition: a family's file includes this header
// after its records and instantiates the template for its family once:
//   DATA_DEFINE_COMMAND_FAMILY(Flow)
// which registers CommandArgs<Record> under CommandName<Name> for every row
// of command_list.h whose Family is Flow.
#pragma once

#include "internal/data/command_args.h"
#include "internal/data/command_args_holder.h"
#include "internal/data/command_name.h"

namespace data {

// Every record of the table, declared so that the rows of other families
// (discarded below) name known types; NoArgs rows declare CommandArgsNoArgs,
// which is never defined.
#define DATA_DECLARE_COMMAND_RECORD(number, name, wire, record, family) struct CommandArgs##record;
DATA_COMMANDS(DATA_DECLARE_COMMAND_RECORD)
#undef DATA_DECLARE_COMMAND_RECORD

template <CommandFamily family>
void RegisterCommandFamily(CommandArgsTable& table) {
#define DATA_REGISTER_COMMAND(number, name, wire, record, row_family) \
  if constexpr (family == CommandFamily::row_family) AddCommandArgs<CommandArgs##record>(table, CommandName##name);
  DATA_COMMANDS(DATA_REGISTER_COMMAND)
#undef DATA_REGISTER_COMMAND
}

}  // namespace data

#define DATA_DEFINE_COMMAND_FAMILY(family) \
  template void data::RegisterCommandFamily<data::CommandFamily::family>(data::CommandArgsTable & table)
