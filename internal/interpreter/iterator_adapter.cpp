/*
 * Answers a command iterator's questions about conditions, values and tables by passing each to
 * its owner: the game, the project, or the variables of the interpreter.
 */
#include "internal/interpreter/iterator_adapter.h"

#include <limits>

#include "base/fatal.h"
#include "internal/data/project.h"

namespace interpreter {

base::Result<bool> IteratorGameState::MeetsCondition(const std::vector<data::Condition>& conditions,
                                                     std::string_view match_type) {
  // The qualified name reaches the namespace's function; unqualified, the call would find this
  // member instead.
  return interpreter::MeetsCondition(*game_, context_, conditions, match_type);
}

void IteratorGameState::SetValueByReturnVariableType(std::string_view type, int64_t id, int64_t value) {
  if (type == "none") return;
  if (type == "variable") {
    game_->SetVariableValue(id, value);
  } else if (type == "local_variable") {
    variables_->SetLocalNumberVariableValue(id, value);
  } else {
    base::Fatalf("gamestate: SetValueByReturnVariableType: value cannot be set %s: %d = %d", type, id, value);
  }
}

base::Result<int64_t> IteratorGameState::TableRecordID(std::string_view table, int64_t index) {
  // The project takes an int, so the range is checked before the cast; 4294967296 would otherwise
  // typically wrap to record 0.
  if (index < 0 || index > std::numeric_limits<int>::max()) {
    return base::Fail("TableRecordID: invalid tablName or index %s:%d", table, index);
  }
  return project_->TableRecordID(table, static_cast<int>(index));
}

int64_t IteratorGameState::TableRecordsCount(std::string_view table) { return project_->TableRecordsCount(table); }

int64_t IteratorGameState::ValueByValueType(data::ValueType type, int64_t value) {
  switch (type) {
    case data::ValueTypeVariable: return game_->ValueByValueType(context_.interpreter_id, type, value);
    case data::ValueTypeArgVariable: return variables_->ArgNumberVariableValue(value);
    case data::ValueTypeLocalVariable: return variables_->LocalNumberVariableValue(value);
    // Other types are not looked up: the number given is the value itself.
    default: return value;
  }
}

}  // namespace interpreter
