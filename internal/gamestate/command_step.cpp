/*
 * Puts one interpreter's requests to the game in its own name. Value reads, stores and file names
 * go out with own_ as the variables, so the interpreter's arguments and locals come from its saved
 * record; cursor moves go to the saved command iterator with iterator_, which is made from own_.
 * Failures come back to the handler as results, except a missing project, which is fatal.
 */
#include "internal/gamestate/command_step.h"

#include "base/fatal.h"
#include "internal/data/condition.h"
#include "internal/gamestate/interpreter_pool.h"
#include "internal/gamestate/services.h"
#include "internal/interpreter/services.h"
#include "internal/scene/scene_manager.h"
#include "internal/world/rules.h"

namespace gamestate {

// Members are initialised in the order the class declares them, so own_ exists before iterator_
// takes its context, and self_ is bound before own_ reads the saved record through it. Reordering
// the fields in the header would break this.
Step::Step(Interpreter& self, SceneManager& manager, Services& game)
    : self_(self),
      manager_(manager),
      game_(game),
      own_({game.Values, game.Interpreters, game.Targets, game.Conditions, game.Tables,
            world::Caller{self.saved_.MapID, self.saved_.RoomID, self.saved_.EventID, self.saved_.ID}},
           self.saved_),
      iterator_(own_.Context()) {}

const data::Game& Step::Project() const {
  const data::Game* project = manager_.Game();
  if (project == nullptr) base::Fatal("gamestate: an interpreter runs without a project");
  return *project;
}

// command_ starts out null, so this may be called only after the interpreter, a friend of the
// class, has set it.
const data::Command& Step::Command() const { return *command_; }

base::Result<int64_t> Step::Value(data::ValueType type, int64_t value) {
  return world::ValueByValueType(game_.Values, own_, ID(), type, value);
}

base::Result<> Step::Store(std::string_view returnVariableType, int64_t id, int64_t value) {
  return world::SetValueByReturnVariableType(own_, ID(), returnVariableType, id, value);
}

base::Result<bool> Step::MeetsConditions(const std::vector<data::Condition>& conditions,
                                         std::string_view matchType) {
  return world::MeetsConditions(game_.Conditions, Caller(), conditions, matchType);
}

base::Result<std::string> Step::FileName(data::FileValueType type, const data::FileValue& value) {
  return interpreter::FileValue(game_.Tables, own_, ID(), type, value);
}

std::unique_ptr<interpreter::InterpreterVariables> Step::CloneArgs() const {
  return interpreter::Clone(self_.saved_.Args.get());
}

std::unique_ptr<interpreter::InterpreterVariables> Step::CloneLocals() const {
  return interpreter::Clone(self_.saved_.Locals.get());
}

base::Result<> Step::Advance() { return self_.saved_.CommandIterator->Advance(iterator_); }

base::Result<> Step::Choose(int64_t branch) { return self_.saved_.CommandIterator->Choose(branch, iterator_); }

// Replaces the map and room in the start and leaves its other fields as the caller filled them.
base::Result<std::unique_ptr<InterpreterInterface>> Step::Spawn(InterpreterStart start) {
  start.MapID = MapID();
  start.RoomID = RoomID();
  return self_.pool_->NewInterpreter(manager_, game_, std::move(start));
}

}  // namespace gamestate
