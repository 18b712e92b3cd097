/*
 * Reads and writes a call argument whose value may be a number, a text or a text id. Reading fills
 * a staging record that keeps the raw value until the map has ended and then types it by the
 * argument type, since that key may come after the value. Writing needs no staging: it takes the
 * form from the alternative the variant holds.
 */
#include "internal/data/call_event_arg.h"

#include "internal/data/args_reading.h"
#include "internal/data/value_text.h"
#include "internal/easymsgpack/encoder.h"

namespace data {


namespace {

// The staging record: the value is held as read and typed by the argument
// type after the last key.
struct CallEventArgReading : CallEventArg {
  easymsgpack::Value held;

  // Runs once ArgType is final. The alternative set here is the one EncodeMsgpack later picks the
  // written form by.
  base::Result<> TypeValue() {
    if (ArgType == "number") {
      const auto [number, ok] = easymsgpack::InterfaceToInt(held);
      if (!ok) return base::Fail("data: CallEventArg.DecodeMsgpack invalid value: %v", ValueText(held));
      Value = number;
      return {};
    }
    if (ArgType == "string" || ArgType == "localized_string") {
      const std::string* text = held.Get<std::string>();
      if (text == nullptr) {
        return base::Fail("data: CallEventArg.DecodeMsgpack: %s value must be a string; got %v", ArgType,
                          ValueText(held));
      }
      if (ArgType == "string") {
        Value = *text;
        return {};
      }
      base::Result<UUID> id = UUIDFromString(*text);
      if (!id) return base::Fail("data: CallEventArg.DecodeMsgpack invalid UUID: %w", id.error());
      Value = *id;
      return {};
    }
    // An absent argType leaves the text empty and ends here too, whatever the value is.
    return base::Fail("data: CallEventArg.DecodeMsgpack: invalid argType: %v", ArgType);
  }
  static constexpr auto MsgpackFields() {
    using easymsgpack::Field;
    using R = CallEventArg;
    // Value has no key of its own; it is listed as computed because TypeValue fills it from held.
    return ArgsReading<CallEventArgReading>("CallEventArg", Field("argId", &R::ArgID),
                                            Field("value", &CallEventArgReading::held), Field("argType", &R::ArgType),
                                            Field("valueType", &R::ValueType, easymsgpack::kOwnCodec),
                                            easymsgpack::Computed(&R::Value))
        .AfterRead<&CallEventArgReading::TypeValue>();
  }
};

}  // namespace

base::Result<> CallEventArg::EncodeMsgpack(easymsgpack::Writer& writer) const {
  easymsgpack::Encoder enc = easymsgpack::NewEncoder(writer);
  enc.BeginMap();
  enc.EncodeString("valueType");
  enc.EncodeInterface(&ValueType);
  enc.EncodeString("value");
  // ArgType is not looked at here, so code that fills a record by hand must keep it in step with
  // the alternative in Value.
  if (const int64_t* number = std::get_if<int64_t>(&Value)) {
    enc.EncodeInt(*number);
  } else if (const std::string* text = std::get_if<std::string>(&Value)) {
    enc.EncodeString(*text);
  } else {
    enc.EncodeString(std::get<UUID>(Value).String());
  }
  enc.EncodeString("argType");
  enc.EncodeString(ArgType);
  enc.EncodeString("argId");
  enc.EncodeInt(ArgID);
  enc.EndMap();
  return enc.Flush();
}

base::Result<> CallEventArg::DecodeMsgpack(easymsgpack::Reader& reader) {
  return easymsgpack::ReadStaged<CallEventArgReading>(reader, *this);
}

}  // namespace data
