// The saved form of Items (see items.h).
#include <unordered_set>

#include "internal/easymsgpack/codec.h"
#include "internal/items/items.h"
#include "internal/world/saved_references.h"

namespace items {

// Every item held is one the game has.
template <class S>
base::Result<> CheckHeldItems(const S& saved, const world::SavedReferences& refs) {
  // The loop stops at the first id the game lacks, so the error names that one alone; an empty
  // list passes.
  for (const int64_t id : saved.Items) {
    if (!refs.ItemExists(id)) return base::Fail("items: the game has no item %d", id);
  }
  return {};
}

// An item chosen for use, combination or an event is 0 (none) or one the
// game has.
template <auto Member, class S>
base::Result<> CheckChosenItem(const S& saved, const world::SavedReferences& refs) {
  // Member is a pointer to the field, fixed at compile time, which lets one function serve
  // activeItem, combineItem and eventItem.
  const int64_t id = saved.*Member;
  if (id != 0 && !refs.ItemExists(id)) return base::Fail("items: the game has no item %d", id);
  return {};
}

constexpr auto Items::Saved::MsgpackFields() {
  using easymsgpack::Field;
  return easymsgpack::Record<Saved>(
             "Items", Field("items", &Saved::Items, easymsgpack::NilKeeps).Checked<&CheckHeldItems<Saved>>(),
             Field("activeItem", &Saved::ActiveItem).Checked<&CheckChosenItem<&Saved::ActiveItem, Saved>>(),
             Field("combineItem", &Saved::CombineItem).Checked<&CheckChosenItem<&Saved::CombineItem, Saved>>(),
             Field("eventItem", &Saved::EventItem).Checked<&CheckChosenItem<&Saved::EventItem, Saved>>(),
             Field("activeGroup", &Saved::ActiveGroup).NothingToCheck(),
             Field("choiceWait", &Saved::ChoiceWait).NothingToCheck(),
             Field("choiceCancelable", &Saved::ChoiceCancelable).NothingToCheck(),
             Field("choiceSkipCommands", &Saved::ChoiceSkipCommands).NothingToCheck())
      .ReadFailures("items: %s.DecodeMsgpack failed: %w")
      .AfterRead<&Saved::DropRepeatedIDs>();
}

base::Result<> Items::Saved::DropRepeatedIDs() {
  std::unordered_set<int64_t> seen;
  // insert returns false in second for an id already seen, so the first of each stays and order is
  // kept: 5, 6, 5 becomes 5, 6.
  std::erase_if(Items, [&seen](int64_t id) { return !seen.insert(id).second; });
  return {};
}

base::Result<> Items::EncodeMsgpack(easymsgpack::Writer& writer) const {
  return easymsgpack::WriteSaved(writer, saved_);
}

// Reading has no refs to consult and accepts ids the game lacks; this separate pass over saved_
// finds them.
base::Result<> Items::CheckSaved(const world::SavedReferences& refs) const {
  return easymsgpack::CheckSaved(saved_, refs);
}

base::Result<> Items::DecodeMsgpack(easymsgpack::Reader& reader) {
  // A failed read must return before the list below is touched, since the inventory is then still
  // the old one.
  if (base::Result<> read = easymsgpack::ReadSaved(reader, saved_); !read) return read;
  // This list is derived from the saved ids and would go on showing the inventory from before the
  // read.
  activeItems_.clear();
  return {};
}

}  // namespace items
