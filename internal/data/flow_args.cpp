#include "internal/data/flow_args.h"

#include "internal/data/command_args_holder.h"
#include "internal/data/command_name.h"

namespace data {

void RegisterFlowArgs(CommandArgsTable& table) {
  AddCommandArgs<CommandArgsMemo>(table, CommandNameMemo);
  AddCommandArgs<CommandArgsIf>(table, CommandNameIf);
  AddCommandArgs<CommandArgsLoop>(table, CommandNameLoop);
  AddCommandArgs<CommandArgsGroup>(table, CommandNameGroup);
  AddCommandArgs<CommandArgsLabel>(table, CommandNameLabel);
  AddCommandArgs<CommandArgsGoto>(table, CommandNameGoto);
  AddCommandArgs<CommandArgsCallEvent>(table, CommandNameCallEvent);
  AddCommandArgs<CommandArgsCallCommonEvent>(table, CommandNameCallCommonEvent);
  AddCommandArgs<CommandArgsReturn>(table, CommandNameReturn);
  AddCommandArgs<CommandArgsWait>(table, CommandNameWait);
  AddCommandArgs<CommandArgsWaitIf>(table, CommandNameWaitIf);
}

}  // namespace data

EASYMSGPACK_DEFINE_RECORD(data::CommandArgsMemo);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsIf);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsWaitIf);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsLoop);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsGroup);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsLabel);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsGoto);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsCallEvent);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsCallCommonEvent);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsReturn);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsWait);
