// The lookups of Game on its tables, items and combinations.
#include "internal/data/table.h"

#include "internal/data/project.h"
#include "internal/data/value_text.h"
#include "internal/easymsgpack/codec.h"

namespace data {


namespace {

// The "id" attribute of a record, or nil when it has none.
const easymsgpack::Value& RecordID(const std::map<std::string, easymsgpack::Value, std::less<>>& record) {
  // The result is a reference, so the missing case needs an object that outlives the call; one
  // shared constant serves all such records.
  static const easymsgpack::Value kNil;
  const auto found = record.find("id");
  return found == record.end() ? kNil : found->second;
}

}  // namespace

// Takes the size of the first table with that name. The result 0 stands for an empty table as well
// as for an unknown one.
int64_t Game::TableRecordsCount(std::string_view table) const {
  for (const auto& t : Tables) {
    if (t && t->Name == table) return static_cast<int64_t>(t->Records.size());
  }
  return 0;
}

// Turns a position in the table into the id stored there. With ids 7 and 9, index 1 gives 9 and
// index 2 fails.
base::Result<int64_t> Game::TableRecordID(std::string_view table, int64_t index) const {
  for (const auto& t : Tables) {
    // A bad index moves on to the next table instead of failing at once, so one error after the
    // loop covers both an unknown name and an index out of range.
    if (!t || t->Name != table || index < 0 || static_cast<size_t>(index) >= t->Records.size()) continue;
    const easymsgpack::Value& id = RecordID(t->Records[static_cast<size_t>(index)]);
    const auto [number, ok] = easymsgpack::InterfaceToInt(id);
    if (!ok) return base::Fail("TableRecordID: failed to convert ID %s", ValueText(id));
    return number;
  }
  return base::Fail("TableRecordID: invalid tablName or index %s:%d", table, index);
}

// An attribute the schema does not list is a success with an empty type; just an unknown table is
// an error.
base::Result<TableValueType> Game::GetTableValueType(std::string_view table, std::string_view attr) const {
  for (const auto& t : Tables) {
    if (!t || t->Name != table) continue;
    const auto found = t->Schema.find(attr);
    return found == t->Schema.end() ? TableValueType() : found->second;
  }
  return base::Fail("GetTableValueType: could not find a schema type %s:%s", table, attr);
}

// Searches by the stored id, not by position, and the first match wins. A record without the
// attribute gives a nil value as a success, while an unknown id or table is an error.
base::Result<easymsgpack::Value> Game::GetTableValue(std::string_view table, int64_t id, std::string_view attr) const {
  for (const auto& t : Tables) {
    if (!t || t->Name != table) continue;
    for (const auto& record : t->Records) {
      const easymsgpack::Value& stored = RecordID(record);
      const auto [number, ok] = easymsgpack::InterfaceToInt(stored);
      // An id that does not convert ends the whole search, even if a later record would match; a
      // match before it is still returned.
      if (!ok) return base::Fail("GetTableValue: failed to convert ID %s", ValueText(stored));
      if (number != id) continue;
      const auto found = record.find(attr);
      return found == record.end() ? easymsgpack::Value() : found->second;
    }
  }
  return base::Fail("GetTableValue: could not find a value %s:%d:%s", table, id, attr);
}

// The first fitting entry in list order wins, and the caller shares ownership of that entry. Null
// means that the pair has no combination.
std::shared_ptr<const Combine> Game::CreateCombine(int64_t held, int64_t target) const {
  for (const auto& combine : Combines) {
    if (!combine) continue;
    if (combine->Item1 == held && combine->Item2 == target) return combine;
    // With Item1 3 and Item2 8, holding 3 on 8 matches the line above for every type, but holding
    // 8 on 3 matches here for "combine" alone.
    if (combine->Type == "combine" && combine->Item1 == target && combine->Item2 == held) return combine;
  }
  return nullptr;
}

// Looks for one non-null entry, so a list of nulls counts as having no combinations.
bool Game::IsCombineAvailable() const {
  for (const auto& combine : Combines) {
    if (combine) return true;
  }
  return false;
}

}  // namespace data

namespace data {

constexpr auto MsgpackFields(easymsgpack::RecordTag<Table>) {
  using easymsgpack::Field;
  return easymsgpack::Record<Table>("Table", Field("name", &Table::Name), Field("schema", &Table::Schema),
                                    Field("records", &Table::Records));
}

constexpr auto MsgpackFields(easymsgpack::RecordTag<Item>) {
  using easymsgpack::Field;
  return easymsgpack::Record<Item>("Item", Field("id", &Item::ID), Field("group", &Item::Group),
                                   Field("name", &Item::Name), Field("icon", &Item::Icon),
                                   Field("commands", &Item::Commands));
}

constexpr auto MsgpackFields(easymsgpack::RecordTag<Combine>) {
  using easymsgpack::Field;
  return easymsgpack::Record<Combine>("Combine", Field("id", &Combine::ID), Field("item1", &Combine::Item1),
                                      Field("item2", &Combine::Item2), Field("type", &Combine::Type),
                                      Field("commands", &Combine::Commands));
}

}  // namespace data

EASYMSGPACK_DEFINE_RECORD(data::Table);
EASYMSGPACK_DEFINE_RECORD(data::Item);
EASYMSGPACK_DEFINE_RECORD(data::Combine);
