// The saved form of Variables (see variables.h).
#include "internal/easymsgpack/codec.h"
#include "internal/easymsgpack/decoder.h"
#include "internal/easymsgpack/encoder.h"
#include "internal/variables/variables.h"

namespace variables {

namespace {

// Arrays of lists of records, each record a map of integers in the
// nine-byte form; a level that was never created is nil.
void EncodeLists(easymsgpack::Encoder& enc, const std::optional<std::vector<std::optional<Variables::List>>>& lists) {
  if (!lists) {
    enc.EncodeNil();
    return;
  }
  enc.BeginArray();
  for (const std::optional<Variables::List>& list : *lists) {
    if (!list) {
      enc.EncodeNil();
      continue;
    }
    enc.BeginArray();
    for (const std::optional<ListRecord>& record : *list) {
      if (!record) {
        enc.EncodeNil();
        continue;
      }
      enc.BeginMap();
      for (const auto& [key, value] : *record) {
        enc.EncodeString(key);
        enc.EncodeInt64(value);
      }
      enc.EndMap();
    }
    enc.EndArray();
  }
  enc.EndArray();
}

}  // namespace

base::Result<> Variables::EncodeMsgpack(easymsgpack::Writer& writer) const {
  easymsgpack::Encoder enc = easymsgpack::NewEncoder(writer);
  enc.BeginMap();
  enc.EncodeString("switches");
  enc.BeginArray();
  for (const bool value : switches_) enc.EncodeBool(value);
  enc.EndArray();
  enc.EncodeString("selfSwitches");
  enc.BeginMap();
  for (const auto& [key, flags] : self_switches_) {
    enc.EncodeString(key);
    enc.BeginArray();
    for (const bool value : flags) enc.EncodeBool(value);
    enc.EndArray();
  }
  enc.EndMap();
  enc.EncodeString("variables");
  enc.BeginArray();
  for (const int64_t value : variables_) enc.EncodeInt64(value);
  enc.EndArray();
  enc.EncodeString("lists");
  EncodeLists(enc, lists_);
  enc.EndMap();
  return enc.Flush();
}

base::Result<> Variables::DecodeMsgpack(easymsgpack::Reader& reader) {
  easymsgpack::Decoder dec = easymsgpack::NewDecoder(reader);
  const int n = dec.DecodeMapLen();
  for (int i = 0; i < n && !dec.Error(); ++i) {
    const std::string_view key = dec.DecodeStringView();
    if (key == "switches") {
      if (!dec.SkipCodeIfNil()) dec.DecodeAny(&switches_);
    } else if (key == "selfSwitches") {
      if (!dec.SkipCodeIfNil()) dec.DecodeAny(&self_switches_);
    } else if (key == "variables") {
      if (!dec.SkipCodeIfNil()) dec.DecodeAny(&variables_);
    } else if (key == "lists") {
      if (!dec.SkipCodeIfNil()) dec.DecodeAny(&lists_);
    } else {
      // "innerVariables" of older versions, and anything newer.
      dec.Skip();
    }
  }
  if (dec.Error()) return base::Fail("variables: Variables.DecodeMsgpack failed: %w", *dec.Error());
  return {};
}

}  // namespace variables
