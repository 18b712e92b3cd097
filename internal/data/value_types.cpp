/*
 * Holds the MessagePack field lists of three small records, each chosen by its RecordTag and
 * pairing a key with a member, and defines the codecs that the header declares extern.
 */
#include "internal/data/value_types.h"

#include "internal/easymsgpack/codec.h"

namespace data {

constexpr auto MsgpackFields(easymsgpack::RecordTag<TableValueArgs>) {
  using easymsgpack::Field;
  // The quoted keys are what encoded data carries; changing one changes the format, while renaming
  // a member does not.
  return easymsgpack::Record<TableValueArgs>("TableValueArgs", Field("type", &TableValueArgs::Type),
                                             Field("name", &TableValueArgs::Name), Field("id", &TableValueArgs::ID),
                                             Field("attr", &TableValueArgs::Attr));
}

constexpr auto MsgpackFields(easymsgpack::RecordTag<ReturnVariable>) {
  using easymsgpack::Field;
  return easymsgpack::Record<ReturnVariable>("ReturnVariable", Field("idType", &ReturnVariable::IDType),
                                             Field("id", &ReturnVariable::ID));
}

constexpr auto MsgpackFields(easymsgpack::RecordTag<ReturnValue>) {
  using easymsgpack::Field;
  return easymsgpack::Record<ReturnValue>("ReturnValue", Field("valueType", &ReturnValue::ValueType),
                                          Field("value", &ReturnValue::Value));
}

}  // namespace data

// These follow the field lists because a function returning auto must be defined before it is
// used.
EASYMSGPACK_DEFINE_RECORD(data::TableValueArgs);
EASYMSGPACK_DEFINE_RECORD(data::ReturnVariable);
EASYMSGPACK_DEFINE_RECORD(data::ReturnValue);
