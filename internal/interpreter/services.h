// What commands and the command iterator read in an interpreter's context:
// the callee's arguments of a call, condition matching, file values, the
// removal of pictures or animations by a selection, and message styles.
// They reach the game state through the small Game interface below.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"
#include "internal/data/call_event_arg.h"
#include "internal/data/condition.h"
#include "internal/data/file_value.h"
#include "internal/data/value_types.h"
#include "internal/interpreter/variables.h"

namespace data {
struct Game;
struct MessageStyle;
}  // namespace data

namespace easymsgpack {
class Value;
}  // namespace easymsgpack

namespace interpreter {

// The event and interpreter a command runs for.
struct Context {
  int64_t map_id = 0;
  int64_t room_id = 0;
  int64_t event_id = 0;
  int64_t interpreter_id = 0;
};

// What these services need of the game state (which also holds the scene
// manager that conditions consult).
class Game {
 public:
  virtual ~Game() = default;
  // The number a value type gives in the context of that interpreter.
  virtual int64_t ValueByValueType(int64_t interpreter_id, data::ValueType type, int64_t value) = 0;
  // Stores a game variable (the variable list grows to hold it).
  virtual void SetVariableValue(int64_t id, int64_t value) = 0;
  virtual base::Result<bool> MeetsCondition(const data::Condition& condition, const Context& context) = 0;
  // The table cell a reference names, in the context of that interpreter.
  virtual easymsgpack::Value InterfaceToTableValue(int64_t interpreter_id, const data::TableValueArgs& reference) = 0;
  // The string argument of that interpreter on the map; empty when none runs.
  virtual std::string ArgStringVariableValue(int64_t interpreter_id, int64_t index) = 0;
};

// The callee's arguments of a call (none without arguments) and its return
// variables. Number arguments are resolved in the caller's context; a later
// argument of one kind and index overwrites an earlier one. Arguments with
// an index outside the variables are left out.
std::pair<std::unique_ptr<InterpreterVariables>, std::vector<ReturnVariable>> CreateCallEventArgs(
    Game& game, int64_t caller_id, const std::vector<data::CallEventArg>& args,
    const std::vector<data::ReturnVariable>& return_variables);

// Tests the conditions in order: with "or" the first that holds gives true,
// with any other match type the first that fails gives false; when all were
// tested the answer is true for "and" and the empty match type, false for
// any other ("or" among them). A non-empty match type over no conditions
// fails; a condition's error is passed on at once.
base::Result<bool> MeetsCondition(Game& game, const Context& context, const std::vector<data::Condition>& conditions,
                                  std::string_view match_type);

// A file or asset name from a command's argument: the name itself, a data
// table cell's text, or a string argument of the interpreter.
std::string FileValue(int64_t interpreter_id, Game& game, data::FileValueType type, const data::FileValue& value);

// The game's pictures or animations.
class Remover {
 public:
  virtual ~Remover() = default;
  virtual void Remove(int64_t id) = 0;
  virtual void RemoveAll() = 0;
  // One past the highest id that may be in use.
  virtual int64_t IDLimit() const = 0;
};

// By selection type: "all", "single" (one id) or "multi" (the ids from the
// first to the second value, within 0 and IDLimit). Ids are integers of any
// number kind (fractions are cut toward zero), read through the value type.
base::Result<> RemoveEntity(Game& game, int64_t interpreter_id, Remover& remover, const easymsgpack::Value& selection,
                            data::ValueType value_type, std::string_view selection_type);

// The first style with that id; the default style for ids of 0 or below and
// ids no style has.
std::shared_ptr<const data::MessageStyle> FindMessageStyle(const data::Game& project, int64_t id);

}  // namespace interpreter
