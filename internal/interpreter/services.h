// What commands read in an interpreter's context: the callee's arguments of
// a call, file values, the removal of pictures or animations by a selection,
// and message styles. They reach the game through its roles
// (internal/world); condition lists are world::MeetsConditions.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"
#include "internal/data/call_event_arg.h"
#include "internal/data/file_value.h"
#include "internal/data/value_types.h"
#include "internal/interpreter/variables.h"
#include "internal/world/world.h"

namespace data {
struct Game;
struct MessageStyle;
}  // namespace data

namespace easymsgpack {
class Value;
}  // namespace easymsgpack

namespace interpreter {

// The callee's arguments of a call (none without arguments) and its return
// variables. Number arguments are resolved in the caller's context; a later
// argument of one kind and index overwrites an earlier one. Arguments with
// an index outside the variables are left out. A number argument that cannot
// be resolved is the error.
base::Result<std::pair<std::unique_ptr<InterpreterVariables>, std::vector<ReturnVariable>>> CreateCallEventArgs(
    world::Values& values, world::InterpreterVariables& interpreters, int64_t callerID,
    const std::vector<data::CallEventArg>& args, const std::vector<data::ReturnVariable>& returnVariables);

// A file or asset name from a command's argument: the name itself, a data
// table cell's text, or a string argument of the interpreter.
base::Result<std::string> FileValue(world::Tables& tables, world::InterpreterVariables& interpreters,
                                    int64_t interpreterID, data::FileValueType type, const data::FileValue& value);

// By selection type: "all", "single" (one id) or "multi" (the ids from the
// first to the second value, within 0 and IDLimit). Ids are integers of any
// number kind (fractions are cut toward zero), read through the value type.
base::Result<> RemoveEntity(world::Values& values, world::InterpreterVariables& interpreters, int64_t interpreterID,
                            world::Remover& remover, const easymsgpack::Value& selection, data::ValueType valueType,
                            std::string_view selectionType);

// The first style with that id; the default style for ids of 0 or below and
// ids no style has.
std::shared_ptr<const data::MessageStyle> FindMessageStyle(const data::Game& project, int64_t id);

}  // namespace interpreter
