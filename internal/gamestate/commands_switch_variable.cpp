// Switches, self switches, number variables and the permanent values. Ids
// of the runtime's own (variables::ReservedID and up) are refused unless the
// command is marked internal, also where the id comes from a variable or a
// local variable ("ref", "local_ref").
#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

#include "internal/data/project.h"
#include "internal/data/set_variable_args.h"
#include "internal/data/switch_permanent_args.h"
#include "internal/gamestate/command_step.h"
#include "internal/gamestate/commands.h"
#include "internal/gamestate/evaluator.h"
#include "internal/gamestate/services.h"
#include "internal/scene/scene_manager.h"
#include "internal/variables/variables.h"

namespace gamestate::command {
namespace {

base::Result<> SwitchIDAllowed(int64_t id, bool internal) {
  if (id >= variables::ReservedID && !internal) {
    return base::Fail("gamestate: the switch ID (%d) must be < %d", id, variables::ReservedID);
  }
  return {};
}

base::Result<> VariableIDAllowed(int64_t id, bool internal) {
  if (id >= variables::ReservedID && !internal) {
    return base::Fail("gamestate: the variable ID (%d) must be < %d", id, variables::ReservedID);
  }
  return {};
}

// The id held in number variable `id` ("ref") or in the interpreter's local
// variable `id` ("local_ref").
base::Result<int64_t> ReferencedID(Step& step, std::string_view idType, int64_t id) {
  if (idType == "ref") return step.Game().Variables.VariableValue(id);
  return step.Interpreters().LocalNumberVariableValue(step.ID(), id);
}

using Groups = std::vector<std::shared_ptr<data::VariableData>>;

// The project's switch or variable groups; null without a system record.
const Groups* SwitchGroups(Step& step) {
  const data::Game& project = step.Project();
  return project.System ? &project.System->Switches : nullptr;
}

const Groups* VariableGroups(Step& step) {
  const data::Game& project = step.Project();
  return project.System ? &project.System->Variables : nullptr;
}

// The group with that id; null for none (the command then changes nothing).
const data::VariableData* GroupOf(const Groups* groups, int64_t id) {
  if (groups == nullptr) return nullptr;
  for (const std::shared_ptr<data::VariableData>& group : *groups) {
    if (group && group->ID == id) return group.get();
  }
  return nullptr;
}

// Every item of the groups whose id is (include) or is not (exclude) among
// `ids`, in order, through `clear`; the first failure ends it.
template <class Clear>
base::Result<> ClearGroups(const Groups* groups, const std::vector<int64_t>& ids, bool include, Clear clear) {
  if (groups == nullptr) return {};
  for (const std::shared_ptr<data::VariableData>& group : *groups) {
    if (!group || (std::find(ids.begin(), ids.end(), group->ID) != ids.end()) != include) continue;
    for (const std::shared_ptr<data::VariableItem>& item : group->Items) {
      if (!item) continue;
      if (base::Result<> cleared = clear(item->ID); !cleared) return cleared;
    }
  }
  return {};
}

template <class Clear, class ClearAll>
base::Result<Move> ClearByMode(const data::CommandArgsClearVariables& args, const Groups* groups, Clear clear,
                               ClearAll clearAll) {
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

base::Result<Move> SetSwitch(Step& step, const data::CommandArgsSetSwitch& args) {
  if (base::Result<> allowed = SwitchIDAllowed(args.ID, args.Internal); !allowed) return base::Fail(allowed.error());
  VariableServices& variables = step.Game().Variables;
  if (args.IDType == "ref" || args.IDType == "local_ref") {
    base::Result<int64_t> target = ReferencedID(step, args.IDType, args.ID);
    if (!target) return base::Fail(target.error());
    if (base::Result<> allowed = SwitchIDAllowed(*target, args.Internal); !allowed) return base::Fail(allowed.error());
    if (base::Result<> set = variables.SetSwitchValue(*target, args.Value); !set) return base::Fail(set.error());
  } else if (args.IDType == "group") {
    if (const data::VariableData* group = GroupOf(SwitchGroups(step), args.ID)) {
      for (const std::shared_ptr<data::VariableItem>& item : group->Items) {
        if (!item) continue;
        if (base::Result<> set = variables.SetSwitchValue(item->ID, args.Value); !set) return base::Fail(set.error());
      }
    }
  } else if (base::Result<> set = variables.SetSwitchValue(args.ID, args.Value); !set) {
    return base::Fail(set.error());
  }
  return Move::Advance();
}

base::Result<Move> SetSelfSwitch(Step& step, const data::CommandArgsSetSelfSwitch& args) {
  if (base::Result<> set = step.Game().Variables.SetSelfSwitchValue(step.EventID(), args.ID, args.Value); !set) {
    return base::Fail(set.error());
  }
  return Move::Advance();
}

base::Result<Move> SetVariable(Step& step, const data::CommandArgsSetVariable& args) {
  if (base::Result<> allowed = VariableIDAllowed(args.ID, args.Internal); !allowed) return base::Fail(allowed.error());
  Evaluator& rules = step.Game().Rules;
  const world::Caller caller = step.Caller();
  base::Result<> set;
  if (args.IDType == "ref" || args.IDType == "local_ref") {
    base::Result<int64_t> target = ReferencedID(step, args.IDType, args.ID);
    if (!target) return base::Fail(target.error());
    if (base::Result<> allowed = VariableIDAllowed(*target, args.Internal); !allowed) {
      return base::Fail(allowed.error());
    }
    set = rules.SetVariable(step.Manager(), *target, args, caller);
  } else if (args.IDType == "local_val") {
    set = rules.SetLocalVariable(step.Manager(), args.ID, args, caller);
  } else if (args.IDType == "group") {
    if (const data::VariableData* group = GroupOf(VariableGroups(step), args.ID)) {
      for (const std::shared_ptr<data::VariableItem>& item : group->Items) {
        if (!item) continue;
        if (set = rules.SetVariable(step.Manager(), item->ID, args, caller); !set) break;
      }
    }
  } else {
    set = rules.SetVariable(step.Manager(), args.ID, args, caller);
  }
  if (!set) return base::Fail(set.error());
  return Move::Advance();
}

base::Result<Move> ClearVariables(Step& step, const data::CommandArgsClearVariables& args) {
  VariableServices& variables = step.Game().Variables;
  return ClearByMode(
      args, VariableGroups(step), [&](int64_t id) { return variables.SetVariableValue(id, 0); },
      [&] { variables.ClearAllVariables(); });
}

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
  const int64_t requestID = step.Manager().GenerateRequestID();
  step.WaitForRequest(requestID);
  if (base::Result<> requested = step.Game().Game.RequestSavePermanentVariable(
          requestID, step.Manager(), args.PermanentVariableID, args.VariableID);
      !requested) {
    return base::Fail(requested.error());
  }
  return Move::StopForTick();
}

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

}  // namespace gamestate::command
