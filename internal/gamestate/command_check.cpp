/*
 * Checks a tree of commands without running it and reports the first fault together with where it
 * lies. CheckCommands starts a recursive walk that finds each command's row in the command table,
 * has the row check the command, and then goes into the branches. The functions of the check
 * namespace each test one kind of argument, such as a value, a condition, an image or a selection.
 * Nothing is stored in the game: even places that would receive a value are only checked for a
 * valid id or index.
 */
#include "internal/gamestate/command_check.h"

#include <variant>

#include "base/format.h"
#include "internal/assets/names.h"
#include "internal/data/condition.h"
#include "internal/data/value_text.h"
#include "internal/easymsgpack/value.h"
#include "internal/gamestate/command_table.h"
#include "internal/interpolation/interpolation.h"
#include "internal/interpreter/variables.h"
#include "internal/variables/variables.h"
#include "internal/world/rules.h"
#include "internal/world/saved_references.h"

namespace gamestate {
namespace {

// The places a store goes to, checked as the stores check them and left
// as they are.
class CheckedPlaces final : public world::Targets {
 public:
  base::Result<> SetVariableValue(int64_t id, int64_t) override { return variables::CheckVariableID(id); }
  // The first argument and the value are ignored; the index alone decides.
  base::Result<> SetLocalNumberVariableValue(int64_t, int64_t index, int64_t) override {
    return interpreter::CheckVariableIndex(index);
  }
};

// Joins the indices with commas. Command and branch indices take turns, so "2,0,5" is command 5 in
// branch 0 of command 2, all counted from 0.
std::string PathText(const std::vector<size_t>& path) {
  std::string text;
  for (size_t i = 0; i < path.size(); ++i) {
    if (i > 0) text += ',';
    text += std::to_string(path[i]);
  }
  return text;
}

// The list at `path` (its commands' indices and branch indices so far).
base::Result<> CheckList(const CommandCheck& check, const data::CommandList& commands, std::vector<size_t>& path) {
  for (size_t i = 0; i < commands.size(); ++i) {
    const data::Command& command = commands[i];
    // A null command is skipped but still counts in i, so the reported indices are positions in
    // the list as it stands.
    if (command.IsNull) continue;
    // Each push is undone by a pop only when the check succeeds. A failure leaves the path as it
    // is, which does no harm because it ends the whole walk.
    path.push_back(i);
    const CommandRow* row = FindCommand(command.Name);
    if (row == nullptr) return base::Fail("command %s: invalid command: %d", PathText(path), command.Name);
    // The command's own check comes before its branches, so a fault in the command is reported
    // ahead of one nested in it.
    if (base::Result<> checked = row->Check(check, command); !checked) {
      return base::Fail("command %s (%s): %w", PathText(path), row->Name, checked.error());
    }
    for (size_t b = 0; b < command.Branches.size(); ++b) {
      path.push_back(b);
      // The error goes up unwrapped because the path is shared: the inner call has already printed
      // every index from the top list down.
      if (base::Result<> checked = CheckList(check, command.Branches[b], path); !checked) return checked;
      path.pop_back();
    }
    path.pop_back();
  }
  return {};
}

// Gives null when the variant holds another type, which the callers turn into an error. The
// pointer leads into the variant itself, so it must not outlive it.
template <class T>
const T* HeldIn(const auto& variant) {
  return std::get_if<T>(&variant);
}

// A condition's right side: a number, fixed or read from a variable.
base::Result<> ComparedValue(const data::Condition& condition) {
  const int64_t* value = HeldIn<int64_t>(condition.Value);
  if (value == nullptr) return base::Fail("the condition compares no number");
  switch (condition.ValueType) {
    case data::ConditionValueTypeConstant: return {};
    // Here the number is the id of the variable to read, not the number to compare with, so it has
    // to pass the id check.
    case data::ConditionValueTypeVariable: return variables::CheckVariableID(*value);
    case data::ConditionValueTypeArgVariable:
    case data::ConditionValueTypeLocalVariable: return interpreter::CheckVariableIndex(*value);
  }
  return base::Fail("the condition's value type %d is unknown", static_cast<int64_t>(condition.ValueType));
}

// Only the type matters: a condition that tests for false passes just like one that tests for
// true.
base::Result<> FlagCondition(const data::Condition& condition) {
  if (HeldIn<bool>(condition.Value) == nullptr) return base::Fail("the condition tests no flag");
  return {};
}

}  // namespace

base::Result<> CheckCommands(const CommandCheck& check, const data::CommandList& commands) {
  std::vector<size_t> path;
  return CheckList(check, commands, path);
}

namespace check {

// A constant may be any number. For the other types the value names a variable, by id or by index,
// and is checked as such; a type outside the enum leaves the switch and fails.
base::Result<> Value(data::ValueType type, int64_t value) {
  switch (type) {
    case data::ValueTypeConstant: return {};
    case data::ValueTypeVariable: return variables::CheckVariableID(value);
    case data::ValueTypeArgVariable:
    case data::ValueTypeLocalVariable: return interpreter::CheckVariableIndex(value);
  }
  return base::Fail("the value type %d is unknown", static_cast<int64_t>(type));
}

base::Result<> ReturnPlace(std::string_view type, int64_t id) {
  CheckedPlaces places;
  // Goes through the world's own store function with CheckedPlaces as the target, so the type text
  // is judged by the code that does the storing. The zeros are never written anywhere.
  return world::SetValueByReturnVariableType(places, 0, type, id, 0);
}

base::Result<> ReturnPlaces(const std::vector<data::ReturnVariable>& places) {
  for (size_t i = 0; i < places.size(); ++i) {
    if (base::Result<> checked = ReturnPlace(places[i].IDType, places[i].ID); !checked) {
      // The index counts from 0, and the places after the first bad one are not looked at.
      return base::Fail("return variable %d: %w", static_cast<int64_t>(i), checked.error());
    }
  }
  return {};
}

base::Result<> Course(int64_t time, std::string_view tweenType) { return interpolation::CheckCourse(time, tweenType); }

base::Result<> Conditions(const std::vector<data::Condition>& conditions, std::string_view matchType) {
  // An empty list is an error only when a match type is given; with neither there is nothing to
  // check. Conditions that are present are checked whether or not there is a match type.
  if (!matchType.empty() && conditions.empty()) {
    return base::Fail("gamestate: meetsCondition cannot take zero condition");
  }
  for (size_t i = 0; i < conditions.size(); ++i) {
    if (base::Result<> checked = Condition(conditions[i]); !checked) {
      return base::Fail("condition %d: %w", static_cast<int64_t>(i), checked.error());
    }
  }
  return {};
}

base::Result<> Condition(const data::Condition& condition) {
  // Null when the ID holds something other than an integer. That is normal for system variable,
  // touch and key conditions, which read the ID as their own type, so each case tests for null
  // itself.
  const int64_t* id = HeldIn<int64_t>(condition.ID);
  switch (condition.Type) {
    case data::ConditionTypeSwitch:
      if (id == nullptr) return base::Fail("the switch condition names no switch");
      if (base::Result<> checked = variables::CheckSwitchID(*id); !checked) return checked;
      return FlagCondition(condition);
    case data::ConditionTypeSelfSwitch:
      if (id == nullptr) return base::Fail("the self switch condition names no self switch");
      if (base::Result<> checked = variables::CheckSelfSwitchID(*id); !checked) return checked;
      return FlagCondition(condition);
    case data::ConditionTypeVariable:
      if (id == nullptr) return base::Fail("the variable condition names no variable");
      if (base::Result<> checked = variables::CheckVariableID(*id); !checked) return checked;
      return ComparedValue(condition);
    case data::ConditionTypeArgVariable:
    case data::ConditionTypeLocalVariable:
      if (id == nullptr) return base::Fail("the variable condition names no variable");
      // Argument and local variables share one rule for the index, unlike the ids checked in the
      // case above.
      if (base::Result<> checked = interpreter::CheckVariableIndex(*id); !checked) return checked;
      return ComparedValue(condition);
    case data::ConditionTypeSystemVariable:
      if (HeldIn<data::SystemVariableType>(condition.ID) == nullptr) {
        return base::Fail("the system variable condition names no system variable");
      }
      return ComparedValue(condition);
    case data::ConditionTypeCommonEvent: return base::Fail("gameState: data.ConditionTypeCommonEvent not implemented");
    case data::ConditionTypeItem: {
      if (id == nullptr) return base::Fail("the item condition names no item");
      // An item condition compares text, not a flag or a number: its Value holds the name of the
      // test.
      const easymsgpack::Text* value = HeldIn<easymsgpack::Text>(condition.Value);
      if (value == nullptr) return base::Fail("the item condition tests nothing");
      return OneOf("item test", *value, {"own", "active", "not_own"});
    }
    case data::ConditionTypeTouchState: {
      const easymsgpack::Text* state = HeldIn<easymsgpack::Text>(condition.ID);
      if (state == nullptr) return base::Fail("the touch condition names no state");
      if (base::Result<> known = OneOf("touch state", *state, {"pressed", "released", "triggered"}); !known) {
        return known;
      }
      return FlagCondition(condition);
    }
    case data::ConditionTypeKeyState: {
      const data::ConditionKeyStateValue* key = HeldIn<data::ConditionKeyStateValue>(condition.ID);
      if (key == nullptr) return base::Fail("the key condition names no key");
      if (base::Result<> known = OneOf("key state", key->State, {"pressed", "released", "triggered"}); !known) {
        return known;
      }
      return FlagCondition(condition);
    }
    case data::ConditionTypeSpecial: {
      // The name is in Value here, and the ID is not looked at.
      const easymsgpack::Text* name = HeldIn<easymsgpack::Text>(condition.Value);
      if (name == nullptr) return base::Fail("the special condition names nothing");
      return OneOf("special condition", *name, {"event_exists_at_player"});
    }
  }
  // Reached by a type that matches no case, since the switch has no default.
  return base::Fail("the condition type %d is unknown", static_cast<int64_t>(condition.Type));
}

// Gives the name only when it is written in the command itself; otherwise null. The pointer leads
// into `value` and is good only as long as that lives.
const std::string* FixedName(data::FileValueType type, const data::FileValue& value) {
  if (type != data::FileValueTypeConstant) return nullptr;
  return std::get_if<std::string>(&value);
}

base::Result<> Image(const CommandCheck& check, std::string_view folder, data::FileValueType type,
                     const data::FileValue& value, ImageNaming naming) {
  const std::string* name = FixedName(type, value);
  // With no fixed name there is nothing to look up yet, and an empty name counts as no image, so
  // both pass.
  if (name == nullptr || name->empty()) return {};
  // The key is the folder, a slash and the name. Unless the name is to be taken as given it is
  // normalized first, so the error below shows the normalized form.
  const std::string key =
      std::string(folder) + "/" + (naming == ImageNaming::AsGiven ? *name : assets::NormalizeImageName(*name));
  if (!check.Refs.ImageExists(key)) return base::Fail("the game has no image %q", key);
  return {};
}

base::Result<> Selection(const easymsgpack::Value& ids, data::ValueType type, std::string_view selectType) {
  // Every id of a selection is read by the same type, so with a variable type each number must be
  // a valid variable id.
  auto id = [type](const easymsgpack::Value& value) -> base::Result<> {
    const auto [number, ok] = easymsgpack::InterfaceToInt(value);
    if (!ok) return base::Fail("gamestate: %s must be integer but not", data::ValueText(value));
    return Value(type, number);
  };
  if (selectType == "single") return id(ids);
  // For any other select type the ids are not used in the check, whatever they hold.
  if (selectType != "multi") return {};
  const easymsgpack::Value::Array* range = ids.Get<easymsgpack::Value::Array>();
  if (range == nullptr || range->size() < 2) {
    return base::Fail("gamestate: multi selection needs a first and a last id: %s", data::ValueText(ids));
  }
  // Only the first two entries count: for [3, 7, 9] the ids 3 and 7 are checked and 9 is ignored.
  if (base::Result<> first = id((*range)[0]); !first) return first;
  return id((*range)[1]);
}

// The match is exact, including case: "Own" is not "own". `what` serves only to name the argument
// in the error.
base::Result<> OneOf(std::string_view what, std::string_view value, std::initializer_list<std::string_view> known) {
  for (std::string_view one : known) {
    if (value == one) return {};
  }
  return base::Fail("the %s %q is unknown", what, value);
}

}  // namespace check
}  // namespace gamestate
