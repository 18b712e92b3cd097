// The saved form of Items (see items.h).
#include <unordered_set>

#include "internal/easymsgpack/codec.h"
#include "internal/easymsgpack/decoder.h"
#include "internal/easymsgpack/encoder.h"
#include "internal/items/items.h"

namespace items {

namespace {

// A saved list written by other means may repeat an id; the first place
// counts, so the owned list keeps holding each id once.
void DropRepeatedIDs(std::vector<int64_t>& ids) {
  std::unordered_set<int64_t> seen;
  std::erase_if(ids, [&seen](int64_t id) { return !seen.insert(id).second; });
}

}  // namespace

base::Result<> Items::EncodeMsgpack(easymsgpack::Writer& writer) const {
  easymsgpack::Encoder enc = easymsgpack::NewEncoder(writer);
  enc.BeginMap();
  enc.EncodeString("items");
  enc.BeginArray();
  for (const int64_t id : items_) enc.EncodeInt(id);
  enc.EndArray();
  enc.EncodeString("activeItem");
  enc.EncodeInt(active_item_);
  enc.EncodeString("combineItem");
  enc.EncodeInt(combine_item_);
  enc.EncodeString("eventItem");
  enc.EncodeInt(event_item_);
  enc.EncodeString("activeGroup");
  enc.EncodeInt(active_group_);
  enc.EncodeString("choiceWait");
  enc.EncodeBool(choice_wait_);
  enc.EncodeString("choiceCancelable");
  enc.EncodeBool(choice_cancelable_);
  enc.EncodeString("choiceSkipCommands");
  enc.EncodeBool(choice_skip_commands_);
  enc.EndMap();
  return enc.Flush();
}

base::Result<> Items::DecodeMsgpack(easymsgpack::Reader& reader) {
  easymsgpack::Decoder dec = easymsgpack::NewDecoder(reader);
  const int n = dec.DecodeMapLen();
  for (int i = 0; i < n && !dec.Error(); ++i) {
    const std::string_view key = dec.DecodeStringView();
    if (key == "items") {
      if (!dec.SkipCodeIfNil()) dec.DecodeAny(&items_);
    } else if (key == "activeItem") {
      active_item_ = dec.DecodeInt64();
    } else if (key == "combineItem") {
      combine_item_ = dec.DecodeInt64();
    } else if (key == "eventItem") {
      event_item_ = dec.DecodeInt64();
    } else if (key == "activeGroup") {
      active_group_ = dec.DecodeInt64();
    } else if (key == "choiceWait") {
      choice_wait_ = dec.DecodeBool();
    } else if (key == "choiceCancelable") {
      choice_cancelable_ = dec.DecodeBool();
    } else if (key == "choiceSkipCommands") {
      choice_skip_commands_ = dec.DecodeBool();
    } else {
      dec.Skip();
    }
  }
  DropRepeatedIDs(items_);
  active_items_.clear();
  if (dec.Error()) return base::Fail("items: Items.DecodeMsgpack failed: %w", *dec.Error());
  return {};
}

}  // namespace items
