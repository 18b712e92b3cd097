/*
 * Keeps the ordered list of owned ids and the selection, and answers queries by joining the ids
 * with the project's records. Two caches are built on demand, one from id to record and one of the
 * active group's items, and they are cleared by the calls here that change what they depend on.
 * Activate also remembers the item per group, which SetLastItemIfNeeded uses after the group was
 * switched away and back.
 */
#include "internal/items/items.h"

#include <algorithm>
#include <utility>

namespace items {

void Items::SetDataItems(std::vector<std::shared_ptr<data::Item>> records) {
  // Both caches hold pointers to the old records and must go with them. The owned ids, the
  // selection and the last items stay.
  dataItems_ = std::move(records);
  activeItems_.clear();
  idToItem_.clear();
}

void Items::Add(int64_t id) {
  if (!Includes(id)) saved_.Items.push_back(id);
  activeItems_.clear();
}

void Items::InsertBefore(int64_t target, int64_t insert) {
  const auto at = std::find(saved_.Items.begin(), saved_.Items.end(), target);
  if (at == saved_.Items.end()) return;
  // With {2, 1}, inserting 3 before 1 gives {2, 3, 1}. The iterator is still valid because
  // Includes changes nothing.
  if (!Includes(insert)) saved_.Items.insert(at, insert);
  activeItems_.clear();
}

void Items::Remove(int64_t id) {
  std::erase(saved_.Items, id);
  // The remembered last item is not erased here; SetLastItemIfNeeded tests ownership instead.
  if (saved_.ActiveItem == id) saved_.ActiveItem = 0;
  activeItems_.clear();
}

bool Items::Includes(int64_t id) const {
  return std::find(saved_.Items.begin(), saved_.Items.end(), id) != saved_.Items.end();
}

const std::unordered_map<int64_t, std::shared_ptr<const data::Item>>& Items::IDToItem() {
  if (idToItem_.empty()) {
    for (const auto& record : dataItems_) {
      // Null records are skipped, and of records that share an ID the first one wins.
      if (record) idToItem_.try_emplace(record->ID, record);
    }
  }
  return idToItem_;
}

std::shared_ptr<const data::Item> Items::Item(int64_t id) {
  const auto& table = IDToItem();
  const auto found = table.find(id);
  return found == table.end() ? nullptr : found->second;
}

const std::vector<std::shared_ptr<const data::Item>>& Items::ActiveGroupItems() {
  // An empty result looks the same as a stale cache, so a group without items is rebuilt on each
  // call.
  if (activeItems_.empty()) {
    for (const int64_t id : saved_.Items) {
      std::shared_ptr<const data::Item> record = Item(id);
      if (record && record->Group == saved_.ActiveGroup) activeItems_.push_back(std::move(record));
    }
  }
  return activeItems_;
}

int64_t Items::ItemIDAt(int64_t index) {
  const auto& listed = ActiveGroupItems();
  if (index < 0 || static_cast<size_t>(index) >= listed.size()) return 0;
  return listed[static_cast<size_t>(index)]->ID;
}

int64_t Items::ItemCount(int64_t group, bool owns) {
  int64_t count = 0;
  if (owns) {
    for (const int64_t id : saved_.Items) {
      const std::shared_ptr<const data::Item> record = Item(id);
      if (record && record->Group == group) ++count;
    }
    return count;
  }
  for (const auto& record : dataItems_) {
    if (record && record->Group == group) ++count;
  }
  return count;
}

void Items::Activate(int64_t id) {
  saved_.ActiveItem = id;
  // Filed under the group active now, not the item's own, so switch the group before activating.
  lastItems_[saved_.ActiveGroup] = id;
}

void Items::SetLastItemIfNeeded() {
  if (saved_.ActiveItem != 0) return;
  const auto last = lastItems_.find(saved_.ActiveGroup);
  if (last == lastItems_.end() || last->second == 0 || !Includes(last->second)) return;
  const std::shared_ptr<const data::Item> record = Item(last->second);
  if (record && record->Group == saved_.ActiveGroup) Activate(last->second);
}

void Items::SetActiveItemGroup(int64_t group) {
  if (group == saved_.ActiveGroup) return;
  // The last item stays remembered, so the old group's choice can return later.
  saved_.ActiveItem = 0;
  saved_.ActiveGroup = group;
  activeItems_.clear();
}

void Items::SetChoiceMode(bool wait, bool cancelable, bool skipCommands) {
  saved_.ChoiceWait = wait;
  saved_.ChoiceCancelable = cancelable;
  saved_.ChoiceSkipCommands = skipCommands;
}

}  // namespace items
