// The list operations of Variables.
#include <algorithm>
#include <utility>

#include "base/fatal.h"
#include "internal/variables/variables.h"

namespace variables {

namespace {

// A record's value for the key; a missing key (or record) reads 0.
int64_t ValueOrZero(const std::optional<ListRecord>& record, std::string_view key) {
  if (!record) return 0;
  const auto found = record->find(key);
  return found == record->end() ? 0 : found->second;
}

}  // namespace

// Null means the index is negative or past the end, or that no list was ever made. A list that is
// nil inside the array still gives a pointer, to an empty optional, so callers must test both.
// Growing saved_.Lists makes the pointer stale.
std::optional<Variables::List>* Variables::Slot(int64_t list) {
  if (!saved_.Lists || list < 0 || static_cast<size_t>(list) >= saved_.Lists->size()) return nullptr;
  return &(*saved_.Lists)[static_cast<size_t>(list)];
}

const Variables::List* Variables::FindList(int64_t list) const {
  // Stands in for a nil list, so that readers see it as empty and get null only for an index
  // outside the array. Being static, it outlives the call.
  static const List Empty;
  if (!saved_.Lists || list < 0 || static_cast<size_t>(list) >= saved_.Lists->size()) return nullptr;
  const std::optional<List>& found = (*saved_.Lists)[static_cast<size_t>(list)];
  return found ? &*found : &Empty;
}

int64_t Variables::ListSize(int64_t list) const {
  const List* found = FindList(list);
  return found == nullptr ? 0 : static_cast<int64_t>(found->size());
}

std::optional<int64_t> Variables::ListGet(int64_t list, int64_t index, std::string_view key) const {
  const List* found = FindList(list);
  if (found == nullptr || index < 0 || static_cast<size_t>(index) >= found->size()) return std::nullopt;
  const std::optional<ListRecord>& record = (*found)[static_cast<size_t>(index)];
  if (!record) return std::nullopt;
  const auto value = record->find(key);
  if (value == record->end()) return std::nullopt;
  return value->second;
}

// Shared by ListSet and ListDelete, so both report the same errors in the same order: list,
// negative index, index past the end.
base::Result<Variables::List*> Variables::ExistingPosition(int64_t list, int64_t index) {
  std::optional<List>* slot = Slot(list);
  if (slot == nullptr) return base::Fail("variables: the list %d doesn't exist", list);
  if (index < 0) return base::Fail("variables: the index must be equal to or greater than 0 but not: %d", index);
  const int64_t size = ListSize(list);
  if (index >= size) {
    return base::Fail("variables: the list length (%d) must be greater than the index (%d) but not", size, index);
  }
  // A nil list has size 0 and has failed above for every index, so the optional holds a value
  // here.
  return &**slot;
}

base::Result<> Variables::ListSet(int64_t list, int64_t index, std::string_view key, int64_t value) {
  base::Result<List*> found = ExistingPosition(list, index);
  if (!found) return base::Fail(found.error());
  std::optional<ListRecord>& record = (**found)[static_cast<size_t>(index)];
  // A nil record turns into an empty one before it takes its first key.
  if (!record) record.emplace();
  record->insert_or_assign(std::string(key), value);
  return {};
}

// The lists are created before the index is checked, so an insert refused for its index still
// leaves them behind. With one list present, inserting into list 3 at index 2 fails but lists 1 to
// 3 now exist, empty.
base::Result<> Variables::ListInsert(int64_t list, int64_t index, ListRecord record) {
  // Must come before the resize: it bounds the memory one call can claim and keeps list + 1 from
  // overflowing.
  if (list >= MaxLists) return base::Fail("variables: the list index (%d) must be below %d", list, MaxLists);
  if (list >= 0) {
    if (!saved_.Lists) saved_.Lists.emplace();
    if (saved_.Lists->size() <= static_cast<size_t>(list)) saved_.Lists->resize(static_cast<size_t>(list) + 1, List());
  }
  // Looked up only after the resize, which may move the lists. A negative list skipped the growth
  // and fails here.
  std::optional<List>* slot = Slot(list);
  if (slot == nullptr) return base::Fail("variables: the list %d doesn't exist", list);
  if (index < 0) return base::Fail("variables: the index must be equal to or greater than 0 but not: %d", index);
  const int64_t size = ListSize(list);
  if (index > size) {
    return base::Fail("variables: the list length (%d) must be equal to or greater than the index (%d) but not", size,
                      index);
  }
  // A nil list counts as length 0, so only index 0 gets this far; it becomes a real list before
  // the insert.
  if (!*slot) slot->emplace();
  (*slot)->insert((*slot)->begin() + index, std::move(record));
  return {};
}

base::Result<> Variables::ListPushBack(int64_t list, ListRecord record) {
  // A list that doesn't exist yet has size 0, so this inserts at 0 and creates it.
  return ListInsert(list, ListSize(list), std::move(record));
}

base::Result<ListRecord> Variables::ListPopBack(int64_t list) {
  const int64_t size = ListSize(list);
  // Missing, nil and empty lists all have size 0 and fail alike. Past this point Slot gives a list
  // with at least one record.
  if (size == 0) return base::Fail("variables: getting the last element of the list %d failed", list);
  std::optional<ListRecord> last = std::move((**Slot(list)).back());
  if (base::Result<> deleted = ListDelete(list, size - 1); !deleted) return base::Fail(deleted.error());
  // A nil record is popped as an empty one, not as a failure.
  return last ? *std::move(last) : ListRecord();
}

base::Result<> Variables::ListDelete(int64_t list, int64_t index) {
  base::Result<List*> found = ExistingPosition(list, index);
  if (!found) return base::Fail(found.error());
  (*found)->erase((*found)->begin() + index);
  return {};
}

void Variables::ListClear(int64_t list) {
  // A nil list stays nil and a missing one is not created.
  if (std::optional<List>* slot = Slot(list); slot != nullptr && *slot) (*slot)->clear();
}

base::Result<> Variables::ListSort(int64_t list, const std::vector<ListSortCondition>& conditions) {
  // Every order is checked before any record moves, so a bad one leaves the list untouched, and it
  // fails even when the list is missing.
  for (const ListSortCondition& condition : conditions) {
    if (condition.Order != "asc" && condition.Order != "desc") {
      return base::Fail("variables: the sort order %q of the key %q is neither asc nor desc", condition.Order,
                        condition.Key);
    }
  }
  std::optional<List>* slot = Slot(list);
  if (slot == nullptr || !*slot) return {};
  List* found = &**slot;
  std::stable_sort(found->begin(), found->end(),
                   [&conditions](const std::optional<ListRecord>& a, const std::optional<ListRecord>& b) {
                     // The first key whose values differ decides; later keys only break ties.
                     for (const ListSortCondition& condition : conditions) {
                       const int64_t left = ValueOrZero(a, condition.Key);
                       const int64_t right = ValueOrZero(b, condition.Key);
                       if (left == right) continue;
                       return condition.Order == "asc" ? left < right : left > right;
                     }
                     // Equal records must compare false both ways, as the sort requires; being
                     // stable, it then keeps their order.
                     return false;
                   });
  return {};
}

std::optional<int64_t> Variables::ListFindIndex(int64_t list, const std::vector<ListMatchCondition>& conditions) const {
  const List* found = FindList(list);
  if (found == nullptr) return std::nullopt;
  for (size_t i = 0; i < found->size(); ++i) {
    const std::optional<ListRecord>& record = (*found)[i];
    // With no conditions all_of is true, so the first record matches, even a nil one.
    const bool matches = std::all_of(conditions.begin(), conditions.end(), [&record](const ListMatchCondition& c) {
      if (!record) return false;
      const auto value = record->find(c.Key);
      return value != record->end() && value->second == c.Value;
    });
    if (matches) return static_cast<int64_t>(i);
  }
  return std::nullopt;
}

void Variables::ListShuffle(int64_t list, Shuffler& shuffler) {
  std::optional<List>* slot = Slot(list);
  // Returns before the shuffler is called, so a missing list uses up nothing from it.
  if (slot == nullptr || !*slot) return;
  List* found = &**slot;
  const auto size = static_cast<int64_t>(found->size());
  shuffler.Shuffle(size, [found, size](int64_t i, int64_t j) {
    // The positions come from the caller's shuffler, so they are checked before they index the
    // list.
    if (i < 0 || j < 0 || i >= size || j >= size) base::Fatalf("variables: shuffle swap (%d, %d) of %d", i, j, size);
    std::swap((*found)[static_cast<size_t>(i)], (*found)[static_cast<size_t>(j)]);
  });
}

}  // namespace variables
