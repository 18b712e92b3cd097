// The title over the sample game: its menu and the start of play, new or
// resumed, and a saved progress that does not read.
#include "internal/sceneimpl/title_map_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "internal/gamestate/services.h"
#include "internal/items/items.h"
#include "internal/languagetag/languagetag.h"
#include "internal/texts/texts.h"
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
  // Moves the menu's focus to the entry (0 New Game ... 3 Quit) and
  // presses it.
  void Choose(int64_t entry) {
    for (int64_t i = 0; i < 4 && Menu().FocusList().Index() != entry; ++i) {
      Type(Menu().FocusList().Index() < entry ? input::KeyArrowDown : input::KeyArrowUp);
    }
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

TEST_F(TitleMapSceneTest, NewGameOverProgressAsksAndItsYesEmptiesTheSaveBeforeTheNewGamesOwn) {
  Begin({.Progress = ProgressWithVariable()});
  Tick();
  Choose(0);
  ASSERT_EQ(overlays.overlays.size(), 1u);
  scene::ScriptedOverlay& overlay = *overlays.overlays.back();
  EXPECT_EQ(overlay.question, texts::TextIDNewGameWarning);
  EXPECT_EQ(overlay.yesSound, "system/start");
  EXPECT_TRUE(log.empty()) << "nothing starts before the answer";

  overlay.Answer(true);
  EXPECT_EQ(requester.requests, std::vector<std::string>{"save progress 0 0 bytes"});
  EXPECT_EQ(log, std::vector<std::string>{"stop audio"});
  Tick(31);
  ASSERT_FALSE(Current()->IsTitle());
  EXPECT_EQ(CurrentGame().Services().Variables.VariableValue(1).value_or(0), 0) << "a new game, not the saved one";
  Tick();
  ASSERT_EQ(requester.requests.size(), 2u);
  EXPECT_TRUE(requester.requests[1].starts_with("save progress ")) << requester.requests[1];
  EXPECT_NE(requester.requests[1], "save progress 0 0 bytes");
}

TEST_F(TitleMapSceneTest, NewGameOverProgressAnsweredNoKeepsTheSave) {
  const std::vector<uint8_t> progress = ProgressWithVariable();
  Begin({.Progress = progress});
  Tick();
  Choose(0);
  ASSERT_EQ(overlays.overlays.size(), 1u);
  overlays.overlays.back()->Answer(false);
  Tick(40);
  EXPECT_TRUE(Current()->IsTitle());
  EXPECT_TRUE(requester.requests.empty());
  EXPECT_EQ(manager->Progress(), progress);
}

TEST_F(TitleMapSceneTest, TheSettingsOverlayStoresOnlyWhatChangedAndANewLanguageRelabelsTheMenu) {
  Begin();
  Tick();
  Choose(2);
  ASSERT_EQ(overlays.settings.size(), 1u);
  scene::ScriptedSettingsOverlay& settings = *overlays.settings.back();
  EXPECT_TRUE(settings.visible);
  EXPECT_EQ(settings.start.Languages.size(), 3u) << "the sample's en, ja and ar";

  // Closed unchanged: nothing is stored.
  settings.callback->Save(languagetag::Language::MustParse("en"));
  settings.visible = false;
  EXPECT_TRUE(requester.requests.empty());

  Tick();
  Choose(2);
  ASSERT_EQ(overlays.settings.size(), 1u) << "the overlay is made once";
  settings.callback->SetBGMVolume(40);
  settings.callback->Save(languagetag::Language::MustParse("en"));
  settings.visible = false;
  EXPECT_EQ(requester.requests, std::vector<std::string>{"save settings 0"});
  EXPECT_EQ(manager->BGMVolume(), 40);

  requester.requests.clear();
  Tick();
  Choose(2);
  settings.callback->Save(languagetag::Language::MustParse("ja"));
  settings.visible = false;
  EXPECT_EQ(requester.requests, std::vector<std::string>{"change language 0 ja"});
  Tick();
  EXPECT_EQ(Menu().NewGameButton().Text(), texts::Text(languagetag::Language::MustParse("ja"), texts::TextIDNewGame));
  EXPECT_NE(Menu().NewGameButton().Text(), texts::Text(languagetag::Language::MustParse("en"), texts::TextIDNewGame));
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
