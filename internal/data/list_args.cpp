#include "internal/data/list_args.h"

#include "internal/data/command_args_holder.h"
#include "internal/data/command_name.h"

namespace data {

void RegisterListArgs(CommandArgsTable& table) {
  AddCommandArgs<CommandArgsListPushBack>(table, CommandNameListPushBack);
  AddCommandArgs<CommandArgsListPopBack>(table, CommandNameListPopBack);
  AddCommandArgs<CommandArgsListSize>(table, CommandNameListSize);
  AddCommandArgs<CommandArgsListGet>(table, CommandNameListGet);
  AddCommandArgs<CommandArgsListInsert>(table, CommandNameListInsert);
  AddCommandArgs<CommandArgsListSet>(table, CommandNameListSet);
  AddCommandArgs<CommandArgsListDelete>(table, CommandNameListDelete);
  AddCommandArgs<CommandArgsListSort>(table, CommandNameListSort);
  AddCommandArgs<CommandArgsListFindIndex>(table, CommandNameListFindIndex);
  AddCommandArgs<CommandArgsListShuffle>(table, CommandNameListShuffle);
  AddCommandArgs<CommandArgsListClear>(table, CommandNameListClear);
}

}  // namespace data
