// set_variable: the value sources, the operators and the four targets.
#include <algorithm>
#include <string>
#include <variant>

#include "internal/data/project.h"
#include "internal/data/value_text.h"
#include "internal/gamestate/arithmetic.h"
#include "internal/gamestate/evaluator.h"
#include "internal/scene/scene_manager.h"

namespace gamestate {

namespace {

// Picks the payload of type T out of the command's variant. ValueType and the alternative held in
// Value are separate fields that can disagree, so a mismatch becomes an error result here. The
// returned pointer aims into command.Value, so it is good only while the command lives and its
// Value is not reassigned.
template <class T>
base::Result<const T*> Source(const data::CommandArgsSetVariable& command) {
  const T* held = std::get_if<T>(&command.Value);
  if (held == nullptr) {
    return base::Fail("gamestate: set_variable: the value does not fit valueType %d",
                      static_cast<int64_t>(command.ValueType));
  }
  return held;
}

int64_t Flag(bool on) { return on ? 1 : 0; }

// Passes a failed switch read on as an error, so that it is not mistaken for an off switch. *on is
// a plain bool, so the inner call picks the overload above and does not recurse.
base::Result<int64_t> Flag(const base::Result<bool>& on) {
  if (!on) return base::Fail(on.error());
  return Flag(*on);
}

// min(a, b) plus a uniform integer in [0, |b - a|], in unsigned arithmetic
// so that the widest span works.
int64_t RandomBetween(world::Random& random, int64_t a, int64_t b) {
  // The ends may come in either order: a = 5 and b = 2 give low 2 and span 3, so the result lies
  // in 2 to 5. Equal ends give span 0 and that one value.
  const int64_t low = std::min(a, b);
  const int64_t high = std::max(a, b);
  // From the smallest to the largest int64_t the span is 2^64 - 1, which a signed subtraction
  // could not hold.
  const uint64_t span = static_cast<uint64_t>(high) - static_cast<uint64_t>(low);
  // A negative low wraps and comes back: low -3 becomes 2^64 - 3, adding a draw of 5 wraps round
  // to 2, and the cast yields 2.
  return static_cast<int64_t>(static_cast<uint64_t>(low) + random.RandomUpTo(span));
}

}  // namespace

// Reduces the current and previous press counts to one state name and compares it with the wanted
// one. Exactly one name applies at a time, so "pressed" does not match while the count is 1. A
// state outside the four names matches nothing and gives false.
bool Evaluator::PointerState(std::string_view state) const {
  const int64_t count = game_.Input.PressCount();
  std::string_view now = "none";
  if (count == 1) {
    now = "triggered";
  } else if (count > 1) {
    // A release shows only while the count is 0 and the previous count is still above 0. With both
    // at 0 the state stays "none".
    now = "pressed";
  } else if (count == 0 && game_.Input.PrevPressCount() > 0) {
    now = "released";
  }
  return now == state;
}

// Has three outcomes that callers must keep apart: an error, an empty optional when the character
// does not exist, and a number. CalcVariableRhs turns the empty optional into a plain 0 without
// applying the operator.
base::Result<std::optional<int64_t>> Evaluator::CharacterValue(const data::SetVariableCharacterArgs& args,
                                                               const world::Caller& caller) {
  int64_t eventID = args.EventID;
  // Only a constant 0 stands for the calling event. A 0 that comes out of a variable is looked up
  // as event 0.
  if (args.EventIDValueType != data::ValueTypeConstant) {
    base::Result<int64_t> resolved = ByValueType(caller.InterpreterID, args.EventIDValueType, args.EventID);
    if (!resolved) return base::Fail(resolved.error());
    eventID = *resolved;
  } else if (eventID == 0) {
    eventID = caller.EventID;
  }
  const std::optional<world::CharacterView> character = game_.Map.Character(caller.MapID, caller.RoomID, eventID);
  // This comes before the type is examined, so a missing character yields the empty optional even
  // when the type is one that would be refused below.
  if (!character) return std::optional<int64_t>();
  const std::string_view type = args.Type;
  if (type == "width") return character->Width;
  if (type == "height") return character->Height;
  if (type == "room_x") return character->X;
  if (type == "room_y") return character->Y;
  if (type == "screen_x") return character->ScreenX;
  if (type == "screen_y") return character->ScreenY;
  if (type == "event_id") return character->EventID;
  if (type == "pressed") {
    // Gives 1 only when both coordinates of the character equal those of the pressed tile.
    const world::Point pressed = game_.Map.PressedTile();
    return Flag(character->X == pressed.X && character->Y == pressed.Y);
  }
  if (type == "direction") {
    // A saved character may face any number.
    if (character->Dir < 0 || character->Dir > 3) {
      return base::Fail("gamestate: invalid dir: %d at data.SetVariableValueTypeCharacter", character->Dir);
    }
    return character->Dir;
  }
  return base::Fail("gamestate: not implemented yet (set_variable)(character): type %s", type);
}

// Computes the right-hand side alone; the operator is applied later by Apply. Each handled source
// first checks its payload through Source, then resolves ids and operands, and any failure on the
// way ends the command before a variable is written.
base::Result<int64_t> Evaluator::SourceValue(const SceneManager& manager, const data::CommandArgsSetVariable& command,
                                             const world::Caller& caller) {
  const int64_t interpreter = caller.InterpreterID;
  switch (command.ValueType) {
    case data::SetVariableValueTypeConstant:
    case data::SetVariableValueTypeVariable:
    case data::SetVariableValueTypeVariableRef:
    case data::SetVariableValueTypeArgVariable:
    case data::SetVariableValueTypeLocalVariable:
    case data::SetVariableValueTypeVariableLocalRef:
    case data::SetVariableValueTypeSwitch:
    case data::SetVariableValueTypeSwitchRef:
    case data::SetVariableValueTypeSwitchLocalRef: {
      // These nine sources share one int64_t payload, which is either the number itself or an id
      // to look up.
      base::Result<const int64_t*> held = Source<int64_t>(command);
      if (!held) return base::Fail(held.error());
      const int64_t id = **held;
      // The five direct sources return from this switch. The four reference sources take the
      // default branch and go on to a second lookup below.
      switch (command.ValueType) {
        case data::SetVariableValueTypeConstant: return id;
        case data::SetVariableValueTypeVariable: return variables_.VariableValue(id);
        case data::SetVariableValueTypeArgVariable: return game_.Interpreters.ArgNumberVariableValue(interpreter, id);
        case data::SetVariableValueTypeLocalVariable:
          return game_.Interpreters.LocalNumberVariableValue(interpreter, id);
        case data::SetVariableValueTypeSwitch: return Flag(variables_.SwitchValue(id));
        default: break;
      }
      // The sources that take the id from a variable.
      base::Result<int64_t> inner = command.ValueType == data::SetVariableValueTypeVariableRef ||
                                            command.ValueType == data::SetVariableValueTypeSwitchRef
                                        ? variables_.VariableValue(id)
                                        : game_.Interpreters.LocalNumberVariableValue(interpreter, id);
      if (!inner) return base::Fail(inner.error());
      // The number just read serves as the id for the second lookup. With a VariableRef id of 7,
      // where variable 7 holds 12, the result is the value of variable 12; a SwitchRef would give
      // switch 12 as 0 or 1.
      if (command.ValueType == data::SetVariableValueTypeVariableRef ||
          command.ValueType == data::SetVariableValueTypeVariableLocalRef) {
        return variables_.VariableValue(*inner);
      }
      return Flag(variables_.SwitchValue(*inner));
    }
    case data::SetVariableValueTypeRandom: {
      base::Result<const data::SetVariableValueRandom*> args = Source<data::SetVariableValueRandom>(command);
      if (!args) return base::Fail(args.error());
      // Begin and End have their own value types, so one may be a constant and the other a
      // variable. Reversed ends are accepted: 9 and 4 draw from 4 to 9.
      base::Result<int64_t> begin = ByValueType(interpreter, (*args)->BeginValueType, (*args)->Begin);
      if (!begin) return begin;
      base::Result<int64_t> end = ByValueType(interpreter, (*args)->EndValueType, (*args)->End);
      if (!end) return end;
      return RandomBetween(game_.Random, *begin, *end);
    }
    case data::SetVariableValueTypeVariableRandom: {
      base::Result<const data::SetVariableValueVariableRandom*> args =
          Source<data::SetVariableValueVariableRandom>(command);
      if (!args) return base::Fail(args.error());
      base::Result<int64_t> begin = variables_.VariableValue((*args)->Begin);
      if (!begin) return begin;
      base::Result<int64_t> end = variables_.VariableValue((*args)->End);
      if (!end) return end;
      // Unlike the plain random source, reversed ends are not swapped here: a begin of 9 and an
      // end of 4 give 0, and no random number is drawn.
      if (*end < *begin) return 0;
      return RandomBetween(game_.Random, *begin, *end);
    }
    case data::SetVariableValueTypeAnimation: {
      base::Result<const data::SetVariableAnimationArgs*> args = Source<data::SetVariableAnimationArgs>(command);
      if (!args) return base::Fail(args.error());
      // The type is checked before the id is resolved, so an unsupported type is reported even if
      // the id could not be read.
      if ((*args)->Type != "play_state") {
        return base::Fail("gamestate: not implemented yet (set_variable)(animation): type %s", (*args)->Type);
      }
      base::Result<int64_t> id = ByValueType(interpreter, (*args)->IDValueType, (*args)->ID);
      if (!id) return id;
      return Flag(game_.Animations.IsAnimationPlaying(*id));
    }
    case data::SetVariableValueTypePicture: {
      base::Result<const data::SetVariablePictureArgs*> args = Source<data::SetVariablePictureArgs>(command);
      if (!args) return base::Fail(args.error());
      const std::string_view attr = (*args)->Attr;
      // Letting only these four names through is what allows the last return to treat everything
      // other than "orig_width" as the height.
      if (attr != "x" && attr != "y" && attr != "orig_width" && attr != "orig_height") {
        return base::Fail("gamestate: not implemented yet (set_variable)(picture): attr %s", attr);
      }
      base::Result<int64_t> id = ByValueType(interpreter, (*args)->IDValueType, (*args)->ID);
      if (!id) return id;
      if (attr == "x") return SaturatingToInt64(game_.Pictures.PicturePosition(*id).X);
      if (attr == "y") return SaturatingToInt64(game_.Pictures.PicturePosition(*id).Y);
      return attr == "orig_width" ? game_.Pictures.PictureSize(*id).X : game_.Pictures.PictureSize(*id).Y;
    }
    case data::SetVariableValueTypeCharacter:
      // Handled by CalcVariableRhs: a missing character sets 0 outright.
      break;
    case data::SetVariableValueTypeItemGroup: {
      base::Result<const data::SetVariableItemGroupArgs*> args = Source<data::SetVariableItemGroupArgs>(command);
      if (!args) return base::Fail(args.error());
      // The second argument is all that separates the two counts: true for "owned", false for
      // "total".
      if ((*args)->Type == "owned") return items_.ItemCount((*args)->Group, true);
      if ((*args)->Type == "total") return items_.ItemCount((*args)->Group, false);
      return base::Fail("gamestate: not implemented yet (set_variable)(item_group): type %s", (*args)->Type);
    }
    case data::SetVariableValueTypeTileTag: {
      base::Result<const data::SetVariableTileTag*> args = Source<data::SetVariableTileTag>(command);
      if (!args) return base::Fail(args.error());
      // One ValueType governs both coordinates, so X and Y are either both constants or both read
      // the same way.
      base::Result<int64_t> x = ByValueType(interpreter, (*args)->ValueType, (*args)->X);
      if (!x) return x;
      base::Result<int64_t> y = ByValueType(interpreter, (*args)->ValueType, (*args)->Y);
      if (!y) return y;
      return game_.Map.TileTag(*x, *y);
    }
    case data::SetVariableValueTypeKeyState: {
      base::Result<const data::SetVariableKeyStateArgs*> args = Source<data::SetVariableKeyStateArgs>(command);
      if (!args) return base::Fail(args.error());
      const std::string_view key = (*args)->Type;
      // The order of the tests decides the state. A key that counts as both triggered and pressed
      // is reported as "triggered", so a command waiting for "pressed" gets 0 at that moment.
      std::string_view now = "none";
      if (game_.Input.KeyTriggered(key)) {
        now = "triggered";
      } else if (game_.Input.KeyPressed(key)) {
        now = "pressed";
      } else if (game_.Input.KeyReleased(key)) {
        now = "released";
      }
      return Flag(now == (*args)->State);
    }
    case data::SetVariableValueTypeTouchState: {
      base::Result<const data::SetVariableTouchStateArgs*> args = Source<data::SetVariableTouchStateArgs>(command);
      if (!args) return base::Fail(args.error());
      return Flag(PointerState((*args)->State));
    }
    case data::SetVariableValueTypeSystem: {
      base::Result<const data::SystemVariableType*> variable = Source<data::SystemVariableType>(command);
      if (!variable) return base::Fail(variable.error());
      return SystemVariableValue(manager, **variable, caller);
    }
    case data::SetVariableValueTypeTable: {
      base::Result<const data::TableValueArgs*> args = Source<data::TableValueArgs>(command);
      if (!args) return base::Fail(args.error());
      // Table cells are read from the project held by the scene manager, so without a loaded
      // project this source fails instead of yielding 0.
      const data::Game* game = manager.Game();
      if (game == nullptr) return base::Fail("gamestate: set_variable: no project for table %s", (*args)->Name);
      base::Result<easymsgpack::Value> cell = InterfaceToTableValue(interpreter, *game, **args);
      if (!cell) return base::Fail(cell.error());
      // A cell that does not convert to an integer is an error, and the target variable is left
      // untouched.
      const auto [number, ok] = easymsgpack::InterfaceToInt(*cell);
      if (!ok) return base::Fail("gamestate: table value isn't an integer v: %s", data::ValueText(*cell));
      return number;
    }
    case data::SetVariableValueTypeAnimationEvent: {
      base::Result<const data::SetVariableAnimationEvent*> args = Source<data::SetVariableAnimationEvent>(command);
      if (!args) return base::Fail(args.error());
      return game_.Animations.AnimationEventValue((*args)->ID, (*args)->Key);
    }
  }
  // Reached by the character case and by a ValueType that has no case above.
  return 0;
}

// Separates two kinds of failure. An error from ApplyOperator is returned and stops the command,
// while a refused operation is only logged and its Value handed back as a success, which the
// callers then store.
base::Result<int64_t> Evaluator::Apply(std::string_view op, int64_t old, int64_t rhs) {
  base::Result<OperatorResult> result = ApplyOperator(op, old, rhs);
  if (!result) return base::Fail(result.error());
  if (!result->Refused.empty()) {
    game_.Log.Log(base::Sprintf("gamestate: set_variable: %d %s %d: %s; the variable keeps its value", old, op, rhs,
                             result->Refused));
  }
  return result->Value;
}

// Returns the finished new value, with the operator already applied to old, and not just the
// right-hand side. Callers store it as it is. Characters are handled apart because SourceValue
// returns a bare number and could not signal a missing one.
base::Result<int64_t> Evaluator::CalcVariableRhs(const SceneManager& manager, int64_t old,
                                                 const data::CommandArgsSetVariable& command,
                                                 const world::Caller& caller) {
  if (command.ValueType == data::SetVariableValueTypeCharacter) {
    base::Result<const data::SetVariableCharacterArgs*> args = Source<data::SetVariableCharacterArgs>(command);
    if (!args) return base::Fail(args.error());
    base::Result<std::optional<int64_t>> value = CharacterValue(**args, caller);
    if (!value) return base::Fail(value.error());
    // Adding a missing character's width to 10 therefore gives 0, not 10.
    if (!*value) return 0;  // no such character: 0 whatever the operator
    return Apply(command.Op, old, **value);
  }
  base::Result<int64_t> rhs = SourceValue(manager, command, caller);
  if (!rhs) return rhs;
  return Apply(command.Op, old, *rhs);
}

// Reads the old value, computes the new one and writes last, so a failure in either earlier step
// leaves the variable as it was.
base::Result<> Evaluator::SetVariable(const SceneManager& manager, int64_t id,
                                      const data::CommandArgsSetVariable& command, const world::Caller& caller) {
  base::Result<int64_t> old = variables_.VariableValue(id);
  if (!old) return base::Fail(old.error());
  base::Result<int64_t> value = CalcVariableRhs(manager, *old, command, caller);
  if (!value) return base::Fail(value.error());
  return variables_.SetVariableValue(id, *value);
}

// Follows one level of reference: if variable 7 holds 12, an id of 7 changes variable 12 and
// leaves 7 alone. The target is fixed before the value is computed.
base::Result<> Evaluator::SetVariableRef(const SceneManager& manager, int64_t id,
                                         const data::CommandArgsSetVariable& command, const world::Caller& caller) {
  base::Result<int64_t> target = variables_.VariableValue(id);
  if (!target) return base::Fail(target.error());
  return SetVariable(manager, *target, command, caller);
}

// Takes the same steps as SetVariable, but on the local variables of the caller's interpreter, so
// the same id under another InterpreterID is a separate target. Reads go through
// game_.Interpreters and the write through game_.Locals.
base::Result<> Evaluator::SetLocalVariable(const SceneManager& manager, int64_t id,
                                           const data::CommandArgsSetVariable& command, const world::Caller& caller) {
  base::Result<int64_t> old = game_.Interpreters.LocalNumberVariableValue(caller.InterpreterID, id);
  if (!old) return base::Fail(old.error());
  base::Result<int64_t> value = CalcVariableRhs(manager, *old, command, caller);
  if (!value) return base::Fail(value.error());
  return game_.Locals.SetLocalNumberVariableValue(caller.InterpreterID, id, *value);
}

// Only the reference is local. If local variable 3 holds 20, the command changes variable 20
// through SetVariable, and the local variable keeps its value.
base::Result<> Evaluator::SetLocalVariableRef(const SceneManager& manager, int64_t id,
                                              const data::CommandArgsSetVariable& command,
                                              const world::Caller& caller) {
  base::Result<int64_t> target = game_.Interpreters.LocalNumberVariableValue(caller.InterpreterID, id);
  if (!target) return base::Fail(target.error());
  return SetVariable(manager, *target, command, caller);
}

}  // namespace gamestate
