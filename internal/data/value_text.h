// ValueText: the readable form of a dynamic MessagePack value that error
// texts show ("got %v"): texts as they are, numbers in decimal, nil as
// "<nil>", lists as "[a b]", maps as "map[k:v ...]" with their keys sorted.
#pragma once

#include <string>

#include "internal/easymsgpack/value.h"

namespace data {

std::string ValueText(const easymsgpack::Value& value);

}  // namespace data
