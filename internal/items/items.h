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
// first place. The last item per group is not saved.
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
  void Deactivate() { active_item_ = 0; }
  // With nothing selected, selects the active group's last item again if it
  // is still owned and its project record still belongs to the group.
  void SetLastItemIfNeeded();
  // Another group clears the selection; the same group changes nothing.
  void SetActiveItemGroup(int64_t group);
  void SetChoiceMode(bool wait, bool cancelable, bool skip_commands);

  const std::vector<int64_t>& OwnedIDs() const { return items_; }
  int64_t ActiveItem() const { return active_item_; }
  int64_t CombineItem() const { return combine_item_; }
  void SetCombineItem(int64_t id) { combine_item_ = id; }
  int64_t EventItem() const { return event_item_; }
  void SetEventItem(int64_t id) { event_item_ = id; }
  int64_t ActiveGroup() const { return active_group_; }
  bool ChoiceWait() const { return choice_wait_; }
  bool ChoiceCancelable() const { return choice_cancelable_; }
  bool ChoiceSkipCommands() const { return choice_skip_commands_; }

  base::Result<> EncodeMsgpack(easymsgpack::Writer& writer) const;
  base::Result<> DecodeMsgpack(easymsgpack::Reader& reader);

 private:
  const std::unordered_map<int64_t, std::shared_ptr<const data::Item>>& IDToItem();

  std::vector<int64_t> items_;
  int64_t active_item_ = 0;
  int64_t combine_item_ = 0;
  int64_t event_item_ = 0;
  int64_t active_group_ = 0;
  bool choice_wait_ = false;
  bool choice_cancelable_ = false;
  bool choice_skip_commands_ = false;

  std::map<int64_t, int64_t> last_items_;  // group -> item last activated there
  std::vector<std::shared_ptr<data::Item>> data_items_;
  // Caches: empty means stale.
  std::vector<std::shared_ptr<const data::Item>> active_items_;
  std::unordered_map<int64_t, std::shared_ptr<const data::Item>> id_to_item_;
};

}  // namespace items
