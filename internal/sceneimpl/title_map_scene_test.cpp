// The title over the sample game: its menu and the start of play, new or
// resumed, and a saved progress that does not read.
#include "internal/sceneimpl/title_map_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "internal/gamestate/services.h"
#include "internal/items/items.h"
#include "internal/sceneimpl/map_scene_widgets.h"
#include "internal/sceneimpl/settings_scene.h"
#include "internal/sceneimpl/testing/sample_scenes.h"
#include "internal/sceneimpl/testing/scene_fixture.h"
#include "internal/ui/title_view.h"
#include "internal/ui2/title_view.h"

namespace sceneimpl {
namespace {

class TitleMapSceneTest : public testing::SampleScenesTest {
 protected:
  ui2::TitleView& Menu() {
    MapScene* title = Current();
    if (title == nullptr || title->LandscapeTitleView() == nullptr) ADD_FAILURE() << "no landscape title is current";
    return *title->LandscapeTitleView();
  }
  // Moves the menu's focus down to the entry (0 New Game ... 3 Quit) and
  // presses it.
  void Choose(int64_t entry) {
    for (int64_t i = 0; i < 4 && Menu().FocusList().Index() != entry; ++i) Type(input::KeyArrowDown);
    ASSERT_EQ(Menu().FocusList().Index(), entry);
    Type(input::KeyEnter);
  }
  bool Requested(const std::string& prefix) const {
    return std::any_of(requester.requests.begin(), requester.requests.end(),
                       [&](const std::string& r) { return r.starts_with(prefix); });
  }
  // A saved game in which number variable 1 is 5.
  std::vector<uint8_t> ProgressWithVariable() {
    return SavedProgress(3, [](gamestate::Game& g) { ASSERT_TRUE(g.Services().Variables.SetVariableValue(1, 5)); });
  }
  // Bytes the loader's check takes (one key of the saved game, its record
  // well formed) but the game's reading refuses: a map record with a key
  // no map has.
  static std::vector<uint8_t> DamagedProgress() {
    const std::string bytes = "\x81\xaa" "currentMap" "\x81\xa3" "zzz" "\x01";
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
  }
};

TEST_F(TitleMapSceneTest, WithoutProgressResumeIsDisabledAndNewGameStartsAtOnce) {
  Begin();
  Tick();
  ASSERT_NE(Current(), nullptr);
  ASSERT_TRUE(Current()->IsTitle());
  EXPECT_TRUE(Menu().ResumeGameButton().Disabled());
  EXPECT_FALSE(Menu().NewGameButton().Disabled());

  Choose(0);
  EXPECT_TRUE(manager->Fading());
  EXPECT_EQ(log, std::vector<std::string>{"stop audio"});
  for (int64_t i = 0; i < 30 && Current()->IsTitle(); ++i) Tick();
  ASSERT_FALSE(Current()->IsTitle());
  EXPECT_TRUE(Current()->InitialState());
  EXPECT_FALSE(Requested("save progress"));
  Tick();
  EXPECT_TRUE(Requested("save progress"));
  EXPECT_TRUE(manager->HasProgress());
}

TEST_F(TitleMapSceneTest, ResumeContinuesTheSavedGameWithoutASaveAtItsStart) {
  Begin({.Progress = ProgressWithVariable()});
  Tick();
  ASSERT_FALSE(Menu().ResumeGameButton().Disabled());
  // The title game sees the saved variables.
  EXPECT_EQ(CurrentGame().Services().Variables.VariableValue(1).value_or(0), 5);

  EXPECT_EQ(Menu().FocusList().Index(), 1) << "Resume Game is focused first over progress";
  Choose(1);
  Tick(32);
  ASSERT_FALSE(Current()->IsTitle());
  EXPECT_FALSE(Current()->InitialState());
  EXPECT_EQ(CurrentGame().Services().Variables.VariableValue(1).value_or(0), 5);
  EXPECT_FALSE(Requested("save progress"));
}

TEST_F(TitleMapSceneTest, AStartDuringAFadeChangesNothing) {
  Begin({.FadeIn = 30});
  Tick();
  ASSERT_TRUE(StartGame(*manager, host));
  EXPECT_TRUE(log.empty()) << "the title's music goes on";
  Tick(40);
  EXPECT_TRUE(Current()->IsTitle());
}

TEST_F(TitleMapSceneTest, QuitEndsTheRunAfterTheFade) {
  Begin();
  Tick();
  Choose(3);
  EXPECT_TRUE(manager->Fading());
  // The run ends once the fade-out has ended, within 30 ticks of the press.
  base::Result<> last;
  int64_t ticks = 0;
  while (last && ticks < 40) {
    game.Devices.Tick();
    manager->UpdateInput();
    last = manager->Update();
    ++ticks;
  }
  ASSERT_FALSE(last);
  EXPECT_TRUE(last.error().Is(scene::RegularTermination()));
  EXPECT_GE(ticks, 27);
  EXPECT_LE(ticks, 30);
}

TEST_F(TitleMapSceneTest, DamagedProgressTakesItsBackup) {
  ASSERT_TRUE(gamestate::CheckProgress(DamagedProgress())) << "the loader's check lets it through";
  const std::vector<uint8_t> backup = ProgressWithVariable();
  stored = {DamagedProgress(), backup};
  Begin({.Progress = DamagedProgress()});
  Tick();
  EXPECT_EQ(log, std::vector<std::string>{"reload progress"});
  EXPECT_EQ(manager->Progress(), backup);
  EXPECT_FALSE(Menu().ResumeGameButton().Disabled());
  EXPECT_EQ(CurrentGame().Services().Variables.VariableValue(1).value_or(0), 5);
}

TEST_F(TitleMapSceneTest, DamagedProgressWithoutAUsableCopyOffersANewGameOnly) {
  stored = {DamagedProgress(), {0xc1}};
  Begin({.Progress = DamagedProgress()});
  Tick();
  EXPECT_FALSE(manager->HasProgress());
  EXPECT_TRUE(Menu().ResumeGameButton().Disabled());
  Choose(0);
  Tick(32);
  ASSERT_FALSE(Current()->IsTitle());
  EXPECT_TRUE(Requested("save progress")) << "a new game, saved at its start";
}

TEST_F(TitleMapSceneTest, TheTitleGamesCallsReachTheView) {
  Begin();
  Tick();
  Current()->DisableNewGameButton();
  EXPECT_TRUE(Menu().NewGameButton().Disabled());
}

TEST_F(TitleMapSceneTest, ThePortraitStartButtonStartsAndItsSettingsLeaveWithoutAFade) {
  testing::ScriptedWidgets widgets;
  testing::RecordedVolumes volumes;
  testing::ColourTitles titles;
  const Services portrait{game.Input, sounds, widgets, volumes, titles, CloudSaveService{}};
  host.Portrait = &portrait;
  Begin({.Width = 480, .Height = 720});
  Tick();
  ASSERT_NE(Current()->PortraitTitleView(), nullptr);
  const ui::Button* settings = Current()->PortraitTitleView()->SettingsButton();
  ASSERT_NE(settings, nullptr);
  Tap(3 * settings->X() + 6, 3 * settings->Y() + 6);
  Tick();
  EXPECT_NE(dynamic_cast<SettingsScene*>(manager->Current()), nullptr);
  EXPECT_FALSE(manager->Fading());
  manager.reset();

  Begin({.Width = 480, .Height = 720});
  Tick();
  const ui::Button* start = Current()->PortraitTitleView()->StartGameButton();
  Tap(3 * start->X() + 6, 3 * start->Y() + 6);
  Tick(32);
  ASSERT_FALSE(Current()->IsTitle());
  EXPECT_TRUE(Requested("save progress")) << "a new game, saved at its start";
}

}  // namespace
}  // namespace sceneimpl
