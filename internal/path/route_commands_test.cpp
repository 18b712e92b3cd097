/*
 * Converts a route of two moves and a turn and checks the name and arguments of each resulting
 * command, then converts an empty route.
 */
#include <gtest/gtest.h>

#include "internal/data/character_screen_args.h"
#include "internal/path/path.h"

namespace path {
namespace {

TEST(RouteCommandsTest, OneEventCommandAStep) {
  const std::vector<RouteCommand> route = {RouteCommandMoveDownLeft, RouteCommandMoveUp, RouteCommandTurnLeft};
  const data::CommandList commands = RouteCommandsToEventCommands(route);
  ASSERT_EQ(commands.size(), 3u);

  // Only the first two steps are moves; the turn at index 2 is checked on its own because its
  // arguments are of another type.
  const data::Dir moves[] = {data::DirDownLeft, data::DirUp};
  for (int i = 0; i < 2; ++i) {
    ASSERT_FALSE(commands[i].IsNull);
    EXPECT_EQ(commands[i].Name, data::CommandNameMoveCharacter);
    EXPECT_TRUE(commands[i].Branches.empty());
    const auto* args = commands[i].Args->As<data::CommandArgsMoveCharacter>();
    ASSERT_NE(args, nullptr);
    data::CommandArgsMoveCharacter want;
    want.Type = "direction";
    want.Dir = moves[i];
    want.Distance = 1;
    EXPECT_EQ(*args, want) << i;
  }
  EXPECT_EQ(commands[2].Name, data::CommandNameTurnCharacter);
  const auto* turn = commands[2].Args->As<data::CommandArgsTurnCharacter>();
  ASSERT_NE(turn, nullptr);
  EXPECT_EQ(turn->Type, "direction");
  EXPECT_EQ(turn->ValueType, data::ValueTypeConstant);
  EXPECT_EQ(turn->Value, data::DirLeft);

  // An empty route gives an empty list, not a single null command.
  EXPECT_TRUE(RouteCommandsToEventCommands({}).empty());
}

}  // namespace
}  // namespace path
