// Tests, benchmarks and fuzzing only: command trees built in code, and a
// game whose answers the test sets.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "internal/commanditerator/commanditerator.h"
#include "internal/data/command_args_holder.h"
#include "internal/data/flow_args.h"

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
inline data::CommandArgsLoop LoopOf(std::string type) {
  data::CommandArgsLoop args;
  args.Type = std::move(type);
  return args;
}
// A range loop that counts into game variable 7.
inline data::CommandArgsLoop Range(int start, int end, int delta, bool end_included) {
  data::CommandArgsLoop args = LoopOf("range");
  args.Start = start;
  args.End = end;
  args.Delta = delta;
  args.EndIncluded = end_included;
  args.CurrentValueType = "variable";
  args.Current = 7;
  return args;
}

inline std::shared_ptr<const CommandList> Tree(CommandList commands) {
  return std::make_shared<const CommandList>(std::move(commands));
}

class FakeGame : public GameState {
 public:
  std::map<int64_t, int64_t> variables;           // game variables by id
  std::map<std::string, std::vector<int64_t>> tables;  // record ids by table
  std::deque<bool> conditions;                    // the next answers; false when none are left

  base::Result<bool> MeetsCondition(const std::vector<data::Condition>&, std::string_view) override {
    if (conditions.empty()) return false;
    const bool answer = conditions.front();
    conditions.pop_front();
    return answer;
  }
  void SetValueByReturnVariableType(std::string_view type, int64_t id, int64_t value) override {
    if (type == "variable") variables[id] = value;
  }
  base::Result<int64_t> TableRecordID(std::string_view table, int64_t index) override {
    auto it = tables.find(std::string(table));
    if (it == tables.end() || index < 0 || index >= static_cast<int64_t>(it->second.size())) {
      return base::Fail("data: no record %d in table %s", index, table);
    }
    return it->second[static_cast<size_t>(index)];
  }
  int64_t TableRecordsCount(std::string_view table) override {
    auto it = tables.find(std::string(table));
    return it == tables.end() ? 0 : static_cast<int64_t>(it->second.size());
  }
  int64_t ValueByValueType(data::ValueType type, int64_t value) override {
    return type == data::ValueTypeVariable ? variables[value] : value;
  }
};

// Runs the iterator as an interpreter would: a label is recorded by its name
// (with the value of variable 7 when `with_variable`), an if enters its
// first branch, anything else advances. At most `limit` commands.
inline std::vector<std::string> Follow(CommandIterator& it, FakeGame& game, bool with_variable = false,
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
      if (with_variable) name += "=" + std::to_string(game.variables[7]);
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
