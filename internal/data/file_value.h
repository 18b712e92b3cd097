// FileValue: the file or asset name of a command argument as its
// FileValueType says where it comes from: the name itself (constant), a
// data-table cell that holds it (table) or the id of a string argument of
// the running interpreter (arg_variable); or no value at all.
//
// The records with their own codec (picture_animation_args.h, sound_share_character_args.h) hold the
// value of such a key as read, and type it after their last key, when the
// value type is known whatever the key order was.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "base/error.h"
#include "internal/data/value_types.h"
#include "internal/easymsgpack/value.h"

namespace easymsgpack {
class Encoder;
}  // namespace easymsgpack

namespace data {

// std::monostate: no value (nil on the wire).
using FileValue = std::variant<std::monostate, std::string, TableValueArgs, int64_t>;

// What a constant name that is absent (or nil) reads as.
enum class AbsentName {
  kEmpty,    // the empty name
  kNoValue,  // no value
  kFails,    // the must-be-a-string failure
};

// How one record types one held value, and how its failures name it.
struct FileValueRule {
  std::string_view record;      // "CommandArgsShowPicture"
  std::string_view string_key;  // named by "... %s must be a string but %v"
  std::string_view type_key;    // named by "...: invalid type: %d for %s: %v"
  AbsentName absent = AbsentName::kNoValue;
  bool takes_arg_variable = false;  // else arg_variable fails as an invalid type
};

// The typed value of `held` under `type`:
//   constant      a string as it is; absent by rule.absent; anything else
//                 fails with "data: <record>.DecodeMsgpack <string_key> must
//                 be a string but <held>"
//   table         `held` written back and read by the fields of
//                 TableValueArgs (absent: an all-zero record); their failure
//                 comes back unchanged
//   arg_variable  when taken, InterfaceToInt of `held`, failing with
//                 "data: <record>.DecodeMsgpack invalid value: <held>"
//   other         "data: <record>.DecodeMsgpack: invalid type: <type> for
//                 <type_key>: <held>"
base::Result<FileValue> TypeFileValue(const FileValueRule& rule, FileValueType type,
                                              const easymsgpack::Value& held);

// TypeFileValue stored into `out`: the after-read hook of a record that
// holds one file value.
base::Result<> SetFileValue(const FileValueRule& rule, FileValueType type, const easymsgpack::Value& held,
                            FileValue& out);

// Writes the value as it is held: nil, a string, a TableValueArgs map or an
// integer in the shortest form.
void EncodeFileValue(easymsgpack::Encoder& enc, const FileValue& value);

}  // namespace data
