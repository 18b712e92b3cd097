// The windows tick by tick with scripted input: the queue and its held
// requests, the questions interpreters ask, the choice's keys and pointer,
// closing, and the speakers' talking animations.
#include "internal/window/window.h"

#include <gtest/gtest.h>

#include "base/testing.h"
#include "internal/lang/lang.h"
#include "internal/window/testing/scripted.h"

namespace window {
namespace {

using typingeffect::testing::TextID;

// None of the ids is 0, because the tests pass 0 to ask about windows whichever interpreter shows
// them, as in IsBusy(0).
constexpr InterpreterID Teller = 1;  // shows messages
constexpr InterpreterID Other = 2;
constexpr InterpreterID Chooser = 5;  // shows choices

// Each test gets a fresh fixture, but the cases looped over inside one test share its windows,
// input and logs. A case therefore runs its windows to their end and clears the logs it compares
// before the next one starts.
class WindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lang::Set(languagetag::Language::MustParse("en"));
    typingeffect::testing::SetTexts(game_, {{TextID(1), "en", "Hello"},
                                            {TextID(2), "en", "Yes"},
                                            {TextID(3), "en", "No"},
                                            {TextID(4), "en", "Maybe"},
                                            {TextID(5), "en", "A long text typed slowly"}});
  }

  void Tick(int n = 1) {
    for (int i = 0; i < n; ++i) {
      // Update reads the input before Next moves it on, so a key or pointer scripted ahead of Tick
      // is seen by the first of the n updates.
      windows_.Update(0, values_, scenes_, &pictures_);
      input_.Next();
    }
  }
  // With the default of 0 the typing adds no wait: a banner has stopped animating after 8 ticks
  // and a balloon after 4, and the tests' tick counts rely on that.
  static data::MessageStyle Style(int64_t delay = 0) {
    data::MessageStyle style;
    style.TypingEffectDelay = delay;
    return style;
  }
  void Message(InterpreterID id, int text = 1, int64_t delay = 0, std::shared_ptr<Character> speaker = nullptr) {
    windows_.ShowMessage(TextID(text), std::move(speaker), 0, "banner", "bottom", "start", id, Style(delay));
  }
  // The default speaker is made anew for each call, so the balloons of two interpreters don't
  // share one.
  void Balloon(InterpreterID id, int text = 1, std::shared_ptr<Character> speaker = std::make_shared<testing::Speaker>(),
               const data::MessageStyle& style = Style()) {
    windows_.ShowBalloon(TextID(text), "normal", std::move(speaker), 3, id, style, "character", 0, 0, 0, 0);
  }
  // Three rows, opened and past the 30 frames in which "action" is ignored.
  void Choices(bool cancelable, bool wait = true) {
    windows_.ShowChoices(960, game_, {{TextID(2)}, {TextID(3), true}, {TextID(4)}}, cancelable, Chooser);
    // Four ticks open the rows. The 29 after them make the next Press the 30th frame of input, the
    // first in which "action" counts; with wait false a test starts at frame 1.
    Tick(4);
    if (wait) Tick(29);
  }
  // Presses the key for one tick.
  void Press(std::string_view key) {
    input_.Press(key);
    Tick();
  }
  // Drops the volumes, so tests compare which sounds played and in what order.
  std::vector<std::string> Sounds() const {
    std::vector<std::string> names;
    for (const auto& [name, volume] : sounds_.played) names.push_back(name);
    return names;
  }

  base::FreshState<lang::CreateState, lang::SetCurrentState, lang::DestroyState> lang_;
  testing::ScriptedInput input_;
  typingeffect::testing::SoundLog sounds_;
  typingeffect::testing::FixedLanguage language_{"en"};
  typingeffect::testing::MapValues values_;
  data::Game game_;
  testing::Scenes scenes_{game_};
  testing::Pictures pictures_;
  // Declared after the input, sounds and language whose addresses it takes, so it is built once
  // they exist and destroyed before them.
  Windows windows_{Host{&input_, &sounds_, &language_, nullptr}};
};

// The three answers change at different moments. A queued message already makes its interpreter
// busy and holds it back, opening and typing add animating, and after the player's press the
// interpreter may proceed although its banner is still closing.
TEST_F(WindowsTest, TheQuestionsOfAnInterpreterThroughABannersLife) {
  struct Expect {
    bool animating, busy, proceeds;
  };
  // Asks for Teller, for any interpreter (id 0) and for Other. Only Teller shows a window here, so
  // the first two agree in each phase and Other answers as an idle interpreter does.
  auto check = [&](const char* phase, Expect mine, Expect any) {
    SCOPED_TRACE(phase);
    EXPECT_EQ(windows_.IsAnimating(Teller), mine.animating);
    EXPECT_EQ(windows_.IsBusy(Teller), mine.busy);
    EXPECT_EQ(windows_.CanProceed(Teller), mine.proceeds);
    EXPECT_EQ(windows_.IsAnimating(0), any.animating);
    EXPECT_EQ(windows_.IsBusy(0), any.busy);
    EXPECT_EQ(windows_.CanProceed(0), any.proceeds);
    EXPECT_FALSE(windows_.IsAnimating(Other));
    EXPECT_FALSE(windows_.IsBusy(Other));
    EXPECT_TRUE(windows_.CanProceed(Other));
  };
  check("none", {false, false, true}, {false, false, true});
  // The text has 24 characters and a delay of 1, so after 8 ticks it is still being typed, and 30
  // more see it finished.
  Message(Teller, 5, 1);
  check("queued", {false, true, false}, {false, true, false});
  Tick();
  check("opening", {true, true, false}, {true, true, false});
  Tick(7);
  check("typing", {true, true, false}, {true, true, false});
  Tick(30);
  check("shown, waiting for the player", {false, true, false}, {false, true, false});
  EXPECT_TRUE(windows_.IsKeyActionable());
  // The press's own tick starts the closing; 7 more ticks still find the banner and the 8th
  // removes it.
  Press("action");
  check("closed by the player, closing", {true, true, true}, {true, true, true});
  Tick(7);
  check("closing", {true, true, true}, {true, true, true});
  Tick();
  check("gone", {false, false, true}, {false, false, true});
  EXPECT_FALSE(windows_.IsKeyActionable());
}

TEST_F(WindowsTest, AMessageQueuedWhileABannerClosesOpensOnceItIsGone) {
  Message(Teller);
  Tick(8);
  ASSERT_FALSE(windows_.IsAnimating(Teller));
  Press("action");
  Message(Other, 2);
  int ticks = 0;
  while (windows_.IsBusy(Teller)) {
    EXPECT_TRUE(windows_.CanProceed(Teller)) << "a closing banner whose text is done lets its interpreter go on";
    EXPECT_FALSE(windows_.IsAnimating(Other)) << "still queued";
    EXPECT_TRUE(windows_.IsBusy(Other));
    Tick();
    ++ticks;
  }
  EXPECT_EQ(ticks, 8);
  // The tick that removed the banner did not open the waiting message; that takes one more.
  Tick();
  EXPECT_TRUE(windows_.IsAnimating(Other)) << "opening";
}

// Two interpreters that show a message (or a balloon) in the same tick: the
// second waits behind the first instead of stopping the game.
TEST_F(WindowsTest, ASecondQueuedBannerOrBalloonIsHeldBehindTheFirst) {
  for (const bool balloons : {false, true}) {
    SCOPED_TRACE(balloons ? "balloons" : "banners");
    if (balloons) {
      Balloon(Teller);
      Balloon(Other, 2);
    } else {
      Message(Teller);
      Message(Other, 2);
    }
    Tick(8);
    EXPECT_FALSE(windows_.IsAnimating(Teller));
    EXPECT_TRUE(windows_.IsBusy(Other));
    EXPECT_FALSE(windows_.IsAnimating(Other)) << "held";
    Press("action");
    // A balloon closes in 4 ticks and a banner in 8, so the loop waits for whichever is shown. The
    // limit of 20 turns a window that stays into a failed check instead of an endless loop.
    for (int i = 0; i < 20 && windows_.IsBusy(Teller); ++i) Tick();
    EXPECT_FALSE(windows_.IsBusy(Teller));
    EXPECT_TRUE(windows_.IsBusy(Other));
    Tick();
    EXPECT_TRUE(windows_.IsAnimating(Other)) << "opened after the first";
    // Runs the second window to its end as well, so that the balloons' pass begins with nothing
    // left of the banners.
    Tick(8);
    Press("action");
    Tick(8);
    EXPECT_FALSE(windows_.IsBusy(0));
  }
}

// Rows count from 0, so three downs go 0, 1, 2 and back to 0, and one up goes from 0 to 2. Cancel
// picks row 2 although the focus is on row 1.
TEST_F(WindowsTest, ChoicesByKeys) {
  struct Case {
    std::string name;
    std::vector<std::string> keys;  // one a tick, after the 30 frames
    int64_t picked;
    std::vector<std::string> sounds;
  };
  for (const Case& c : {
           Case{"the first row has the focus", {"action"}, 0, {"system/click"}},
           Case{"down twice", {"down", "down", "action"}, 2, {"system/cursor", "system/cursor", "system/click"}},
           Case{"down wraps", {"down", "down", "down", "action"}, 0,
                {"system/cursor", "system/cursor", "system/cursor", "system/click"}},
           Case{"up wraps", {"up", "action"}, 2, {"system/cursor", "system/click"}},
           Case{"cancel picks the last row", {"down", "cancel"}, 2, {"system/cursor", "system/cancel"}},
       }) {
    SCOPED_TRACE(c.name);
    sounds_.played.clear();
    Choices(true);
    for (const std::string& key : c.keys) Press(key);
    EXPECT_TRUE(windows_.HasChosenIndex());
    EXPECT_EQ(windows_.ChosenIndex(), c.picked);
    EXPECT_EQ(Sounds(), c.sounds);
    // The rows are gone 7 ticks after the pick: 4 finish the picked row's 5 frames, of which the
    // press was the first, and 3 close it.
    Tick(8);
    EXPECT_FALSE(windows_.IsBusy(0));
  }
}

TEST_F(WindowsTest, ActionIsIgnoredForThirtyFramesAndThePickedRowStaysFive) {
  Choices(false, false);
  for (int frame = 1; frame < 30; ++frame) {
    Press("action");
    ASSERT_FALSE(windows_.HasChosenIndex()) << "frame " << frame;
  }
  // An ignored press is silent too, so the player hears no click for a pick that did not happen.
  EXPECT_TRUE(sounds_.played.empty());
  Press("action");
  ASSERT_TRUE(windows_.HasChosenIndex()) << "the 30th frame of input";
  EXPECT_EQ(windows_.ChosenIndex(), 0);
  // The press was frame 1 of the picked row and these ticks are frames 2 to 4, so the single tick
  // after the loop is the fifth.
  for (int tick = 1; tick <= 3; ++tick) {
    EXPECT_TRUE(windows_.IsBusyWithChoosing()) << "picked row shown, tick " << tick;
    Tick();
  }
  EXPECT_TRUE(windows_.IsBusyWithChoosing());
  Tick();
  EXPECT_FALSE(windows_.IsBusyWithChoosing()) << "after 5 frames the picked row closes";
  Tick(2);
  EXPECT_TRUE(windows_.IsBusy(Chooser)) << "still closing";
  Tick();
  EXPECT_FALSE(windows_.IsBusy(Chooser));
}

// When the last device was not the keys, the rows open without a focus, and the first key only
// sets it to row 0. Action, down, action therefore picks row 1, while down, action picks row 0.
TEST_F(WindowsTest, ChoicesAfterTheMouse) {
  input_.SetLastDeviceKeys(false);
  Choices(false);
  Press("action");
  EXPECT_FALSE(windows_.HasChosenIndex()) << "no row has the focus: the first action gives it";
  Press("down");
  Press("action");
  EXPECT_EQ(windows_.ChosenIndex(), 1);

  Tick(10);
  sounds_.played.clear();
  Choices(false);
  Press("down");
  Press("action");
  EXPECT_EQ(windows_.ChosenIndex(), 0) << "the first down only gives the focus to row 0";
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"system/cursor", "system/click"}));
}

// A pick needs press and release on the same row, in separate ticks. It does not wait for the 30
// frames that hold back "action", and it plays no sound.
TEST_F(WindowsTest, ChoicesByPointer) {
  // Three rows at the bottom of a 960 x 540 screen: row 1 spans pixel rows
  // 420 to 479, row 2 480 to 539.
  input_.SetLastDeviceKeys(false);
  Choices(false, false);
  input_.PressPointer(480, 425);
  Tick();
  input_.ReleasePointer(480, 425);
  Tick();
  ASSERT_TRUE(windows_.HasChosenIndex());
  EXPECT_EQ(windows_.ChosenIndex(), 1) << "released on the row it pressed";
  EXPECT_TRUE(sounds_.played.empty());

  Tick(10);
  Choices(false);
  input_.PressPointer(480, 425);
  Tick();
  // Pixel row 485 belongs to row 2 while the press was on row 1, so nothing is picked and the rows
  // stay open for the steps below.
  input_.ReleasePointer(480, 485);
  Tick();
  EXPECT_FALSE(windows_.HasChosenIndex()) << "released on another row";
  Press("action");
  EXPECT_FALSE(windows_.HasChosenIndex()) << "the focus was cleared: action only gives it";

  // The offset lifts the rows by 48 pixels, so row 1 now spans 372 to 431 and holds 377. Without
  // the offset 377 would lie in row 0, which makes the answer 1 proof that it was applied.
  scenes_.bottomOffset = 48;
  input_.PressPointer(480, 425 - 48);
  Tick();
  input_.ReleasePointer(480, 425 - 48);
  Tick();
  EXPECT_EQ(windows_.ChosenIndex(), 1) << "the bottom offset counts";
}

TEST_F(WindowsTest, TheMessageShownWithAChoiceTakesTheSamePress) {
  for (const bool cancelable : {false, true}) {
    SCOPED_TRACE(cancelable ? "cancelable" : "not cancelable");
    Message(Teller);
    Tick(8);
    Choices(cancelable);
    EXPECT_EQ(windows_.IsKeyActionable(), cancelable) << "a choice that cannot be cancelled keeps the keys";
    // One press reaches both windows: it closes the banner in either pass, but picks a row only
    // when the choice can be cancelled.
    Press("cancel");
    EXPECT_EQ(windows_.HasChosenIndex(), cancelable);
    EXPECT_TRUE(windows_.CanProceed(Teller)) << "the banner took the press";
    if (!cancelable) {
      Tick(8);
      EXPECT_FALSE(windows_.IsBusy(Teller)) << "the banner closed while the rows stay";
      EXPECT_TRUE(windows_.IsBusyWithChoosing());
      // Ends the choice that "cancel" could not, so that the cancelable pass starts without
      // windows.
      Press("action");
      Tick(10);
      continue;
    }
    // Picked: the banner's closing starts again when the picked row's 5
    // frames are over, so it is gone 11 ticks after the press.
    Tick(10);
    EXPECT_TRUE(windows_.IsBusy(Teller));
    Tick();
    EXPECT_FALSE(windows_.IsBusy(Teller));
  }
}

TEST_F(WindowsTest, QueuedWindowsOpenOnlyBetweenChoices) {
  Choices(false);
  Message(Teller);
  Tick(3);
  EXPECT_FALSE(windows_.IsAnimating(Teller)) << "waits while the choice does";
  Press("action");
  // The rows need 7 of these ticks to go, which leaves the banner part way through its opening,
  // where IsAnimating is still true.
  Tick(12);
  EXPECT_TRUE(windows_.IsAnimating(Teller)) << "opens after the choice";
}

TEST_F(WindowsTest, ClosingAtOnceByInterpreter) {
  Message(Other);
  Tick(8);
  Choices(false);
  // The checks follow without a tick, since closing at once skips the closing animation.
  windows_.CloseImmediatelyForOtherInterpreters(Chooser);
  EXPECT_FALSE(windows_.IsBusy(Other)) << "the other's banner is gone";
  EXPECT_TRUE(windows_.IsBusy(Chooser)) << "the rows of the one named stay";
  EXPECT_TRUE(windows_.IsBusyWithChoosing());

  windows_.CloseForInterpreter(Other);  // nothing of it is left
  // Queued while the choice is still open, so it can open only after the next call has ended that
  // choice.
  Message(Teller);
  windows_.CloseImmediatelyForInterpreter(Chooser);
  EXPECT_FALSE(windows_.IsBusyWithChoosing()) << "a choice whose interpreter is aborted ends";
  EXPECT_FALSE(windows_.HasChosenIndex());
  EXPECT_FALSE(windows_.IsBusy(Chooser));
  Tick();
  EXPECT_TRUE(windows_.IsAnimating(Teller)) << "queued windows open again";
}

TEST_F(WindowsTest, CloseForInterpreterClosesOnlyItsWindowsAndLeavesTheQueue) {
  Balloon(Teller);
  Tick(4);
  Message(Teller);
  windows_.CloseForInterpreter(Other);
  EXPECT_FALSE(windows_.IsAnimating(Teller));
  // Starts an ordinary closing: the balloon animates at once and needs 4 ticks to go. The message
  // queued for the same interpreter is not dropped and keeps it busy.
  windows_.CloseForInterpreter(Teller);
  EXPECT_TRUE(windows_.IsAnimating(Teller)) << "closing";
  Tick(4);
  EXPECT_TRUE(windows_.IsBusy(Teller)) << "its queued banner stays";
  Tick();
  EXPECT_TRUE(windows_.IsAnimating(Teller)) << "and opens";
}

// With no rows there is nothing to wait for, so the pick is there before any tick and its index is
// -1, which no real row has.
TEST_F(WindowsTest, NoRowToChooseFromIsAnEmptyPick) {
  windows_.ShowChoices(960, game_, {}, false, Chooser);
  EXPECT_TRUE(windows_.HasChosenIndex());
  EXPECT_EQ(windows_.ChosenIndex(), -1);
  EXPECT_FALSE(windows_.IsBusyWithChoosing());
  EXPECT_FALSE(windows_.IsBusy(Chooser));
  input_.Press("down");
  Tick();
  EXPECT_TRUE(sounds_.played.empty());
}

// The press leaves the picked row on show for 5 frames, and a new choice asked for in that time is
// a panic, whose message PanicMessage returns.
TEST_F(WindowsTest, ShowChoicesWhileAPickedRowIsShownStopsTheProgram) {
  Choices(false);
  Press("action");
  EXPECT_EQ(base::PanicMessage([&] { windows_.ShowChoices(960, game_, {{TextID(2)}}, false, Chooser); }),
            "window: ShowChoices while a picked choice is still shown");
}

// The logs are compared whole, so repeated stops count: "message" gives 5 and "close" 4. Without
// animation records the speaker still gets 5 stops, while the pictures are not touched.
TEST_F(WindowsTest, TalkingAnimationsFollowTheTextAndTheWindow) {
  struct Case {
    std::string trigger;  // "" for no animation records
    std::vector<std::string> speaker;
    std::vector<std::string> pictures;
  };
  for (const Case& c : {
           Case{"message", {"start face", "stop", "stop", "stop", "stop", "stop"}, {"start 3 mouth", "stop 3", "stop 3",
                                                                                    "stop 3", "stop 3", "stop 3"}},
           Case{"close", {"start face", "stop", "stop", "stop", "stop"}, {"start 3 mouth", "stop 3", "stop 3", "stop 3",
                                                                          "stop 3"}},
           Case{"", {"stop", "stop", "stop", "stop", "stop"}, {}},
       }) {
    SCOPED_TRACE(c.trigger);
    data::MessageStyle style = Style(1);
    if (!c.trigger.empty()) {
      style.CharacterAnim = std::make_shared<data::CharacterAnim>(data::CharacterAnim{"face", {}, {}, c.trigger});
      style.PictureAnim = std::make_shared<data::PictureAnim>(data::PictureAnim{"mouth", {}, c.trigger});
    }
    auto speaker = std::make_shared<testing::Speaker>();
    // The pictures belong to the fixture and keep their log from case to case, unlike the speaker,
    // which is new each time.
    pictures_.Log.clear();
    // The ticks for "Yes" are 4 to open, 3 to type with one to spare, the press, and 4 to close.
    Balloon(Teller, 2, speaker, style);
    Tick(4);
    EXPECT_EQ(speaker->Log.size(), c.trigger.empty() ? 0u : 1u) << "started once open";
    Tick(4);  // "Yes" typed at 1 a frame
    Press("action");
    Tick(4);
    EXPECT_EQ(speaker->Log, c.speaker);
    EXPECT_EQ(pictures_.Log, c.pictures);
    EXPECT_FALSE(windows_.IsBusy(0));
  }
}

TEST_F(WindowsTest, ABalloonWhoseSpeakerIsGoneGoesOn) {
  auto speaker = std::make_shared<testing::Speaker>();
  Balloon(Teller, 1, speaker);
  Tick(4);
  // Drops the test's reference while the balloon is open; the balloon must still take the press
  // and close in its usual 4 ticks.
  speaker.reset();
  Tick(2);
  Press("action");
  Tick(4);
  EXPECT_FALSE(windows_.IsBusy(0));
}

}  // namespace
}  // namespace window
