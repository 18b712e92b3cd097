#include "internal/data/switch_permanent_args.h"

#include "internal/data/command_family.h"

DATA_DEFINE_COMMAND_FAMILY(SwitchPermanent);

EASYMSGPACK_DEFINE_RECORD(data::CommandArgsSetSwitch);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsSetSelfSwitch);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsClearVariables);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsSavePermanent);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsLoadPermanent);
