// Evaluator: how the game evaluates the rules that a project writes as
// conditions (event pages, "if" and "wait_if", loops, choices) and as
// "set_variable" commands. MeetsCondition covers every condition type; the
// system variables, the 21 value sources and the seven operators of
// set_variable, its four targets and the small resolvers the interpreter
// uses (numbers by value type, return variables, table cells, item names)
// are here too. It works on the game's Variables, Items and Hints and reads
// everything else through a World (world.h).
//
//   gamestate::Evaluator rules(variables, items, hints, world);
//   rules.StartTick();                       // once per tick
//   base::Result<bool> met = rules.MeetsCondition(manager, &condition, caller);
//
// Decisions where the game's data cannot be trusted:
// - Arithmetic wraps in 64 bits. "/" and "%" by zero and INT64_MIN / -1
//   keep the target unchanged and write a log line; the command goes on.
//   "sqrt" of a negative value gives 0; float-to-integer conversions
//   saturate (arithmetic.h).
// - Switch and variable ids (also those held in variables, as "ref"
//   sources and targets use them) outside [0, variables::kMaxID) are an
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
#include "internal/gamestate/world.h"
#include "internal/hints/hints.h"
#include "internal/items/items.h"
#include "internal/variables/variables.h"

namespace gamestate {

// Who evaluates: the map, room and event of the calling page or
// interpreter, and the interpreter whose argument and local variables count.
struct Caller {
  int64_t map_id = 0;
  int64_t room_id = 0;
  int64_t event_id = 0;
  int64_t interpreter_id = 0;
};

class Evaluator {
 public:
  Evaluator(variables::Variables& variables, items::Items& items, hints::Hints& hints, World& world)
      : variables_(variables), items_(items), hints_(hints), world_(world) {}

  // A new tick: "current_time" reads the clock again once.
  void StartTick() { current_time_.reset(); }

  // No condition (null) counts as met.
  base::Result<bool> MeetsCondition(const SceneManager& manager, const data::Condition* condition,
                                    const Caller& caller);
  // The comparison step: (left) comp (the condition's value by its value
  // type).
  base::Result<bool> CompareConditionValue(int64_t left, const data::Condition& condition, const Caller& caller);
  base::Result<int64_t> SystemVariableValue(const SceneManager& manager, data::SystemVariableType variable,
                                            const Caller& caller);

  // The new value of a target that holds `old`: the right-hand value of the
  // command's source combined by its operator.
  base::Result<int64_t> CalcVariableRhs(const SceneManager& manager, int64_t old,
                                        const data::CommandArgsSetVariable& command, const Caller& caller);
  // The four targets: number variable `id`; the number variable whose id
  // number variable `id` holds; the interpreter's local variable `id`; the
  // number variable whose id that local variable holds. The command's own
  // ID and IDType are not looked at. On an error the target keeps its value.
  base::Result<> SetVariable(const SceneManager& manager, int64_t id, const data::CommandArgsSetVariable& command,
                             const Caller& caller);
  base::Result<> SetVariableRef(const SceneManager& manager, int64_t id, const data::CommandArgsSetVariable& command,
                                const Caller& caller);
  base::Result<> SetLocalVariable(const SceneManager& manager, int64_t id,
                                  const data::CommandArgsSetVariable& command, const Caller& caller);
  base::Result<> SetLocalVariableRef(const SceneManager& manager, int64_t id,
                                     const data::CommandArgsSetVariable& command, const Caller& caller);

  // Value type "variable": number variable `id`; "arg_variable" and
  // "local_variable": the interpreter's; any other: `id` itself.
  base::Result<int64_t> ValueByValueType(int64_t interpreter_id, data::ValueType type, int64_t id);
  // "none" does nothing, "variable" and "local_variable" set that variable;
  // any other type stops the program.
  base::Result<> SetValueByReturnVariableType(int64_t interpreter_id, std::string_view id_type, int64_t id,
                                              int64_t value);
  // The data-table cell the reference names, the record id resolved by its
  // type.
  base::Result<easymsgpack::Value> InterfaceToTableValue(int64_t interpreter_id, const data::Game& game,
                                                         const data::TableValueArgs& table);
  // The text id of the project item's name; an unknown item stops the
  // program.
  data::UUID ItemValueString(int64_t item_id);

 private:
  base::Result<int64_t> SourceValue(const SceneManager& manager, const data::CommandArgsSetVariable& command,
                                    const Caller& caller);
  base::Result<std::optional<int64_t>> CharacterValue(const data::SetVariableCharacterArgs& args,
                                                      const Caller& caller);
  base::Result<bool> ItemCondition(const data::Condition& condition, int64_t id, const Caller& caller);
  bool PointerState(std::string_view state) const;
  int64_t CurrentTime();
  // The operator applied to `old` and the log line when it refused.
  base::Result<int64_t> Apply(std::string_view op, int64_t old, int64_t rhs);

  variables::Variables& variables_;
  items::Items& items_;
  hints::Hints& hints_;
  World& world_;
  std::optional<int64_t> current_time_;
};

}  // namespace gamestate
