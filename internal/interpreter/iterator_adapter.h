// IteratorGameState: what a command iterator's loops see of the game,
// through the interpreter that owns the iterator. The interpreter points it
// at the game, the project and its own variables before each step.
#pragma once

#include "internal/commanditerator/commanditerator.h"
#include "internal/interpreter/services.h"
#include "internal/interpreter/variables.h"

namespace data {
struct Game;
}  // namespace data

namespace interpreter {

class IteratorGameState : public commanditerator::GameState {
 public:
  IteratorGameState(Game& game, const data::Game& project, Variables& variables, const Context& context)
      : game_(&game), project_(&project), variables_(&variables), context_(context) {}

  base::Result<bool> MeetsCondition(const std::vector<data::Condition>& conditions,
                                    std::string_view match_type) override;
  // "none" drops the value, "variable" sets a game variable, "local_variable"
  // a local of the interpreter; any other type stops the program.
  void SetValueByReturnVariableType(std::string_view type, int64_t id, int64_t value) override;
  base::Result<int64_t> TableRecordID(std::string_view table, int64_t index) override;
  int64_t TableRecordsCount(std::string_view table) override;
  // Argument and local values from the interpreter's own variables.
  int64_t ValueByValueType(data::ValueType type, int64_t value) override;

 private:
  Game* game_;
  const data::Game* project_;
  Variables* variables_;
  Context context_;
};

}  // namespace interpreter
