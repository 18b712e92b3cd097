// The small resolvers of the interpreter: numbers by value type, table
// cells and item names.
#include "internal/data/project.h"
#include "internal/gamestate/evaluator.h"
#include "internal/world/rules.h"

namespace gamestate {

base::Result<int64_t> Evaluator::ByValueType(int64_t interpreterID, data::ValueType type, int64_t id) {
  return world::ValueByValueType(*this, game_.Interpreters, interpreterID, type, id);
}

// The table's ID may stand for the record only indirectly, so it is resolved by its type first; if
// that fails, the error is passed on and the table is not read.
base::Result<easymsgpack::Value> Evaluator::InterfaceToTableValue(int64_t interpreterID, const data::Game& game,
                                                                  const data::TableValueArgs& table) {
  base::Result<int64_t> record = ByValueType(interpreterID, table.Type, table.ID);
  if (!record) return base::Fail(record.error());
  return game.GetTableValue(table.Name, *record, table.Attr);
}

// Gives the UUID held as the item's name, not a text to show. An ID without an item is an error
// that carries the ID.
base::Result<data::UUID> Evaluator::ItemValueString(int64_t itemID) {
  const std::shared_ptr<const data::Item> item = items_.Item(itemID);
  if (!item) return base::Fail("gamestate: ItemValueString: invalid itemID %d", itemID);
  return item->Name;
}

}  // namespace gamestate
