// Decoding the tile-set metadata files of the asset archive. A syntax error
// or a value of the wrong type gives "data: JSON syntax error: <what>:\n<excerpt>"
// or "data: JSON type error: <what>:\n<excerpt>", the excerpt being the
// input from 20 bytes before to 40 bytes after the place of the fault,
// clipped to the input; both are escaped (Printable), as the input may be
// damaged. Object keys are matched without regard to letter case, the last
// of a repeated key wins, and unknown keys are skipped.
#pragma once

#include <string_view>

#include "base/error.h"

namespace data {
struct AssetMetadata;
}

namespace load {

// {"passageTypes": [0, 1, 2], "isAutoTile": true}; null gives the empty
// record.
base::Result<void> UnmarshalJSON(std::string_view json, data::AssetMetadata* out);

}  // namespace load
