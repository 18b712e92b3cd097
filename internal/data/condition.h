// Condition: one test of the game state (event pages, if, wait_if, loop,
// choice visibility). Its identifier and value take a form by Type:
//
//   switch, self_switch                 ID int64_t      Value bool
//   variable, arg_variable,
//   local_variable, common_event        ID int64_t      Value int64_t
//   system_variable                     ID SystemVariableType  Value int64_t
//   item                                ID int64_t      Value std::string (own/active/...)
//   touch_state                         ID easymsgpack::Text  Value bool
//   key_state                           ID ConditionKeyStateValue  Value bool
//   special                             ID ConditionSpecialID (as read)  Value std::string
//
// The record has its own codec: the reader takes the keys in any order and
// types "id" and "value" after the last key; the writer writes the five keys
// "type", "id", "comp", "valueType", "value" (Args are read, never written).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "internal/data/call_event_arg.h"
#include "internal/data/system_variable.h"
#include "internal/easymsgpack/enum_names.h"
#include "internal/easymsgpack/record_codec.h"
#include "internal/easymsgpack/text.h"
#include "internal/easymsgpack/value.h"

namespace data {

enum ConditionType : int {
  ConditionTypeSwitch = 0,
  ConditionTypeSelfSwitch = 1,
  ConditionTypeVariable = 2,
  ConditionTypeArgVariable = 3,
  ConditionTypeLocalVariable = 4,
  ConditionTypeSystemVariable = 5,
  ConditionTypeCommonEvent = 6,
  ConditionTypeItem = 7,
  ConditionTypeTouchState = 8,
  ConditionTypeKeyState = 9,
  ConditionTypeSpecial = 10,
};
constexpr auto MsgpackEnumNames(ConditionType) {
  return easymsgpack::Names<ConditionType>(
      {{ConditionTypeSwitch, "switch"},
       {ConditionTypeSelfSwitch, "self_switch"},
       {ConditionTypeVariable, "variable"},
       {ConditionTypeArgVariable, "arg_variable"},
       {ConditionTypeLocalVariable, "local_variable"},
       {ConditionTypeSystemVariable, "system_variable"},
       {ConditionTypeCommonEvent, "common_event"},
       {ConditionTypeItem, "item"},
       {ConditionTypeTouchState, "touch_state"},
       {ConditionTypeKeyState, "key_state"},
       {ConditionTypeSpecial, "special"}},
      "data: unexpected condition name: %q", "data: unexpected condition name: %d");
}

enum ConditionComp : int {
  ConditionCompEqualTo = 0,
  ConditionCompNotEqualTo = 1,
  ConditionCompGreaterThanOrEqualTo = 2,
  ConditionCompGreaterThan = 3,
  ConditionCompLessThanOrEqualTo = 4,
  ConditionCompLessThan = 5,
};
constexpr auto MsgpackEnumNames(ConditionComp) {
  return easymsgpack::Names<ConditionComp>({{ConditionCompEqualTo, "=="},
                                            {ConditionCompNotEqualTo, "!="},
                                            {ConditionCompGreaterThanOrEqualTo, ">="},
                                            {ConditionCompGreaterThan, ">"},
                                            {ConditionCompLessThanOrEqualTo, "<="},
                                            {ConditionCompLessThan, "<"},
                                            {ConditionCompEqualTo, ""}},
                                           "data: unexpected ConditionComp: %q", "data: unexpected ConditionComp: %d");
}

enum ConditionValueType : int {
  ConditionValueTypeConstant = 0,
  ConditionValueTypeVariable = 1,
  ConditionValueTypeArgVariable = 2,
  ConditionValueTypeLocalVariable = 3,
};
constexpr auto MsgpackEnumNames(ConditionValueType) {
  return easymsgpack::Names<ConditionValueType>(
      {{ConditionValueTypeConstant, "constant"},
       {ConditionValueTypeVariable, "variable"},
       {ConditionValueTypeArgVariable, "arg_variable"},
       {ConditionValueTypeLocalVariable, "local_variable"},
       {ConditionValueTypeConstant, ""}},
      "data: unexpected ConditionValueType: %q", "data: unexpected ConditionValueType: %d");
}

// The identifier of a key_state condition: a virtual key (KeyType) and the
// state it must be in (KeyState).
struct ConditionKeyStateValue {
  easymsgpack::Text Type;
  easymsgpack::Text State;

  friend bool operator==(const ConditionKeyStateValue&, const ConditionKeyStateValue&) = default;
};

// The untyped id of a special condition, as read. It is rare, and a dynamic
// value is five times the size of the other ids, so it lies behind a
// pointer: copies share it, comparisons look into it.
class ConditionSpecialID {
 public:
  ConditionSpecialID(easymsgpack::Value value);  // NOLINT: implicit, as the value it holds
  const easymsgpack::Value& value() const { return *value_; }
  friend bool operator==(const ConditionSpecialID& a, const ConditionSpecialID& b) { return a.value() == b.value(); }

 private:
  std::shared_ptr<const easymsgpack::Value> value_;
};

// The Text is a TouchState.
using ConditionID = std::variant<int64_t, SystemVariableType, easymsgpack::Text, ConditionKeyStateValue, ConditionSpecialID>;
// The text is a ConditionItemValue (item) or the special condition's text.
using ConditionValue = std::variant<bool, int64_t, easymsgpack::Text>;

struct Condition {
  ConditionType Type = ConditionTypeSwitch;
  ConditionID ID;
  ConditionComp Comp = ConditionCompEqualTo;
  data::ConditionValueType ValueType = ConditionValueTypeConstant;
  ConditionValue Value;
  std::vector<CallEventArg> Args;

  base::Result<> EncodeMsgpack(easymsgpack::Writer& writer) const;
  base::Result<> DecodeMsgpack(easymsgpack::Reader& reader);

  friend bool operator==(const Condition&, const Condition&) = default;
};

}  // namespace data

// Compiled once, in condition.cpp.
EASYMSGPACK_EXTERN_RECORD(data::ConditionKeyStateValue);
