// Tests, benchmarks and fuzzing only: command trees built in code, and a
// game whose answers the test sets.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "internal/commanditerator/commanditerator.h"
#include "internal/data/command_args_holder.h"
#include "internal/data/flow_args.h"
#include "internal/world/scripted_test_util.h"

namespace commanditerator::itertest {

using data::CommandList;

inline data::Command Make(data::CommandName name, std::vector<CommandList> branches = {}) {
  data::Command command;
  command.Name = name;
  command.Branches = std::move(branches);
  return command;
}
template <class Args>
data::Command Make(data::CommandName name, Args args, std::vector<CommandList> branches = {}) {
  data::Command command = Make(name, std::move(branches));
  command.Args = data::MakeCommandArgs(std::move(args));
  return command;
}
// A null command: a branch's nil, which does nothing.
inline data::Command Null() { return data::Command::Null(); }

// A label: the executable step the tests follow by its name.
inline data::Command Label(std::string name) {
  return Make(data::CommandNameLabel, data::CommandArgsLabel{std::move(name)});
}
inline data::Command If(std::vector<CommandList> branches) {
  return Make(data::CommandNameIf, data::CommandArgsIf{}, std::move(branches));
}
inline data::Command Goto(std::string label) {
  return Make(data::CommandNameGoto, data::CommandArgsGoto{std::move(label)});
}
inline data::Command Break() { return Make(data::CommandNameBreak); }
inline data::Command Continue() { return Make(data::CommandNameContinue); }
inline data::Command Loop(data::CommandArgsLoop args, CommandList body) {
  return Make(data::CommandNameLoop, std::move(args), {std::move(body)});
}
// A condition loop tests one condition a pass (the game's next answer).
inline data::CommandArgsLoop LoopOf(std::string type) {
  data::CommandArgsLoop args;
  args.Type = std::move(type);
  if (args.Type == "condition") args.Conditions.emplace_back();
  return args;
}
// A range loop that counts into game variable 7.
inline data::CommandArgsLoop Range(int start, int end, int delta, bool endIncluded) {
  data::CommandArgsLoop args = LoopOf("range");
  args.Start = start;
  args.End = end;
  args.Delta = delta;
  args.EndIncluded = endIncluded;
  args.CurrentValueType = "variable";
  args.Current = 7;
  return args;
}

inline std::shared_ptr<const CommandList> Tree(CommandList commands) {
  return std::make_shared<const CommandList>(std::move(commands));
}

// The shared scripted game as the loops see it, for interpreter 5 of event 3
// on map 1, room 2: game variables by id (7 is the range loops' variable),
// record ids by table and condition answers (false when none are left).
class FakeGame : public world::testutil::ScriptedGame {
 public:
  operator Context() { return {*this, *this, *this, *this, *this, world::Caller{1, 2, 3, 5}}; }
};

// Runs the iterator as an interpreter would: a label is recorded by its name
// (with the value of variable 7 when `withVariable`), an if enters its
// first branch, anything else advances. At most `limit` commands.
inline std::vector<std::string> Follow(CommandIterator& it, FakeGame& game, bool withVariable = false,
                                    int limit = 1000) {
  std::vector<std::string> seen;
  while (!it.IsTerminated() && limit-- > 0) {
    const data::Command& command = it.Command();
    base::Result<> moved;
    if (command.Name == data::CommandNameIf) {
      seen.push_back("if");
      moved = it.Choose(0, game);
    } else {
      std::string name = "?";
      if (const auto* label = command.Args ? command.Args->As<data::CommandArgsLabel>() : nullptr) name = label->Name;
      if (withVariable) name += "=" + std::to_string(game.Variables[7]);
      seen.push_back(name);
      moved = it.Advance(game);
    }
    if (!moved) {
      seen.push_back("error: " + moved.error().String());
      break;
    }
  }
  return seen;
}

}  // namespace commanditerator::itertest
