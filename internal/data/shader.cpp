#include "internal/data/shader.h"

EASYMSGPACK_DEFINE_RECORD(data::Shader);
