// The rules that combine the game's roles (world.h), declared once for every
// caller: a number given by a value type, a number stored by a return
// variable's type, and a list of conditions under a match type. The game's
// rules, the command iterator's loops and the interpreter's commands all go
// through these.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "internal/world/world.h"

namespace data {
enum ValueType : int;
}  // namespace data

namespace world {

// Value type "variable": number variable `value`; "arg_variable" and
// "local_variable": that variable of the interpreter; any other type: `value`
// itself.
base::Result<int64_t> ValueByValueType(Values& values, InterpreterVariables& interpreters, int64_t interpreterID,
                                       data::ValueType type, int64_t value);

// "none" stores nothing, "variable" sets number variable `id`,
// "local_variable" the interpreter's local variable `id`; any other type
// (a saved interpreter's return may hold one) fails.
base::Result<> SetValueByReturnVariableType(Targets& targets, int64_t interpreterID, std::string_view type, int64_t id,
                                            int64_t value);

// Tests the conditions in order for the caller: with "or" the first that
// holds gives true, with any other match type the first that fails gives
// false; when all were tested the answer is true for "and" and the empty
// match type, false for any other ("or" among them). A non-empty match type
// over no conditions fails; a condition's error is passed up at once.
base::Result<bool> MeetsConditions(Conditions& conditions, const Caller& caller,
                                   const std::vector<data::Condition>& list, std::string_view matchType);

}  // namespace world
