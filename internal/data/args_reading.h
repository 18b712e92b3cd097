// The one way the argument records with their own reader read themselves:
// through a staging record (a record derived from the argument record, with
// the values that are typed after the last key held as read) whose table
// refuses unknown keys and names the reader's failures by the record, as
// these records always have:
//   "data: <record>.DecodeMsgpack: invalid argument: <key>"
//   "data: <record>.DecodeMsgpack failed: <failure>"
// The staging record's hooks type the held values (see easymsgpack/codec.h).
#pragma once

#include <string_view>

#include "internal/easymsgpack/codec.h"

namespace data {

inline constexpr std::string_view kArgsUnknownKey = "data: %s.DecodeMsgpack: invalid argument: %q";
inline constexpr std::string_view kArgsReadFailure = "data: %s.DecodeMsgpack failed: %w";

// The field table of a staging record R for the argument record `name`.
template <class R, class... Fields>
constexpr auto ArgsReading(std::string_view name, Fields... fields) {
  return easymsgpack::Record<R>(name, fields...).StrictKeys(kArgsUnknownKey).ReadFailures(kArgsReadFailure);
}

}  // namespace data
