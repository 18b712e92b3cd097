// Decoding the loader's JSON texts (the tag list, the parameters and the
// tile-set metadata files) into their records. A syntax error or a value of
// the wrong type gives "data: JSON syntax error: <what>:\n<excerpt>" or
// "data: JSON type error: <what>:\n<excerpt>", the excerpt being the input
// from 20 bytes before to 40 bytes after the place of the fault, clipped to
// the input. Object keys of records are matched without regard to letter
// case, the last of a repeated key wins, and unknown keys are skipped.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace data {
struct AssetMetadata;
}

namespace load {

// null gives the empty list or dictionary.
base::Result<void> UnmarshalJSON(std::string_view json, std::vector<std::string>* out);
base::Result<void> UnmarshalJSON(std::string_view json, std::map<std::string, std::string>* out);
// {"passageTypes": [0, 1, 2], "isAutoTile": true}
base::Result<void> UnmarshalJSON(std::string_view json, data::AssetMetadata* out);

// The JSON text of a list of texts and of a dictionary of texts.
std::string MarshalJSON(const std::vector<std::string>& list);
std::string MarshalJSON(const std::map<std::string, std::string>& dict);

}  // namespace load
