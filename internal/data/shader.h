// The custom shader a map sprite or a picture is drawn with, by name.
#pragma once

#include <string>

#include "internal/easymsgpack/codec.h"

namespace data {

struct Shader {
  std::string Name;  // a custom shader; empty for none

  static constexpr auto MsgpackFields() {
    return easymsgpack::Record<Shader>("Shader", easymsgpack::Field("name", &Shader::Name));
  }
  friend bool operator==(const Shader&, const Shader&) = default;
};

}  // namespace data

// Compiled once, in shader.cpp.
EASYMSGPACK_EXTERN_RECORD(data::Shader);
