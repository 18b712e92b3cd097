/*
 * Ties the shader record to a MessagePack map with one key, "name".
 */
#include "internal/data/shader.h"

#include "internal/easymsgpack/codec.h"

namespace data {

constexpr auto MsgpackFields(easymsgpack::RecordTag<Shader>) {
  return easymsgpack::Record<Shader>("Shader", easymsgpack::Field("name", &Shader::Name));
}

}  // namespace data

EASYMSGPACK_DEFINE_RECORD(data::Shader);
