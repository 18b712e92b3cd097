// Evaluator: how the game evaluates the rules that a project writes as
// conditions (event pages, "if" and "wait_if", loops, choices) and as
// "set_variable" commands. MeetsCondition covers every condition type; the
// system variables, the 21 value sources and the seven operators of
// set_variable, its four targets and the small resolvers the interpreter
// uses (table cells, item names) are here too. It works on the game's
// Variables, Items and Hints and reads everything else through the game's
// roles (internal/world); it is itself the game's Values role, so that the
// rules over roles (world/rules.h: numbers by value type, return variables)
// read the game's variables through it.
//
//   gamestate::Evaluator rules(variables, items, hints, {game, game, ...});
//   rules.StartTick();                       // once per tick
//   base::Result<bool> met = rules.MeetsCondition(manager, &condition, caller);
//
// Decisions where the game's data cannot be trusted:
// - Arithmetic wraps in 64 bits. "/" and "%" by zero and INT64_MIN / -1
//   keep the target unchanged and write a log line; the command goes on.
//   "sqrt" of a negative value gives 0; float-to-integer conversions
//   saturate (arithmetic.h).
// - Switch and variable ids (also those held in variables, as "ref"
//   sources and targets use them) outside [0, variables::MaxID) are an
//   error value, which the caller passes up; the target is left unchanged
//   and no table grows (variables.h).
// - A condition whose id or value does not have the form its type needs (a
//   record built by other means than the project reader) is the invalid
//   condition error.
// Broken project data that the game has always refused still stops the
// program: a "common_event" condition, an unknown return variable type, an
// unknown item's name and a diagonal direction read as "direction".
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/error.h"
#include "internal/data/condition.h"
#include "internal/data/set_variable_args.h"
#include "internal/data/uuid.h"
#include "internal/data/value_types.h"
#include "internal/easymsgpack/value.h"
#include "internal/gamestate/scene_manager.h"
#include "internal/hints/hints.h"
#include "internal/items/items.h"
#include "internal/variables/variables.h"
#include "internal/world/world.h"

namespace data {
struct Game;
}  // namespace data

namespace gamestate {

class Evaluator : public world::Values {
 public:
  // What the rules read of the rest of the game, and where they store
  // interpreters' local variables.
  struct Sources {
    const world::InputView& Input;
    const world::View& View;
    const world::MapView& Map;
    const world::PicturesView& Pictures;
    const world::AnimationsView& Animations;
    world::InterpreterVariables& Interpreters;
    world::Targets& Locals;
    world::Random& Random;
    world::Clock& Clock;
    world::Logger& Log;
  };

  Evaluator(variables::Variables& variables, items::Items& items, hints::Hints& hints, const Sources& sources)
      : variables_(variables), items_(items), hints_(hints), game_(sources) {}

  // A new tick: "current_time" reads the clock again once.
  void StartTick() { currentTime_.reset(); }

  // No condition (null) counts as met.
  base::Result<bool> MeetsCondition(const SceneManager& manager, const data::Condition* condition,
                                    const world::Caller& caller);
  // The comparison step: (left) comp (the condition's value by its value
  // type).
  base::Result<bool> CompareConditionValue(int64_t left, const data::Condition& condition,
                                           const world::Caller& caller);
  base::Result<int64_t> SystemVariableValue(const SceneManager& manager, data::SystemVariableType variable,
                                            const world::Caller& caller);

  // The new value of a target that holds `old`: the right-hand value of the
  // command's source combined by its operator.
  base::Result<int64_t> CalcVariableRhs(const SceneManager& manager, int64_t old,
                                        const data::CommandArgsSetVariable& command, const world::Caller& caller);
  // The four targets: number variable `id`; the number variable whose id
  // number variable `id` holds; the interpreter's local variable `id`; the
  // number variable whose id that local variable holds. The command's own
  // ID and IDType are not looked at. On an error the target keeps its value.
  base::Result<> SetVariable(const SceneManager& manager, int64_t id, const data::CommandArgsSetVariable& command,
                             const world::Caller& caller);
  base::Result<> SetVariableRef(const SceneManager& manager, int64_t id, const data::CommandArgsSetVariable& command,
                                const world::Caller& caller);
  base::Result<> SetLocalVariable(const SceneManager& manager, int64_t id,
                                  const data::CommandArgsSetVariable& command, const world::Caller& caller);
  base::Result<> SetLocalVariableRef(const SceneManager& manager, int64_t id,
                                     const data::CommandArgsSetVariable& command, const world::Caller& caller);

  // The data-table cell the reference names, the record id resolved by its
  // type.
  base::Result<easymsgpack::Value> InterfaceToTableValue(int64_t interpreterID, const data::Game& game,
                                                         const data::TableValueArgs& table);

  // The game's Values: number variable `id` (the table grows to hold it),
  // and the text id of the project item's name (an unknown item stops the
  // program).
  base::Result<int64_t> VariableValue(int64_t id) override { return variables_.VariableValue(id); }
  base::Result<data::UUID> ItemValueString(int64_t itemID) override;

 private:
  base::Result<int64_t> SourceValue(const SceneManager& manager, const data::CommandArgsSetVariable& command,
                                    const world::Caller& caller);
  base::Result<std::optional<int64_t>> CharacterValue(const data::SetVariableCharacterArgs& args,
                                                      const world::Caller& caller);
  base::Result<bool> ItemCondition(const data::Condition& condition, int64_t id, const world::Caller& caller);
  bool PointerState(std::string_view state) const;
  int64_t CurrentTime();
  // The operator applied to `old` and the log line when it refused.
  base::Result<int64_t> Apply(std::string_view op, int64_t old, int64_t rhs);
  // A number by value type for the interpreter (world::ValueByValueType).
  base::Result<int64_t> ByValueType(int64_t interpreterID, data::ValueType type, int64_t id);

  variables::Variables& variables_;
  items::Items& items_;
  hints::Hints& hints_;
  Sources game_;
  std::optional<int64_t> currentTime_;
};

}  // namespace gamestate
