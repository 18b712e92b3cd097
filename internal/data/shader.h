// The custom shader a map sprite or a picture is drawn with, by name.
#pragma once

#include <string>

#include "internal/easymsgpack/record_codec.h"

namespace data {

struct Shader {
  std::string Name;  // a custom shader; empty for none

  friend bool operator==(const Shader&, const Shader&) = default;
};

}  // namespace data

// Compiled once, in shader.cpp.
EASYMSGPACK_EXTERN_RECORD(data::Shader);
