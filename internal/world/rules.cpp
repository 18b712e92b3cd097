/*
 * Turns a type or match type given as data into a call on the role that answers for it, and hands
 * that role's error to the caller. The three functions keep no state and do not call each other,
 * so what they read or change belongs to the roles passed in.
 */
#include "internal/world/rules.h"

#include "internal/data/condition.h"
#include "internal/data/value_types.h"

namespace world {

base::Result<int64_t> ValueByValueType(Values& values, InterpreterVariables& interpreters, int64_t interpreterID,
                                       data::ValueType type, int64_t value) {
  switch (type) {
    case data::ValueTypeVariable: return values.VariableValue(value);
    case data::ValueTypeArgVariable: return interpreters.ArgNumberVariableValue(interpreterID, value);
    case data::ValueTypeLocalVariable: return interpreters.LocalNumberVariableValue(interpreterID, value);
    default: return value;
  }
}

base::Result<> SetValueByReturnVariableType(Targets& targets, int64_t interpreterID, std::string_view type, int64_t id,
                                            int64_t value) {
  if (type == "none") return {};
  if (type == "variable") return targets.SetVariableValue(id, value);
  if (type == "local_variable") return targets.SetLocalNumberVariableValue(interpreterID, id, value);
  return base::Fail("gamestate: SetValueByReturnVariableType: value cannot be set %s: %d = %d", type, id, value);
}

base::Result<bool> MeetsConditions(Conditions& conditions, const Caller& caller,
                                   const std::vector<data::Condition>& list, std::string_view matchType) {
  // Only a named match type needs conditions: an empty one over an empty list skips the loop and
  // gives true.
  if (!matchType.empty() && list.empty()) return base::Fail("gamestate: meetsCondition cannot take zero condition");
  for (const data::Condition& condition : list) {
    base::Result<bool> met = conditions.MeetsCondition(condition, caller);
    if (!met) return base::Fail(met.error());
    // A match type such as "xor" takes the other branch, so it stops at a false condition and,
    // when none is false, still ends as false below.
    if (matchType == "or") {
      if (*met) return true;
    } else if (!*met) {
      return false;
    }
  }
  return matchType == "and" || matchType.empty();
}

}  // namespace world
