// MeetsCondition and its comparison step.
#include <string>
#include <variant>

#include "internal/data/value_text.h"
#include "internal/gamestate/evaluator.h"

namespace gamestate {

namespace {

// Looks the value up in the enum's table of msgpack names and falls back to its number, so a value
// outside the enum still gives readable text: type 42 prints as "42".
std::string NameOf(auto value) {
  static constexpr auto Names = MsgpackEnumNames(decltype(value){});
  for (const auto& entry : Names.entries) {
    if (entry.value == value) return std::string(entry.name);
  }
  return base::Sprintf("%d", static_cast<int64_t>(value));
}

// Writes whichever form the ID holds. The branches are "if constexpr" because each one uses
// members that only its own form has; a plain "if" would not compile for the other forms.
std::string IDText(const data::ConditionID& id) {
  return std::visit(
      [](const auto& held) -> std::string {
        using T = std::decay_t<decltype(held)>;
        if constexpr (std::is_same_v<T, int64_t>) {
          return base::Sprintf("%d", held);
        } else if constexpr (std::is_same_v<T, data::SystemVariableType>) {
          return NameOf(held);
        } else if constexpr (std::is_same_v<T, easymsgpack::Text>) {
          return held.str();
        } else if constexpr (std::is_same_v<T, data::ConditionKeyStateValue>) {
          return base::Sprintf("{Type:%s State:%s}", held.Type, held.State);
        } else {
          return data::ValueText(held.value());
        }
      },
      id);
}

std::string ValueText(const data::ConditionValue& value) {
  return std::visit([](const auto& held) { return base::Sprintf("%v", held); }, value);
}

// The condition written out field by field, for error texts.
std::string ConditionText(const data::Condition& c) {
  return base::Sprintf("{Type:%s ID:%s Comp:%s ValueType:%s Value:%s}", NameOf(c.Type), IDText(c.ID),
                       NameOf(c.Comp), NameOf(c.ValueType), ValueText(c.Value));
}

// The result converts to the error side of base::Result<bool>, so a case can return it directly
// when the ID or value has a form its type does not take.
std::unexpected<base::Error> InvalidCondition(const data::Condition& c, const world::Caller& caller) {
  return base::Fail("gamestate: invalid condition: %s eventID %d", ConditionText(c), caller.EventID);
}

// Gives a pointer into the variant, or null when it holds another alternative. Nothing is
// converted, so an integer 1 does not pass for true. The pointer is good only as long as the
// condition itself.
template <class T>
const T* Held(const auto& variant) {
  return std::get_if<T>(&variant);
}

}  // namespace

// Picks the evaluation by the condition's type. A null condition counts as met. The ID and flag
// are fetched once up front and may be null, so each case must check the ones it uses before
// reading them. Failed reads come back as errors and not as "not met".
base::Result<bool> Evaluator::MeetsCondition(const SceneManager& manager, const data::Condition* condition,
                                             const world::Caller& caller) {
  if (condition == nullptr) return true;
  const data::Condition& c = *condition;
  const int64_t* id = Held<int64_t>(c.ID);
  const bool* flag = Held<bool>(c.Value);
  switch (c.Type) {
    case data::ConditionTypeSwitch: {
      if (id == nullptr || flag == nullptr) return InvalidCondition(c, caller);
      base::Result<bool> on = variables_.SwitchValue(*id);
      if (!on) return base::Fail(on.error());
      // The flag is the wanted state, not a mere enable: a condition with the value false is met
      // while the switch is off.
      return *on == *flag;
    }
    case data::ConditionTypeSelfSwitch: {
      if (id == nullptr || flag == nullptr) return InvalidCondition(c, caller);
      // The map and room come from the current map state, while the event comes from the caller.
      // If the caller names map 1, room 2 but the game is in map 5, room 6, the self switch of map
      // 5, room 6 is read.
      base::Result<bool> on = variables_.SelfSwitchValue(game_.Map.CurrentMapID(), game_.Map.CurrentRoomID(),
                                                         caller.EventID, *id);
      if (!on) return base::Fail(on.error());
      return *on == *flag;
    }
    case data::ConditionTypeVariable:
    case data::ConditionTypeArgVariable:
    case data::ConditionTypeLocalVariable: {
      if (id == nullptr) return InvalidCondition(c, caller);
      // Only the source of the left number differs between the three types. Argument and local
      // variables belong to an interpreter, so they are looked up under the caller's interpreter
      // ID as well.
      base::Result<int64_t> left = c.Type == data::ConditionTypeVariable ? variables_.VariableValue(*id)
                                   : c.Type == data::ConditionTypeArgVariable
                                       ? game_.Interpreters.ArgNumberVariableValue(caller.InterpreterID, *id)
                                       : game_.Interpreters.LocalNumberVariableValue(caller.InterpreterID, *id);
      if (!left) return base::Fail(left.error());
      return CompareConditionValue(*left, c, caller);
    }
    case data::ConditionTypeSystemVariable: {
      const data::SystemVariableType* variable = Held<data::SystemVariableType>(c.ID);
      if (variable == nullptr) return InvalidCondition(c, caller);
      // Unlike the self switch case, this hands over the scene manager and the whole caller, since
      // some system variables are answered from those.
      base::Result<int64_t> left = SystemVariableValue(manager, *variable, caller);
      if (!left) return base::Fail(left.error());
      return CompareConditionValue(*left, c, caller);
    }
    case data::ConditionTypeCommonEvent: return base::Fail("gameState: data.ConditionTypeCommonEvent not implemented");
    case data::ConditionTypeItem:
      if (id == nullptr) return InvalidCondition(c, caller);
      return ItemCondition(c, *id, caller);
    case data::ConditionTypeTouchState: {
      const easymsgpack::Text* state = Held<easymsgpack::Text>(c.ID);
      if (state == nullptr || flag == nullptr) return InvalidCondition(c, caller);
      // A count of 0 after 5 is "released", 1 is both "pressed" and "triggered", and 2 is only
      // "pressed". "released" needs the previous count too, so it does not hold while nothing has
      // been touched.
      const int64_t count = game_.Input.PressCount();
      bool now = false;
      if (*state == "pressed") {
        now = count > 0;
      } else if (*state == "released") {
        now = count == 0 && game_.Input.PrevPressCount() > 0;
      } else if (*state == "triggered") {
        now = count == 1;
      } else {
        return base::Fail("gamestate: invalid touchState condition: %s", *state);
      }
      // With the flag false the test is inverted: "pressed" with false is met while there is no
      // press.
      return now == *flag;
    }
    case data::ConditionTypeKeyState: {
      const data::ConditionKeyStateValue* key = Held<data::ConditionKeyStateValue>(c.ID);
      if (key == nullptr || flag == nullptr) return InvalidCondition(c, caller);
      bool now = false;
      if (key->State == "pressed") {
        now = game_.Input.KeyPressed(key->Type);
      } else if (key->State == "released") {
        now = game_.Input.KeyReleased(key->Type);
      } else if (key->State == "triggered") {
        now = game_.Input.KeyTriggered(key->Type);
      } else {
        return base::Fail("gamestate: invalid keyState condition: %s", IDText(c.ID));
      }
      return now == *flag;
    }
    case data::ConditionTypeSpecial: {
      // Here the value holds the name of the check, so neither the ID nor the flag is looked at. A
      // value that is not text ends in the same error as an unknown name.
      const easymsgpack::Text* name = Held<easymsgpack::Text>(c.Value);
      if (name != nullptr && *name == "event_exists_at_player") return game_.Map.EventExistsAtPlayer();
      return base::Fail("gamestate: ConditionTypeSpecial: invalid value: %s eventID %d", ValueText(c.Value),
                        caller.EventID);
    }
  }
  // The switch has no default, so a type outside its cases, such as 42, leaves it and is reported
  // here.
  return InvalidCondition(c, caller);
}

// An ID of 0 asks about items in general, any other ID about that one item. With ID 0, "own" needs
// an item count above 0 and "active" needs some active item; "not_own" is the opposite of "own" in
// both forms.
base::Result<bool> Evaluator::ItemCondition(const data::Condition& c, int64_t id, const world::Caller& caller) {
  const easymsgpack::Text* value = Held<easymsgpack::Text>(c.Value);
  if (value == nullptr) return InvalidCondition(c, caller);
  if (*value == "own") return id != 0 ? items_.Includes(id) : items_.ItemNum() > 0;
  if (*value == "active") return id != 0 ? items_.ActiveItem() == id : items_.ActiveItem() > 0;
  if (*value == "not_own") return id != 0 ? !items_.Includes(id) : items_.ItemNum() == 0;
  return base::Fail("gamestate: invalid item value: %s eventID %d", *value, caller.EventID);
}

// Finds the right number by the value type, then applies the comparison to it and the left number
// the caller has already read.
base::Result<bool> Evaluator::CompareConditionValue(int64_t left, const data::Condition& c,
                                                    const world::Caller& caller) {
  const int64_t* value = Held<int64_t>(c.Value);
  // The value must be an integer for each value type, because it is either the number itself or
  // the ID of the variable to read.
  if (value == nullptr) return InvalidCondition(c, caller);
  base::Result<int64_t> right = 0;
  switch (c.ValueType) {
    case data::ConditionValueTypeConstant: right = *value; break;
    case data::ConditionValueTypeVariable: right = variables_.VariableValue(*value); break;
    case data::ConditionValueTypeArgVariable:
      right = game_.Interpreters.ArgNumberVariableValue(caller.InterpreterID, *value);
      break;
    case data::ConditionValueTypeLocalVariable:
      right = game_.Interpreters.LocalNumberVariableValue(caller.InterpreterID, *value);
      break;
    default:
      return base::Fail("gamestate: invalid value type: %d eventID %d", static_cast<int64_t>(c.ValueType),
                        caller.EventID);
  }
  // This has to come before the comparisons, which read the right number without checking. It also
  // means an unreadable right side is reported ahead of an unknown comparison.
  if (!right) return base::Fail(right.error());
  switch (c.Comp) {
    case data::ConditionCompEqualTo: return left == *right;
    case data::ConditionCompNotEqualTo: return left != *right;
    case data::ConditionCompGreaterThanOrEqualTo: return left >= *right;
    case data::ConditionCompGreaterThan: return left > *right;
    case data::ConditionCompLessThanOrEqualTo: return left <= *right;
    case data::ConditionCompLessThan: return left < *right;
  }
  return base::Fail("gamestate: invalid comp: %d eventID %d", static_cast<int64_t>(c.Comp), caller.EventID);
}

}  // namespace gamestate
