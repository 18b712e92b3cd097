// The small resolvers of the interpreter: numbers by value type, return
// variables, table cells and item names.
#include "base/fatal.h"
#include "internal/data/project.h"
#include "internal/gamestate/evaluator.h"

namespace gamestate {

base::Result<int64_t> Evaluator::ValueByValueType(int64_t interpreter_id, data::ValueType type, int64_t id) {
  switch (type) {
    case data::ValueTypeVariable: return variables_.VariableValue(id);
    case data::ValueTypeArgVariable: return world_.ArgNumberVariableValue(interpreter_id, id);
    case data::ValueTypeLocalVariable: return world_.LocalNumberVariableValue(interpreter_id, id);
    default: return id;
  }
}

base::Result<> Evaluator::SetValueByReturnVariableType(int64_t interpreter_id, std::string_view id_type, int64_t id,
                                                       int64_t value) {
  if (id_type == "none") return {};
  if (id_type == "variable") return variables_.SetVariableValue(id, value);
  if (id_type == "local_variable") return world_.SetLocalNumberVariableValue(interpreter_id, id, value);
  base::Fatalf("gamestate: SetValueByReturnVariableType: value cannot be set %s: %d = %d", id_type, id, value);
}

base::Result<easymsgpack::Value> Evaluator::InterfaceToTableValue(int64_t interpreter_id, const data::Game& game,
                                                                  const data::TableValueArgs& table) {
  base::Result<int64_t> record = ValueByValueType(interpreter_id, table.Type, table.ID);
  if (!record) return base::Fail(record.error());
  return game.GetTableValue(table.Name, *record, table.Attr);
}

data::UUID Evaluator::ItemValueString(int64_t item_id) {
  const std::shared_ptr<const data::Item> item = items_.Item(item_id);
  if (!item) base::Fatalf("gamestate: ItemValueString: invalid itemID %d", item_id);
  return item->Name;
}

}  // namespace gamestate
