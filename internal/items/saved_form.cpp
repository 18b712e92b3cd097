// The saved form of Items (see items.h).
#include <unordered_set>

#include "internal/easymsgpack/codec.h"
#include "internal/items/items.h"

namespace items {

constexpr auto Items::Saved::MsgpackFields() {
  using easymsgpack::Field;
  return easymsgpack::Record<Saved>(
             "Items", Field("items", &Saved::Items, easymsgpack::NilKeeps), Field("activeItem", &Saved::ActiveItem),
             Field("combineItem", &Saved::CombineItem), Field("eventItem", &Saved::EventItem),
             Field("activeGroup", &Saved::ActiveGroup), Field("choiceWait", &Saved::ChoiceWait),
             Field("choiceCancelable", &Saved::ChoiceCancelable),
             Field("choiceSkipCommands", &Saved::ChoiceSkipCommands))
      .ReadFailures("items: %s.DecodeMsgpack failed: %w")
      .AfterRead<&Saved::DropRepeatedIDs>();
}

base::Result<> Items::Saved::DropRepeatedIDs() {
  std::unordered_set<int64_t> seen;
  std::erase_if(Items, [&seen](int64_t id) { return !seen.insert(id).second; });
  return {};
}

base::Result<> Items::EncodeMsgpack(easymsgpack::Writer& writer) const {
  return easymsgpack::WriteSaved(writer, saved_);
}

base::Result<> Items::DecodeMsgpack(easymsgpack::Reader& reader) {
  if (base::Result<> read = easymsgpack::ReadSaved(reader, saved_); !read) return read;
  activeItems_.clear();
  return {};
}

}  // namespace items
