#include "internal/data/value_types.h"

EASYMSGPACK_DEFINE_RECORD(data::TableValueArgs);
EASYMSGPACK_DEFINE_RECORD(data::ReturnVariable);
EASYMSGPACK_DEFINE_RECORD(data::ReturnValue);
