// The interpreter end to end: a data folder written here by the project's
// own writer, whose auto page computes a table of results with every
// operator of set_variable, range, condition and infinite loops, lists,
// calls of a common event and of another event's page with arguments and
// return values, run by the real game with the game's interpreter pool in
// the headless tick runner, and resumed from a game saved halfway. The test
// computes the results on its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/child_process.h"

#include "internal/data/command.h"
#include "internal/data/flow_args.h"
#include "internal/data/list_args.h"
#include "internal/data/switch_permanent_args.h"
#include "internal/easymsgpack/reader.h"
#include "internal/gamestate/interpreter_pool.h"
#include "internal/gamestate/interpreter_test_util.h"
#include "internal/gamestate/project_test_util.h"
#include "tools/tickrunner/data_folder_test_util.h"
#include "tools/tickrunner/tickrunner.h"

namespace tools::tickrunner {
namespace {

using gamestate::testutil::Command;
using gamestate::testutil::Object;
using gamestate::testutil::V;

constexpr int64_t Passes = 6;

data::Command Set(int64_t id, std::string op, data::SetVariableValueType type, int64_t value,
                  std::string idType = "") {
  data::CommandArgsSetVariable args;
  args.ID = id;
  args.IDType = std::move(idType);
  args.Op = std::move(op);
  args.ValueType = type;
  args.Value = value;
  return Command(data::CommandNameSetVariable, std::move(args));
}
data::Command SetConstant(int64_t id, std::string op, int64_t value) {
  return Set(id, std::move(op), data::SetVariableValueTypeConstant, value);
}
data::Command SetFromVariable(int64_t id, std::string op, int64_t source) {
  return Set(id, std::move(op), data::SetVariableValueTypeVariable, source);
}

data::Condition Compare(int64_t variable, data::ConditionComp comp, int64_t value) {
  data::Condition condition = gamestate::testutil::VariableIs(variable, value);
  condition.Comp = comp;
  return condition;
}

data::CallEventArg NumberArg(int64_t index, data::ValueType type, int64_t value) {
  data::CallEventArg arg;
  arg.ArgType = "number";
  arg.ArgID = index;
  arg.ValueType = type;
  arg.Value = value;
  return arg;
}

data::Command ReturnLocal0() {
  data::CommandArgsReturn values;
  values.Values = {{data::ValueTypeLocalVariable, 0}};
  return Command(data::CommandNameReturn, values);
}

data::ListArgs Entry(std::string key, int64_t variable) { return {std::move(key), data::ValueTypeVariable, variable}; }

// The auto page of event 1.
data::CommandList Program() {
  data::CommandArgsLoop range;
  range.Type = "range";
  range.Start = 1;
  range.End = Passes;
  range.EndIncluded = true;
  range.Delta = 1;
  range.CurrentValueType = "variable";
  range.Current = 1;

  data::CommandArgsListPushBack push;
  push.Args = {Entry("i", 1), Entry("a", 2), Entry("q", 3), Entry("r", 4), Entry("s", 5)};

  data::CommandArgsCallCommonEvent triple;
  triple.EventID = 1;
  triple.Args = {NumberArg(0, data::ValueTypeVariable, 2)};
  triple.Returns = {{"variable", 7}};

  data::CommandArgsCallEvent square;
  square.EventID = 2;
  square.Args = {NumberArg(1, data::ValueTypeVariable, 1)};
  square.Returns = {{"local_variable", 0}};

  const data::CommandList body = {
      SetFromVariable(2, "=", 1), SetConstant(2, "*", 7), SetConstant(2, "-", 20),
      SetFromVariable(3, "=", 2), SetFromVariable(3, "/", 1),
      SetFromVariable(4, "=", 2), SetConstant(4, "%", 4),
      SetFromVariable(5, "sqrt", 2),
      Command(data::CommandNameListPushBack, push),
      Command(data::CommandNameCallCommonEvent, triple),
      SetFromVariable(8, "+", 7),
      SetConstant(9, "=", 200), SetFromVariable(9, "+", 1), Set(9, "=", data::SetVariableValueTypeVariable, 7, "ref"),
      Command(data::CommandNameCallEvent, square),
      Set(10, "+", data::SetVariableValueTypeLocalVariable, 0),
  };

  data::CommandArgsListSize size;
  size.ReturnValueType = "variable";
  size.Return = 20;
  data::CommandArgsListSort sort;
  sort.SortConditions = {{"a", "desc"}};
  data::CommandArgsListGet first;
  first.Returns = {{"i", "variable", 21}, {"a", "variable", 22}};
  data::CommandArgsListFindIndex find;
  find.MatchConditions = {{"r", data::ValueTypeConstant, 0}};
  find.ReturnValueType = "variable";
  find.Return = 23;
  data::CommandArgsListPopBack pop;
  pop.Returns = {{"s", "variable", 24}, {"i", "variable", 25}};
  data::CommandArgsListSet set;
  set.Args = {{"a", data::ValueTypeConstant, 999}};
  data::CommandArgsListGet firstA;
  firstA.Returns = {{"a", "variable", 26}};
  data::CommandArgsListInsert insert;
  insert.Index = 1;
  insert.Args = {{"i", data::ValueTypeConstant, 77}};
  data::CommandArgsListGet second;
  second.Index = 1;
  second.Returns = {{"i", "variable", 27}};
  data::CommandArgsListDelete remove;
  remove.Index = 1;
  data::CommandArgsListSize sizeAgain = size;
  sizeAgain.Return = 28;

  data::CommandArgsLoop whileBelow;
  whileBelow.Type = "condition";
  whileBelow.Conditions = {Compare(30, data::ConditionCompLessThan, 4)};
  whileBelow.MatchType = "and";
  data::CommandArgsLoop forever;
  forever.Type = "infinite";
  data::CommandArgsIf atThree;
  atThree.Conditions = {Compare(32, data::ConditionCompGreaterThanOrEqualTo, 3)};
  atThree.MatchType = "and";
  data::CommandArgsIf positive;
  positive.Conditions = {Compare(8, data::ConditionCompGreaterThan, 0)};
  positive.MatchType = "and";
  data::CommandArgsSetSwitch on1{1, "", true, false}, on2{2, "", true, false}, on3{3, "", true, false};

  return {
      Command(data::CommandNameLoop, range, {body}),
      Command(data::CommandNameListSize, size),
      Command(data::CommandNameListSort, sort),
      Command(data::CommandNameListGet, first),
      Command(data::CommandNameListFindIndex, find),
      Command(data::CommandNameListPopBack, pop),
      Command(data::CommandNameListSet, set),
      Command(data::CommandNameListGet, firstA),
      Command(data::CommandNameListInsert, insert),
      Command(data::CommandNameListGet, second),
      Command(data::CommandNameListDelete, remove),
      Command(data::CommandNameListSize, sizeAgain),
      Command(data::CommandNameLoop, whileBelow, {{SetConstant(30, "+", 1), SetFromVariable(31, "+", 30)}}),
      Command(data::CommandNameLoop, forever,
              {{SetConstant(32, "+", 1), Command(data::CommandNameIf, atThree, {{Command(data::CommandNameBreak)}})}}),
      Command(data::CommandNameIf, positive,
              {{Command(data::CommandNameSetSwitch, on1)}, {Command(data::CommandNameSetSwitch, on2)}}),
      Command(data::CommandNameWait, data::CommandArgsWait{5}),
      // Once more after the wait, and so after a load: its interpreter takes
      // the game's next id.
      Command(data::CommandNameCallCommonEvent, triple),
      Command(data::CommandNameSetSwitch, on3),
      Command(data::CommandNameEraseEvent),
  };
}

// Common event 1: three times its argument 0 plus one.
data::CommandList Triple() {
  return {Set(0, "=", data::SetVariableValueTypeArgVariable, 0, "local_val"),
          Set(0, "*", data::SetVariableValueTypeConstant, 3, "local_val"),
          Set(0, "+", data::SetVariableValueTypeConstant, 1, "local_val"), ReturnLocal0()};
}

// Event 2's page: the square of its argument 1.
data::CommandList Square() {
  return {Set(0, "=", data::SetVariableValueTypeArgVariable, 1, "local_val"),
          Set(0, "*", data::SetVariableValueTypeArgVariable, 1, "local_val"), ReturnLocal0()};
}

// What the program leaves, computed here: variable id to value, and the
// switches on.
std::map<int64_t, int64_t> ExpectedVariables() {
  std::map<int64_t, int64_t> v;
  struct Row {
    int64_t i, a, q, r, s;
  };
  std::vector<Row> rows;
  int64_t sum = 0, squares = 0;
  for (int64_t i = 1; i <= Passes; ++i) {
    const int64_t a = 7 * i - 20;
    const Row row{i, a, a / i, a % 4, a < 0 ? 0 : static_cast<int64_t>(std::floor(std::sqrt(static_cast<double>(a))))};
    rows.push_back(row);
    const int64_t tripled = 3 * a + 1;
    sum += tripled;
    squares += i * i;
    v[200 + i] = tripled;
    v[1] = i + 1;  // a range loop's variable ends beyond its range
    v[2] = a, v[3] = row.q, v[4] = row.r, v[5] = row.s, v[7] = tripled, v[9] = 200 + i;
  }
  v[8] = sum;
  v[10] = squares;
  v[20] = Passes;
  std::stable_sort(rows.begin(), rows.end(), [](const Row& x, const Row& y) { return x.a > y.a; });
  v[21] = rows[0].i;
  v[22] = rows[0].a;
  v[23] = std::find_if(rows.begin(), rows.end(), [](const Row& row) { return row.r == 0; }) - rows.begin();
  v[24] = rows.back().s;
  v[25] = rows.back().i;
  v[26] = 999;
  v[27] = 77;
  v[28] = Passes - 1;
  v[30] = 4;
  v[31] = 1 + 2 + 3 + 4;
  v[32] = 3;
  std::erase_if(v, [](const auto& entry) { return entry.second == 0; });
  return v;
}

class InterpreterRunTest : public ::testing::Test {
 protected:
  InterpreterRunTest() {
    WriteProject(Program());
    folder_.Write("assets.msgpack", "\x80");
  }
  // The game: event 1's auto page runs `page`, event 2's page squares,
  // common event 1 triples.
  void WriteProject(const data::CommandList& page) {
    using gamestate::testutil::EventValue;
    using gamestate::testutil::List;
    const V game = Object(
        {{"system", gamestate::testutil::SystemValue(1, 0, 0)},
         {"commonEvents", List({Object({{"id", int64_t{1}}, {"name", "triple"}, {"commands", gamestate::testutil::CommandsValue(Triple())}})})},
         {"maps", List({gamestate::testutil::MapValue(
                      1, {gamestate::testutil::RoomValue(1, 8, 8, {EventValue(1, 1, 1, {gamestate::testutil::PageRunning("auto", page)}),
                                                                    EventValue(2, 2, 2, {gamestate::testutil::PageRunning("none", Square())})})})})}});
    folder_.Write("project.msgpack", gamestate::testutil::ProjectBytes(game));
  }
  static std::map<int64_t, int64_t> Variables(const Report& report) {
    return {report.Variables.begin(), report.Variables.end()};
  }
  // The last interpreter id the saved game handed out.
  static int64_t LastInterpreterID(const Report& report) {
    easymsgpack::Reader reader(report.SavedGame);
    base::Result<int64_t> keys = reader.ReadMapLen();
    for (int64_t i = 0; keys && i < *keys; ++i) {
      base::Result<std::string_view> key = reader.ReadString();
      if (!key) break;
      if (*key == "lastInterpreterId") return reader.ReadInt64().value_or(-1);
      if (!reader.Skip()) break;
    }
    return -1;
  }

  testutil::DataFolder folder_{"interpreter-run"};
  gamestate::InterpreterPool pool_;
};

TEST_F(InterpreterRunTest, AnAutoPageComputesItsTable) {
  base::Result<Report> report = RunGame({folder_.Path(), 20}, pool_);
  ASSERT_TRUE(report) << report.error().Message();
  EXPECT_EQ(Variables(*report), ExpectedVariables());
  EXPECT_EQ(report->Switches, (std::vector<int64_t>{1, 3}));
  EXPECT_EQ(report->Lists, (std::vector<std::pair<int64_t, int64_t>>{{0, Passes - 1}}));
  // The page's interpreter, two calls a pass and the call after the wait.
  EXPECT_EQ(LastInterpreterID(*report), 1 + 2 * Passes + 1);
}

TEST_F(InterpreterRunTest, AGameSavedWhileThePageWaitsGoesOnWhereItStood) {
  // The page runs in the second tick up to its wait of 5 ticks.
  base::Result<Report> halfway = RunGame({folder_.Path(), 3}, pool_);
  ASSERT_TRUE(halfway) << halfway.error().Message();
  EXPECT_EQ(halfway->Switches, std::vector<int64_t>{1});
  EXPECT_EQ(LastInterpreterID(*halfway), 1 + 2 * Passes);
  folder_.Write("progress.msgpack", halfway->SavedGame);
  gamestate::InterpreterPool resumedPool;
  base::Result<Report> resumed = RunGame({folder_.Path(), 17, folder_.Path("progress.msgpack")}, resumedPool);
  ASSERT_TRUE(resumed) << resumed.error().Message();
  EXPECT_EQ(Variables(*resumed), ExpectedVariables());
  EXPECT_EQ(resumed->Switches, (std::vector<int64_t>{1, 3}));
  // The call after the load took the next id, not one handed out before.
  EXPECT_EQ(LastInterpreterID(*resumed), 1 + 2 * Passes + 1);
}

TEST_F(InterpreterRunTest, APermanentVariableIsSavedAndTheSaveAnswered) {
  // The runner answers the save as a platform does; the page goes on past
  // it and reads the stored value back.
  const data::CommandList page = {
      Command(data::CommandNameLoadPermanent, data::CommandArgsLoadPermanent{40, 1}),
      SetConstant(40, "+", 5),
      Command(data::CommandNameSavePermanent, data::CommandArgsSavePermanent{40, 1}),
      Command(data::CommandNameLoadPermanent, data::CommandArgsLoadPermanent{41, 1}),
      Command(data::CommandNameSetSwitch, data::CommandArgsSetSwitch{4, "", true, false}),
      Command(data::CommandNameEraseEvent),
  };
  using gamestate::testutil::List;
  folder_.Write("project.msgpack",
        gamestate::testutil::ProjectBytes(Object(
            {{"system", gamestate::testutil::SystemValue(1, 0, 0)},
             {"maps", List({gamestate::testutil::MapValue(1, {gamestate::testutil::RoomValue(
                                                                 1, 8, 8, {gamestate::testutil::EventValue(
                                                                              1, 1, 1, {gamestate::testutil::PageRunning("auto", page)})})})})}})));
  base::Result<Report> report = RunGame({folder_.Path(), 6}, pool_);
  ASSERT_TRUE(report) << report.error().Message();
  EXPECT_EQ(Variables(*report), (std::map<int64_t, int64_t>{{40, 5}, {41, 5}}));
  EXPECT_EQ(report->Switches, std::vector<int64_t>{4});
}

// The same page in the shipped player, started with "-quickplay" under the
// test's X display: the page saves once it has its table, and the progress
// the player writes holds the table.
TEST_F(InterpreterRunTest, TheShippedPlayerSavesTheTableInItsProgress) {
  const char* player = std::getenv("PLAYER_PROGRAM");
  const char* assets = std::getenv("PLAYER_SAMPLE_ASSETS");
  ASSERT_TRUE(player != nullptr && assets != nullptr)
      << "run through ctest (tools_tickrunner_player): it names the player and the sample game's archive";
  data::CommandList page = Program();
  page.insert(page.end() - 1, Command(data::CommandNameSave));  // before the erase, which a save does not keep
  WriteProject(page);
  // The player's own scenes draw the interface art of an archive.
  std::filesystem::copy_file(assets, folder_.Path("assets.msgpack"), std::filesystem::copy_options::overwrite_existing);
  const std::string install = folder_.Path("install");
  std::filesystem::create_directories(install);
  base::ChildProcess::Options options;
  options.Environment = {{"PLAYER_STEAM_INSTALL_DIR", install}, {"PLAYER_STEAM_USER_ID", "42"}};
  options.CaptureOutput = true;
  auto run = base::ChildProcess::Start(player, {"-skip-splash", "-quickplay", folder_.Path()}, options);
  ASSERT_TRUE(run) << run.error().Message();
  // The quick play saves at its first update, before the page has run;
  // the page's save follows within a few ticks.
  // The progress goes to the Steam stand-in's cloud folder of the user.
  const auto FindProgress = [&install]() -> std::string {
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(install, error)) {
      if (entry.path().filename() == "progress.msgpack") return entry.path().string();
    }
    return "";
  };
  std::optional<Report> saved;
  std::string last = "none";  // what the last progress read as
  for (int i = 0; i < 600 && !saved && !(*run)->Ended(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The game runs only while its window has the keyboard: the window
    // (of a project without a name) is given it until the table is saved.
    if (i % 10 == 0) {
      auto focus = base::ChildProcess::Start(
          "/usr/bin/xdotool", {"search", "--onlyvisible", "--name", "^\\(No Title\\)$", "windowfocus"});
      if (focus && !(*focus)->WaitFor(std::chrono::seconds(10))) (*focus)->Kill();
    }
    const std::string progress = FindProgress();
    if (progress.empty()) continue;
    // The saved game, read back by the tick runner for one tick: the page
    // goes on after its save and only erases its event.
    gamestate::InterpreterPool resumedPool;
    base::Result<Report> report = RunGame({folder_.Path(), 1, progress}, resumedPool);
    last = report ? Format(*report) : report.error().Message();
    if (report && report->Switches == std::vector<int64_t>{1, 3}) saved = *report;
  }
  const bool ended = (*run)->Ended();
  (*run)->Kill();
  ASSERT_FALSE(ended) << "the player ended: " << (*run)->Wait().String() << "\n" << (*run)->Output();
  ASSERT_TRUE(saved.has_value()) << "no progress with the table in 60 s; the last: " << last << "\n" << (*run)->Output();
  EXPECT_EQ(Variables(*saved), ExpectedVariables());
  EXPECT_EQ(saved->Lists, (std::vector<std::pair<int64_t, int64_t>>{{0, Passes - 1}}));
}

}  // namespace
}  // namespace tools::tickrunner
