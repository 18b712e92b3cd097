// The title over the sample game: its menu and the start of play, new or
// resumed, and a saved progress that does not read.
#include "internal/sceneimpl/title_map_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include "internal/character/character.h"
#include "internal/easymsgpack/reader.h"
#include "internal/easymsgpack/writer.h"
#include "internal/gamestate/map.h"
#include "internal/gamestate/map_character.h"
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

// One change of a saved game: the entry at `path` (keys of nested maps)
// set to a number or a text, or removed (monostate).
struct SavedChange {
  const char* name;
  std::vector<std::string> path;
  std::variant<std::monostate, int64_t, std::string> value;
  // Mended rather than refused: the file itself is resumed.
  bool mended = false;
};

std::string RawText(std::string_view text) {
  easymsgpack::Writer writer;
  writer.WriteString(text);
  return writer.Take();
}

// The map `raw` with the change applied from `level` of its path on; the
// other entries are copied byte for byte.
std::string ChangedMap(std::string_view raw, const SavedChange& change, size_t level) {
  easymsgpack::Reader reader(raw);
  base::Result<int64_t> pairs = reader.ReadMapLen();
  EXPECT_TRUE(pairs) << change.name;
  std::vector<std::pair<std::string, std::string>> entries;
  for (int64_t i = 0; pairs && i < *pairs; ++i) {
    base::Result<std::string_view> key = reader.ReadRaw();
    base::Result<std::string_view> value = reader.ReadRaw();
    EXPECT_TRUE(key && value) << change.name;
    if (!key || !value) break;
    entries.emplace_back(*key, *value);
  }
  const std::string key = RawText(change.path[level]);
  auto entry = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.first == key; });
  const bool last = level + 1 == change.path.size();
  if (!last) {
    EXPECT_NE(entry, entries.end()) << change.name << ": no " << change.path[level];
    if (entry != entries.end()) entry->second = ChangedMap(entry->second, change, level + 1);
  } else if (std::holds_alternative<std::monostate>(change.value)) {
    if (entry != entries.end()) entries.erase(entry);
  } else {
    easymsgpack::Writer value;
    if (const int64_t* number = std::get_if<int64_t>(&change.value)) {
      value.WriteInt(*number);
    } else {
      value.WriteString(std::get<std::string>(change.value));
    }
    if (entry == entries.end()) {
      entries.emplace_back(key, value.Take());
    } else {
      entry->second = value.Take();
    }
  }
  easymsgpack::Writer writer;
  writer.WriteMapHeader(entries.size());
  for (const auto& [k, v] : entries) {
    writer.WriteRaw(k);
    writer.WriteRaw(v);
  }
  return writer.Take();
}

std::vector<uint8_t> Changed(const std::vector<uint8_t>& bytes, const SavedChange& change) {
  const std::string changed =
      ChangedMap(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), change, 0);
  return std::vector<uint8_t>(changed.begin(), changed.end());
}

// Saved games that read as games but that the sample cannot play as they
// are: each is refused before the title offers Resume (the backup, when it
// passes, is the game; else the title offers a new game only), or, for a
// speed no step can take, mended.
const SavedChange SavedChanges[] = {
    {"mapId 999", {"currentMap", "mapId"}, int64_t{999}},
    {"mapId -1", {"currentMap", "mapId"}, int64_t{-1}},
    {"roomId 999", {"currentMap", "roomId"}, int64_t{999}},
    {"roomId 0", {"currentMap", "roomId"}, int64_t{0}},
    {"player imageType missing", {"currentMap", "player", "imageType"}, std::monostate{}},
    {"player imageType unknown", {"currentMap", "player", "imageType"}, std::string("portrait")},
    {"player imageName unknown", {"currentMap", "player", "imageName"}, std::string("nobody")},
    {"music unknown", {"lastPlayingBGMName"}, std::string("no-such-tune")},
    {"camera target type unknown", {"camera", "targetType"}, std::string("nowhere")},
    {"player speed 0", {"currentMap", "player", "speed"}, int64_t{0}, true},
    {"player speed missing", {"currentMap", "player", "speed"}, std::monostate{}, true},
    {"player speed -3", {"currentMap", "player", "speed"}, int64_t{-3}, true},
    {"player speed 10^9", {"currentMap", "player", "speed"}, int64_t{1000000000}, true},
};

class TitleOverChangedSaveTest : public TitleMapSceneTest,
                                 public ::testing::WithParamInterface<std::tuple<SavedChange, bool>> {};

TEST_P(TitleOverChangedSaveTest, ResumesWhatThePlayerCanPlay) {
  const auto& [change, withBackup] = GetParam();
  const std::vector<uint8_t> damaged = Changed(SavedProgress(3), change);
  const std::vector<uint8_t> backup = ProgressWithVariable();
  stored = {damaged};
  if (withBackup) stored.push_back(backup);
  Begin({.Progress = damaged});
  Tick();
  if (change.mended) {
    EXPECT_TRUE(log.empty()) << "the file itself is played";
    EXPECT_EQ(manager->Progress(), damaged);
  } else if (withBackup) {
    EXPECT_EQ(log, std::vector<std::string>{"reload progress"});
    EXPECT_EQ(manager->Progress(), backup);
  } else {
    EXPECT_FALSE(manager->HasProgress());
    EXPECT_TRUE(Menu().ResumeGameButton().Disabled());
    // A new game, without a question: there is nothing to lose.
    Choose(0);
    EXPECT_TRUE(overlays.overlays.empty());
    Tick(32);
    EXPECT_FALSE(Current()->IsTitle());
    return;
  }
  ASSERT_FALSE(Menu().ResumeGameButton().Disabled());
  Choose(1);
  Tick(32);
  ASSERT_FALSE(Current()->IsTitle());
  EXPECT_EQ(CurrentGame().Services().Variables.VariableValue(1).value_or(0), change.mended ? 0 : 5);
  // The first steps, which the unplayable saves ended the run (or the
  // process) at.
  for (input::Key key : {input::KeyArrowRight, input::KeyArrowDown, input::KeyArrowLeft}) {
    Type(key);
    Tick(20);
  }
  const gamestate::MapCharacter* player = CurrentGame().CurrentMap().PlayerCharacter();
  ASSERT_NE(player, nullptr);
  EXPECT_GE(player->Get().Speed(), data::Speed1);
  EXPECT_LE(player->Get().Speed(), data::Speed7);
}

INSTANTIATE_TEST_SUITE_P(Changes, TitleOverChangedSaveTest,
                         ::testing::Combine(::testing::ValuesIn(SavedChanges), ::testing::Bool()),
                         [](const auto& info) {
                           std::string name = std::string(std::get<0>(info.param).name) +
                                              (std::get<1>(info.param) ? " with backup" : " alone");
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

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
