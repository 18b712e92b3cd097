// Page choice, triggers and the order of the interpreter sets, over
// scripted interpreters.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "internal/gamestate/map.h"
#include "internal/gamestate/project_test_util.h"
#include "internal/gamestate/scripted_interpreter_test_util.h"
#include "internal/gamestate/scripted_manager_test_util.h"

namespace gamestate {
namespace {

using testutil::EventValue;
using testutil::List;
using testutil::MapValue;
using testutil::Object;
using testutil::PageValue;
using testutil::RoomValue;
using testutil::ScriptedInterpreter;
using testutil::SwitchOn;
using testutil::V;

class SchedulingTest : public ::testing::Test {
 protected:
  // A map over a room of these events; the player starts at (0, 0).
  void Load(std::vector<V> events) {
    project_ = testutil::ReadTestProject(Object({{"system", testutil::SystemValue(1, 0, 0)},
                                                 {"maps", List({MapValue(1, {RoomValue(1, 10, 8, events)})})}}));
    map_.SetGameData(project_->Game.get());
  }
  base::Result<> Tick() { return map_.Update(manager_, host_); }
  // Ticks and returns what ran, in order.
  std::vector<std::string> TickRuns() {
    host_.Log.clear();
    base::Result<> ticked = Tick();
    EXPECT_TRUE(ticked) << (ticked ? "" : ticked.error().Message());
    return host_.Runs();
  }
  ScriptedInterpreter& Made(size_t i) { return *host_.Made.at(i); }
  std::unique_ptr<ScriptedInterpreter> Scripted(int64_t eventID, int64_t page = 0) {
    const InterpreterID id = ++host_.LastID;
    return std::make_unique<ScriptedInterpreter>(host_.Log, InterpreterStart{1, 1, eventID, page, nullptr, nullptr, {}},
                                                 id);
  }

  testutil::ScriptedManager manager_;
  testutil::ScriptedHost host_;
  std::unique_ptr<data::Project> project_;
  Map map_{false};
};

TEST_F(SchedulingTest, FirstUpdateSetsUpThePlayerAndTheSortedEvents) {
  Load({EventValue(5, 1, 1, {PageValue("none")}), EventValue(2, 3, 4, {PageValue("none")}),
        EventValue(9, 2, 2, {PageValue("none"), PageValue("none", {SwitchOn(1)})})});
  project_->Game->System->InitialPlayerState->X = 6;
  project_->Game->System->InitialPlayerState->Y = 7;
  ASSERT_TRUE(Tick());
  ASSERT_NE(map_.PlayerCharacter(), nullptr);
  const character::Character& player = map_.PlayerCharacter()->Get();
  EXPECT_EQ(player.EventID(), -1);
  EXPECT_EQ(player.Position(), (character::Point{6, 7}));
  EXPECT_EQ(player.Speed(), data::Speed3);
  std::vector<int64_t> ids, pages;
  for (const auto& event : map_.Events()) {
    ids.push_back(event->Get().EventID());
    pages.push_back(event->PageIndex());
  }
  EXPECT_EQ(ids, (std::vector<int64_t>{2, 5, 9}));
  // Pages are tried from the last: event 9's second page needs switch 1.
  EXPECT_EQ(pages, (std::vector<int64_t>{0, 0, 0}));
  EXPECT_EQ(map_.Events()[0]->Get().Position(), (character::Point{3, 4}));

  // A room change leaves every page at -1 until the next choice.
  ASSERT_TRUE(map_.TransferPlayerImmediately(host_, 1, 2, 2, nullptr));
  for (const auto& event : map_.Events()) EXPECT_EQ(event->PageIndex(), InvalidPageIndex);
  EXPECT_TRUE(map_.JustAfterSettingRoomID());
  host_.Switches = {1};
  ASSERT_TRUE(Tick());
  EXPECT_FALSE(map_.JustAfterSettingRoomID());
  EXPECT_EQ(map_.Events()[2]->PageIndex(), 1);
}

TEST_F(SchedulingTest, UnknownRoomIsAnError) {
  Load({});
  project_->Game->System->InitialPlayerState->RoomID = 4;
  base::Result<> ticked = Tick();
  ASSERT_FALSE(ticked);
  EXPECT_EQ(ticked.error().Message(), "gamescene: invalid room ID (4) at setRoomID");
}

TEST_F(SchedulingTest, SetsRunInTheirOrderEachByAscendingID) {
  Load({EventValue(1, 1, 1, {PageValue("none", {}, 1, testutil::RouteValue(1, true))}),
        EventValue(2, 2, 1, {PageValue("none")})});
  ASSERT_TRUE(Tick());  // event 1's page route: id 1
  auto parallel = Scripted(1);  // 2
  auto route = Scripted(2);     // 3
  auto lower = Scripted(2);     // 4
  auto higher = Scripted(1);    // 5
  // Added out of order: parallel first, then the route, the main set last,
  // its higher id before its lower.
  map_.AddParallelInterpreter(std::move(parallel));
  map_.AddNonPageRouteInterpreter(std::move(route));
  map_.AddInterpreter(std::move(higher));
  map_.AddInterpreter(std::move(lower));
  EXPECT_EQ(TickRuns(), (std::vector<std::string>{"4 update", "5 update", "3 update", "1 update", "2 update"}));
}

TEST_F(SchedulingTest, AutoPagesRunOneAtATimeBeforeParallelPages) {
  // Event 2's auto page holds while switch 2 is on; its program turns it
  // off as it ends.
  Load({EventValue(1, 1, 1, {PageValue("parallel")}), EventValue(2, 2, 1, {PageValue("auto", {SwitchOn(2)})}),
        EventValue(3, 3, 1, {PageValue("auto")})});
  host_.Switches = {2};
  host_.OnNew = [this](ScriptedInterpreter& i) {
    if (i.Start().EventID == 1) return;
    i.UpdatesLeft = 2;
    i.OnUpdate = [this](ScriptedInterpreter& self) {
      if (self.UpdatesLeft == 1) host_.Switches.erase(2);
      return base::Result<>();
    };
  };
  // The first tick only starts them: parallel 1 (id 1), then the first auto
  // page (event 2, id 2); event 3 waits for the main set to end.
  EXPECT_EQ(TickRuns(), std::vector<std::string>());
  ASSERT_EQ(host_.Made.size(), 2u);
  EXPECT_EQ(Made(1).Start().EventID, 2);
  // The main set runs before the parallel set, whatever the ids.
  EXPECT_EQ(TickRuns(), (std::vector<std::string>{"2 update", "1 update"}));
  EXPECT_EQ(TickRuns(), (std::vector<std::string>{"2 update", "recycle 2", "1 update"}));
  // Event 3's auto page starts in the first tick without a main interpreter.
  ASSERT_EQ(host_.Made.size(), 2u);
  EXPECT_EQ(Made(1).Start().EventID, 3);
  EXPECT_EQ(TickRuns(), (std::vector<std::string>{"3 update", "1 update"}));
}

TEST_F(SchedulingTest, ParallelPageStartsAgainAfterItEnds) {
  Load({EventValue(1, 1, 1, {PageValue("parallel")})});
  host_.OnNew = [](ScriptedInterpreter& i) { i.UpdatesLeft = 1; };
  EXPECT_EQ(TickRuns(), std::vector<std::string>());
  EXPECT_EQ(TickRuns(), (std::vector<std::string>{"1 update", "recycle 1"}));
  // Started again at the end of the tick it ended in, run the next.
  ASSERT_EQ(host_.Made.size(), 1u);
  EXPECT_EQ(Made(0).ID(), 2);
  EXPECT_EQ(Made(0).Start().PageIndex, 0);
  EXPECT_EQ(TickRuns(), (std::vector<std::string>{"2 update", "recycle 2"}));
}

TEST_F(SchedulingTest, PageChangedByAnInterpreterIsChosenInTheSameTick) {
  // Event 1: page 0 with a route, page 1 (switch 5) with another route.
  Load({EventValue(1, 1, 1, {PageValue("none", {}, 1, testutil::RouteValue(1)),
                             PageValue("none", {SwitchOn(5)}, 1, testutil::RouteValue(2))}),
        EventValue(2, 3, 3, {PageValue("auto")})});
  ASSERT_TRUE(Tick());  // page 0's route (id 1), the auto page (id 2)
  ASSERT_EQ(map_.PageRouteSet().size(), 1u);
  EXPECT_EQ(map_.PageRouteSet().begin()->first, 1);
  // The auto page turns switch 5 on while it runs.
  Made(1).OnUpdate = [this](ScriptedInterpreter&) {
    host_.Switches.insert(5);
    return base::Result<>();
  };
  EXPECT_EQ(TickRuns(), (std::vector<std::string>{"2 update", "1 update"}));
  // The second choice of the tick dropped the old route (not handed back)
  // and started page 1's.
  EXPECT_EQ(map_.Events()[0]->PageIndex(), 1);
  ASSERT_EQ(map_.PageRouteSet().size(), 1u);
  const auto& [id, route] = *map_.PageRouteSet().begin();
  EXPECT_EQ(id, 3);
  EXPECT_EQ(route->PageIndex(), 1);
  const auto& start = static_cast<const ScriptedInterpreter&>(*route).Start();
  ASSERT_EQ(start.Commands->size(), 1u);
  const data::Command& setRoute = (*start.Commands)[0];
  EXPECT_EQ(setRoute.Name, data::CommandNameSetRoute);
  const auto* args = setRoute.Args->As<data::CommandArgsSetRoute>();
  ASSERT_NE(args, nullptr);
  EXPECT_EQ(args->EventID, 0);
  EXPECT_TRUE(args->Wait);
  EXPECT_FALSE(args->Internal);
  EXPECT_EQ(args->Commands.size(), 2u);
}

TEST_F(SchedulingTest, CommandRouteAndPlayerMovePausePageRoutes) {
  Load({EventValue(1, 1, 1, {PageValue("none", {}, 1, testutil::RouteValue(1, true))}),
        EventValue(2, 4, 1, {PageValue("none", {}, 1, testutil::RouteValue(1, true))})});
  ASSERT_TRUE(Tick());  // routes 1 (event 1) and 2 (event 2)
  ASSERT_TRUE(map_.AddNonPageRouteInterpreter(Scripted(1)));  // id 3
  EXPECT_EQ(TickRuns(), (std::vector<std::string>{"3 update", "2 update"}));
  map_.RemoveNonPageRoutes(1);
  // A player's move heading for event 2 (program 4, which ends at its first
  // update) pauses its route until the program has ended.
  ASSERT_TRUE(map_.StartPlayerMoveProgram(manager_, host_, {}, 2));
  EXPECT_EQ(map_.ExecutingEventIDByUserInput(), 2);
  Made(2).UpdatesLeft = 1;
  EXPECT_EQ(TickRuns(), (std::vector<std::string>{"4 update", "recycle 4", "1 update"}));
  EXPECT_EQ(map_.ExecutingEventIDByUserInput(), 0);
  EXPECT_EQ(TickRuns(), (std::vector<std::string>{"1 update", "2 update"}));
}

TEST_F(SchedulingTest, ItemProgramFreezesEveryOtherInterpreter) {
  Load({EventValue(1, 1, 1, {PageValue("parallel", {}, 1, testutil::RouteValue(1))})});
  auto item = std::make_shared<data::Item>();
  item->ID = 4;
  item->Commands.push_back(data::Command());
  project_->Game->Items.push_back(item);
  ASSERT_TRUE(Tick());  // the page route (1), the parallel page (2)
  ASSERT_TRUE(map_.StartItemCommands(manager_, host_, 4));
  ASSERT_NE(map_.ItemInterpreter(), nullptr);
  EXPECT_TRUE(map_.IsMainSequenceEventExecuting());
  Made(2).UpdatesLeft = 2;
  EXPECT_EQ(Made(2).Start().EventID, 0);
  EXPECT_EQ(Made(2).Start().PageIndex, 0);
  // A second item waits for the first; item 0 and unknown items do nothing.
  ASSERT_TRUE(map_.StartItemCommands(manager_, host_, 4));
  ASSERT_TRUE(map_.StartItemCommands(manager_, host_, 99));
  EXPECT_EQ(host_.Made.size(), 3u);
  EXPECT_EQ(TickRuns(), (std::vector<std::string>{"3 update"}));
  EXPECT_EQ(TickRuns(), (std::vector<std::string>{"3 update", "recycle 3"}));
  EXPECT_EQ(map_.ItemInterpreter(), nullptr);
  EXPECT_EQ(TickRuns(), (std::vector<std::string>{"1 update", "2 update"}));
}

// Adding never replaces a running interpreter (which a pass may be running
// and would free): an id that a set or the item program has is an error,
// nothing is added, and the running one stays and runs.
TEST_F(SchedulingTest, AnInterpreterWithARunningOnesIDIsNotAdded) {
  Load({});
  auto item = std::make_shared<data::Item>();
  item->ID = 4;
  item->Commands.push_back(data::Command());
  project_->Game->Items.push_back(item);
  ASSERT_TRUE(Tick());
  auto withID = [&](InterpreterID id) {
    return std::make_unique<ScriptedInterpreter>(host_.Log, InterpreterStart{1, 1, 3, 0, nullptr, nullptr, {}}, id);
  };
  ASSERT_TRUE(map_.AddParallelInterpreter(withID(1)));
  const InterpreterInterface* running = map_.ParallelSet().at(1).get();
  const struct {
    const char* name;
    base::Result<> (Map::*add)(std::unique_ptr<InterpreterInterface>);
  } sets[] = {
      {"main", &Map::AddInterpreter},
      {"command routes", &Map::AddNonPageRouteInterpreter},
      {"parallel", &Map::AddParallelInterpreter},
  };
  for (const auto& set : sets) {
    SCOPED_TRACE(set.name);
    base::Result<> added = (map_.*set.add)(withID(1));
    ASSERT_FALSE(added);
    EXPECT_EQ(added.error().Message(), "gamestate: a running interpreter has the id 1 of the one to add");
  }
  EXPECT_TRUE(map_.MainSet().empty());
  EXPECT_TRUE(map_.NonPageRouteSet().empty());
  ASSERT_EQ(map_.ParallelSet().size(), 1u);
  EXPECT_EQ(map_.ParallelSet().at(1).get(), running);
  // An item program of that id is refused too.
  host_.LastID = 0;
  base::Result<> started = map_.StartItemCommands(manager_, host_, 4);
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error().Message(), "gamestate: a running interpreter has the id 1 of the one to add");
  EXPECT_EQ(map_.ItemInterpreter(), nullptr);
  EXPECT_EQ(TickRuns(), (std::vector<std::string>{"1 update"}));
}

TEST_F(SchedulingTest, TooManyInterpretersRunNone) {
  Load({});
  ASSERT_TRUE(Tick());
  for (size_t i = 0; i <= MaxInterpretersPerPass; ++i) map_.AddParallelInterpreter(Scripted(7));
  host_.Log.clear();
  base::Result<> ticked = Tick();
  ASSERT_FALSE(ticked);
  EXPECT_EQ(ticked.error().Message(), "gamestate: too many interpreters: 10001");
  EXPECT_EQ(host_.Runs(), std::vector<std::string>());
}

TEST_F(SchedulingTest, InterpreterDroppedDuringThePassStillRunsInIt) {
  Load({EventValue(1, 1, 1, {PageValue("none")})});
  ASSERT_TRUE(Tick());
  auto main = Scripted(1);
  main->OnUpdate = [this](ScriptedInterpreter&) {
    map_.RemoveNonPageRoutes(1);
    map_.AddParallelInterpreter(Scripted(1));
    return base::Result<>();
  };
  map_.AddInterpreter(std::move(main));           // id 1
  map_.AddNonPageRouteInterpreter(Scripted(1));  // id 2
  // The route dropped by the first still runs; the one added runs next
  // tick.
  EXPECT_EQ(TickRuns(), (std::vector<std::string>{"1 update", "2 update"}));
  EXPECT_TRUE(map_.NonPageRouteSet().empty());
  EXPECT_EQ(TickRuns(), (std::vector<std::string>{"1 update", "3 update"}));
}

TEST_F(SchedulingTest, ErrorEndsThePass) {
  Load({});
  ASSERT_TRUE(Tick());
  auto failing = Scripted(1);
  failing->OnUpdate = [](ScriptedInterpreter&) { return base::Result<>(base::Fail("scripted: command failed")); };
  map_.AddInterpreter(std::move(failing));
  map_.AddParallelInterpreter(Scripted(1));
  host_.Log.clear();
  base::Result<> ticked = Tick();
  ASSERT_FALSE(ticked);
  EXPECT_EQ(ticked.error().Message(), "scripted: command failed");
  EXPECT_EQ(host_.Runs(), (std::vector<std::string>{"1 update"}));
}

TEST_F(SchedulingTest, ConditionErrorEndsTheTick) {
  Load({EventValue(1, 1, 1, {PageValue("none", {SwitchOn(1)})})});
  host_.ConditionError = true;
  base::Result<> ticked = Tick();
  ASSERT_FALSE(ticked);
  EXPECT_EQ(ticked.error().Message(), "scripted: condition failed");
}

TEST_F(SchedulingTest, DirectTapRunsTheEventUnlessThePlayerStandsOnATouchEvent) {
  Load({EventValue(1, 3, 3, {PageValue("direct")}), EventValue(2, 0, 0, {PageValue("player")})});
  ASSERT_TRUE(Tick());
  base::Result<bool> ran = map_.TryRunDirectEvent(manager_, host_, 3, 3);
  ASSERT_TRUE(ran);
  EXPECT_TRUE(*ran);
  EXPECT_EQ(host_.Runs(), (std::vector<std::string>{"abort player"}));
  EXPECT_EQ(map_.MainSet().size(), 1u);
  // While it runs, nothing else starts by a tap.
  ran = map_.TryRunDirectEvent(manager_, host_, 3, 3);
  EXPECT_FALSE(*ran);
  Made(0).UpdatesLeft = 1;
  ASSERT_TRUE(Tick());
  EXPECT_TRUE(map_.MainSet().empty());

  // The player's move program walks onto event 2's touch page at (0, 0).
  base::Result<int64_t> program = map_.StartPlayerMoveProgram(manager_, host_, {}, std::nullopt);
  ASSERT_TRUE(program);
  EXPECT_EQ(map_.PlayerInterpreterID(), *program);
  map_.UserMoves().IsPlayerMovingByUserInput = true;
  EXPECT_FALSE(map_.IsMainSequenceEventExecuting());
  ran = map_.TryRunDirectEvent(manager_, host_, 3, 3);
  EXPECT_FALSE(*ran);
  // No event with a direct page on the tile.
  map_.UserMoves() = {};
  ran = map_.TryRunDirectEvent(manager_, host_, 4, 4);
  EXPECT_FALSE(*ran);
}

TEST_F(SchedulingTest, TransferSparesTheCallersChain) {
  Load({EventValue(1, 1, 1, {PageValue("none")})});
  ASSERT_TRUE(Tick());
  auto caller = Scripted(1);
  auto callee = Scripted(1);
  callee->SuperiorInterpreter = caller.get();
  ScriptedInterpreter* called = callee.get();
  caller->SubInterpreter = std::move(callee);
  ScriptedInterpreter* spared = caller.get();
  map_.AddInterpreter(std::move(caller));  // id 1, calling 2
  auto other = Scripted(1);
  ScriptedInterpreter* aborted = other.get();
  map_.AddParallelInterpreter(std::move(other));  // id 3
  host_.Log.clear();
  ASSERT_TRUE(map_.TransferPlayerImmediately(host_, 1, 5, 5, called));
  EXPECT_FALSE(spared->Aborted());
  EXPECT_TRUE(aborted->Aborted());
  EXPECT_EQ(host_.Runs(), (std::vector<std::string>{"close 3"}));
  // Aborted interpreters stay until they report their end.
  EXPECT_EQ(map_.ParallelSet().size(), 1u);
  EXPECT_EQ(map_.PlayerCharacter()->Get().Position(), (character::Point{5, 5}));
  EXPECT_EQ(map_.FindInterpreter(2), called);
  EXPECT_TRUE(map_.IsInterpreterTerminated(2).Found);
  EXPECT_FALSE(map_.IsInterpreterTerminated(9).Found);
}

TEST_F(SchedulingTest, ExecutableEventsByTrigger) {
  Load({EventValue(1, 2, 2, {PageValue("player")}), EventValue(2, 2, 2, {PageValue("action")}),
        EventValue(3, 4, 4, {PageValue("action", {}, 0)})});
  ASSERT_TRUE(Tick());
  auto found = map_.ExecutableEventAt(2, 2, TriggerAction);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->Character->EventID(), 2);
  found = map_.ExecutableEventAt(2, 2, TriggerPlayer | TriggerAction);
  EXPECT_EQ(found->Character->EventID(), 1);
  // A page without commands never runs; a through player finds nothing.
  EXPECT_FALSE(map_.ExecutableEventAt(4, 4, TriggerAction));
  map_.PlayerCharacter()->Get().SetThrough(true);
  EXPECT_FALSE(map_.ExecutableEventAt(2, 2, TriggerAction));
}

}  // namespace
}  // namespace gamestate
