// The interpreter's services of the game, by area.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/data/message_args.h"
#include "internal/gamestate/game.h"
#include "internal/gamestate/game_test_util.h"
#include "internal/gamestate/map.h"
#include "internal/gamestate/project_test_util.h"
#include "internal/gamestate/screen.h"
#include "internal/gamestate/services.h"
#include "internal/hints/hints.h"
#include "internal/input/input.h"
#include "internal/picture/picture.h"
#include "internal/items/items.h"
#include "internal/weather/weather.h"
#include "internal/window/window.h"
#include "veskel/glframe/glframe.h"
#include "veskel/image.h"

namespace gamestate {
namespace {

using testutil::EventValue;
using testutil::List;
using testutil::MapValue;
using testutil::Object;
using testutil::PageValue;
using testutil::RoomValue;

// Drives a real game through the service areas that interpreters call, then checks the result on
// the game, through the services or in the fixture's logs. The fixture builds a project of one map
// with two rooms and ticks the game once before each test. Some effects show at once, while fades,
// queued windows and started pages need further calls of Update, so the order of calls and ticks
// is part of what is tested. The helper here makes a condition that holds while the given switch
// is on.
data::Condition SwitchIsOn(int64_t id) {
  data::Condition condition;
  condition.Type = data::ConditionTypeSwitch;
  condition.ID = id;
  condition.Value = true;
  return condition;
}

class GameServicesTest : public ::testing::Test {
 protected:
  // Room 1 is 10 by 8 tiles with event 4 at (5, 5), and room 2 is 6 by 6 with event 1 at (1, 1);
  // the tests below rely on these ids and places.
  GameServicesTest() {
    project_ = testutil::ReadTestProject(
        Object({{"system", testutil::SystemValue(1, 2, 3)},
                {"maps", List({MapValue(1, {RoomValue(1, 10, 8, {EventValue(4, 5, 5, {PageValue("none")})}),
                                            RoomValue(2, 6, 6, {EventValue(1, 1, 1, {PageValue("none")})})})})}}));
    // The manager gets a bare pointer, so project_ has to stay alive as long as the manager may
    // use it.
    f_.Manager.Project = project_->Game.get();
    game_ = Game::NewGame(*project_->Game, f_.host);
    EXPECT_TRUE(game_->Update(f_.Manager, false, false, 0));
  }
  Services& S() { return game_->Services(); }
  std::unique_ptr<InterpreterInterface> Interpreter(int64_t eventID) {
    base::Result<std::unique_ptr<InterpreterInterface>> made =
        S().Map.NewInterpreter(f_.Manager, {1, 1, eventID, 0, nullptr, nullptr, {}});
    EXPECT_TRUE(made);
    return std::move(*made);
  }

  // Members are destroyed from the last to the first: the game goes before the project and the
  // fixture that it was made from.
  testutil::GameFixture f_;
  std::unique_ptr<data::Project> project_;
  std::unique_ptr<Game> game_;
};

TEST_F(GameServicesTest, PlayerDirectionFollowsTheDiagonalRule) {
  struct Case {
    data::Dir facing;
    data::Dir asked;
    data::Dir want;
  };
  // A diagonal keeps the facing when that is one of its halves: up stays up for up-right.
  // Otherwise the upward diagonals here turn to their sideways half (left asked up-right gives
  // right) and the downward ones turn down. A value that is no direction, 9, changes nothing.
  const Case cases[] = {
      {data::DirUp, data::DirUpRight, data::DirUp},       {data::DirLeft, data::DirUpRight, data::DirRight},
      {data::DirLeft, data::DirUpLeft, data::DirLeft},    {data::DirDown, data::DirUpLeft, data::DirLeft},
      {data::DirRight, data::DirDownRight, data::DirRight}, {data::DirUp, data::DirDownRight, data::DirDown},
      {data::DirUp, data::DirDownLeft, data::DirDown},    {data::DirLeft, data::DirDown, data::DirDown},
      {data::DirLeft, static_cast<data::Dir>(9), data::DirLeft},
  };
  for (const Case& c : cases) {
    // The starting facing goes through the same service; it is a straight direction in each case,
    // so it is taken as given.
    S().Map.SetPlayerDir(c.facing);
    S().Map.SetPlayerDir(c.asked);
    EXPECT_EQ(game_->CurrentMap().PlayerCharacter()->Get().Dir(), c.want) << c.facing << " " << c.asked;
  }
}

TEST_F(GameServicesTest, WeatherRestartsOnlyForAnotherKind) {
  S().Screen.SetWeather("rain");
  weather::Weather* rain = game_->Weather();
  ASSERT_NE(rain, nullptr);
  S().Screen.SetWeather("rain");
  // The same address shows that the running object was kept, not replaced by an equal one.
  EXPECT_EQ(game_->Weather(), rain);
  S().Screen.SetWeather("snow");
  ASSERT_NE(game_->Weather(), nullptr);
  // The kind is compared instead of the address, since the old object is freed before the new one
  // is made and the address may be used again.
  EXPECT_EQ(game_->Weather()->Kind(), "snow");
  S().Screen.SetWeather("none");
  EXPECT_EQ(game_->Weather(), nullptr);
  EXPECT_EQ(game_->WeatherType(), "none");
}

TEST_F(GameServicesTest, ShakeAndTintForwardToTheScreen) {
  S().Screen.StartShaking(2, 5, 0, "horizontal");
  EXPECT_TRUE(S().Screen.IsShaking());
  // A count of 0 asks for a shake without end, stored as EndlessShake, so only StopShaking ends it
  // here.
  EXPECT_EQ(game_->Screen().State().ShakeCount, EndlessShake);
  S().Screen.StopShaking();
  EXPECT_FALSE(S().Screen.IsShaking());
  S().Screen.StartTint(30, "linear", 1, 1, 1, 0);
  EXPECT_TRUE(S().Screen.IsChangingTint());
  S().Screen.SetFadeColor({65535, 0, 0, 65535});
  // A fade of 1 lasts one tick: it is under way until the next update, then over. The full 16-bit
  // channel 65535 reads back as 255 in the screen's state.
  S().Screen.FadeOut(1);
  EXPECT_TRUE(S().Screen.IsScreenFading());
  EXPECT_FALSE(S().Screen.IsScreenFadedOut());
  ASSERT_TRUE(game_->Update(f_.Manager, false, false, 0));
  EXPECT_TRUE(S().Screen.IsScreenFadedOut());
  EXPECT_TRUE(S().Screen.IsScreenFlooded());
  EXPECT_EQ(game_->Screen().State().FadeColor, (FadeColor{255, 0, 0, 255}));
  S().Screen.FreezeScreen();
  EXPECT_TRUE(game_->FreezesScreen());
  // A freeze lasts until the next update, which clears the request.
  ASSERT_TRUE(game_->Update(f_.Manager, false, false, 0));
  EXPECT_FALSE(game_->FreezesScreen());
}

TEST_F(GameServicesTest, HintsItemsAndInventory) {
  S().Inventory.ActivateHint(1);
  S().Inventory.CompleteHint(1);
  // A completed hint stays completed when activated again, unlike the paused hint 2 below, which
  // returns to active and unread.
  S().Inventory.ActivateHint(1);
  EXPECT_EQ(game_->Hints().State(1), hints::HintStateCompleted);
  S().Inventory.ActivateHint(2);
  S().Inventory.PauseHint(2);
  S().Inventory.ActivateHint(2);
  EXPECT_EQ(game_->Hints().State(2), hints::HintStateActiveUnread);

  S().Inventory.AddItem(3);
  S().Inventory.AddItem(5);
  // The first id is the item already owned and the second the new one: 4 goes in before 5, so 3, 5
  // becomes 3, 4, 5.
  S().Inventory.InsertItemBefore(5, 4);
  EXPECT_EQ(game_->Items().OwnedIDs(), (std::vector<int64_t>{3, 4, 5}));
  game_->Items().Activate(4);
  S().Inventory.ShowInventory(0, true, false, true);
  EXPECT_TRUE(S().Inventory.InventoryVisible());
  EXPECT_EQ(game_->Items().ActiveItem(), 4);
  EXPECT_TRUE(game_->Items().ChoiceWait());
  EXPECT_TRUE(game_->Items().ChoiceSkipCommands());
  // The first call, with 0 in front, left item 4 active; this one, with 2 in front and its flags
  // off, drops the active item to 0.
  S().Inventory.ShowInventory(2, false, false, false);
  EXPECT_EQ(game_->Items().ActiveItem(), 0);
  S().Inventory.HideInventory();
  EXPECT_FALSE(S().Inventory.InventoryVisible());
}

TEST_F(GameServicesTest, VariablesAndLists) {
  ASSERT_TRUE(S().Variables.SetVariableValue(7, 12));
  // The switch is named through a variable: variable 7 holds 12, so switch 12 is turned on.
  ASSERT_TRUE(S().Variables.SetSwitchRefValue(7, true));
  EXPECT_TRUE(*S().Variables.SwitchValue(12));
  // The caller gives the event and the switch index; the service adds the current map and room,
  // both 1 here, as the read below shows.
  ASSERT_TRUE(S().Variables.SetSelfSwitchValue(4, 1, true));
  EXPECT_TRUE(*game_->Variables().SelfSwitchValue(1, 1, 4, 1));
  // Ids from the game's data outside the tables' bounds are refused.
  EXPECT_FALSE(S().Variables.SetVariableValue(-1, 0));
  EXPECT_FALSE(S().Variables.SetSwitchValue(int64_t{1} << 40, true));

  // List 3 was never filled: clearing it is no error and its size reads as 0.
  S().Variables.ListClear(3);
  EXPECT_EQ(S().Variables.ListSize(3), 0);
  ASSERT_TRUE(S().Variables.ListPushBack(2, {{"a", 1}}));
  ASSERT_TRUE(S().Variables.ListPushBack(2, {{"a", 2}}));
  ASSERT_TRUE(S().Variables.ListPushBack(2, {{"a", 3}}));
  EXPECT_EQ(S().Variables.ListSize(2), 3);
  // The game's random source shuffles (a fixed seed here).
  S().Variables.ListShuffle(2);
  // The sum 1 + 2 + 3 = 6 holds in any order, so the test does not depend on how the seed
  // shuffles, yet a lost entry would show.
  int64_t sum = 0;
  for (int64_t i = 0; i < 3; ++i) sum += *S().Variables.ListGet(2, i, "a");
  EXPECT_EQ(sum, 6);
  // Popping from a list that was never made is an error, unlike clearing one.
  EXPECT_FALSE(S().Variables.ListPopBack(9));
}

TEST_F(GameServicesTest, InterpreterVariablesOfRunningInterpreters) {
  std::unique_ptr<InterpreterInterface> running = Interpreter(4);
  // The id is taken before the interpreter is moved into the map, after which the pointer here is
  // empty.
  const InterpreterID id = running->ID();
  static_cast<testutil::ScriptedInterpreter&>(*running).Args[2] = 40;
  S().Map.AddInterpreter(std::move(running));
  EXPECT_EQ(*S().Interpreters.ArgNumberVariableValue(id, 2), 40);
  ASSERT_TRUE(S().Targets.SetLocalNumberVariableValue(id, 1, 8));
  EXPECT_EQ(*S().Interpreters.LocalNumberVariableValue(id, 1), 8);
  // Local variable 1 of the interpreter holds 8 from the lines above, so this turns on switch 8.
  ASSERT_TRUE(S().Variables.SetSwitchLocalRefValue(id, 1, true));
  EXPECT_TRUE(*S().Variables.SwitchValue(8));
  // No such interpreter: zero values, and writes store nothing.
  EXPECT_EQ(*S().Interpreters.ArgNumberVariableValue(99, 2), 0);
  EXPECT_EQ(*S().Interpreters.ArgStringVariableValue(99, 2), "");
  EXPECT_TRUE(S().Targets.SetLocalNumberVariableValue(99, 1, 8));
  EXPECT_EQ(S().Map.IsInterpreterTerminated(id).Found, true);
  EXPECT_EQ(S().Map.IsInterpreterTerminated(99).Found, false);
}

TEST_F(GameServicesTest, TransferMovesThePlayerAndClosesOtherWindows) {
  ASSERT_TRUE(S().Map.TransferPlayerImmediately(2, 3, 4, nullptr));
  EXPECT_EQ(game_->CurrentMap().RoomID(), 2);
  EXPECT_EQ(S().Map.PlayerPosition(), (character::Point{3, 4}));
  EXPECT_TRUE(S().Map.IsCurrentRoom(1, 2));
  // Room 2 has one event of its own, so a count of 1 fits the room after the transfer.
  ASSERT_EQ(S().Map.CurrentEvents().size(), 1u);
  // The project has no room 9; the transfer reports that as an error instead of moving the player.
  base::Result<> unknown = S().Map.TransferPlayerImmediately(9, 0, 0, nullptr);
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().Message(), "gamescene: invalid room ID (9) at setRoomID");
}

TEST_F(GameServicesTest, ChoicesShowOnlyTheirVisibleRows) {
  // Switch 2 is never set and so reads as off, which is what hides entry 0.
  ASSERT_TRUE(S().Variables.SetSwitchValue(1, true));
  std::vector<data::ChoiceCondition> conditions(3);
  conditions[0].Visible = SwitchIsOn(2);  // hidden
  conditions[1].Visible = SwitchIsOn(1);
  const world::Caller caller{1, 1, 4, 5};
  // The visible row 0 is entry 1; entry 2 (no condition) is row 1.
  EXPECT_EQ(*S().Windows.RealChoiceIndex(f_.Manager, 0, caller, conditions), 1);
  EXPECT_EQ(*S().Windows.RealChoiceIndex(f_.Manager, 1, caller, conditions), 2);
  // Entries 1 and 2 make rows 0 and 1, so row 2 lies past the end and gives -1. Without
  // conditions, as in the next check, the row is the entry itself.
  EXPECT_EQ(*S().Windows.RealChoiceIndex(f_.Manager, 2, caller, conditions), -1);
  EXPECT_EQ(*S().Windows.RealChoiceIndex(f_.Manager, 2, caller, {}), 2);

  // Every row hidden: nothing to pick, at once.
  std::vector<data::ChoiceCondition> hidden(1);
  hidden[0].Visible = SwitchIsOn(2);
  ASSERT_TRUE(S().Windows.ShowChoices(f_.Manager, caller, {data::UUID()}, hidden, false));
  EXPECT_TRUE(S().Windows.HasChosenWindowIndex());
  EXPECT_EQ(S().Windows.ChosenWindowIndex(), -1);

  // A condition that fails is the error.
  data::Condition broken = SwitchIsOn(1);
  // A negative switch id cannot be looked up, so the condition is neither true nor false but an
  // error, which both calls pass on.
  broken.ID = int64_t{-5};
  hidden[0].Visible = broken;
  EXPECT_FALSE(S().Windows.ShowChoices(f_.Manager, caller, {data::UUID()}, hidden, false));
  EXPECT_FALSE(S().Windows.RealChoiceIndex(f_.Manager, 0, caller, hidden));
}

TEST_F(GameServicesTest, BackButtonMenuUnderAChoice) {
  // The last number is the interpreter's id, the 5 that AbortForInterpreter takes below.
  const world::Caller caller{1, 1, 4, 5};
  EXPECT_TRUE(game_->CanShowBackButtonMenu());
  S().Game.SetBackButtonMenuEnabled(false);
  EXPECT_FALSE(game_->CanShowBackButtonMenu());
  S().Game.SetBackButtonMenuEnabled(true);
  // A choice that can be cancelled takes the keys: no menu.
  ASSERT_TRUE(S().Windows.ShowChoices(f_.Manager, caller, {data::UUID(), data::UUID()}, {}, true));
  EXPECT_FALSE(game_->CanShowBackButtonMenu());
  // Drops the first choice, so that the next check sees only the one that cannot be cancelled.
  S().Windows.AbortForInterpreter(5);
  // One that cannot: the menu follows its flag.
  ASSERT_TRUE(S().Windows.ShowChoices(f_.Manager, caller, {data::UUID(), data::UUID()}, {}, false));
  EXPECT_TRUE(game_->CanShowBackButtonMenu());
  S().Game.SetBackButtonMenuEnabled(false);
  EXPECT_FALSE(game_->CanShowBackButtonMenu());
}

TEST_F(GameServicesTest, WindowsCloseUpTheCallersChain) {
  const world::Caller caller{1, 1, 4, 1};
  const std::shared_ptr<data::MessageStyle> style = project_->Game->CreateDefaultMessageStyle();
  ASSERT_TRUE(S().Windows.ShowBalloon(caller, 0, data::UUID(), "normal", *style, "character", 0, 0, 0, 0));
  // A speaker outside the current room shows nothing.
  EXPECT_FALSE(S().Windows.ShowBalloon({1, 2, 4, 1}, 0, data::UUID(), "normal", *style, "character", 0, 0, 0, 0));
  EXPECT_FALSE(S().Windows.ShowBalloon({1, 1, 99, 1}, 0, data::UUID(), "normal", *style, "character", 0, 0, 0, 0));
  // A balloon that is still queued already counts as busy, before any update has opened it.
  EXPECT_TRUE(S().Windows.IsWindowBusy(1));
  ASSERT_TRUE(game_->Update(f_.Manager, false, false, 0));  // the queued balloon opens
  testutil::ScriptedInterpreter top(f_.Interpreters.Log, {1, 1, 4, 0, nullptr, nullptr, {}}, 1);
  testutil::ScriptedInterpreter sub(f_.Interpreters.Log, {1, 1, 4, 0, nullptr, nullptr, {}}, 2);
  // This link is what leads from the sub, id 2, to the owner of the balloon, id 1. It is a bare
  // pointer, and top, declared first, outlives sub.
  sub.SuperiorInterpreter = &top;
  S().Windows.AbortForInterpreter(1);
  // Aborting frees the interpreter at once, without a tick; closing, tested below, takes updates
  // to finish.
  EXPECT_FALSE(S().Windows.IsWindowBusy(1));
  ASSERT_TRUE(S().Windows.ShowBalloon(caller, 0, data::UUID(), "normal", *style, "character", 0, 0, 0, 0));
  ASSERT_TRUE(game_->Update(f_.Manager, false, false, 0));
  // Closing for the sub closes its caller's balloon too.
  S().Windows.CloseWindowsForInterpreter(sub);
  // The closing may take several ticks; the limit of 60 makes a balloon that never closes fail the
  // check below instead of hanging the test.
  for (int i = 0; i < 60 && S().Windows.IsWindowBusy(1); ++i) ASSERT_TRUE(game_->Update(f_.Manager, false, false, 0));
  EXPECT_FALSE(S().Windows.IsWindowBusy(1));
}

TEST_F(GameServicesTest, PagesStartInterpretersThatRunWithTheGamesServices) {
  // Event 4's page becomes an auto page: its interpreter starts at the end of
  // the tick and runs in the next with the game's services.
  auto page = std::const_pointer_cast<data::Page>(game_->CurrentMap().Events()[0]->Page());
  ASSERT_NE(page, nullptr);
  // The edit goes straight into the page the event holds, past its const, because the game offers
  // tests no setter for it.
  page->Trigger = "auto";
  // Set before the update that makes the interpreter, since the hook runs on each new one.
  f_.Interpreters.OnNew = [](testutil::ScriptedInterpreter& i) {
    i.UpdatesLeft = 1;
    i.OnGameUpdate = [](testutil::ScriptedInterpreter& self, Services& game) {
      return game.Variables.SetVariableValue(9, self.ID());
    };
  };
  ASSERT_TRUE(game_->Update(f_.Manager, false, false, 0));
  ASSERT_EQ(game_->CurrentMap().MainSet().size(), 1u);
  EXPECT_TRUE(S().Map.IsMainSequenceEventExecuting());
  ASSERT_TRUE(game_->Update(f_.Manager, false, false, 0));
  // The interpreter stored its own id, 1, in variable 9, which proves that its update ran and
  // reached the game's variables.
  EXPECT_EQ(*S().Variables.VariableValue(9), 1);
  // One update was allowed, so the interpreter ended and was recycled within that same tick.
  EXPECT_EQ(f_.Interpreters.Log, (std::vector<std::string>{"1 update", "recycle 1"}));
}

TEST_F(GameServicesTest, ATapOnADirectPageRunsIt) {
  auto page = std::const_pointer_cast<data::Page>(game_->CurrentMap().Events()[0]->Page());
  page->Trigger = "direct";
  ASSERT_TRUE(game_->Update(f_.Manager, false, false, 0));
  // Event 4 stands at (5, 5) of the room, whose corner the offsets place.
  const ScreenOffset offset = game_->Offsets();
  // Tiles are 48 pixels wide, so 5 * 48 + 10 = 250 pixels from the room's corner lies 10 pixels
  // inside tile 5, clear of its edge.
  f_.Devices.MoveCursor(offset.OffsetX + 5 * 48 + 10, offset.OffsetY + 5 * 48 + 10);
  f_.Devices.HoldMouse(input::MouseButtonLeft);
  // The devices tick and the input reads them before the game updates; without these two steps the
  // game would not see the press.
  f_.Devices.Tick();
  f_.Input.Update(1, 1);
  ASSERT_TRUE(game_->Update(f_.Manager, false, false, 0));
  ASSERT_EQ(game_->CurrentMap().MainSet().size(), 1u);
  EXPECT_EQ(game_->CurrentMap().MainSet().begin()->second->EventID(), 4);
  EXPECT_EQ(game_->TapMarker().TileX(), 5);
  EXPECT_FALSE(game_->MapInput().TriggeringFailed);
  // The pressed tile stays for the next tick's rules; a tick without the
  // press forgets it.
  EXPECT_EQ(game_->MapInput().PressedX, 5);
  f_.Devices.ReleaseMouse(input::MouseButtonLeft);
  f_.Devices.Tick();
  f_.Input.Update(1, 1);
  ASSERT_TRUE(game_->Update(f_.Manager, false, false, 0));
  // -1 stands for no pressed tile; 0 could not, being a real column.
  EXPECT_EQ(game_->MapInput().PressedX, -1);
}

TEST_F(GameServicesTest, PictureIDsBeyondTheirBoundAreRefused) {
  EXPECT_FALSE(S().Pictures.Pictures().Remove(int64_t{1} << 20));
  EXPECT_FALSE(S().Pictures.Pictures().Remove(-1));
  // A picture that does not exist is no error here: its position reads as (0, 0).
  EXPECT_EQ(S().Pictures.PicturePosition(3), (world::Point{0, 0}));
  // The widest possible range must return promptly with nothing, which trying each number in it
  // could not do.
  EXPECT_EQ(S().Pictures.PictureRemover().IDsIn(INT64_MIN, INT64_MAX), std::vector<int64_t>{});
}

TEST_F(GameServicesTest, TheGamesFrameDrawsItsScreenEffects) {
  veskel::glframe::Frame frame;
  // The screen image is three times the map image each way, 24 by 18 against 8 by 6, so screen
  // pixel (10, 10) shows map pixel (3, 3).
  std::shared_ptr<veskel::Image> map = veskel::NewImage(8, 6);
  std::shared_ptr<veskel::Image> tint = veskel::NewImage(8, 6);
  std::shared_ptr<veskel::Image> screen = veskel::NewImage(24, 18);
  game_->DrawMap(*map, *tint, *screen);
  EXPECT_EQ(map->At(3, 3), (veskel::RGBA{0, 0, 0, 255})) << "an empty room is black";
  // A fade to red that has ended covers the whole map image.
  S().Screen.SetFadeColor({65535, 0, 0, 65535});
  S().Screen.FadeOut(1);
  ASSERT_TRUE(game_->Update(f_.Manager, false, false, 0));
  game_->DrawMap(*map, *tint, *screen);
  EXPECT_EQ(map->At(3, 3), (veskel::RGBA{255, 0, 0, 255}));
  EXPECT_EQ(screen->At(10, 10), (veskel::RGBA{255, 0, 0, 255})) << "scaled by 3 onto the screen";
  game_->DrawWindows(*screen);
}

TEST_F(GameServicesTest, AccessorsAndMinigame) {
  S().Game.ShowCredits(true);
  EXPECT_TRUE(game_->ShouldShowCredits());
  EXPECT_TRUE(game_->ShouldShowCreditsCloseButton());
  // Reporting the credits as shown takes back the request, so they are not shown again.
  game_->ShowedCredits();
  EXPECT_FALSE(game_->ShouldShowCredits());
  S().Game.SetAltImageDir("alt");
  // The folder is kept by the asset store, not the game; the save reads it from there too.
  EXPECT_EQ(f_.Store.AltImageDir(), "alt");

  EXPECT_EQ(S().Game.Minigame(), nullptr);
  S().Game.InitMinigame(3, 10, 4);
  ASSERT_NE(S().Game.Minigame(), nullptr);
  // Making the minigame does not show it: it exists but stays inactive until ShowMinigame.
  EXPECT_FALSE(S().Game.Minigame()->Active());
  S().Game.ShowMinigame(1700000000);
  EXPECT_TRUE(S().Game.Minigame()->Active());
  EXPECT_EQ(S().Game.Minigame()->LastActiveAt(), 1700000000);
  // The game began with 4 points and needs 10, so 6 more just reach success.
  S().Game.Minigame()->AddScore(6);
  EXPECT_TRUE(S().Game.Minigame()->Success());
  f_.Clock.Now = 1700000042;
  // The time comes from the fixture's clock, moved on by 42 seconds above, not from the caller as
  // in ShowMinigame.
  S().Game.Minigame()->MarkLastActive();
  EXPECT_EQ(S().Game.Minigame()->LastActiveAt(), 1700000042);
  S().Game.HideMinigame();
  // Hiding only makes the minigame inactive; the object is still there to ask.
  EXPECT_FALSE(S().Game.Minigame()->Active());

  ASSERT_TRUE(S().Variables.SetVariableValue(2, 77));
  // Request 4 saves variable 2 under permanent id 1. The log's "1=77" shows that the variable's
  // value is passed on, not its id.
  ASSERT_TRUE(S().Game.RequestSavePermanentVariable(4, f_.Manager, 1, 2));
  S().Game.RequestRewardedAds(5, f_.Manager, true);
  EXPECT_EQ(f_.Manager.TakeLog(), (std::vector<std::string>{"save permanent 4 1=77", "rewarded ads 5 force"}));
}

}  // namespace
}  // namespace gamestate
