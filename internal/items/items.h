// Items: the player's inventory. Which project items are owned and in which
// order, which one is selected (active), which one is being combined with it
// or handed to an event, which item group the inventory shows, and how an
// item choice that an event started behaves. The game owns one Items, hands
// it the project's item records every frame (SetDataItems) and saves it
// under "items".
//
// Item id 0 means no item in the active, combine and event fields; the
// owned list never holds an id twice. Owned ids that the project does not
// know are kept but never listed by Items() or counted as owned.
//
// Saved form (EncodeMsgpack), a map of eight entries in this order: "items"
// [int], "activeItem", "combineItem", "eventItem", "activeGroup" (integers
// in the shortest form), "choiceWait", "choiceCancelable",
// "choiceSkipCommands" (booleans). The reader takes the keys in any order
// and skips unknown ones; an id that a saved list repeats keeps only its
// first place; a read that fails changes nothing. The last item per group
// is not saved.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "base/error.h"
#include "internal/data/table.h"
#include "internal/easymsgpack/reader.h"
#include "internal/easymsgpack/writer.h"

namespace world {
class SavedReferences;
}  // namespace world

namespace items {

class Items {
 public:
  // Stores the project's records and forgets both caches.
  void SetDataItems(std::vector<std::shared_ptr<data::Item>> records);

  // Appends the id unless it is owned.
  void Add(int64_t id);
  // Places `insert` at the position of `target` when the target is owned
  // and `insert` is not.
  void InsertBefore(int64_t target, int64_t insert);
  // Removes the id; the selection is cleared when it is this id, owned or
  // not.
  void Remove(int64_t id);
  // Whether the id is owned (any group).
  bool Includes(int64_t id) const;

  // The project record of the id, or null.
  std::shared_ptr<const data::Item> Item(int64_t id);
  // The owned items of the active group with a project record, in
  // inventory order.
  const std::vector<std::shared_ptr<const data::Item>>& ActiveGroupItems();
  int64_t ItemNum() { return static_cast<int64_t>(ActiveGroupItems().size()); }
  // The id at that position of ActiveGroupItems(); 0 beyond it.
  int64_t ItemIDAt(int64_t index);
  // With `owns`, the owned items with a project record of the group;
  // without, the project's items of the group.
  int64_t ItemCount(int64_t group, bool owns);

  void Activate(int64_t id);
  void Deactivate() { saved_.ActiveItem = 0; }
  // With nothing selected, selects the active group's last item again if it
  // is still owned and its project record still belongs to the group.
  void SetLastItemIfNeeded();
  // Another group clears the selection; the same group changes nothing.
  void SetActiveItemGroup(int64_t group);
  void SetChoiceMode(bool wait, bool cancelable, bool skipCommands);

  const std::vector<int64_t>& OwnedIDs() const { return saved_.Items; }
  int64_t ActiveItem() const { return saved_.ActiveItem; }
  int64_t CombineItem() const { return saved_.CombineItem; }
  void SetCombineItem(int64_t id) { saved_.CombineItem = id; }
  int64_t EventItem() const { return saved_.EventItem; }
  void SetEventItem(int64_t id) { saved_.EventItem = id; }
  int64_t ActiveGroup() const { return saved_.ActiveGroup; }
  bool ChoiceWait() const { return saved_.ChoiceWait; }
  bool ChoiceCancelable() const { return saved_.ChoiceCancelable; }
  bool ChoiceSkipCommands() const { return saved_.ChoiceSkipCommands; }

  base::Result<> EncodeMsgpack(easymsgpack::Writer& writer) const;
  base::Result<> DecodeMsgpack(easymsgpack::Reader& reader);
  // Whether every item the saved part names is one the game has.
  base::Result<> CheckSaved(const world::SavedReferences& refs) const;

 private:
  // What is saved, in its saved order (the table is in saved_form.cpp).
  struct Saved {
    std::vector<int64_t> Items;
    int64_t ActiveItem = 0;
    int64_t CombineItem = 0;
    int64_t EventItem = 0;
    int64_t ActiveGroup = 0;
    bool ChoiceWait = false;
    bool ChoiceCancelable = false;
    bool ChoiceSkipCommands = false;

    // A saved list written by other means may repeat an id; the first place
    // counts, so the owned list keeps holding each id once.
    base::Result<> DropRepeatedIDs();
    static constexpr auto MsgpackFields();
  };

  const std::unordered_map<int64_t, std::shared_ptr<const data::Item>>& IDToItem();

  Saved saved_;

  std::map<int64_t, int64_t> lastItems_;  // group -> item last activated there
  std::vector<std::shared_ptr<data::Item>> dataItems_;
  // Caches: empty means stale.
  std::vector<std::shared_ptr<const data::Item>> activeItems_;
  std::unordered_map<int64_t, std::shared_ptr<const data::Item>> idToItem_;
};

}  // namespace items
