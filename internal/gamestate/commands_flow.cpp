// Flow, calls and waits: nop, memo, if, group, label, the iterator's own
// commands, the calls of events, common events and hints, return,
// erase_event, wait, wait_if, and the two commands of the player's walking
// program; the checks of their records for a saved game.
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/character/character.h"
#include "internal/data/flow_args.h"
#include "internal/data/project.h"
#include "internal/gamestate/command_check.h"
#include "internal/gamestate/command_step.h"
#include "internal/gamestate/commands.h"
#include "internal/gamestate/services.h"
#include "internal/hints/hints.h"
#include "internal/interpreter/services.h"
#include "internal/interpreter/variables.h"
#include "internal/messagesyntax/messagesyntax.h"
#include "internal/scene/scene_manager.h"
#include "internal/world/saved_references.h"

namespace gamestate::command {
namespace {

// A list inside a record of the project, shared with the record.
template <class Record>
std::shared_ptr<const data::CommandList> ListOf(const std::shared_ptr<Record>& record) {
  return std::shared_ptr<const data::CommandList>(record, &record->Commands);
}

// A blocking call waits until the called interpreter has finished or the
// map no longer holds it.
Move WaitForCalled(Step& step) {
  const InterpreterState called = step.Game().Map.IsInterpreterTerminated(step.WaitingInterpreterID());
  if (called.Found && !called.Terminated) return Move::StopForTick();
  step.WaitingCommand() = false;
  step.WaitingInterpreterID() = 0;
  return Move::Advance();
}

// Runs `commands` by the call type: on an interpreter of the main set that
// the caller waits for ("blocking_main", page -1), on one of the parallel
// set ("nonblocking_new", page -1), or as the caller's sub, which hands its
// return values back.
base::Result<Move> Call(Step& step, std::string_view callType, int64_t eventID, int64_t pageIndex,
                        std::shared_ptr<const data::CommandList> commands, const std::vector<data::CallEventArg>& args,
                        const std::vector<data::ReturnVariable>& returns) {
  const bool blocking = callType == "blocking_main";
  const bool parallel = callType == "nonblocking_new";
  if (parallel && !returns.empty()) return base::Fail("gamestate: a non-blocking calling cannot take returning variables");
  Services& game = step.Game();
  auto created = interpreter::CreateCallEventArgs(game.Values, step.Interpreters(), step.ID(), args, returns);
  if (!created) return base::Fail(created.error());
  auto& [callee, returnVariables] = *created;
  if (!blocking && !parallel) {
    return Move::CallSub({0, 0, eventID, pageIndex, std::move(commands), std::move(callee), std::move(returnVariables)});
  }
  base::Result<std::unique_ptr<InterpreterInterface>> spawned =
      step.Spawn({0, 0, eventID, -1, std::move(commands), std::move(callee), {}});
  if (!spawned) return base::Fail(spawned.error());
  if (parallel) {
    if (base::Result<> added = game.Map.AddParallelInterpreter(*std::move(spawned)); !added) {
      return base::Fail(added.error());
    }
    return Move::Advance();
  }
  const InterpreterID called = (*spawned)->ID();
  if (base::Result<> added = game.Map.AddInterpreter(*std::move(spawned)); !added) return base::Fail(added.error());
  step.WaitingCommand() = true;
  step.WaitingInterpreterID() = called;
  return Move::StopForTick();
}

}  // namespace

base::Result<Move> Nop(Step&) { return Move::Advance(); }

base::Result<Move> Memo(Step& step, const data::CommandArgsMemo& args) {
  if (args.Log) {
    Services& game = step.Game();
    const messagesyntax::Parser parser =
        messagesyntax::NewParser(game.Values, step.Interpreters(), step.Project(), step.ID());
    game.Log.Log(parser.ParseMessageSyntax(args.Content).Text);
  }
  return Move::Advance();
}

base::Result<Move> If(Step& step, const data::CommandArgsIf& args) {
  base::Result<bool> met = step.MeetsConditions(args.Conditions, args.MatchType);
  if (!met) return base::Fail(met.error());
  if (*met) return Move::Choose(0);
  return step.Command().Branches.size() >= 2 ? Move::Choose(1) : Move::Advance();
}

// The iterator carries out loops, break, continue and goto as it moves:
// one at the cursor is a broken list.
base::Result<Move> Loop(Step&, const data::CommandArgsLoop&) { return base::Fail("gamestate: unexpected loop command"); }
base::Result<Move> Break(Step&) { return base::Fail("gamestate: unexpected break command"); }
base::Result<Move> Continue(Step&) { return base::Fail("gamestate: unexpected continue command"); }
base::Result<Move> Goto(Step&, const data::CommandArgsGoto& args) {
  return base::Fail("gamestate: unexpected goto command: %s", std::string_view(args.Label));
}

base::Result<Move> Group(Step&, const data::CommandArgsGroup&) { return Move::Choose(0); }

base::Result<Move> Label(Step&, const data::CommandArgsLabel&) { return Move::Advance(); }

base::Result<Move> CallEvent(Step& step, const data::CommandArgsCallEvent& args) {
  Services& game = step.Game();
  if (!game.Map.IsCurrentRoom(step.MapID(), step.RoomID())) return Move::Advance();
  if (step.WaitingCommand()) return WaitForCalled(step);
  base::Result<int64_t> eventID = step.Value(args.EventIDValueType, args.EventID);
  if (!eventID) return base::Fail(eventID.error());
  const int64_t target = *eventID == 0 ? step.EventID() : *eventID;
  base::Result<int64_t> page = step.Value(args.PageIndexValueType, args.PageIndex);
  if (!page) return base::Fail(page.error());
  // A page number held in a variable counts from 1.
  const int64_t pageIndex = args.PageIndexValueType == data::ValueTypeConstant
                                ? *page
                                : static_cast<int64_t>(static_cast<uint64_t>(*page) - 1);
  for (const std::shared_ptr<data::Event>& event : game.Map.CurrentEvents()) {
    if (!event || event->ID() != target) continue;
    const std::vector<std::shared_ptr<data::Page>>& pages = event->Pages();
    if (pageIndex < 0 || pageIndex >= static_cast<int64_t>(pages.size()) || !pages[static_cast<size_t>(pageIndex)]) {
      return base::Fail("gamestate: call_event: event %d has no page %d", target, pageIndex);
    }
    return Call(step, args.CallType, target, pageIndex, ListOf(pages[static_cast<size_t>(pageIndex)]), args.Args,
                args.Returns);
  }
  return Move::Advance();
}

base::Result<Move> CallCommonEvent(Step& step, const data::CommandArgsCallCommonEvent& args) {
  if (step.WaitingCommand()) return WaitForCalled(step);
  for (const std::shared_ptr<data::CommonEvent>& common : step.Project().CommonEvents) {
    if (!common || common->ID != args.EventID) continue;
    return Call(step, args.CallType, step.EventID(), -1, ListOf(common), args.Args, args.Returns);
  }
  return base::Fail("invalid common event ID: %d", args.EventID);
}

base::Result<Move> Return(Step& step, const data::CommandArgsReturn* args) {
  if (args != nullptr) {
    std::vector<int64_t> values;
    values.reserve(args->Values.size());
    for (const data::ReturnValue& value : args->Values) {
      base::Result<int64_t> number = step.Value(value.ValueType, value.Value);
      if (!number) return base::Fail(number.error());
      values.push_back(*number);
    }
    step.SetReturnValues(std::move(values));
  }
  step.Terminate();
  return Move::StepAgain();
}

base::Result<Move> EraseEvent(Step& step) {
  step.Terminate();
  if (character::Character* own = step.Game().Map.Character(step.MapID(), step.RoomID(), step.EventID())) {
    own->Erase();
  }
  return Move::StepAgain();
}

// A countdown: a wait of n ticks moves on in the n-th tick after the tick of
// the command; 0 or less moves on at once.
base::Result<Move> Wait(Step& step, const data::CommandArgsWait& args) {
  base::Result<int64_t> time = step.Value(args.TimeValueType, args.Time);
  if (!time) return base::Fail(time.error());
  int64_t& count = step.WaitingCount();
  if (count == 0) count = *time == std::numeric_limits<int64_t>::max() ? *time : *time + 1;
  --count;
  if (count > 0) return Move::StopForTick();
  count = 0;
  return Move::Advance();
}

base::Result<Move> WaitIf(Step& step, const data::CommandArgsWaitIf& args) {
  base::Result<bool> met = step.MeetsConditions(args.Conditions, args.MatchType);
  if (!met) return base::Fail(met.error());
  return *met ? Move::StopForTick() : Move::Advance();
}

base::Result<Move> ShowHint(Step& step) {
  hints::Hints& hints = step.Game().Inventory.Hints();
  const int64_t id = hints.ActiveHintID();
  // Without an active hint nothing is marked read (-1 is no hint).
  if (id != -1) hints.ReadHint(id);
  step.Manager().RequestSendAnalytics("show_hint", std::to_string(id));
  for (const std::shared_ptr<data::Hint>& hint : step.Project().Hints) {
    if (!hint || hint->ID != id) continue;
    return Move::CallSub({0, 0, step.EventID(), step.PageIndex(), ListOf(hint), nullptr, {}});
  }
  return Move::Advance();
}

base::Result<Move> FinishPlayerMovingByUserInput(Step& step) {
  step.Game().Map.FinishPlayerMovingByUserInput();
  return Move::Advance();
}

// Runs the page of the event with the player trigger on the player's tile.
base::Result<Move> ExecEventHere(Step& step) {
  std::optional<TileEvent> here = step.Game().Map.ExecutableEventAtPlayer(1);
  if (!here) return Move::Advance();
  if (!here->Page.Page) return base::Fail("gamestate: no page was found at data.CommandNameExecEventHere");
  std::shared_ptr<const data::CommandList> commands(here->Page.Page, &here->Page.Page->Commands);
  return Move::CallSub({0, 0, here->Character->EventID(), here->Page.Index, std::move(commands), nullptr, {}});
}

}  // namespace gamestate::command

namespace gamestate::check {
namespace {

// What a call hands its callee (the arguments of the kinds a callee
// takes) and where its returned values go.
base::Result<> CallArgs(std::string_view callType, const std::vector<data::CallEventArg>& args,
                        const std::vector<data::ReturnVariable>& returns) {
  if (callType == "nonblocking_new" && !returns.empty()) {
    return base::Fail("gamestate: a non-blocking calling cannot take returning variables");
  }
  for (size_t i = 0; i < args.size(); ++i) {
    const data::CallEventArg& arg = args[i];
    // An argument for no slot is passed over, whatever its kind.
    if (arg.ArgID < 0 || arg.ArgID >= interpreter::MaxVariableIndex) continue;
    base::Result<> checked = OneOf("argument type", arg.ArgType, {"number", "string", "localized_string"});
    if (checked && arg.ArgType == "number") {
      if (const int64_t* value = std::get_if<int64_t>(&arg.Value)) checked = Value(arg.ValueType, *value);
    }
    if (!checked) return base::Fail("argument %d: %w", static_cast<int64_t>(i), checked.error());
  }
  return ReturnPlaces(returns);
}

}  // namespace

base::Result<> If(const CommandCheck&, const data::CommandArgsIf& args) {
  return Conditions(args.Conditions, args.MatchType);
}

// The iterator starts and continues a loop itself: a range's fixed bounds
// and step, the place of its running value, its conditions.
base::Result<> Loop(const CommandCheck&, const data::CommandArgsLoop& args) {
  const std::string_view type = args.Type;
  if (type == "condition") return Conditions(args.Conditions, args.MatchType);
  if (type == "table") return ReturnPlace(args.CurrentValueType, args.Current);
  if (type != "range") return {};
  if (base::Result<> checked = Value(args.StartValueType, args.Start); !checked) return checked;
  if (base::Result<> checked = Value(args.EndValueType, args.End); !checked) return checked;
  if (args.Delta == 0) return base::Fail("commanditerator: delta should not be zero");
  if (args.StartValueType == data::ValueTypeConstant && args.EndValueType == data::ValueTypeConstant) {
    if (args.Delta > 0 && args.End < args.Start) {
      return base::Fail(
          "commanditerator: delta is positive but the start value is larger than the end value: "
          "start=%d end=%d",
          args.Start, args.End);
    }
    if (args.Delta < 0 && args.Start < args.End) {
      return base::Fail(
          "commanditerator: delta is negative but the start value is smaller than the end value: "
          "start=%d end=%d",
          args.Start, args.End);
    }
  }
  return ReturnPlace(args.CurrentValueType, args.Current);
}

// A fixed event of the interpreter's room has the fixed page (an event the
// room does not hold is not called).
base::Result<> CallEvent(const CommandCheck& check, const data::CommandArgsCallEvent& args) {
  if (base::Result<> checked = Value(args.EventIDValueType, args.EventID); !checked) return checked;
  if (base::Result<> checked = Value(args.PageIndexValueType, args.PageIndex); !checked) return checked;
  if (args.EventIDValueType == data::ValueTypeConstant && args.PageIndexValueType == data::ValueTypeConstant) {
    const int64_t eventID = args.EventID == 0 ? check.EventID : args.EventID;
    const std::optional<int64_t> pages = check.Refs.EventPages(check.MapID, check.RoomID, eventID);
    if (pages && (args.PageIndex < 0 || args.PageIndex >= *pages)) {
      return base::Fail("gamestate: call_event: event %d has no page %d", eventID, args.PageIndex);
    }
  }
  return CallArgs(args.CallType, args.Args, args.Returns);
}

base::Result<> CallCommonEvent(const CommandCheck& check, const data::CommandArgsCallCommonEvent& args) {
  if (!check.Refs.CommonEventExists(args.EventID)) return base::Fail("invalid common event ID: %d", args.EventID);
  return CallArgs(args.CallType, args.Args, args.Returns);
}

base::Result<> Return(const CommandCheck&, const data::CommandArgsReturn& args) {
  for (size_t i = 0; i < args.Values.size(); ++i) {
    if (base::Result<> checked = Value(args.Values[i].ValueType, args.Values[i].Value); !checked) {
      return base::Fail("value %d: %w", static_cast<int64_t>(i), checked.error());
    }
  }
  return {};
}

base::Result<> Wait(const CommandCheck&, const data::CommandArgsWait& args) {
  return Value(args.TimeValueType, args.Time);
}

base::Result<> WaitIf(const CommandCheck&, const data::CommandArgsWaitIf& args) {
  return Conditions(args.Conditions, args.MatchType);
}

}  // namespace gamestate::check
