/*
 * Reads and writes the arguments of set_variable as msgpack, where the form of "value" depends on
 * "valueType". On reading, a staging record takes the keys in any order and keeps the value
 * untyped; after the last key the value type decides whether it becomes an integer, a system
 * variable or a parameter record. On writing, the value type again picks the form, and a held
 * value that does not fit becomes 0 for an integer source and nil for a record source. The field
 * lists in the second half give the keys of the parameter records, used in both directions. A new
 * source has to be added to the reading switch, the record check and the writer's branches
 * together.
 */
#include "internal/data/set_variable_args.h"

#include <string_view>

#include "internal/data/args_reading.h"
#include "internal/data/command_family.h"
#include "internal/data/value_text.h"
#include "internal/easymsgpack/codec.h"
#include "internal/easymsgpack/encoder.h"

namespace data {


namespace {

// Searches the enum's name table, so a number counts as known exactly when it has a name. The enum
// skips 15, which therefore gives false although it lies between two valid numbers.
bool IsKnownType(SetVariableValueType type) {
  for (const auto& entry : MsgpackEnumNames(type).entries) {
    if (entry.value == type) return true;
  }
  return false;
}

// True when value holds the parameter record of the source type.
bool HoldsSourceRecord(SetVariableValueType type, const SetVariableValue& value) {
  // Pairs each source that has parameters with its one variant alternative. Type random with an
  // item group record gives false. The integer sources and system fall to the default;
  // EncodeMsgpack deals with them before it asks here. A source left out of this list would be
  // written as nil even with the right record in place.
  switch (type) {
    case SetVariableValueTypeRandom: return std::holds_alternative<SetVariableValueRandom>(value);
    case SetVariableValueTypeVariableRandom: return std::holds_alternative<SetVariableValueVariableRandom>(value);
    case SetVariableValueTypeAnimation: return std::holds_alternative<SetVariableAnimationArgs>(value);
    case SetVariableValueTypePicture: return std::holds_alternative<SetVariablePictureArgs>(value);
    case SetVariableValueTypeCharacter: return std::holds_alternative<SetVariableCharacterArgs>(value);
    case SetVariableValueTypeItemGroup: return std::holds_alternative<SetVariableItemGroupArgs>(value);
    case SetVariableValueTypeTileTag: return std::holds_alternative<SetVariableTileTag>(value);
    case SetVariableValueTypeKeyState: return std::holds_alternative<SetVariableKeyStateArgs>(value);
    case SetVariableValueTypeTouchState: return std::holds_alternative<SetVariableTouchStateArgs>(value);
    case SetVariableValueTypeTable: return std::holds_alternative<TableValueArgs>(value);
    case SetVariableValueTypeAnimationEvent: return std::holds_alternative<SetVariableAnimationEvent>(value);
    default: return false;
  }
}

// The record of a source with parameters, read by its fields from the held
// value written back (absent: an all-zero record).
template <class R>
base::Result<SetVariableValue> ReadSourceRecord(const easymsgpack::Value& held) {
  // The held value is turned back into bytes so that the record's ordinary codec can read it.
  // Offsets in its error messages therefore count from the start of the value, not from the start
  // of the whole command.
  base::Result<std::string> bytes = easymsgpack::Marshal(held);
  if (!bytes) return base::Fail(bytes.error());
  // Starts from the member defaults, so keys missing from the map keep them: {"begin": 1, "end":
  // 6} leaves both bound types constant.
  R record;
  if (base::Result<> read = easymsgpack::Unmarshal(*bytes, record); !read) return base::Fail(read.error());
  return SetVariableValue(std::move(record));
}

// Has two ways out. Record sources and system return from inside the switch; integer sources only
// choose their error text there and share the conversion at the end.
base::Result<SetVariableValue> TypedValue(SetVariableValueType type, const easymsgpack::Value& held) {
  // Also serves as a flag: still empty after the switch means that no case matched the type.
  std::string_view must_be_integer;
  switch (type) {
    case SetVariableValueTypeConstant:
      must_be_integer = "constant value must be an integer";
      break;
    case SetVariableValueTypeVariable:
    case SetVariableValueTypeVariableRef:
    case SetVariableValueTypeSwitch:
    case SetVariableValueTypeSwitchRef:
      must_be_integer = "variable value must be an integer";
      break;
    case SetVariableValueTypeArgVariable:
      must_be_integer = "argvariable value must be an integer";
      break;
    case SetVariableValueTypeLocalVariable:
    case SetVariableValueTypeVariableLocalRef:
      must_be_integer = "localvariable value must be an integer";
      break;
    // Worded apart from the other local sources, with the enum name in front; the tests compare
    // the message, so it has to stay as it is.
    case SetVariableValueTypeSwitchLocalRef:
      must_be_integer = "SetVariableValueTypeSwitchLocalRef: localvariable value must be an integer";
      break;
    case SetVariableValueTypeRandom: return ReadSourceRecord<SetVariableValueRandom>(held);
    case SetVariableValueTypeVariableRandom: return ReadSourceRecord<SetVariableValueVariableRandom>(held);
    case SetVariableValueTypeAnimation: return ReadSourceRecord<SetVariableAnimationArgs>(held);
    case SetVariableValueTypePicture: return ReadSourceRecord<SetVariablePictureArgs>(held);
    case SetVariableValueTypeCharacter: return ReadSourceRecord<SetVariableCharacterArgs>(held);
    case SetVariableValueTypeItemGroup: return ReadSourceRecord<SetVariableItemGroupArgs>(held);
    case SetVariableValueTypeTileTag: return ReadSourceRecord<SetVariableTileTag>(held);
    case SetVariableValueTypeKeyState: return ReadSourceRecord<SetVariableKeyStateArgs>(held);
    case SetVariableValueTypeTouchState: return ReadSourceRecord<SetVariableTouchStateArgs>(held);
    case SetVariableValueTypeTable: return ReadSourceRecord<TableValueArgs>(held);
    case SetVariableValueTypeAnimationEvent: return ReadSourceRecord<SetVariableAnimationEvent>(held);
    // The value is a name here, not a number or a map, so it goes through the enum codec after the
    // same round trip through bytes. An unknown name fails with that codec's own message, without
    // the CommandArgsSetVariable prefix.
    case SetVariableValueTypeSystem: {
      base::Result<std::string> bytes = easymsgpack::Marshal(held);
      if (!bytes) return base::Fail(bytes.error());
      // The enum's own reader: nil is the empty name, which names nothing.
      easymsgpack::Reader reader(*bytes);
      SystemVariableType variable{};
      if (base::Result<> read = easymsgpack::DecodeEnum(reader, variable); !read) return base::Fail(read.error());
      return SetVariableValue(variable);
    }
  }
  // Reached with an empty text for a number outside the enum, such as 15, since the switch has no
  // default.
  if (must_be_integer.empty()) {
    return base::Fail("data: CommandArgsSetVariable.DecodeMsgpack: invalid type: %d", static_cast<int>(type));
  }
  // Accepts more than integers: a float is cut to its whole part, so 7.9 gives 7. A text such as
  // "7", a bool or nil is refused.
  const auto [number, ok] = easymsgpack::InterfaceToInt(held);
  if (!ok) {
    return base::Fail("data: CommandArgsSetVariable.DecodeMsgpack: %s; got %v", must_be_integer, ValueText(held));
  }
  return SetVariableValue(number);
}

// The staging record: the value is held as read and typed by the value
// type after the last key.
struct SetVariableReading : CommandArgsSetVariable {
  // Stays nil when the "value" key is absent. That is an error for an integer source but reads as
  // a default record for a source with parameters.
  easymsgpack::Value held;

  // Has to run after the last key: only then are ValueType and held both final, whichever came
  // first.
  base::Result<> TypeValue() {
    base::Result<SetVariableValue> value = TypedValue(ValueType, held);
    if (!value) return base::Fail(value.error());
    // Value is the member inherited from CommandArgsSetVariable, so the typed result becomes part
    // of the record proper, while held belongs to the staging alone.
    Value = *std::move(value);
    return {};
  }
  static constexpr auto MsgpackFields() {
    using easymsgpack::Field;
    using R = CommandArgsSetVariable;
    // "value" is bound to held and not to Value, which has no key in this list and is filled by
    // TypeValue. If "valueType" is absent, the default stays and the value is treated as a
    // constant.
    return ArgsReading<SetVariableReading>("CommandArgsSetVariable", Field("id", &R::ID), Field("op", &R::Op),
                                           Field("value", &SetVariableReading::held), Field("idType", &R::IDType),
                                           Field("internal", &R::Internal),
                                           Field("valueType", &R::ValueType, easymsgpack::kOwnCodec),
                                           easymsgpack::Computed(&R::Value))
        .AfterRead<&SetVariableReading::TypeValue>();
  }
};

}  // namespace

// Writes the keys in a fixed order with "valueType" ahead of "value"; the tests compare that
// order. The reader does not depend on it.
base::Result<> CommandArgsSetVariable::EncodeMsgpack(easymsgpack::Writer& writer) const {
  // Checked before anything is written, so an unknown type leaves no half-finished map in the
  // writer.
  if (!IsKnownType(ValueType)) {
    return base::Fail("data: CommandArgsSetVariable.EncodeMsgpack: invalid type: %d", static_cast<int>(ValueType));
  }
  easymsgpack::Encoder enc = easymsgpack::NewEncoder(writer);
  enc.BeginMap();
  enc.EncodeString("id");
  enc.EncodeInt(ID);
  enc.EncodeString("idType");
  enc.EncodeString(IDType);
  enc.EncodeString("op");
  enc.EncodeString(Op);
  enc.EncodeString("valueType");
  // Goes out as the source's name, for example "item_group", not as its number.
  enc.EncodeInterface(&ValueType);
  enc.EncodeString("value");
  // Relies on the numbering: the integer sources are 0 to 8 and nothing else lies at or below
  // SwitchLocalRef. An integer source added with a higher number would miss this branch and be
  // written as nil.
  if (ValueType <= SetVariableValueTypeSwitchLocalRef) {
    const int64_t* number = std::get_if<int64_t>(&Value);
    // If Value holds something other than an integer, 0 is written and no error is raised.
    enc.EncodeInt(number != nullptr ? *number : 0);
  } else if (ValueType == SetVariableValueTypeSystem) {
    // A system variable is written by its name, for example "touching".
    const SystemVariableType* variable = std::get_if<SystemVariableType>(&Value);
    enc.EncodeInterface(variable);
  } else {
    // The record of the source; a record of another source, or none, is
    // written as nil.
    if (HoldsSourceRecord(ValueType, Value)) {
      // The lambda is compiled for every alternative of the variant, integers included, but the
      // check above lets only the record matching ValueType get here at run time.
      std::visit([&enc](const auto& record) { enc.EncodeAny(record); }, Value);
    } else {
      enc.EncodeNil();
    }
  }
  enc.EncodeString("internal");
  enc.EncodeBool(Internal);
  enc.EndMap();
  // None of the calls above has its result looked at; what the caller learns about the writing is
  // what Flush returns.
  return enc.Flush();
}

// Reads through SetVariableReading instead of straight into this object, because the form of
// "value" may not be known yet when its key arrives.
base::Result<> CommandArgsSetVariable::DecodeMsgpack(easymsgpack::Reader& reader) {
  return easymsgpack::ReadStaged<SetVariableReading>(reader, *this);
}

}  // namespace data

DATA_DEFINE_COMMAND_FAMILY(SetVariable);

namespace data {

// One overload for each parameter record, picked by the tag's type. The key texts are the stored
// format, so changing one makes existing data unreadable, while the C++ members can be renamed
// freely. The record's name and the key show up in errors, as in "SetVariableValueRandom.begin:
// ...".
constexpr auto MsgpackFields(easymsgpack::RecordTag<SetVariableValueRandom>) {
  using easymsgpack::Field;
  return easymsgpack::Record<SetVariableValueRandom>(
      "SetVariableValueRandom", Field("beginValueType", &SetVariableValueRandom::BeginValueType),
      Field("begin", &SetVariableValueRandom::Begin), Field("endValueType", &SetVariableValueRandom::EndValueType),
      Field("end", &SetVariableValueRandom::End));
}

// Has no value type keys, unlike random: both bounds are ids of global variables.
constexpr auto MsgpackFields(easymsgpack::RecordTag<SetVariableValueVariableRandom>) {
  using easymsgpack::Field;
  return easymsgpack::Record<SetVariableValueVariableRandom>("SetVariableValueVariableRandom",
                                                             Field("begin", &SetVariableValueVariableRandom::Begin),
                                                             Field("end", &SetVariableValueVariableRandom::End));
}

constexpr auto MsgpackFields(easymsgpack::RecordTag<SetVariableAnimationArgs>) {
  using easymsgpack::Field;
  return easymsgpack::Record<SetVariableAnimationArgs>(
      "SetVariableAnimationArgs", Field("type", &SetVariableAnimationArgs::Type),
      Field("idValueType", &SetVariableAnimationArgs::IDValueType), Field("id", &SetVariableAnimationArgs::ID));
}

// The attribute's key is "attr" here, where the animation, character and item group records use
// "type".
constexpr auto MsgpackFields(easymsgpack::RecordTag<SetVariablePictureArgs>) {
  using easymsgpack::Field;
  return easymsgpack::Record<SetVariablePictureArgs>(
      "SetVariablePictureArgs", Field("attr", &SetVariablePictureArgs::Attr),
      Field("idValueType", &SetVariablePictureArgs::IDValueType), Field("id", &SetVariablePictureArgs::ID));
}

// The keys end in "Id" while the members end in "ID"; the key is the spelling that must match the
// data.
constexpr auto MsgpackFields(easymsgpack::RecordTag<SetVariableCharacterArgs>) {
  using easymsgpack::Field;
  return easymsgpack::Record<SetVariableCharacterArgs>(
      "SetVariableCharacterArgs", Field("type", &SetVariableCharacterArgs::Type),
      Field("eventId", &SetVariableCharacterArgs::EventID),
      Field("eventIdValueType", &SetVariableCharacterArgs::EventIDValueType));
}

constexpr auto MsgpackFields(easymsgpack::RecordTag<SetVariableItemGroupArgs>) {
  using easymsgpack::Field;
  return easymsgpack::Record<SetVariableItemGroupArgs>("SetVariableItemGroupArgs",
                                                       Field("type", &SetVariableItemGroupArgs::Type),
                                                       Field("group", &SetVariableItemGroupArgs::Group));
}

// A single "valueType" covers both coordinates, so x and y cannot come from different kinds of
// source.
constexpr auto MsgpackFields(easymsgpack::RecordTag<SetVariableTileTag>) {
  using easymsgpack::Field;
  return easymsgpack::Record<SetVariableTileTag>(
      "SetVariableTileTag", Field("valueType", &SetVariableTileTag::ValueType), Field("x", &SetVariableTileTag::X),
      Field("y", &SetVariableTileTag::Y));
}

// Both fields are plain texts to the codec, so a misspelled state or key name is read without an
// error here.
constexpr auto MsgpackFields(easymsgpack::RecordTag<SetVariableKeyStateArgs>) {
  using easymsgpack::Field;
  return easymsgpack::Record<SetVariableKeyStateArgs>("SetVariableKeyStateArgs",
                                                      Field("state", &SetVariableKeyStateArgs::State),
                                                      Field("type", &SetVariableKeyStateArgs::Type));
}

constexpr auto MsgpackFields(easymsgpack::RecordTag<SetVariableTouchStateArgs>) {
  using easymsgpack::Field;
  return easymsgpack::Record<SetVariableTouchStateArgs>("SetVariableTouchStateArgs",
                                                        Field("state", &SetVariableTouchStateArgs::State));
}

// "id" is a plain number without a value type beside it, unlike in the animation and picture
// records.
constexpr auto MsgpackFields(easymsgpack::RecordTag<SetVariableAnimationEvent>) {
  using easymsgpack::Field;
  return easymsgpack::Record<SetVariableAnimationEvent>("SetVariableAnimationEvent",
                                                        Field("id", &SetVariableAnimationEvent::ID),
                                                        Field("key", &SetVariableAnimationEvent::Key));
}

}  // namespace data

// These ten lines pair with the ten EASYMSGPACK_EXTERN_RECORD lines of the header. A record added
// to one list needs its line in the other as well.
EASYMSGPACK_DEFINE_RECORD(data::SetVariableValueRandom);
EASYMSGPACK_DEFINE_RECORD(data::SetVariableValueVariableRandom);
EASYMSGPACK_DEFINE_RECORD(data::SetVariableAnimationArgs);
EASYMSGPACK_DEFINE_RECORD(data::SetVariablePictureArgs);
EASYMSGPACK_DEFINE_RECORD(data::SetVariableCharacterArgs);
EASYMSGPACK_DEFINE_RECORD(data::SetVariableItemGroupArgs);
EASYMSGPACK_DEFINE_RECORD(data::SetVariableTileTag);
EASYMSGPACK_DEFINE_RECORD(data::SetVariableKeyStateArgs);
EASYMSGPACK_DEFINE_RECORD(data::SetVariableTouchStateArgs);
EASYMSGPACK_DEFINE_RECORD(data::SetVariableAnimationEvent);
