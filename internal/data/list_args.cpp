#include "internal/data/list_args.h"

#include "internal/data/command_family.h"

DATA_DEFINE_COMMAND_FAMILY(List);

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
