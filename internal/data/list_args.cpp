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

EASYMSGPACK_DEFINE_RECORD(data::ListArgs);
EASYMSGPACK_DEFINE_RECORD(data::ListReturn);
EASYMSGPACK_DEFINE_RECORD(data::ListSortCondition);
EASYMSGPACK_DEFINE_RECORD(data::ListMatchCondition);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsListPushBack);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsListPopBack);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsListSize);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsListGet);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsListInsert);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsListSet);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsListDelete);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsListSort);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsListFindIndex);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsListShuffle);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsListClear);
