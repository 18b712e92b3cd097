// The player-move program against the program python3-msgpack packs from
// its description (testdata/player_move_program.py).
#include <gtest/gtest.h>

#include <string>

#include "base/testing.h"
#include "internal/data/character_screen_args.h"
#include "internal/data/flow_args.h"
#include "internal/easymsgpack/writer.h"
#include "internal/gamestate/player_move.h"
#include "internal/path/path.h"

namespace gamestate {
namespace {

// A MessagePack array states its length up front and has no end mark, so the header must match the
// number of commands written. A command that fails to encode fails the test but does not stop the
// loop.
std::string Packed(const data::CommandList& program) {
  easymsgpack::Writer writer;
  writer.WriteArrayHeader(program.size());
  for (const data::Command& command : program) EXPECT_TRUE(command.EncodeMsgpack(writer));
  return writer.bytes();
}

// The event stands at (3, 2), one tile right of the route's end (2, 2), which is why the route
// closes with a turn to the right. The packed file belongs to exactly these values.
PlayerMovePlan KnownPlan() {
  PlayerMovePlan plan;
  plan.Route = {path::RouteCommandMoveRight, path::RouteCommandMoveDown, path::RouteCommandTurnRight};
  plan.End = {2, 2};
  plan.PlayerSpeed = data::Speed5;
  plan.OrigSpeed = data::Speed3;
  plan.ReplacesRunningMove = true;
  plan.Event = ReachedEvent{5, 1, {3, 2}, data::DirUp, false, "action"};
  return plan;
}

TEST(PlayerMoveProgramTest, IsTheProgramOfTheKnownRoute) {
  EXPECT_EQ(Packed(PlayerMoveProgram(KnownPlan())), base::ReadTestFile("testdata/player_move_program.msgpack"));
}

// The names of the program's top-level commands.
std::vector<data::CommandName> Names(const data::CommandList& program) {
  std::vector<data::CommandName> names;
  for (const data::Command& command : program) names.push_back(command.Name);
  return names;
}

// The changes to the plan add up: the start check is 1 command, turning the event 3 more, calling
// it 2 more. Removing the event then takes nothing further away, since a fixed event with the
// trigger "direct" already adds no command.
TEST(PlayerMoveProgramTest, LeavesOutWhatItsPlanDoesNotNeed) {
  PlayerMovePlan plan = KnownPlan();
  const size_t full = PlayerMoveProgram(plan).size();
  plan.ReplacesRunningMove = false;
  EXPECT_EQ(PlayerMoveProgram(plan).size(), full - 1) << "no check for a touch event at the start";
  plan.Event->DirFix = true;
  EXPECT_EQ(PlayerMoveProgram(plan).size(), full - 4) << "a fixed event turns neither way";
  plan.Event->Trigger = "player";
  EXPECT_EQ(PlayerMoveProgram(plan).size(), full - 4);
  plan.Event->Trigger = "direct";
  EXPECT_EQ(PlayerMoveProgram(plan).size(), full - 6) << "an event of another trigger is not called";
  plan.Event.reset();
  EXPECT_EQ(PlayerMoveProgram(plan).size(), full - 6);

  plan.Route = {path::RouteCommandMoveUp};
  const data::CommandList one = PlayerMoveProgram(plan);
  EXPECT_EQ(Names(one), (std::vector<data::CommandName>{
                            data::CommandNameSetVariable, data::CommandNameSetRoute, data::CommandNameSetVariable,
                            data::CommandNameSetVariable, data::CommandNameSetVariable, data::CommandNameSetRoute,
                            data::CommandNameSetVariable, data::CommandNameSetVariable, data::CommandNameIf,
                            data::CommandNameSetVariable, data::CommandNameLabel, data::CommandNameSetRoute,
                            data::CommandNameFinishPlayerMovingByUserInput, data::CommandNameIf, data::CommandNameIf}))
      << "the last step has no check that it moved";
  plan.Route.clear();
  // The one-step program above has 15 commands, so 9 remain that do not depend on a step.
  EXPECT_EQ(PlayerMoveProgram(plan).size(), one.size() - 6) << "an empty route walks no step";
}

TEST(PlayerMoveProgramTest, TheEventFacesTheEndOfTheRoute) {
  struct Case {
    character::Point end;
    data::Dir want;
  };
  // Y grows downward: seen from the event at (3, 2), the end (3, 1) is above it. An end on the
  // event's own tile gives DirUp.
  for (const Case& c : {Case{{2, 2}, data::DirLeft}, Case{{4, 2}, data::DirRight}, Case{{3, 1}, data::DirUp},
                        Case{{3, 3}, data::DirDown}, Case{{3, 2}, data::DirUp}}) {
    PlayerMovePlan plan = KnownPlan();
    plan.End = c.end;
    const data::CommandList program = PlayerMoveProgram(plan);
    // The turn's place from the end holds only while the event is both turned and called; a
    // command added behind it shifts this index.
    const data::Command& turn = program[program.size() - 5];
    ASSERT_EQ(turn.Name, data::CommandNameSetRoute);
    const auto* route = turn.Args->As<data::CommandArgsSetRoute>();
    ASSERT_NE(route, nullptr);
    EXPECT_EQ(route->EventID, 5);
    EXPECT_EQ(route->Commands[0].Args->As<data::CommandArgsTurnCharacter>()->Value, c.want)
        << c.end.X << ", " << c.end.Y;
  }
  PlayerMovePlan diagonal = KnownPlan();
  // (2, 1) differs from (3, 2) in both X and Y, so it is beside the event in no single direction.
  diagonal.End = {2, 1};
  EXPECT_EQ(base::PanicMessage([&] { PlayerMoveProgram(diagonal); }),
            "gamestate: invalid positions: event: (3, 2), player: (2, 1)");
}

}  // namespace
}  // namespace gamestate
