// Switches, self switches, number variables and the permanent values. Ids
// of the runtime's own (variables::ReservedID and up) are refused unless the
// command is marked internal, also where the id comes from a variable or a
// local variable ("ref", "local_ref"); the checks of the records for a
// saved game refuse what the records fix that the commands refuse.
#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

#include "internal/data/project.h"
#include "internal/data/set_variable_args.h"
#include "internal/data/switch_permanent_args.h"
#include "internal/gamestate/command_check.h"
#include "internal/gamestate/command_step.h"
#include "internal/gamestate/commands.h"
#include "internal/gamestate/evaluator.h"
#include "internal/gamestate/services.h"
#include "internal/interpreter/variables.h"
#include "internal/scene/scene_manager.h"
#include "internal/variables/variables.h"

namespace gamestate {
namespace {

// Shared by the command and by the check of its record, so both refuse with the same limit and
// message. The limit is exclusive: ReservedID - 1 passes and ReservedID itself fails unless
// internal is set. Only this upper bound is tested here.
base::Result<> SwitchIDAllowed(int64_t id, bool internal) {
  if (id >= variables::ReservedID && !internal) {
    return base::Fail("gamestate: the switch ID (%d) must be < %d", id, variables::ReservedID);
  }
  return {};
}

// The same rule for number variables, kept apart from the switch rule so that the error names the
// right kind of ID.
base::Result<> VariableIDAllowed(int64_t id, bool internal) {
  if (id >= variables::ReservedID && !internal) {
    return base::Fail("gamestate: the variable ID (%d) must be < %d", id, variables::ReservedID);
  }
  return {};
}

}  // namespace

namespace command {
namespace {

// The id held in number variable `id` ("ref") or in the interpreter's local
// variable `id` ("local_ref").
base::Result<int64_t> ReferencedID(Step& step, std::string_view idType, int64_t id) {
  // Any id type other than "ref" is read as a local variable of this step's interpreter, so
  // callers must have narrowed idType to "ref" or "local_ref" first. The result is a bare number
  // that has not been held against the reserved range; the caller has to do that.
  if (idType == "ref") return step.Game().Variables.VariableValue(id);
  return step.Interpreters().LocalNumberVariableValue(step.ID(), id);
}

using Groups = std::vector<std::shared_ptr<data::VariableData>>;

// The project's switch or variable groups; null without a system record.
const Groups* SwitchGroups(Step& step) {
  // The result points into the project's own system record and is no copy, so it must not be kept
  // beyond that record. Callers have to expect null.
  const data::Game& project = step.Project();
  return project.System ? &project.System->Switches : nullptr;
}

const Groups* VariableGroups(Step& step) {
  const data::Game& project = step.Project();
  return project.System ? &project.System->Variables : nullptr;
}

// The group with that id; null for none (the command then changes nothing).
const data::VariableData* GroupOf(const Groups* groups, int64_t id) {
  // A project without a system record ends up the same as an unknown id: null, and no error.
  if (groups == nullptr) return nullptr;
  for (const std::shared_ptr<data::VariableData>& group : *groups) {
    // Empty entries in the list are stepped over. If two groups carried the same id, the first
    // would win, whereas ClearGroups treats all groups that match.
    if (group && group->ID == id) return group.get();
  }
  return nullptr;
}

// Every item of the groups whose id is (include) or is not (exclude) among
// `ids`, in order, through `clear`; the first failure ends it.
template <class Clear>
base::Result<> ClearGroups(const Groups* groups, const std::vector<int64_t>& ids, bool include, Clear clear) {
  // Without groups there is nothing to clear, which counts as success.
  if (groups == nullptr) return {};
  for (const std::shared_ptr<data::VariableData>& group : *groups) {
    // The group is skipped when "its id is listed" differs from include. With ids {2, 5} and
    // include true, group 2 gives true != true and is cleared, while group 3 gives false != true
    // and is skipped. With include false it is the other way round: group 2 is skipped and group 3
    // cleared. An empty list therefore clears nothing under include and every group under exclude.
    if (!group || (std::find(ids.begin(), ids.end(), group->ID) != ids.end()) != include) continue;
    for (const std::shared_ptr<data::VariableItem>& item : group->Items) {
      if (!item) continue;
      // Items cleared before a failure stay cleared; nothing is rolled back.
      if (base::Result<> cleared = clear(item->ID); !cleared) return cleared;
    }
  }
  return {};
}

// The common body of ClearVariables and ClearSwitches: clear resets one item by id and may fail,
// clearAll resets everything in one call and returns nothing that is looked at. An unknown mode
// fails before anything is touched.
template <class Clear, class ClearAll>
base::Result<Move> ClearByMode(const data::CommandArgsClearVariables& args, const Groups* groups, Clear clear,
                               ClearAll clearAll) {
  // This mode never looks at the groups, so it works the same when the project has no system
  // record.
  if (args.Mode == "all") {
    clearAll();
  } else if (args.Mode == "exclude" || args.Mode == "include") {
    if (base::Result<> cleared = ClearGroups(groups, args.Groups, args.Mode == "include", clear); !cleared) {
      return base::Fail(cleared.error());
    }
  } else {
    return base::Fail("gamestate: unexpected ClearVariableMode: %s", std::string_view(args.Mode));
  }
  return Move::Advance();
}

}  // namespace

// For the reference types args.ID is not the switch but the variable that holds the switch's id.
// It is therefore held against the limit twice: args.ID first, whatever the id type, and then the
// id that was read.
base::Result<Move> SetSwitch(Step& step, const data::CommandArgsSetSwitch& args) {
  if (base::Result<> allowed = SwitchIDAllowed(args.ID, args.Internal); !allowed) return base::Fail(allowed.error());
  VariableServices& variables = step.Game().Variables;
  if (args.IDType == "ref" || args.IDType == "local_ref") {
    base::Result<int64_t> target = ReferencedID(step, args.IDType, args.ID);
    if (!target) return base::Fail(target.error());
    // The id read from a variable is known only now, so the check of the record cannot cover it.
    // Without this second test a variable holding ReservedID would let an ordinary command reach a
    // switch of the runtime's own.
    if (base::Result<> allowed = SwitchIDAllowed(*target, args.Internal); !allowed) return base::Fail(allowed.error());
    if (base::Result<> set = variables.SetSwitchValue(*target, args.Value); !set) return base::Fail(set.error());
  } else if (args.IDType == "group") {
    // An unknown group falls through to the advance below, so the command succeeds without setting
    // anything.
    if (const data::VariableData* group = GroupOf(SwitchGroups(step), args.ID)) {
      for (const std::shared_ptr<data::VariableItem>& item : group->Items) {
        if (!item) continue;
        // The first item that fails ends the command, and the items set before it keep their new
        // value.
        if (base::Result<> set = variables.SetSwitchValue(item->ID, args.Value); !set) return base::Fail(set.error());
      }
    }
  } else if (base::Result<> set = variables.SetSwitchValue(args.ID, args.Value); !set) {
    return base::Fail(set.error());
  }
  return Move::Advance();
}

base::Result<Move> SetSelfSwitch(Step& step, const data::CommandArgsSetSelfSwitch& args) {
  // A self switch is addressed by the event this step runs for together with args.ID, so the
  // record holds just the second half of the key.
  if (base::Result<> set = step.Game().Variables.SetSelfSwitchValue(step.EventID(), args.ID, args.Value); !set) {
    return base::Fail(set.error());
  }
  return Move::Advance();
}

// Works out which variable or variables to write and leaves the value and the operator to the
// evaluator, which gets the whole args each time. The branches store their outcome in set, which
// is tested once at the end.
base::Result<Move> SetVariable(Step& step, const data::CommandArgsSetVariable& args) {
  if (base::Result<> allowed = VariableIDAllowed(args.ID, args.Internal); !allowed) return base::Fail(allowed.error());
  Evaluator& rules = step.Game().Rules;
  const world::Caller caller = step.Caller();
  // A default result means success. It stays that way when the group is unknown or has no items,
  // and the command then simply advances.
  base::Result<> set;
  if (args.IDType == "ref" || args.IDType == "local_ref") {
    base::Result<int64_t> target = ReferencedID(step, args.IDType, args.ID);
    if (!target) return base::Fail(target.error());
    // Same reason as in SetSwitch: the target comes from a variable at run time and has to pass
    // the limit on its own.
    if (base::Result<> allowed = VariableIDAllowed(*target, args.Internal); !allowed) {
      return base::Fail(allowed.error());
    }
    set = rules.SetVariable(step.Manager(), *target, args, caller);
  } else if (args.IDType == "local_val") {
    // Here args.ID is the index of a local variable and the target itself, unlike "local_ref",
    // where the local variable only holds the id of the number variable to write.
    set = rules.SetLocalVariable(step.Manager(), args.ID, args, caller);
  } else if (args.IDType == "group") {
    if (const data::VariableData* group = GroupOf(VariableGroups(step), args.ID)) {
      for (const std::shared_ptr<data::VariableItem>& item : group->Items) {
        if (!item) continue;
        // The break leaves only the loop; the failure is kept in set and reported below. The
        // evaluator is called anew for each item, so an operator such as "+" is applied to each
        // variable separately.
        if (set = rules.SetVariable(step.Manager(), item->ID, args, caller); !set) break;
      }
    }
  } else {
    set = rules.SetVariable(step.Manager(), args.ID, args, caller);
  }
  if (!set) return base::Fail(set.error());
  return Move::Advance();
}

// Clearing a single variable means writing 0 through the normal setter, whose failure ends the
// command.
base::Result<Move> ClearVariables(Step& step, const data::CommandArgsClearVariables& args) {
  VariableServices& variables = step.Game().Variables;
  return ClearByMode(
      args, VariableGroups(step), [&](int64_t id) { return variables.SetVariableValue(id, 0); },
      [&] { variables.ClearAllVariables(); });
}

// Switches are cleared by writing false; the modes and the choice of groups are those of
// ClearVariables.
base::Result<Move> ClearSwitches(Step& step, const data::CommandArgsClearVariables& args) {
  VariableServices& variables = step.Game().Variables;
  return ClearByMode(
      args, SwitchGroups(step), [&](int64_t id) { return variables.SetSwitchValue(id, false); },
      [&] { variables.ClearAllSwitches(); });
}

base::Result<Move> ClearSelfSwitches(Step& step) {
  step.Game().Variables.ClearAllSelfSwitches();
  return Move::Advance();
}

// Waits for the permanent data's save; its result moves the interpreter on.
base::Result<Move> SavePermanent(Step& step, const data::CommandArgsSavePermanent& args) {
  // The step is set to wait for this ID before the request goes out under the same ID, so the wait
  // is already in place whenever the result arrives. Keep this order.
  const int64_t requestID = step.Manager().GenerateRequestID();
  step.WaitForRequest(requestID);
  if (base::Result<> requested = step.Game().Game.RequestSavePermanentVariable(
          requestID, step.Manager(), args.PermanentVariableID, args.VariableID);
      !requested) {
    return base::Fail(requested.error());
  }
  // Unlike the other commands here, this one does not advance by itself, because the save is still
  // pending when the function returns.
  return Move::StopForTick();
}

// Runs as a set_variable command built on the spot: a constant assigned with "=", so the write
// takes the same path through the evaluator as SetVariable. The value is read from the scene
// manager directly, so there is no request to wait for and the command advances at once.
base::Result<Move> LoadPermanent(Step& step, const data::CommandArgsLoadPermanent& args) {
  data::CommandArgsSetVariable assign;
  assign.ID = args.VariableID;
  assign.Op = "=";
  assign.ValueType = data::SetVariableValueTypeConstant;
  assign.Value = step.Manager().PermanentVariableValue(args.PermanentVariableID);
  if (base::Result<> set = step.Game().Rules.SetVariable(step.Manager(), args.VariableID, assign, step.Caller());
      !set) {
    return base::Fail(set.error());
  }
  return Move::Advance();
}

}  // namespace command

namespace check {
namespace {

// The index of the variable an id is read from by the id type ("ref",
// "local_ref", and the local variable itself for "local_val"), or the
// target itself; a group is found when the command runs.
base::Result<> Target(std::string_view idType, int64_t id, base::Result<> (*own)(int64_t)) {
  // A "ref" id always names a number variable, even when the command sets a switch, so own is not
  // used for it. Only the remaining id types reach own, which callers choose as the switch or the
  // variable check.
  if (idType == "ref") return variables::CheckVariableID(id);
  if (idType == "local_ref" || idType == "local_val") return interpreter::CheckVariableIndex(id);
  if (idType == "group") return {};
  return own(id);
}

// Gives the alternative that args.Value holds if it is a T, and an error otherwise. On success the
// pointer is never null, but it points into args and must not outlive it.
template <class T>
base::Result<const T*> SourceOf(const data::CommandArgsSetVariable& args) {
  const T* held = std::get_if<T>(&args.Value);
  if (held == nullptr) {
    return base::Fail("gamestate: set_variable: the value does not fit valueType %d",
                      static_cast<int64_t>(args.ValueType));
  }
  return held;
}

// What a value source reads: the variables and switches it names, the
// kinds of its game values.
base::Result<> SetVariableSource(const data::CommandArgsSetVariable& args) {
  switch (args.ValueType) {
    case data::SetVariableValueTypeConstant:
    case data::SetVariableValueTypeVariable:
    case data::SetVariableValueTypeVariableRef:
    case data::SetVariableValueTypeArgVariable:
    case data::SetVariableValueTypeLocalVariable:
    case data::SetVariableValueTypeVariableLocalRef:
    case data::SetVariableValueTypeSwitch:
    case data::SetVariableValueTypeSwitchRef:
    case data::SetVariableValueTypeSwitchLocalRef: {
      // All the value types above keep a plain integer, so it is fetched once and the inner switch
      // decides what that integer means.
      base::Result<const int64_t*> held = SourceOf<int64_t>(args);
      if (!held) return base::Fail(held.error());
      const int64_t id = **held;
      switch (args.ValueType) {
        case data::SetVariableValueTypeConstant: return {};
        case data::SetVariableValueTypeVariable:
        case data::SetVariableValueTypeVariableRef:
        // A switch reference belongs here and not with the switches: its number is the variable in
        // which the switch's id is found at run time.
        case data::SetVariableValueTypeSwitchRef: return variables::CheckVariableID(id);
        case data::SetVariableValueTypeSwitch: return variables::CheckSwitchID(id);
        // What remains are the argument variable, the local variable and the two local references,
        // all of which index the interpreter's own variables.
        default: return interpreter::CheckVariableIndex(id);
      }
    }
    case data::SetVariableValueTypeRandom: {
      base::Result<const data::SetVariableValueRandom*> held = SourceOf<data::SetVariableValueRandom>(args);
      if (!held) return base::Fail(held.error());
      // Each bound carries its own value type, so one may be a constant while the other is read
      // from elsewhere; they are checked separately.
      if (base::Result<> checked = Value((*held)->BeginValueType, (*held)->Begin); !checked) return checked;
      return Value((*held)->EndValueType, (*held)->End);
    }
    case data::SetVariableValueTypeVariableRandom: {
      base::Result<const data::SetVariableValueVariableRandom*> held =
          SourceOf<data::SetVariableValueVariableRandom>(args);
      if (!held) return base::Fail(held.error());
      // Both bounds are ids of number variables here, not the bounds themselves.
      if (base::Result<> checked = variables::CheckVariableID((*held)->Begin); !checked) return checked;
      return variables::CheckVariableID((*held)->End);
    }
    case data::SetVariableValueTypeAnimation: {
      base::Result<const data::SetVariableAnimationArgs*> held = SourceOf<data::SetVariableAnimationArgs>(args);
      if (!held) return base::Fail(held.error());
      if (base::Result<> known = OneOf("animation value", (*held)->Type, {"play_state"}); !known) return known;
      return Value((*held)->IDValueType, (*held)->ID);
    }
    case data::SetVariableValueTypePicture: {
      base::Result<const data::SetVariablePictureArgs*> held = SourceOf<data::SetVariablePictureArgs>(args);
      if (!held) return base::Fail(held.error());
      if (base::Result<> known = OneOf("picture value", (*held)->Attr, {"x", "y", "orig_width", "orig_height"});
          !known) {
        return known;
      }
      return Value((*held)->IDValueType, (*held)->ID);
    }
    case data::SetVariableValueTypeCharacter: {
      base::Result<const data::SetVariableCharacterArgs*> held = SourceOf<data::SetVariableCharacterArgs>(args);
      if (!held) return base::Fail(held.error());
      if (base::Result<> known = OneOf(
              "character value", (*held)->Type,
              {"width", "height", "room_x", "room_y", "screen_x", "screen_y", "event_id", "pressed", "direction"});
          !known) {
        return known;
      }
      return Value((*held)->EventIDValueType, (*held)->EventID);
    }
    case data::SetVariableValueTypeItemGroup: {
      base::Result<const data::SetVariableItemGroupArgs*> held = SourceOf<data::SetVariableItemGroupArgs>(args);
      if (!held) return base::Fail(held.error());
      return OneOf("item group value", (*held)->Type, {"owned", "total"});
    }
    case data::SetVariableValueTypeTileTag: {
      base::Result<const data::SetVariableTileTag*> held = SourceOf<data::SetVariableTileTag>(args);
      if (!held) return base::Fail(held.error());
      // X and Y share a single value type, so both are checked by the same rule.
      if (base::Result<> checked = Value((*held)->ValueType, (*held)->X); !checked) return checked;
      return Value((*held)->ValueType, (*held)->Y);
    }
    case data::SetVariableValueTypeKeyState: {
      base::Result<const data::SetVariableKeyStateArgs*> held = SourceOf<data::SetVariableKeyStateArgs>(args);
      if (!held) return base::Fail(held.error());
      return {};
    }
    case data::SetVariableValueTypeTouchState: {
      base::Result<const data::SetVariableTouchStateArgs*> held = SourceOf<data::SetVariableTouchStateArgs>(args);
      if (!held) return base::Fail(held.error());
      return {};
    }
    case data::SetVariableValueTypeSystem: {
      base::Result<const data::SystemVariableType*> held = SourceOf<data::SystemVariableType>(args);
      if (!held) return base::Fail(held.error());
      return {};
    }
    case data::SetVariableValueTypeTable: {
      base::Result<const data::TableValueArgs*> held = SourceOf<data::TableValueArgs>(args);
      if (!held) return base::Fail(held.error());
      return Value((*held)->Type, (*held)->ID);
    }
    case data::SetVariableValueTypeAnimationEvent: {
      base::Result<const data::SetVariableAnimationEvent*> held = SourceOf<data::SetVariableAnimationEvent>(args);
      if (!held) return base::Fail(held.error());
      return {};
    }
  }
  return {};
}

// Accepts the same three modes as ClearByMode. The listed group ids are not looked at, since an id
// without a group just matches nothing when the command runs.
base::Result<> ClearMode(const data::CommandArgsClearVariables& args) {
  const std::string_view mode = args.Mode;
  if (mode == "all" || mode == "exclude" || mode == "include") return {};
  return base::Fail("gamestate: unexpected ClearVariableMode: %s", mode);
}

}  // namespace

// Follows the command's order: first the reserved limit on the recorded ID, then the range for its
// id type. The id behind a reference is left to the command.
base::Result<> SetSwitch(const CommandCheck&, const data::CommandArgsSetSwitch& args) {
  if (base::Result<> allowed = SwitchIDAllowed(args.ID, args.Internal); !allowed) return allowed;
  return Target(args.IDType, args.ID, &variables::CheckSwitchID);
}

// The event's id comes from the running step, so only the self switch's own ID can be checked from
// the record.
base::Result<> SetSelfSwitch(const CommandCheck&, const data::CommandArgsSetSelfSwitch& args) {
  return variables::CheckSelfSwitchID(args.ID);
}

// Goes from target to operator to source and reports the first problem found.
base::Result<> SetVariable(const CommandCheck&, const data::CommandArgsSetVariable& args) {
  if (base::Result<> allowed = VariableIDAllowed(args.ID, args.Internal); !allowed) return allowed;
  if (base::Result<> checked = Target(args.IDType, args.ID, &variables::CheckVariableID); !checked) return checked;
  if (base::Result<> known = OneOf("operator", args.Op, {"=", "+", "-", "*", "/", "%", "sqrt"}); !known) return known;
  return SetVariableSource(args);
}

base::Result<> ClearVariables(const CommandCheck&, const data::CommandArgsClearVariables& args) {
  return ClearMode(args);
}

base::Result<> ClearSwitches(const CommandCheck&, const data::CommandArgsClearVariables& args) {
  return ClearMode(args);
}

// VariableID is handed on as it stands, with no reference or group form, so the plain variable
// check is enough.
base::Result<> SavePermanent(const CommandCheck&, const data::CommandArgsSavePermanent& args) {
  return variables::CheckVariableID(args.VariableID);
}

base::Result<> LoadPermanent(const CommandCheck&, const data::CommandArgsLoadPermanent& args) {
  return variables::CheckVariableID(args.VariableID);
}

}  // namespace check
}  // namespace gamestate
