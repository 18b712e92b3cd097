#include "internal/data/flow_args.h"

#include "internal/data/command_family.h"

DATA_DEFINE_COMMAND_FAMILY(Flow);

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
