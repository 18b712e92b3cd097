// Test support: a large generated project (200 maps of 3 rooms of 100
// events, about 10^6 commands), written by our own encoder, for the
// benchmarks of the project reader and of the loader.
#pragma once

#include <string>

namespace data {

// The file bytes, built once on first use.
const std::string& SyntheticProjectBytes();

}  // namespace data
