/*
 * Turns the argument list of a call into the variable lists its callee starts with, paired with
 * the return variables. One pass over the arguments checks their types and finds the list sizes; a
 * second resolves and stores the values.
 */
#include "internal/interpreter/services.h"
#include "internal/world/rules.h"

namespace interpreter {

base::Result<std::pair<std::unique_ptr<InterpreterVariables>, std::vector<ReturnVariable>>> CreateCallEventArgs(
    world::Values& values, world::InterpreterVariables& interpreters, int64_t callerID,
    const std::vector<data::CallEventArg>& args, const std::vector<data::ReturnVariable>& returnVariables) {
  using Created = std::pair<std::unique_ptr<InterpreterVariables>, std::vector<ReturnVariable>>;
  std::vector<ReturnVariable> returns;
  returns.reserve(returnVariables.size());
  for (const data::ReturnVariable& variable : returnVariables) returns.push_back({variable.ID, variable.IDType});

  // The highest index of each kind sizes its list.
  int64_t numbers = -1, strings = -1, localized = -1;
  auto usable = [](int64_t index) { return index >= 0 && index < MaxVariableIndex; };
  for (const data::CallEventArg& arg : args) {
    const int64_t index = arg.ArgID;
    // The index is tested before the type, so an argument with an unusable index is skipped even
    // if its type is unknown.
    if (!usable(index)) continue;
    if (arg.ArgType == "number") {
      numbers = std::max(numbers, index);
    } else if (arg.ArgType == "string") {
      strings = std::max(strings, index);
    } else if (arg.ArgType == "localized_string") {
      localized = std::max(localized, index);
    } else {
      return base::Fail("gamestate: ArgType is not implemented: %s", arg.ArgType);
    }
  }
  // A null pointer stands for no usable arguments.
  if (numbers < 0 && strings < 0 && localized < 0) return Created{nullptr, std::move(returns)};

  auto variables = std::make_unique<InterpreterVariables>();
  // The highest index plus one is the size: indexes 1 and 2 give three entries with entry 0 left
  // at 0, and a kind not used (-1) gives an empty list.
  variables->Numbers.resize(static_cast<size_t>(numbers + 1));
  variables->Strings.resize(static_cast<size_t>(strings + 1));
  variables->LocalizedStrings.resize(static_cast<size_t>(localized + 1));
  for (const data::CallEventArg& arg : args) {
    const int64_t index = arg.ArgID;
    if (!usable(index)) continue;
    const auto i = static_cast<size_t>(index);
    if (arg.ArgType == "number") {
      const int64_t* value = std::get_if<int64_t>(&arg.Value);
      // A value that holds no integer counts as 0, which is still resolved through the value type.
      base::Result<int64_t> number =
          world::ValueByValueType(values, interpreters, callerID, arg.ValueType, value != nullptr ? *value : 0);
      if (!number) return base::Fail(number.error());
      variables->Numbers[i] = *number;
    } else if (arg.ArgType == "string") {
      const std::string* text = std::get_if<std::string>(&arg.Value);
      variables->Strings[i] = text != nullptr ? *text : std::string();
    } else {
      // The first pass returned on other types, so this branch is left with "localized_string".
      const data::UUID* id = std::get_if<data::UUID>(&arg.Value);
      variables->LocalizedStrings[i] = id != nullptr ? *id : data::UUID();
    }
  }
  return Created{std::move(variables), std::move(returns)};
}

}  // namespace interpreter
