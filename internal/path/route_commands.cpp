/*
 * Converts a route into event commands, one for each step and in the same order. Turn decides
 * whether a step becomes a turn or a move command, and Dir gives the direction that either kind
 * carries.
 */
#include "base/fatal.h"
#include "internal/data/character_screen_args.h"
#include "internal/data/command_args_holder.h"
#include "internal/path/path.h"

namespace path {

data::Dir Dir(RouteCommand command) {
  switch (command) {
    case RouteCommandMoveUp:
    case RouteCommandTurnUp: return data::DirUp;
    case RouteCommandMoveUpRight: return data::DirUpRight;
    case RouteCommandMoveRight:
    case RouteCommandTurnRight: return data::DirRight;
    case RouteCommandMoveDownRight: return data::DirDownRight;
    case RouteCommandMoveDown:
    case RouteCommandTurnDown: return data::DirDown;
    case RouteCommandMoveDownLeft: return data::DirDownLeft;
    case RouteCommandMoveLeft:
    case RouteCommandTurnLeft: return data::DirLeft;
    case RouteCommandMoveUpLeft: return data::DirUpLeft;
  }
  base::Fatalf("path: invalid command: %d at RouteCommandsToEventCommands", static_cast<int>(command));
}

// A range test: it holds only while the turn values stand together in the enum, from TurnUp to
// TurnLeft, with no move value between them.
bool Turn(RouteCommand command) { return command >= RouteCommandTurnUp && command <= RouteCommandTurnLeft; }

data::CommandList RouteCommandsToEventCommands(const std::vector<RouteCommand>& route) {
  data::CommandList commands;
  commands.reserve(route.size());
  for (RouteCommand step : route) {
    data::Command& command = commands.emplace_back();
    if (Turn(step)) {
      data::CommandArgsTurnCharacter args;
      args.Type = "direction";
      args.ValueType = data::ValueTypeConstant;
      args.Value = Dir(step);
      command.Name = data::CommandNameTurnCharacter;
      command.Args = data::MakeCommandArgs(std::move(args));
    } else {
      data::CommandArgsMoveCharacter args;
      args.Type = "direction";
      args.Dir = Dir(step);
      // A run of equal steps is not merged into one longer move, so the list keeps the route's
      // length and indices.
      args.Distance = 1;
      command.Name = data::CommandNameMoveCharacter;
      command.Args = data::MakeCommandArgs(std::move(args));
    }
  }
  return commands;
}

}  // namespace path
