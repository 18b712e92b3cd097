/*
 * Reads and writes a condition, whose id and value are variants with the alternative chosen by the
 * condition's type. A read first tries ReadWrittenForm, a direct path for the commonest shape, and
 * otherwise starts again with ConditionReading, which keeps both as dynamic values until the type
 * is known. TypedID and TypedValue then check and convert them. The two paths must give equal
 * results for the same bytes, so a change to the typing rules or to the written key order concerns
 * both of them and EncodeMsgpack.
 */
#include "internal/data/condition.h"

#include <memory>
#include <string_view>
#include <utility>

#include "internal/data/args_reading.h"
#include "internal/data/value_text.h"
#include "internal/easymsgpack/codec.h"
#include "internal/easymsgpack/encoder.h"

namespace data {

// The value is stored once behind a shared pointer to const, so holders of that pointer share it
// and cannot change it.
ConditionSpecialID::ConditionSpecialID(easymsgpack::Value value)
    : value_(std::make_shared<const easymsgpack::Value>(std::move(value))) {}

namespace {

// The name that the reader's errors give each type.
std::string_view TypeLabel(ConditionType type) {
  // These labels become part of the error texts, including the space in "Arg Variable" and "Local
  // Variable" that "SystemVariable" does not have. Evening them out would change the messages.
  switch (type) {
    case ConditionTypeSwitch: return "Switch";
    case ConditionTypeSelfSwitch: return "SelfSwitch";
    case ConditionTypeVariable: return "Variable";
    case ConditionTypeArgVariable: return "Arg Variable";
    case ConditionTypeLocalVariable: return "Local Variable";
    case ConditionTypeSystemVariable: return "SystemVariable";
    case ConditionTypeCommonEvent: return "CommonEvent";
    case ConditionTypeItem: return "Item";
    case ConditionTypeTouchState: return "TouchState";
    case ConditionTypeKeyState: return "KeyState";
    case ConditionTypeSpecial: return "Special";
  }
  // Reached only for a number that is no enumerator. The callers below ask for a label inside a
  // matched case, so their messages have one.
  return "";
}

// Turns the id as read into the alternative that belongs to the type: an integer for seven of the
// types, an enum for a system variable, a text for a touch state, a record for a key state. A
// mismatch is an error that shows the value found.
base::Result<ConditionID> TypedID(ConditionType type, const easymsgpack::Value& id) {
  switch (type) {
    case ConditionTypeSwitch:
    case ConditionTypeSelfSwitch:
    case ConditionTypeVariable:
    case ConditionTypeArgVariable:
    case ConditionTypeLocalVariable:
    case ConditionTypeCommonEvent:
    case ConditionTypeItem: {
      const auto [number, ok] = easymsgpack::InterfaceToInt(id);
      if (!ok) {
        return base::Fail("data: Condition.DecodeMsgpack: %s ID must be an integer; got %v", TypeLabel(type),
                          ValueText(id));
      }
      return ConditionID(number);
    }
    case ConditionTypeSystemVariable: {
      // The dynamic value is encoded again so that the enum's reader can take it from bytes. Names
      // are thus accepted or refused by the same rules as when an enum is read directly.
      base::Result<std::string> bytes = easymsgpack::Marshal(id);
      if (!bytes) return base::Fail(bytes.error());
      // The enum's own reader: nil is the empty name, which names nothing.
      easymsgpack::Reader reader(*bytes);
      SystemVariableType variable{};
      if (base::Result<> read = easymsgpack::DecodeEnum(reader, variable); !read) return base::Fail(read.error());
      return ConditionID(variable);
    }
    case ConditionTypeTouchState: {
      const std::string* state = id.Get<std::string>();
      if (state == nullptr) {
        return base::Fail("data: Condition.DecodeMsgpack: TouchState ID must be a string; got %v", ValueText(id));
      }
      return ConditionID(easymsgpack::Text(*state));
    }
    case ConditionTypeKeyState: {
      // As with the system variable, the value goes back to bytes, here to be read by the key
      // state's record at the end of the file.
      base::Result<std::string> bytes = easymsgpack::Marshal(id);
      if (!bytes) return base::Fail(bytes.error());
      ConditionKeyStateValue key;
      if (base::Result<> read = easymsgpack::Unmarshal(*bytes, key); !read) return base::Fail(read.error());
      return ConditionID(key);
    }
    case ConditionTypeSpecial:
      // A special id is kept as it was read, whatever its type, and is written back the same way.
      return ConditionID(ConditionSpecialID(id));
  }
  return base::Fail("data: Condition.DecodeMsgpack: invalid Type: %d", static_cast<int>(type));
}

// The grouping differs from that of TypedID: a switch has an integer id but a boolean value, an
// item an integer id but a text value. A new type needs a case in both functions, or its
// conditions fail as an invalid type.
base::Result<ConditionValue> TypedValue(ConditionType type, const easymsgpack::Value& value) {
  switch (type) {
    case ConditionTypeVariable:
    case ConditionTypeArgVariable:
    case ConditionTypeLocalVariable:
    case ConditionTypeSystemVariable:
    case ConditionTypeCommonEvent: {
      const auto [number, ok] = easymsgpack::InterfaceToInt(value);
      if (!ok) {
        return base::Fail("data: Condition.DecodeMsgpack: %s value must be an integer; got %v", TypeLabel(type),
                          ValueText(value));
      }
      return ConditionValue(number);
    }
    case ConditionTypeSwitch:
    case ConditionTypeSelfSwitch:
    case ConditionTypeTouchState:
    case ConditionTypeKeyState: {
      // Only a real boolean passes; an integer 1 is not taken as true.
      const bool* flag = value.Get<bool>();
      if (flag == nullptr) {
        return base::Fail("data: Condition.DecodeMsgpack: %s value must be a boolean; got %v", TypeLabel(type),
                          ValueText(value));
      }
      return ConditionValue(*flag);
    }
    case ConditionTypeItem:
    case ConditionTypeSpecial: {
      const std::string* text = value.Get<std::string>();
      if (text == nullptr) {
        return base::Fail("data: Condition.DecodeMsgpack: %s value must be a string; got %v", TypeLabel(type),
                          ValueText(value));
      }
      return ConditionValue(*text);
    }
  }
  return base::Fail("data: Condition.DecodeMsgpack: invalid Type: %d", static_cast<int>(type));
}

// The staging record: the id and the value are held as read and typed by
// the condition's type after the last key.
struct ConditionReading : Condition {
  easymsgpack::Value id;
  easymsgpack::Value value;

  base::Result<> TypeIDAndValue() {
    // The id is typed before the value, so a condition with both wrong reports the id. ID is
    // already set when the value fails.
    base::Result<ConditionID> typed_id = TypedID(Type, id);
    if (!typed_id) return base::Fail(typed_id.error());
    ID = *std::move(typed_id);
    base::Result<ConditionValue> typed_value = TypedValue(Type, value);
    if (!typed_value) return base::Fail(typed_value.error());
    Value = *std::move(typed_value);
    return {};
  }
  static constexpr auto MsgpackFields() {
    using easymsgpack::Field;
    using easymsgpack::kOwnCodec;
    // The keys id and value are read into the dynamic members of this record. Condition's own ID
    // and Value have no key here and are listed as computed, because TypeIDAndValue fills them
    // after the read.
    return ArgsReading<ConditionReading>(
               "Condition", Field("type", &Condition::Type, kOwnCodec), Field("id", &ConditionReading::id),
               Field("comp", &Condition::Comp, kOwnCodec), Field("valueType", &Condition::ValueType, kOwnCodec),
               Field("value", &ConditionReading::value), Field("args", &Condition::Args),
               easymsgpack::Computed(&Condition::ID), easymsgpack::Computed(&Condition::Value))
        .AfterRead<&ConditionReading::TypeIDAndValue>();
  }
};

}  // namespace

// Writes five keys and leaves out args, which the reader accepts. ReadWrittenForm expects exactly
// these keys in this order; with another order it would match nothing and each read would take the
// slower path.
base::Result<> Condition::EncodeMsgpack(easymsgpack::Writer& writer) const {
  easymsgpack::Encoder enc = easymsgpack::NewEncoder(writer);
  enc.BeginMap();
  enc.EncodeString("type");
  enc.EncodeInterface(&Type);
  enc.EncodeString("id");
  std::visit(
      [&enc](const auto& id) {
        using T = std::decay_t<decltype(id)>;
        if constexpr (std::is_same_v<T, int64_t>) {
          enc.EncodeInt(id);
        } else if constexpr (std::is_same_v<T, SystemVariableType>) {
          enc.EncodeInterface(&id);
        } else if constexpr (std::is_same_v<T, easymsgpack::Text>) {
          enc.EncodeString(id);
        } else if constexpr (std::is_same_v<T, ConditionSpecialID>) {
          enc.EncodeAny(id.value());
        } else {
          // Takes the alternatives not named above, among them the key state record, which is
          // written through its own fields.
          enc.EncodeAny(id);
        }
      },
      ID);
  enc.EncodeString("comp");
  enc.EncodeInterface(&Comp);
  enc.EncodeString("valueType");
  enc.EncodeInterface(&ValueType);
  enc.EncodeString("value");
  std::visit(
      [&enc](const auto& value) {
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<T, bool>) {
          enc.EncodeBool(value);
        } else if constexpr (std::is_same_v<T, int64_t>) {
          enc.EncodeInt(value);
        } else {
          enc.EncodeString(value);
        }
      },
      Value);
  enc.EndMap();
  return enc.Flush();
}

namespace {

// A condition as our writer writes the commonest ones: the five keys in its
// order, a switch's or self switch's id as a positive fixint and its value
// a boolean, a variable's, argument variable's, local variable's or common
// event's id and value as positive fixints. Read into `out` as the staging
// record reads it (each of these reads as it does there, and types as
// TypeIDAndValue types it), without the dynamic values and the staging
// record; false, consuming nothing, for anything else, which the staging
// record then reads from the start, with its failures. The enums' readers
// need a level of nesting left, as they do there.
bool ReadWrittenForm(easymsgpack::Reader& reader, Condition& out) {
  if (reader.depth() >= easymsgpack::Reader::kMaxDepth) return false;
  // The checks advance a copy of the reader. Each return of false leaves the caller's reader where
  // it was, so the staging read can begin at the map's first byte.
  easymsgpack::Reader probe = reader;
  int64_t keys = 0;
  std::string_view key;
  ConditionType type{};
  uint8_t id = 0;
  ConditionComp comp{};
  ConditionValueType value_type{};
  // A condition with an args key has a sixth entry and goes to the staging record.
  if (!probe.TakeFixmap(keys) || keys != 5) return false;
  if (!probe.TakeFixstr(key) || key != "type" || !easymsgpack::ReadShortEnum(probe, type)) return false;
  // A positive fixint holds 0 to 127 in one byte. An id of 127 is read here, while 128 needs a
  // longer form and is left to the staging record.
  if (!probe.TakeFixstr(key) || key != "id" || !probe.TakeFixint(id)) return false;
  if (!probe.TakeFixstr(key) || key != "comp" || !easymsgpack::ReadShortEnum(probe, comp)) return false;
  if (!probe.TakeFixstr(key) || key != "valueType" || !easymsgpack::ReadShortEnum(probe, value_type)) return false;
  if (!probe.TakeFixstr(key) || key != "value") return false;
  ConditionValue value;
  switch (type) {
    case ConditionTypeSwitch:
    case ConditionTypeSelfSwitch: {
      bool flag = false;
      if (!probe.TakeBool(flag)) return false;
      value = flag;
      break;
    }
    case ConditionTypeVariable:
    case ConditionTypeArgVariable:
    case ConditionTypeLocalVariable:
    case ConditionTypeCommonEvent: {
      uint8_t number = 0;
      if (!probe.TakeFixint(number)) return false;
      value = int64_t{number};
      break;
    }
    // An item can get this far, since its id may be a small integer, but its value is a text.
    default:
      return false;
  }
  // The output is touched only after the last check has passed, so a false return leaves it
  // unchanged too.
  out.Type = type;
  out.ID = int64_t{id};
  out.Comp = comp;
  out.ValueType = value_type;
  out.Value = std::move(value);
  // The output may hold arguments from before, and none of the five keys would replace them.
  out.Args.clear();
  reader = probe;
  return true;
}

}  // namespace

base::Result<> Condition::DecodeMsgpack(easymsgpack::Reader& reader) {
  if (ReadWrittenForm(reader, *this)) return {};
  return easymsgpack::ReadStaged<ConditionReading>(reader, *this);
}

}  // namespace data

namespace data {

// Gives the two keys of a key state id, used when TypedID reads one and when EncodeMsgpack writes
// one.
constexpr auto MsgpackFields(easymsgpack::RecordTag<ConditionKeyStateValue>) {
  using easymsgpack::Field;
  return easymsgpack::Record<ConditionKeyStateValue>("ConditionKeyStateValue",
                                                     Field("type", &ConditionKeyStateValue::Type),
                                                     Field("state", &ConditionKeyStateValue::State));
}

}  // namespace data

EASYMSGPACK_DEFINE_RECORD(data::ConditionKeyStateValue);
