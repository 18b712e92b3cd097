// Messages and choices: the speaker, the picture and the style by their
// value types, the waits of balloons and banners, and choices that wait for
// other interpreters' choices, branch by the real index of the pick and are
// shown again after a load.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/data/message_args.h"
#include "internal/easymsgpack/reader.h"
#include "internal/easymsgpack/writer.h"
#include "internal/gamestate/interpreter_test_util.h"

namespace gamestate {
namespace {

using testutil::Command;
using testutil::SetVariableCommand;

// Runs the message commands against scripted windows that record each call as a line of text
// instead of drawing. The tests play the windows and the player by changing the recorder's state
// between ticks: which interpreters animate or are busy, whether choices are open, and which row
// was picked. The commands read that state on the next tick and wait, branch or move on, which
// shows in the recorded calls and in the variables. The first interpreter of a game has id 1, the
// number seen in the expected lines.
class MessageCommandsTest : public ::testing::Test {
 protected:
  int64_t Variable(int64_t id) { return *game.Vars.VariableValue(id); }
  // Empties the record as it returns it, so each expectation covers only the calls since the one
  // before.
  std::vector<std::string> TakeCalls() { return std::exchange(game.Windows.Calls, {}); }
  // The choices carry default ids, as only their number shows in the recorded call.
  data::Command Choices(size_t count, std::vector<data::CommandList> branches) {
    data::CommandArgsShowChoices args;
    args.ChoiceIDs.resize(count);
    args.Cancelable = true;
    return Command(data::CommandNameShowChoices, std::move(args), std::move(branches));
  }

  testutil::ScriptedGameServices game;
};

// The first balloon names no event and so speaks for the own event 6. Its position comes from
// variables 3 and 2, giving 9,4. The second reads its speaker from variable 1, its picture from
// variable 3 and its style from variable 2, giving event 0, picture 9 and style 4 with its delay
// of 3.
TEST_F(MessageCommandsTest, BalloonSpeakerPictureAndStyleByTheirValueTypes) {
  auto style = std::make_shared<data::MessageStyle>();
  style->ID = 4;
  style->TypingEffectDelay = 3;
  game.Project.MessageStyles.push_back(style);
  ASSERT_TRUE(game.Vars.SetVariableValue(1, 0));
  ASSERT_TRUE(game.Vars.SetVariableValue(2, 4));
  ASSERT_TRUE(game.Vars.SetVariableValue(3, 9));
  data::CommandArgsShowBalloon own;
  own.PictureID = 5;
  own.BalloonType = "think";
  own.CoordinateType = "map";
  own.PosValueType = data::ValueTypeVariable;
  own.X = 3;
  own.Y = 2;
  data::CommandArgsShowBalloon fromVariables;
  fromVariables.EventIDValueType = data::ValueTypeVariable;
  fromVariables.EventID = 1;  // holds 0: event 0, not the own one
  fromVariables.PictureIDValueType = data::ValueTypeVariable;
  fromVariables.PictureID = 3;
  fromVariables.MessageStyleIDValueType = data::ValueTypeVariable;
  fromVariables.MessageStyleID = 2;
  game.Start({Command(data::CommandNameShowBalloon, own), Command(data::CommandNameShowBalloon, fromVariables)}, 6);
  ASSERT_TRUE(game.Tick());
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"close 1", "balloon 1 speaker 6 picture 5 think style 0 delay 1 map 9,4"}));
  // No window animates, so this tick ends the first balloon's wait and shows the second one
  // straight away.
  ASSERT_TRUE(game.Tick());
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"close 1", "balloon 1 speaker 0 picture 9  style 4 delay 3  0,0"}));
}

// The balloon reports that nothing was shown, so the command does not start a wait of its own but
// still looks at the interpreter's windows. While interpreter 1 animates it stops for the tick;
// after that it advances and the set_variable runs in the same tick.
TEST_F(MessageCommandsTest, ABalloonAtNoCharacterMovesOnInTheSameStepUnlessAWindowAnimates) {
  game.Windows.BalloonShows = false;
  game.Start({Command(data::CommandNameShowBalloon, data::CommandArgsShowBalloon{}), SetVariableCommand(1, "=", 1)});
  game.Windows.Animating.insert(1);
  ASSERT_TRUE(game.Tick());
  EXPECT_EQ(Variable(1), 0);
  game.Windows.Animating.clear();
  ASSERT_TRUE(game.Tick());
  EXPECT_EQ(Variable(1), 1);
}

TEST_F(MessageCommandsTest, MessageWaitsWhileItsWindowsAnimateAndStyleZeroIsTheDefault) {
  auto style = std::make_shared<data::MessageStyle>();
  // The recorded delay of 1 below, not 7, shows that style 0 gives the default even when the
  // project has a style with that id.
  style->TypingEffectDelay = 7;  // id 0: never looked up
  game.Project.MessageStyles.push_back(style);
  data::CommandArgsShowMessage args;
  args.EventID = 2;
  args.Background = "banner";
  args.PositionType = "top";
  game.Start({Command(data::CommandNameShowMessage, args), SetVariableCommand(1, "=", 1)});
  game.Windows.Animating.insert(1);
  ASSERT_TRUE(game.Tick());
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"close 1", "message 1 speaker 2 picture 0 banner top style 0 delay 1"}));
  // However many ticks pass, the message is neither shown again nor left while its window
  // animates.
  ASSERT_TRUE(game.Tick());
  ASSERT_TRUE(game.Tick());
  EXPECT_EQ(Variable(1), 0);
  game.Windows.Animating.clear();
  ASSERT_TRUE(game.Tick());
  EXPECT_EQ(Variable(1), 1);
  // set_variable keeps the message; the end of the list closes it.
  EXPECT_EQ(TakeCalls(), std::vector<std::string>{"close 1"});
}

TEST_F(MessageCommandsTest, ChoicesBranchByTheRealIndexOfThePick) {
  // The first choice is hidden: the only row shown is choice 1.
  game.Windows.RealIndexes[0] = 1;
  game.Start({Choices(2, {{SetVariableCommand(1, "=", 10)}, {SetVariableCommand(1, "=", 11)}}),
              SetVariableCommand(2, "=", 1)});
  ASSERT_TRUE(game.Tick());
  EXPECT_EQ(TakeCalls(), std::vector<std::string>{"choices 1 of 2 cancelable"});
  // Nothing is picked yet, so this tick only waits.
  ASSERT_TRUE(game.Tick());
  game.Windows.Chosen = 0;
  game.Windows.Busy.insert(1);  // the picked row still shows
  ASSERT_TRUE(game.Tick());
  EXPECT_EQ(Variable(1), 0);
  game.Windows.Busy.clear();
  ASSERT_TRUE(game.Tick());
  // The real index is asked for once, after the busy row is gone; the tick in which the row still
  // showed left no call. Row 0 stands for choice 1, so the second branch runs and sets 11.
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"real index 1 of 0", "close 1"}));
  EXPECT_EQ(Variable(1), 11);
  EXPECT_EQ(Variable(2), 1);
}

// A negative real index names no branch, so the command advances past the choices instead of
// entering one.
TEST_F(MessageCommandsTest, APickOutsideTheChoicesMovesPastThem) {
  game.Windows.RealIndexes[0] = -1;
  game.Start({Choices(1, {{SetVariableCommand(1, "=", 10)}}), SetVariableCommand(2, "=", 1)});
  ASSERT_TRUE(game.Tick());
  game.Windows.Chosen = 0;
  ASSERT_TRUE(game.Tick());
  EXPECT_EQ(Variable(1), 0);
  EXPECT_EQ(Variable(2), 1);
}

// While other choices are open, the command does not even try to show its own; the empty record
// over two ticks proves it. The first tick after they are gone shows them.
TEST_F(MessageCommandsTest, ChoicesWaitForTheChoicesOfOthersToGo) {
  game.Windows.Choosing = true;
  game.Start({Choices(2, {})});
  ASSERT_TRUE(game.Tick());
  ASSERT_TRUE(game.Tick());
  EXPECT_TRUE(TakeCalls().empty());
  game.Windows.Choosing = false;
  ASSERT_TRUE(game.Tick());
  EXPECT_EQ(TakeCalls(), std::vector<std::string>{"choices 1 of 2 cancelable"});
}

// The interpreter is saved while it waits for a pick and loaded into a game whose windows show no
// choices and hold no pick. Waiting on would never end, so the command drops its wait and shows
// the choices again.
TEST_F(MessageCommandsTest, ChoicesLoadedWhileWaitingForAPickShowAgain) {
  Interpreter& asking = game.Start({Choices(2, {{SetVariableCommand(1, "=", 10)}, {SetVariableCommand(1, "=", 11)}})});
  ASSERT_TRUE(game.Tick());
  easymsgpack::Writer writer;
  ASSERT_TRUE(asking.EncodeMsgpack(writer));
  const std::string saved = writer.Take();

  testutil::ScriptedGameServices loaded;
  std::unique_ptr<Interpreter> again = loaded.Pool.Blank();
  easymsgpack::Reader reader(saved);
  ASSERT_TRUE(again->DecodeMsgpack(reader));
  loaded.Main[again->ID()] = std::move(again);
  ASSERT_TRUE(loaded.Tick());
  EXPECT_EQ(loaded.Windows.Calls, std::vector<std::string>{"choices 1 of 2 cancelable"});
  // No real index is scripted for row 1, and the result shows it counts as choice 1, whose branch
  // sets 11.
  loaded.Windows.Chosen = 1;
  ASSERT_TRUE(loaded.Tick());
  EXPECT_EQ(*loaded.Vars.VariableValue(1), 11);
}

}  // namespace
}  // namespace gamestate
