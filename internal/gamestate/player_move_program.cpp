// The player-move program (see player_move.h).
#include "base/fatal.h"
#include "internal/data/character_screen_args.h"
#include "internal/data/command_args_holder.h"
#include "internal/data/condition.h"
#include "internal/data/flow_args.h"
#include "internal/data/set_variable_args.h"
#include "internal/data/sound_share_character_args.h"
#include "internal/gamestate/player_move.h"
#include "internal/path/path.h"

namespace gamestate {
namespace {

// Shared by the label and by each jump to it, which must carry the same text.
constexpr std::string_view LabelPlayerMoved = "playerMoved";

// Wraps typed arguments into a command; Branches stays unset when none are given, so only
// conditional commands carry them.
template <class Args>
data::Command NewCommand(data::CommandName name, Args args, std::vector<data::CommandList> branches = {}) {
  data::Command command;
  command.Name = name;
  command.Args = data::MakeCommandArgs(std::move(args));
  if (!branches.empty()) command.Branches = data::CommandBranches(std::move(branches));
  return command;
}

// For commands that take no arguments, whose Args are left unset.
data::Command NewCommand(data::CommandName name) {
  data::Command command;
  command.Name = name;
  return command;
}

// Number variable `id` (an internal one) set to the source's value.
data::Command SetVariableCommand(int64_t id, data::SetVariableValueType type, data::SetVariableValue value) {
  data::CommandArgsSetVariable args;
  args.ID = id;
  args.IDType = "val";
  args.Op = "=";
  args.ValueType = type;
  args.Value = std::move(value);
  args.Internal = true;
  return NewCommand(data::CommandNameSetVariable, std::move(args));
}

data::Command SetVariableConstant(int64_t id, int64_t value) {
  return SetVariableCommand(id, data::SetVariableValueTypeConstant, value);
}

// Number variable `id` set to the running event's "room_x" or "room_y".
data::Command SetVariableOwnTile(int64_t id, std::string_view axis) {
  // Event 0 means the event running the program. The game runs it as the player, so this reads the
  // player's tile.
  data::SetVariableCharacterArgs character;
  character.Type = axis;
  character.EventID = 0;
  return SetVariableCommand(id, data::SetVariableValueTypeCharacter, character);
}

// A route of one command for the event (-1: the player), waited for.
data::Command WaitedRoute(int64_t eventID, data::Command step, bool skip = false) {
  // Waiting is what keeps the program in step with the walk: the commands after a route read
  // positions that are right only once it has finished. Only the walking steps pass skip, as the
  // check after each step deals with one that did not move the player.
  data::CommandArgsSetRoute args;
  args.EventID = eventID;
  args.Skip = skip;
  args.Wait = true;
  args.Internal = true;
  args.Commands.push_back(std::move(step));
  return NewCommand(data::CommandNameSetRoute, std::move(args));
}

data::Command SetSpeedCommand(data::Speed speed) {
  data::CommandArgsSetCharacterProperty args;
  args.Type = "speed";
  args.Value = speed;
  return NewCommand(data::CommandNameSetCharacterProperty, std::move(args));
}

data::Command TurnCommand(data::Dir dir) {
  data::CommandArgsTurnCharacter args;
  args.Value = dir;
  return NewCommand(data::CommandNameTurnCharacter, std::move(args));
}

// The player stands on a touch event.
data::Condition EventAtPlayer() {
  data::Condition condition;
  condition.Type = data::ConditionTypeSpecial;
  condition.ID = data::ConditionSpecialID(easymsgpack::Value());
  // The special condition is named by its value; its ID is an empty msgpack value.
  condition.Value = easymsgpack::Text("event_exists_at_player");
  return condition;
}

// Number variable `id` equals a constant, or another number variable.
data::Condition VariableIs(int64_t id, int64_t value, data::ConditionValueType type) {
  // The type decides how value is read. With the constant type, (4100, 0) asks whether variable
  // 4100 is 0; with the variable type, (4096, 4098) asks whether variables 4096 and 4098 are
  // equal.
  data::Condition condition;
  condition.Type = data::ConditionTypeVariable;
  condition.ID = id;
  condition.Comp = data::ConditionCompEqualTo;
  condition.ValueType = type;
  condition.Value = value;
  return condition;
}

// There is one branch and no else, so when the condition fails the program carries on with the
// next command.
data::Command IfCommand(data::Condition condition, data::CommandList branch) {
  data::CommandArgsIf args;
  args.Conditions.push_back(std::move(condition));
  return NewCommand(data::CommandNameIf, std::move(args), {std::move(branch)});
}

data::Command GotoPlayerMoved() {
  data::CommandArgsGoto args;
  args.Label = LabelPlayerMoved;
  return NewCommand(data::CommandNameGoto, std::move(args));
}

data::Command ReturnCommand() { return NewCommand(data::CommandNameReturn, data::CommandArgsReturn{}); }

data::CommandList Branch(data::Command command) {
  data::CommandList list;
  list.push_back(std::move(command));
  return list;
}

// The facing from the event towards the tile beside it where the route
// ends; the path search ends nowhere else.
data::Dir FacingTowards(const ReachedEvent& event, character::Point end) {
  // For an event at (4, 2) and a route ending at (3, 2), the rows match and 3 < 4, so it faces
  // left. When the player ends on the event itself, the event keeps its facing. An end that shares
  // neither row nor column, such as (3, 1), is fatal.
  const character::Point at = event.Position;
  if (at == end) return event.Dir;
  if (at.Y == end.Y) return end.X < at.X ? data::DirLeft : data::DirRight;
  if (at.X == end.X) return end.Y < at.Y ? data::DirUp : data::DirDown;
  base::Fatalf("gamestate: invalid positions: event: (%d, %d), player: (%d, %d)", at.X, at.Y, end.X, end.Y);
}

}  // namespace

// Builds a flat list with one label. Full walks run down to the label and stopped ones jump to it,
// so the clean-up after it is shared. With two step commands, no event and nothing replaced, the
// list has 3 + 13 + 6 = 22 commands.
data::CommandList PlayerMoveProgram(const PlayerMovePlan& plan) {
  data::CommandList program;
  auto add = [&program](data::Command command) { program.push_back(std::move(command)); };
  // An earlier program that called its event leaves this at 1, and AbortPlayerInterpreter would
  // then refuse to end the new walk.
  add(SetVariableConstant(SpecialVariableEventExecuting, 0));
  add(WaitedRoute(character::PlayerEventID, SetSpeedCommand(plan.PlayerSpeed)));
  // A move that replaces a running one may start on a touch event already.
  if (plan.ReplacesRunningMove) add(IfCommand(EventAtPlayer(), Branch(GotoPlayerMoved())));
  // A jump out of the steps leaves this at 0; only passing the last step reaches the 1 set before
  // the label.
  add(SetVariableConstant(SpecialVariableMoveCompleted, 0));
  data::CommandList steps = path::RouteCommandsToEventCommands(plan.Route);
  for (size_t i = 0; i < steps.size(); ++i) {
    // The tile is stored before and after the step, since comparing the two is how the program
    // learns whether the step worked.
    add(SetVariableOwnTile(SpecialVariableOldXID, "room_x"));
    add(SetVariableOwnTile(SpecialVariableOldYID, "room_y"));
    add(WaitedRoute(character::PlayerEventID, std::move(steps[i]), true));
    add(SetVariableOwnTile(SpecialVariableNewXID, "room_x"));
    add(SetVariableOwnTile(SpecialVariableNewYID, "room_y"));
    // Checked after each step, the last included, and before the comparison, so a touch event
    // stops the walk wherever it is met.
    add(IfCommand(EventAtPlayer(), Branch(GotoPlayerMoved())));
    // A step that did not move the player ends the walk.
    if (i + 1 < steps.size()) {
      // The two nested conditions act as an "and". From (3, 5) to (3, 4) x is equal but y differs,
      // so the walk goes on; only when both are equal does it jump. The last step has no such
      // check, so the walk counts as completed even if that step was blocked.
      add(IfCommand(VariableIs(SpecialVariableOldXID, SpecialVariableNewXID, data::ConditionValueTypeVariable),
             Branch(IfCommand(VariableIs(SpecialVariableOldYID, SpecialVariableNewYID, data::ConditionValueTypeVariable),
                    Branch(GotoPlayerMoved())))));
    }
  }
  add(SetVariableConstant(SpecialVariableMoveCompleted, 1));
  add(NewCommand(data::CommandNameLabel, data::CommandArgsLabel{easymsgpack::Text(LabelPlayerMoved)}));
  // The speed and the moving state are put back before an event is run, so neither a touched nor a
  // called event starts with the walking speed.
  add(WaitedRoute(character::PlayerEventID, SetSpeedCommand(plan.OrigSpeed)));
  add(NewCommand(data::CommandNameFinishPlayerMovingByUserInput));
  // Running the touched event ends the program, so the event the move headed for is not called as
  // well.
  data::CommandList touched = Branch(NewCommand(data::CommandNameExecEventHere));
  touched.push_back(ReturnCommand());
  add(IfCommand(EventAtPlayer(), std::move(touched)));
  // A walk that stopped short without touching anything ends here, before the target event is
  // turned or called.
  add(IfCommand(VariableIs(SpecialVariableMoveCompleted, 0, data::ConditionValueTypeConstant), Branch(ReturnCommand())));

  // An event with another trigger, or none at all, was only a place to walk to.
  if (!plan.Event || (plan.Event->Trigger != "player" && plan.Event->Trigger != "action")) return program;
  const ReachedEvent& event = *plan.Event;
  if (!event.DirFix) {
    add(WaitedRoute(event.ID, TurnCommand(FacingTowards(event, plan.End))));
    // Cleared after the program's own turn and before the call, so the check at the end concerns
    // the call alone.
    add(SetVariableConstant(SpecialVariableEventMoved, 0));
  }
  // From here on AbortPlayerInterpreter leaves the program alone. Nothing below sets this back to
  // 0; the next program does so first.
  add(SetVariableConstant(SpecialVariableEventExecuting, 1));
  data::CommandArgsCallEvent call;
  call.EventID = event.ID;
  call.PageIndex = event.PageIndex;
  add(NewCommand(data::CommandNameCallEvent, std::move(call)));
  // The event turns back unless it moved itself.
  if (!event.DirFix) {
    // event.Dir is the facing recorded when the plan was made, before the turn above. An event
    // with a fixed direction was never turned and needs no turning back.
    add(IfCommand(VariableIs(SpecialVariableEventMoved, 0, data::ConditionValueTypeConstant),
           Branch(WaitedRoute(event.ID, TurnCommand(event.Dir)))));
  }
  return program;
}

}  // namespace gamestate
