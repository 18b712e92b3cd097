// The commands that count the interpreter's ticks, and the longest count
// each leaves between ticks.
#include "internal/gamestate/counted_waits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/data/flow_args.h"
#include "internal/data/message_args.h"
#include "internal/data/tween_args.h"
#include "internal/gamestate/interpreter_test_util.h"

namespace gamestate {
namespace {

using testutil::Command;

// A change over time of the command's args type, waiting or not.
template <class Args>
data::Command Change(data::CommandName name, int64_t time, bool wait) {
  // Sets only the two fields that decide the count; the rest of the args keep their defaults.
  Args args;
  args.Time = time;
  args.Wait = wait;
  return Command(name, args);
}

// With a type other than constant, the time is an ID for the number reader and not a length.
data::Command WaitOf(int64_t time, data::ValueType type = data::ValueTypeConstant) {
  data::CommandArgsWait args;
  args.Time = time;
  args.TimeValueType = type;
  return Command(data::CommandNameWait, args);
}

// Runs one table through LongestWaitingCount, then checks separately that a length which cannot be
// read gives an error.
TEST(CountedWaitsTest, EachCountingCommandLeavesAtMostItsLength) {
  // Variable 4 holds 90; variable 5 names none.
  const CommandNumber number = [](data::ValueType type, int64_t value) -> base::Result<int64_t> {
    // Stands in for the interpreter's own reading of numbers. Constants come back as they are, and
    // any other type is treated as a variable ID.
    if (type == data::ValueTypeConstant) return value;
    if (value == 4) return 90;
    return base::Fail("test: no variable %d", value);
  };
  // The changes have lengths from 30 to 40, a different one for each command, so a mix-up between
  // rows shows in the number. The args type must match the command's name, or the count would come
  // out as 0. The rows for 0, -5 and -3 cover the lower limit, and move_picture appears with and
  // without waiting.
  const struct {
    const char* name;
    data::Command command;
    int64_t longest;
  } cases[] = {
      {"wait", WaitOf(200), 200},
      {"wait of no length", WaitOf(0), 0},
      {"wait below 0", WaitOf(-5), 0},
      {"wait as long as a variable", WaitOf(4, data::ValueTypeVariable), 90},
      {"move_picture", Change<data::CommandArgsMovePicture>(data::CommandNameMovePicture, 30, true), 30},
      {"move_picture that does not wait", Change<data::CommandArgsMovePicture>(data::CommandNameMovePicture, 30, false),
       0},
      {"scale_picture", Change<data::CommandArgsScalePicture>(data::CommandNameScalePicture, 31, true), 31},
      {"rotate_picture", Change<data::CommandArgsRotatePicture>(data::CommandNameRotatePicture, 32, true), 32},
      {"fade_picture", Change<data::CommandArgsFadePicture>(data::CommandNameFadePicture, 33, true), 33},
      {"tint_picture", Change<data::CommandArgsTintPicture>(data::CommandNameTintPicture, 34, true), 34},
      {"move_animation", Change<data::CommandArgsMoveAnimation>(data::CommandNameMoveAnimation, 35, true), 35},
      {"scale_animation", Change<data::CommandArgsScaleAnimation>(data::CommandNameScaleAnimation, 36, true), 36},
      {"rotate_animation", Change<data::CommandArgsRotateAnimation>(data::CommandNameRotateAnimation, 37, true), 37},
      {"fade_animation", Change<data::CommandArgsFadeAnimation>(data::CommandNameFadeAnimation, 38, true), 38},
      {"tint_animation", Change<data::CommandArgsTintAnimation>(data::CommandNameTintAnimation, 39, true), 39},
      {"change_animation_speed",
       Change<data::CommandArgsChangeAnimationSpeed>(data::CommandNameChangeAnimationSpeed, 40, true), 40},
      {"a change of a negative time", Change<data::CommandArgsFadePicture>(data::CommandNameFadePicture, -3, true), 0},
      // Commands that wait for something else count nothing.
      {"show_message", Command(data::CommandNameShowMessage, data::CommandArgsShowMessage{}), 0},
      {"nop", Command(data::CommandNameNop), 0},
  };
  for (const auto& c : cases) {
    // Adds the row's name to a failure, since all rows share the same expectations.
    SCOPED_TRACE(c.name);
    base::Result<int64_t> longest = LongestWaitingCount(c.command, number);
    // Stops the test on an error, because the next line reads the value without a check.
    ASSERT_TRUE(longest) << longest.error().Message();
    EXPECT_EQ(*longest, c.longest);
  }
  // An unreadable length must not pass for a count of 0. The reader's message is expected
  // unchanged.
  base::Result<int64_t> unread = LongestWaitingCount(WaitOf(5, data::ValueTypeVariable), number);
  ASSERT_FALSE(unread);
  EXPECT_EQ(unread.error().Message(), "test: no variable 5");
}

}  // namespace
}  // namespace gamestate
