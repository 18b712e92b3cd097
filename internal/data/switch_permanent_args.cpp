#include "internal/data/switch_permanent_args.h"

#include "internal/data/command_args_holder.h"
#include "internal/data/command_name.h"
#include "internal/data/set_variable_args.h"

namespace data {

void RegisterSwitchPermanentArgs(CommandArgsTable& table) {
  AddCommandArgs<CommandArgsSetSwitch>(table, CommandNameSetSwitch);
  AddCommandArgs<CommandArgsSetSelfSwitch>(table, CommandNameSetSelfSwitch);
  AddCommandArgs<CommandArgsSetVariable>(table, CommandNameSetVariable);
  AddCommandArgs<CommandArgsClearVariables>(table, CommandNameClearVariables);
  AddCommandArgs<CommandArgsClearVariables>(table, CommandNameClearSwitches);
  AddCommandArgs<CommandArgsSavePermanent>(table, CommandNameSavePermanent);
  AddCommandArgs<CommandArgsLoadPermanent>(table, CommandNameLoadPermanent);
}

}  // namespace data

EASYMSGPACK_DEFINE_RECORD(data::CommandArgsSetSwitch);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsSetSelfSwitch);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsClearVariables);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsSavePermanent);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsLoadPermanent);
