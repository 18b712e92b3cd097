// The argument record of set_variable: a value from one of 21 sources,
// combined into a variable. "value" takes its form from "valueType" (an
// integer, a system variable's name, or a record of the source's
// parameters), so the record has its own codec; the reader holds "value"
// until the last key, the keys may come in any order.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "internal/data/system_variable.h"
#include "internal/data/value_types.h"
#include "internal/easymsgpack/enum_names.h"
#include "internal/easymsgpack/record_codec.h"
#include "internal/easymsgpack/text.h"

namespace data {

enum SetVariableValueType : int {
  SetVariableValueTypeConstant = 0,
  SetVariableValueTypeVariable = 1,
  SetVariableValueTypeVariableRef = 2,
  SetVariableValueTypeArgVariable = 3,
  SetVariableValueTypeLocalVariable = 4,
  SetVariableValueTypeVariableLocalRef = 5,
  SetVariableValueTypeSwitch = 6,
  SetVariableValueTypeSwitchRef = 7,
  SetVariableValueTypeSwitchLocalRef = 8,
  SetVariableValueTypeRandom = 9,
  SetVariableValueTypeVariableRandom = 10,
  SetVariableValueTypeAnimation = 11,
  SetVariableValueTypePicture = 12,
  SetVariableValueTypeCharacter = 13,
  SetVariableValueTypeItemGroup = 14,
  SetVariableValueTypeTileTag = 16,
  SetVariableValueTypeKeyState = 17,
  SetVariableValueTypeTouchState = 18,
  SetVariableValueTypeSystem = 19,
  SetVariableValueTypeTable = 20,
  SetVariableValueTypeAnimationEvent = 21,
};
// The empty text names no source.
constexpr auto MsgpackEnumNames(SetVariableValueType) {
  return easymsgpack::Names<SetVariableValueType>(
      {
          {SetVariableValueTypeConstant, "constant"},
          {SetVariableValueTypeVariable, "variable"},
          {SetVariableValueTypeVariableRef, "variable_ref"},
          {SetVariableValueTypeArgVariable, "arg_variable"},
          {SetVariableValueTypeLocalVariable, "local_variable"},
          {SetVariableValueTypeVariableLocalRef, "variable_local_ref"},
          {SetVariableValueTypeSwitch, "switch"},
          {SetVariableValueTypeSwitchRef, "switch_ref"},
          {SetVariableValueTypeSwitchLocalRef, "switch_local_ref"},
          {SetVariableValueTypeRandom, "random"},
          {SetVariableValueTypeVariableRandom, "variable_random"},
          {SetVariableValueTypeAnimation, "animation"},
          {SetVariableValueTypePicture, "picture"},
          {SetVariableValueTypeCharacter, "character"},
          {SetVariableValueTypeItemGroup, "item_group"},
          {SetVariableValueTypeTileTag, "tile_tag"},
          {SetVariableValueTypeKeyState, "key_state"},
          {SetVariableValueTypeTouchState, "touch_state"},
          {SetVariableValueTypeSystem, "system"},
          {SetVariableValueTypeTable, "table"},
          {SetVariableValueTypeAnimationEvent, "animation_event"},
      },
      "data: unexpected SetVariableValueType: %q", "data: unexpected SetVariableValueType: %d");
}

// random: a whole number between the two bounds, both included; the lower
// is the minimum.
struct SetVariableValueRandom {
  data::ValueType BeginValueType = ValueTypeConstant;
  int64_t Begin = 0;
  data::ValueType EndValueType = ValueTypeConstant;
  int64_t End = 0;

  friend bool operator==(const SetVariableValueRandom&, const SetVariableValueRandom&) = default;
};

// variable_random: a whole number between the values of two global
// variables, both included.
struct SetVariableValueVariableRandom {
  int64_t Begin = 0;  // id of the global variable holding the lower bound
  int64_t End = 0;    // id of the one holding the upper bound

  friend bool operator==(const SetVariableValueVariableRandom&, const SetVariableValueVariableRandom&) = default;
};

// animation: a state of a playing animation.
struct SetVariableAnimationArgs {
  easymsgpack::Text Type;  // SetVariableAnimationType: "play_state"
  data::ValueType IDValueType = ValueTypeConstant;
  int64_t ID = 0;  // the animation

  friend bool operator==(const SetVariableAnimationArgs&, const SetVariableAnimationArgs&) = default;
};

// picture: an attribute of a picture.
struct SetVariablePictureArgs {
  easymsgpack::Text Attr;  // "x", "y", "orig_width" or "orig_height"
  data::ValueType IDValueType = ValueTypeConstant;
  int64_t ID = 0;  // the picture

  friend bool operator==(const SetVariablePictureArgs&, const SetVariablePictureArgs&) = default;
};

// character: an attribute of a character.
struct SetVariableCharacterArgs {
  easymsgpack::Text Type;  // "width", "height", "room_x", "room_y", "screen_x", "screen_y", "event_id", ...
  int64_t EventID = 0;   // a constant 0 is the running event
  data::ValueType EventIDValueType = ValueTypeConstant;

  friend bool operator==(const SetVariableCharacterArgs&, const SetVariableCharacterArgs&) = default;
};

// item_group: a count of the items of a group.
struct SetVariableItemGroupArgs {
  easymsgpack::Text Type;  // "owned" or "total"
  int64_t Group = 0;

  friend bool operator==(const SetVariableItemGroupArgs&, const SetVariableItemGroupArgs&) = default;
};

// tile_tag: the tile tag at a position of the current room.
struct SetVariableTileTag {
  data::ValueType ValueType = ValueTypeConstant;  // for both coordinates
  int64_t X = 0;
  int64_t Y = 0;

  friend bool operator==(const SetVariableTileTag&, const SetVariableTileTag&) = default;
};

// key_state: 1 when a virtual key is in the state, else 0.
struct SetVariableKeyStateArgs {
  easymsgpack::Text State;  // KeyState: "triggered", "pressed", "released" or "none"
  easymsgpack::Text Type;   // KeyType: a virtual key's name

  friend bool operator==(const SetVariableKeyStateArgs&, const SetVariableKeyStateArgs&) = default;
};

// touch_state: 1 when the pointer is in the state, else 0.
struct SetVariableTouchStateArgs {
  easymsgpack::Text State;  // TouchState: "triggered", "pressed", "released" or "none"

  friend bool operator==(const SetVariableTouchStateArgs&, const SetVariableTouchStateArgs&) = default;
};

// animation_event: the last value an animation's key-value event stored
// under the key.
struct SetVariableAnimationEvent {
  int64_t ID = 0;  // the animation
  easymsgpack::Text Key;

  friend bool operator==(const SetVariableAnimationEvent&, const SetVariableAnimationEvent&) = default;
};

// int64_t for the sources 0 to 8 (a number or an id), SystemVariableType for
// system, the parameter record for the others (table: TableValueArgs).
using SetVariableValue =
    std::variant<int64_t, SystemVariableType, SetVariableValueRandom, SetVariableValueVariableRandom,
                 SetVariableAnimationArgs, SetVariablePictureArgs, SetVariableCharacterArgs, SetVariableItemGroupArgs,
                 SetVariableTileTag, SetVariableKeyStateArgs, SetVariableTouchStateArgs, TableValueArgs,
                 SetVariableAnimationEvent>;

struct CommandArgsSetVariable {
  // The variable to set, or the variable holding its id, by IDType.
  int64_t ID = 0;
  // SetVariableIDType: "ref", "local_val", "local_ref", "group"; any other
  // text sets global variable ID.
  easymsgpack::Text IDType;
  // SetVariableOp: "=", "+", "-", "*", "/", "%" or "sqrt".
  easymsgpack::Text Op;
  SetVariableValueType ValueType = SetVariableValueTypeConstant;
  SetVariableValue Value;
  // Allows variable ids of 4096 and above (the interpreter checks).
  bool Internal = false;

  // Keys "id", "idType", "op", "valueType", "value", "internal"; a source
  // record that Value does not hold is written as nil.
  base::Result<> EncodeMsgpack(easymsgpack::Writer& writer) const;
  // Unknown keys fail with "data: CommandArgsSetVariable.DecodeMsgpack:
  // invalid argument: %s".
  base::Result<> DecodeMsgpack(easymsgpack::Reader& reader);

  friend bool operator==(const CommandArgsSetVariable&, const CommandArgsSetVariable&) = default;
};

}  // namespace data

// Compiled once, in set_variable_args.cpp.
EASYMSGPACK_EXTERN_RECORD(data::SetVariableValueRandom);
EASYMSGPACK_EXTERN_RECORD(data::SetVariableValueVariableRandom);
EASYMSGPACK_EXTERN_RECORD(data::SetVariableAnimationArgs);
EASYMSGPACK_EXTERN_RECORD(data::SetVariablePictureArgs);
EASYMSGPACK_EXTERN_RECORD(data::SetVariableCharacterArgs);
EASYMSGPACK_EXTERN_RECORD(data::SetVariableItemGroupArgs);
EASYMSGPACK_EXTERN_RECORD(data::SetVariableTileTag);
EASYMSGPACK_EXTERN_RECORD(data::SetVariableKeyStateArgs);
EASYMSGPACK_EXTERN_RECORD(data::SetVariableTouchStateArgs);
EASYMSGPACK_EXTERN_RECORD(data::SetVariableAnimationEvent);
