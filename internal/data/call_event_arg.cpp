#include "internal/data/call_event_arg.h"

#include "internal/data/value_text.h"
#include "internal/easymsgpack/decoder.h"
#include "internal/easymsgpack/encoder.h"

namespace data {


base::Result<> CallEventArg::EncodeMsgpack(easymsgpack::Writer& writer) const {
  easymsgpack::Encoder enc = easymsgpack::NewEncoder(writer);
  enc.BeginMap();
  enc.EncodeString("valueType");
  enc.EncodeInterface(&ValueType);
  enc.EncodeString("value");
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
  *this = CallEventArg{};
  easymsgpack::Decoder dec = easymsgpack::NewDecoder(reader);
  easymsgpack::Value held;
  const int n = dec.DecodeMapLen();
  for (int i = 0; i < n; ++i) {
    const std::string_view key = dec.DecodeStringView();
    if (key == "argId") {
      ArgID = dec.DecodeInt();
    } else if (key == "value") {
      dec.DecodeAny(&held);
    } else if (key == "argType") {
      ArgType = dec.DecodeString();
    } else if (key == "valueType") {
      dec.DecodeInterface(&ValueType);
    } else if (dec.Error()) {
      break;
    } else {
      return base::Fail("data: CallEventArg.DecodeMsgpack: invalid argument: %q", key);
    }
  }
  if (dec.Error()) return base::Fail("data: CallEventArg.DecodeMsgpack failed: %w", *dec.Error());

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
  return base::Fail("data: CallEventArg.DecodeMsgpack: invalid argType: %v", ArgType);
}

}  // namespace data
