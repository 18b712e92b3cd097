// The map scene in play over the sample game: its update order, the back,
// home and cancel rules, the inventory's slot rules, the one save at the
// start of a new game, the header that slides in by itself and its camera
// button.
#include "internal/sceneimpl/map_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "base/format.h"
#include "internal/gamestate/minigame.h"
#include "internal/gamestate/screen.h"
#include "internal/gamestate/services.h"
#include "internal/items/items.h"
#include "internal/sceneimpl/map_scene_widgets.h"
#include "internal/sceneimpl/testing/sample_scenes.h"
#include "veskel/glframe/glframe.h"
#include "veskel/image.h"

namespace sceneimpl {
namespace {

// Drives whole scenes tick by tick through simulated input and checks what the player would see or
// hear, and what reaches the game, the manager and the save and share requests. The fixture starts
// a game, its helpers turn layout units into screen pixels and count requests, and two
// parameterized suites run the same steps over tables of cases. Game state set directly shows in
// the widgets only after an update, so tests tick between setting up and checking. The initializer
// here registers the graphics environment during static initialization, before the tests run.
const auto* const mapSceneGlEnvironment = veskel::glframe::AddEnvironment();

// Items 1 and 2, added in this order, fill slots 0 and 1 of the bar, which the slot taps and the
// arrow picks rely on. It takes the game alone so that the setups of the back cases, which get no
// fixture, can call it too.
void OwnMatchAndOil(gamestate::Game& g) {
  g.Services().Inventory.AddItem(1);
  g.Services().Inventory.AddItem(2);
}

class MapSceneTest : public testing::SampleScenesTest {
 public:
  // Play from the first tick: the quick-played new game.
  void Play(int64_t width = 960, int64_t height = 540, std::vector<std::string> tags = {}) {
    Begin({.Width = width, .Height = height, .QuickPlay = true, .Tags = std::move(tags)});
    Tick();
    ASSERT_NE(Current(), nullptr);
    ASSERT_FALSE(Current()->IsTitle());
  }
  gamestate::Services& Services() { return CurrentGame().Services(); }
  // Play with the match (item 1) previewed from the bar, the oil (2) beside
  // it; the game's items.
  items::Items& PreviewTheMatch() {
    Play();
    OwnMatchAndOil(CurrentGame());
    Services().Inventory.ShowInventory(0, false, false, false);
    items::Items& items = CurrentGame().Items();
    items.Activate(1);
    items.SetEventItem(1);
    // The popup and the bar's mode follow the game's items during an update, so without this tick
    // a tap would still meet the bar in its default mode.
    Tick();
    return items;
  }
  // The way back to the title once the quit question's Yes: the music
  // stops, then the fade to the title.
  void ExpectBackAtTitle() {
    EXPECT_TRUE(manager->Fading());
    EXPECT_EQ(log, std::vector<std::string>{"stop audio"});
    // The fade-out lasts FadingCount, 30 ticks; the one tick more takes the manager past it, and
    // the current scene is then the new title.
    Tick(31);
    ASSERT_NE(Current(), nullptr);
    EXPECT_TRUE(Current()->IsTitle());
  }
  int64_t SaveRequests() const {
    return std::count_if(requester.requests.begin(), requester.requests.end(),
                         [](const std::string& r) { return r.starts_with("save progress"); });
  }
  // The screen's fade-out counter: it moves only while the game updates.
  int64_t FadeOutCount() { return CurrentGame().Screen().State().FadeOutCount; }
  // A tap on slot `index` of the bar (its first page) in a 960 x 540
  // screen.
  void TapSlot(int64_t index) {
    // A layout unit is 3 pixels here, and the 10 extra pixels move the tap from the slot's corner
    // to its inside. Slot 1 thus lies 3 * ItemSize pixels to the right of slot 0.
    const int64_t x = 3 * (MapSceneLayout(960, 540, 99).InventoryX + ui::FrameXMargin + ui::FrameXPadding +
                           ui::ItemSize * index) + 10;
    const int64_t y = 3 * (MapSceneLayout(960, 540, 99).InventoryY + ui::FrameYPadding) + 10;
    Tap(x, y);
  }
};

TEST_F(MapSceneTest, ANewGameSavesOnceAtItsFirstUpdate) {
  Play();
  EXPECT_EQ(SaveRequests(), 1);
  EXPECT_FALSE(Current()->InitialState());
  EXPECT_TRUE(manager->HasProgress());
  Tick(90);
  EXPECT_EQ(SaveRequests(), 1);
}

TEST_F(MapSceneTest, NoStartSaveWithoutAutosaveNorForAResumedGame) {
  Begin();
  auto fresh = gamestate::Game::NewGame(*project.Game, game.host);
  fresh->Services().Game.SetAutoSaveEnabled(false);
  manager->GoTo(NewMapScene(std::move(fresh), host));
  Tick(3);
  ASSERT_NE(Current(), nullptr);
  // The first full update uses up the initial state even when autosave forbids the save, so a
  // later update does not make up for it.
  EXPECT_FALSE(Current()->InitialState());
  EXPECT_EQ(SaveRequests(), 0);

  // Autosave is not turned off for this game, so a count still at 0 is due to NewMapSceneWithGame.
  // The requests of both halves add up in one list.
  manager->GoTo(NewMapSceneWithGame(gamestate::Game::NewGame(*project.Game, game.host), host));
  Tick(3);
  EXPECT_EQ(SaveRequests(), 0);
}

TEST_F(MapSceneTest, TheCreditsHoldTheGameAndTheBackButton) {
  Play();
  CurrentGame().Screen().FadeOut(20);
  Services().Game.ShowCredits(true);
  Tick();
  ASSERT_TRUE(Widgets().Credits->Visible());
  EXPECT_FALSE(CurrentGame().ShouldShowCredits());
  EXPECT_TRUE(Widgets().Credits->CloseButton().Visible());
  // Read after the credits have appeared: the game may run until then, and from here on an
  // unchanged counter means that it stood still.
  const int64_t held = FadeOutCount();
  game.Input.PressBackButton();
  Tick(5);
  EXPECT_TRUE(Widgets().Credits->Visible());
  EXPECT_EQ(FadeOutCount(), held);
  EXPECT_TRUE(sounds.Played.empty());
}

// One case of the back, home and cancel rules: what is on the screen, the
// input of one tick, and what follows.
struct BackCase {
  const char* name;
  std::function<void(gamestate::Game&)> setUp;
  bool back, home, cancel;
  std::vector<std::string> sounds;
  // Gets the fixture as well as the game, since the popups, the manager and the clock are reached
  // through it.
  std::function<void(MapSceneTest&, gamestate::Game&)> check;
};

class BackRulesTest : public MapSceneTest, public ::testing::WithParamInterface<BackCase> {};

const BackCase backCases[] = {
    {"CancelDropsACancelableChoiceFirst",
     [](gamestate::Game& g) {
       OwnMatchAndOil(g);
       // The third argument separates this case from the next: with true, cancel takes back the
       // active item and the bar; with false, both stay.
       g.Services().Inventory.ShowInventory(0, true, true, false);
       g.Items().Activate(1);
       g.Items().SetEventItem(1);
     },
     false, false, true, {},
     [](MapSceneTest& t, gamestate::Game& g) {
       // Only the choice goes: the active item and the bar are dropped without a sound, and the
       // preview, set up along with them, needs a cancel of its own.
       EXPECT_EQ(g.Items().ActiveItem(), 0);
       EXPECT_FALSE(g.Services().Inventory.InventoryVisible());
       EXPECT_EQ(g.Items().EventItem(), 1) << "the preview stays for the next cancel";
       (void)t;
     }},
    {"CancelKeepsAChoiceThatCannotBeCancelled",
     [](gamestate::Game& g) {
       OwnMatchAndOil(g);
       g.Services().Inventory.ShowInventory(0, true, false, false);
       g.Items().Activate(2);
     },
     false, false, true, {},
     [](MapSceneTest&, gamestate::Game& g) {
       EXPECT_EQ(g.Items().ActiveItem(), 2);
       EXPECT_TRUE(g.Services().Inventory.InventoryVisible());
     }},
    {"CancelClosesThePreview",
     [](gamestate::Game& g) {
       OwnMatchAndOil(g);
       g.Items().Activate(1);
       g.Items().SetEventItem(1);
       // A picked second item does not need a cancel of its own: the one press clears the pick
       // together with the preview.
       g.Items().SetCombineItem(2);
     },
     false, false, true, {"system/cancel"},
     [](MapSceneTest&, gamestate::Game& g) {
       EXPECT_EQ(g.Items().EventItem(), 0);
       EXPECT_EQ(g.Items().CombineItem(), 0);
     }},
    {"BackClosesTheMinigameAndKeepsItsScore",
     [](gamestate::Game& g) {
       g.Services().Game.InitMinigame(2, 100, 7);
       g.Services().Game.ShowMinigame(1234);
     },
     true, false, false, {"system/cancel"},
     [](MapSceneTest& t, gamestate::Game& g) {
       EXPECT_FALSE(g.Services().Game.Minigame()->Active());
       std::optional<scene::MinigameData> kept = t.manager->PermanentMinigame(2);
       ASSERT_TRUE(kept.has_value());
       EXPECT_EQ(kept->Score, 7);
       // The popup marks every frame it shows as active.
       EXPECT_EQ(kept->LastActiveAt, t.game.Clock.Now);
     }},
    {"BackAsksToQuitWhenTheGameAllowsIt", [](gamestate::Game&) {}, true, false, false, {"system/click"},
     [](MapSceneTest& t, gamestate::Game&) { EXPECT_TRUE(t.Widgets().QuitPopup.Visible()); }},
    {"BackDoesNothingWhenTheGameForbidsTheMenu",
     [](gamestate::Game& g) { g.Services().Game.SetBackButtonMenuEnabled(false); }, true, false, false, {},
     [](MapSceneTest& t, gamestate::Game&) { EXPECT_FALSE(t.Widgets().QuitPopup.Visible()); }},
    {"HomeAsksToQuitEvenWhenTheGameForbidsTheMenu",
     [](gamestate::Game& g) { g.Services().Game.SetBackButtonMenuEnabled(false); }, false, true, false,
     {"system/click"}, [](MapSceneTest& t, gamestate::Game&) { EXPECT_TRUE(t.Widgets().QuitPopup.Visible()); }},
    {"BackAndHomeTogetherClickTwice", [](gamestate::Game&) {}, true, true, false, {"system/click", "system/click"},
     [](MapSceneTest& t, gamestate::Game&) { EXPECT_TRUE(t.Widgets().QuitPopup.Visible()); }},
};

// In a portrait layout, where the quit question is the scene's own popup.
TEST_P(BackRulesTest, FollowsTheFirstRuleThatApplies) {
  const BackCase& c = GetParam();
  Play(480, 720);
  c.setUp(CurrentGame());
  // Lets the widgets take up the case's state first. Sounds made by this tick are then cleared, so
  // the comparison covers the input tick alone.
  Tick();
  sounds.Played.clear();
  if (c.back) game.Input.PressBackButton();
  // Keys are held for the single tick below, so a rule meets one fresh press. Back and home are
  // handled separately: when both come in one tick, each plays its click, though there is one
  // popup.
  if (c.home) game.Devices.Hold(input::KeyEscape);
  if (c.cancel) game.Devices.Hold(input::KeyX);
  Tick();
  EXPECT_EQ(sounds.Played, c.sounds);
  c.check(*this, CurrentGame());
}

INSTANTIATE_TEST_SUITE_P(Rules, BackRulesTest, ::testing::ValuesIn(backCases),
                         [](const ::testing::TestParamInfo<BackCase>& info) { return std::string(info.param.name); });

TEST_F(MapSceneTest, TheQuitPopupHoldsTheGameAndItsYesGoesToTheTitle) {
  Play(480, 720);
  CurrentGame().Screen().FadeOut(20);
  Type(input::KeyEscape);
  ASSERT_TRUE(Widgets().QuitPopup.Visible());
  EXPECT_EQ(Widgets().QuitLabel.Text, "Are you sure you want to\ngo back to the title screen?");
  const int64_t held = FadeOutCount();
  Tick(3);
  EXPECT_EQ(FadeOutCount(), held);

  // Yes, at (16, 72) in the popup, 120 x 20 units.
  const MapSceneLayout layout(480, 720, 99);
  // The halves 60 and 10 aim at the button's middle: 76 and 82 units from the popup's corner, or
  // 228 and 246 pixels at 3 pixels a unit.
  Tap(3 * (layout.QuitPopupX + 16 + 60), 3 * (layout.QuitPopupY + 72 + 10));
  ExpectBackAtTitle();
}

TEST_F(MapSceneTest, HomeInALandscapeGameAsksThroughTheManagersOverlay) {
  Play();
  Type(input::KeyEscape);
  ASSERT_EQ(overlays.overlays.size(), 1u);
  EXPECT_EQ(overlays.overlays.back()->question, texts::TextIDQuitGame);
  EXPECT_FALSE(Widgets().QuitPopup.Visible()) << "the portrait popup is not used";
  overlays.overlays.back()->Answer(false);
  Tick(3);
  EXPECT_FALSE(manager->Fading());
  // A No must leave the audio alone: stopping it belongs to leaving for the title and would show
  // up in the log.
  EXPECT_TRUE(log.empty());

  Type(input::KeyEscape);
  ASSERT_EQ(overlays.overlays.size(), 2u);
  overlays.overlays.back()->Answer(true);
  ExpectBackAtTitle();
}

// "home" over an item preview asks the quit question (the manager's
// overlay) and the preview is not drawn beneath it, where its Check button
// lay under the question's Yes; answered No, the preview is back.
TEST_F(MapSceneTest, TheQuitQuestionOverThePreviewLeavesThePreviewOut) {
  PreviewTheMatch();
  const ui::Button& action = Widgets().ItemPreviewPopup->ActionButton();
  const MapSceneLayout layout(960, 540, 99);
  // Draws the scene afresh and reads one pixel, 6 pixels or 2 units in from the top left corner of
  // the action button. The button's position is relative to the popup, hence the sum with the
  // layout's origin.
  auto check = [&] {
    auto screen = veskel::NewImage(960, 540);
    Current()->Draw(*screen);
    return screen->At(3 * (layout.PreviewX + action.X()) + 6, 3 * (layout.PopupY + action.Y()) + 6);
  };
  const veskel::RGBA button = check();
  Type(input::KeyEscape);
  ASSERT_EQ(overlays.overlays.size(), 1u);
  EXPECT_EQ(overlays.overlays.back()->question, texts::TextIDQuitGame) << "home asks, as in play";
  // The popup still counts as visible while the question is up; what changes is the drawing, which
  // is why the test compares pixels and not this flag.
  EXPECT_TRUE(Widgets().ItemPreviewPopup->Visible());
  EXPECT_NE(check(), button) << "the preview's Check under the question";
  overlays.overlays.back()->Answer(false);
  Tick();
  EXPECT_EQ(check(), button);
}

TEST_F(MapSceneTest, ThePopupsNoClosesIt) {
  Play(480, 720);
  Type(input::KeyEscape);
  const MapSceneLayout layout(480, 720, 99);
  // The No button sits below Yes, which ends at 72 + 20 = 92 units; this tap lands at 96 + 10 =
  // 106.
  Tap(3 * (layout.QuitPopupX + 16 + 60), 3 * (layout.QuitPopupY + 96 + 10));
  EXPECT_FALSE(Widgets().QuitPopup.Visible());
  EXPECT_FALSE(manager->Fading());
}

TEST_F(MapSceneTest, HomeOnTheTitleDoesNothing) {
  Begin({.Width = 480, .Height = 720});
  Tick();
  ASSERT_TRUE(Current()->IsTitle());
  Type(input::KeyEscape);
  EXPECT_FALSE(Widgets().QuitPopup.Visible());
  EXPECT_TRUE(sounds.Played.empty());
}

TEST_F(MapSceneTest, TappingSlotsInTheDefaultModeTogglesTheActiveItem) {
  Play();
  OwnMatchAndOil(CurrentGame());
  Services().Inventory.ShowInventory(0, false, false, false);
  Tick();
  ASSERT_TRUE(Widgets().Inventory->Visible());
  items::Items& items = CurrentGame().Items();
  TapSlot(0);
  EXPECT_EQ(items.ActiveItem(), 1);
  // With 2 items, index 4 fails the range test in PressInventorySlot, which returns before it
  // touches the active item.
  TapSlot(4);
  EXPECT_EQ(items.ActiveItem(), 1) << "a slot past the items";
  TapSlot(1);
  EXPECT_EQ(items.ActiveItem(), 2);
  // Item 2 is active already, so the press deactivates it. UpdateInventory runs
  // SetLastItemIfNeeded before it updates the bar, so the 0 can be seen until the next tick.
  TapSlot(1);
  EXPECT_EQ(items.ActiveItem(), 0);
  // The bar, still shown, takes the group's last item up again.
  Tick();
  EXPECT_EQ(items.ActiveItem(), 2);
}

TEST_F(MapSceneTest, InThePreviewOfAProjectWithCombinationsASlotPicksTheSecondItem) {
  items::Items& items = PreviewTheMatch();
  ASSERT_TRUE(Widgets().ItemPreviewPopup->Visible());
  ASSERT_EQ(Widgets().Inventory->Mode(), ui::PreviewMode);
  // The previewed match is the active item: active is 1 and id is 2, so the press stores 2 as the
  // pick and asks the project for CreateCombine(1, 2).
  TapSlot(1);
  EXPECT_EQ(items.CombineItem(), 2);
  ASSERT_TRUE(Widgets().ItemPreviewPopup->CombineItem().has_value());
  EXPECT_EQ(Widgets().ItemPreviewPopup->CombineItem()->ID, 2);
  EXPECT_NE(Widgets().ItemPreviewPopup->Combine(), nullptr) << "match and oil combine";
  // The previewed item itself clears the pick.
  TapSlot(0);
  EXPECT_EQ(items.CombineItem(), 0);
  EXPECT_FALSE(Widgets().ItemPreviewPopup->CombineItem().has_value());
  EXPECT_EQ(items.ActiveItem(), 1);
}

TEST_F(MapSceneTest, InThePreviewOfAProjectWithoutCombinationsASlotPreviewsThatItem) {
  // With no combinations in the project, PressInventorySlot passes over its picking branch and
  // moves both the active item and the preview to the tapped slot's item.
  project.Game->Combines.clear();
  items::Items& items = PreviewTheMatch();
  TapSlot(1);
  EXPECT_EQ(items.ActiveItem(), 2);
  EXPECT_EQ(items.EventItem(), 2);
  Tick();
  ASSERT_TRUE(Widgets().ItemPreviewPopup->Item().has_value());
  EXPECT_EQ(Widgets().ItemPreviewPopup->Item()->ID, 2);
}

TEST_F(MapSceneTest, TheCombinationRunsFromThePreviewsActionButton) {
  items::Items& items = PreviewTheMatch();
  TapSlot(1);
  const ui::Button& action = Widgets().ItemPreviewPopup->ActionButton();
  const MapSceneLayout layout(960, 540, 99);
  Tap(3 * (layout.PreviewX + action.X()) + 6, 3 * (layout.PopupY + action.Y()) + 6);
  // The combination's commands run in the game's updates, so the exchange of items needs ticks
  // after the tap.
  Tick(3);
  // The combination's commands: match and oil make the torch.
  EXPECT_TRUE(items.Includes(3));
  EXPECT_FALSE(items.Includes(1));
  EXPECT_FALSE(items.Includes(2));
}

TEST_F(MapSceneTest, InThePreviewTheArrowsPickEachItemInTurn) {
  items::Items& items = PreviewTheMatch();
  Services().Inventory.AddItem(3);  // the torch: a pick that combines with nothing is a pick all the same
  Tick();
  ASSERT_TRUE(Widgets().ItemPreviewPopup->Visible());
  std::vector<int64_t> picks;
  // Starting at the match, item 1: right gives 2, right gives 3, left gives 2, left reaches 1 and
  // is stored as 0, and one more left stays there, so the arrows do not wrap round at the first
  // item.
  for (input::Key key : {input::KeyArrowRight, input::KeyArrowRight, input::KeyArrowLeft, input::KeyArrowLeft,
                         input::KeyArrowLeft}) {
    Type(key);
    picks.push_back(items.CombineItem());
  }
  EXPECT_EQ(picks, (std::vector<int64_t>{2, 3, 2, 0, 0})) << "the previewed match itself drops the pick";
  EXPECT_EQ(items.EventItem(), 1);
}

// Check by the keyboard's Enter and by a gamepad's bottom face button.
class CheckByKeysTest : public MapSceneTest, public ::testing::WithParamInterface<ui::ActionDevice> {};

TEST_P(CheckByKeysTest, TheCombinationRunsFromThePreviewByKeys) {
  items::Items& items = PreviewTheMatch();
  ASSERT_TRUE(Widgets().ItemPreviewPopup->Visible());
  Type(input::KeyArrowRight);
  ASSERT_EQ(items.CombineItem(), 2) << "the neighbour picked";
  GetParam().Set(game.Devices, true);
  // Holding the key or button only presses the action button; it acts on release, so the items
  // must still be unchanged after these ticks.
  Tick(2);
  EXPECT_TRUE(Widgets().ItemPreviewPopup->ActionButton().Pressing());
  EXPECT_TRUE(items.Includes(1)) << "nothing before the release";
  GetParam().Set(game.Devices, false);
  Tick(3);
  EXPECT_TRUE(items.Includes(3)) << "match and oil make the torch";
  EXPECT_FALSE(items.Includes(1));
  EXPECT_FALSE(items.Includes(2));
}

INSTANTIATE_TEST_SUITE_P(Devices, CheckByKeysTest, ::testing::ValuesIn(ui::ActionDevices),
                         [](const ::testing::TestParamInfo<ui::ActionDevice>& info) {
                           return std::string(info.param.Name);
                         });

// The header slides in once a scene, the first time the player is idle with
// a pointer device last (in a portrait layout also before any input).
TEST_F(MapSceneTest, TheHeaderSlidesInByItselfOncePerScene) {
  Play(480, 720);
  ASSERT_NE(Widgets().Header, nullptr);
  EXPECT_TRUE(Widgets().Header->IsOpening());
  // Long enough for the header to open and slide away again. Both checks below are needed: a ratio
  // of 0 alone may also hold at the very start of another opening.
  Tick(20 + 101 + 30);
  EXPECT_EQ(Widgets().Header->RevealRatio(), 0);
  EXPECT_FALSE(Widgets().Header->IsOpening());
}

TEST_F(MapSceneTest, TheHeaderStaysHiddenWithKeysLast) {
  Play();
  EXPECT_FALSE(Widgets().Header->IsOpening()) << "landscape before any input counts as keys";
  Begin({.Width = 480, .Height = 720, .QuickPlay = true});
  // A key is the first input of this new run, so the portrait layout, which would open the header
  // before any input, keeps it shut.
  Type(input::KeyX);
  EXPECT_FALSE(Widgets().Header->IsOpening());
}

TEST_F(MapSceneTest, ATapOnTheHeaderDoesNotReachTheMap) {
  Play();
  Tap(10, 10);
  Tick(2);
  EXPECT_FALSE(Services().Map.IsPlayerMovingByUserInput());
  EXPECT_TRUE(Widgets().Header->IsOpening() || Widgets().Header->RevealRatio() > 0);
}

// The header's camera button, there only with the tag "share", asks the
// manager for a share image: the scene is drawn at 480 x 1040 and sent.
TEST_F(MapSceneTest, TheCameraButtonSharesAnImageOnlyWithTheTag) {
  for (const bool share : {true, false}) {
    SCOPED_TRACE(share ? "with the tag" : "without the tag");
    requester.requests.clear();
    Play(480, 720, share ? std::vector<std::string>{"share"} : std::vector<std::string>{});
    Tick(ui::RevealFrames + 1);
    ASSERT_EQ(Widgets().Header->RevealRatio(), 1);
    const ui::Button& camera = Widgets().Header->CameraButton();
    EXPECT_EQ(camera.Visible(), share);
    sounds.Played.clear();
    Tap(3 * (camera.X() + camera.Width() / 2), 3 * (camera.Y() + camera.Height() / 2));
    Tick();
    EXPECT_EQ(manager->LogicalHeight(), share ? 1040 : 720);
    std::vector<std::string> shares;
    // The manager draws as well as updates here, because the share image comes from drawing the
    // scene.
    for (int frame = 0; frame < 3; frame++) {
      auto screen = veskel::NewImage(480, 720);
      manager->Draw(*screen);
      Tick();
    }
    std::copy_if(requester.requests.begin(), requester.requests.end(), std::back_inserter(shares),
                 [](const std::string& r) { return r.starts_with("share image"); });
    if (share) {
      EXPECT_EQ(sounds.Played, std::vector<std::string>{"system/camera"});
      ASSERT_FALSE(requester.sharedImages.empty());
      const data::Texts& texts = *project.Game->Texts;
      // The byte count is taken from the image that was sent, so the test does not fix the size of
      // the data.
      EXPECT_EQ(shares, std::vector<std::string>{base::Sprintf(
                            "share image 0 %s %s %d bytes", texts.Get(lang::Get(), project.Game->System->GameName),
                            texts.Get(lang::Get(), project.Game->System->ScreenshotMessage),
                            static_cast<int64_t>(requester.sharedImages.back().size()))});
    } else {
      EXPECT_TRUE(sounds.Played.empty());
      EXPECT_TRUE(shares.empty());
    }
    EXPECT_EQ(manager->LogicalHeight(), 720);
  }
}

TEST_F(MapSceneTest, AMinigameShowsItsPopupWhileActive) {
  Play();
  Services().Game.InitMinigame(1, 50, 0);
  Tick();
  // InitMinigame alone leaves the popup hidden; it follows ShowMinigame and HideMinigame, each
  // taken up at the next tick.
  EXPECT_FALSE(Widgets().MinigamePopup->Visible()) << "made, not yet shown";
  Services().Game.ShowMinigame(0);
  Tick();
  EXPECT_TRUE(Widgets().MinigamePopup->Visible());
  Services().Game.HideMinigame();
  Tick();
  EXPECT_FALSE(Widgets().MinigamePopup->Visible());
}

}  // namespace
}  // namespace sceneimpl
