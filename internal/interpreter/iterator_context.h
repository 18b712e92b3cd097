// IteratorContext: what a command iterator's loops reach of the game through
// the interpreter that owns the iterator. The game's values, conditions and
// tables are the game's; the interpreter's own argument and local variables
// come from its record, which holds them before the interpreter runs on the
// map (while its list is being prepared); other interpreters' variables come
// from the game. The interpreter makes one over the game's context and its
// variables before each move.
//
//   interpreter::IteratorContext own(gameContext, variables);
//   it.Advance(own.Context());
#pragma once

#include "internal/commanditerator/commanditerator.h"
#include "internal/interpreter/variables.h"
#include "internal/world/world.h"

namespace interpreter {

class IteratorContext : public world::InterpreterVariables, public world::Targets {
 public:
  // `game`'s Caller is the owning interpreter.
  IteratorContext(const commanditerator::Context& game, Variables& variables) : game_(game), variables_(&variables) {}

  // The game's context with this interpreter's variables answered here.
  commanditerator::Context Context() {
    return {game_.Values, *this, *this, game_.Conditions, game_.Tables, game_.Caller};
  }

  base::Result<int64_t> ArgNumberVariableValue(int64_t interpreterID, int64_t index) override;
  base::Result<std::string> ArgStringVariableValue(int64_t interpreterID, int64_t index) override;
  base::Result<data::UUID> ArgLocalizedStringVariableValue(int64_t interpreterID, int64_t index) override;
  base::Result<int64_t> LocalNumberVariableValue(int64_t interpreterID, int64_t index) override;
  base::Result<> SetVariableValue(int64_t id, int64_t value) override {
    return game_.Targets.SetVariableValue(id, value);
  }
  base::Result<> SetLocalNumberVariableValue(int64_t interpreterID, int64_t index, int64_t value) override;

 private:
  bool Own(int64_t interpreterID) const { return interpreterID == game_.Caller.InterpreterID; }

  commanditerator::Context game_;
  Variables* variables_;
};

}  // namespace interpreter
