// CallEventArg: one argument handed to a called event (call_event,
// call_common_event, conditions). Its "value" is a number, a text or a text
// id by ArgType, so it has its own codec: the reader reads the whole map
// and types the value after the last key, the keys may come in any order.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "internal/data/uuid.h"
#include "internal/data/value_types.h"
#include "internal/easymsgpack/text.h"

namespace data {

struct CallEventArg {
  // Source of a "number" argument.
  data::ValueType ValueType = ValueTypeConstant;
  // The number for "number", the text for "string", the text id for
  // "localized_string".
  std::variant<int64_t, std::string, UUID> Value;
  // ArgVariableType: "number", "string" or "localized_string".
  easymsgpack::Text ArgType;
  // The callee's argument slot of that kind that receives the value.
  int64_t ArgID = 0;

  // Keys "valueType", "value", "argType", "argId".
  base::Result<> EncodeMsgpack(easymsgpack::Writer& writer) const;
  // Unknown keys fail with "data: CallEventArg.DecodeMsgpack: invalid
  // argument: %s".
  base::Result<> DecodeMsgpack(easymsgpack::Reader& reader);

  friend bool operator==(const CallEventArg&, const CallEventArg&) = default;
};

}  // namespace data
