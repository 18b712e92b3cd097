// The title over the sample game: its menu and the start of play, new or
// resumed, and a saved progress that does not read.
#include "internal/sceneimpl/title_map_scene.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <ostream>
#include <set>
#include <span>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include "base/fatal.h"
#include "internal/character/character.h"
#include "internal/data/character_screen_args.h"
#include "internal/data/command_args_holder.h"
#include "internal/data/flow_args.h"
#include "internal/data/game_platform_args.h"
#include "internal/data/message_args.h"
#include "internal/data/picture_animation_args.h"
#include "internal/data/set_variable_args.h"
#include "internal/data/sound_share_character_args.h"
#include "internal/easymsgpack/reader.h"
#include "internal/easymsgpack/writer.h"
#include "internal/game/requester.h"
#include "internal/gamestate/game.h"
#include "internal/gamestate/map.h"
#include "internal/gamestate/map_character.h"
#include "internal/gamestate/scripted_manager_test_util.h"
#include "internal/gamestate/services.h"
#include "internal/items/items.h"
#include "internal/languagetag/languagetag.h"
#include "internal/picture/picture.h"
#include "internal/sceneimpl/map_scene_widgets.h"
#include "internal/sceneimpl/resumed_scene.h"
#include "internal/sceneimpl/settings_scene.h"
#include "internal/sceneimpl/testing/sample_scenes.h"
#include "internal/sceneimpl/testing/scene_fixture.h"
#include "internal/storage/storage.h"
#include "internal/texts/texts.h"
#include "internal/ui/title_view.h"
#include "internal/ui2/title_view.h"
#include "veskel/image.h"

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

// A resumed game's scene that fails: its update at `failingUpdate` returns
// an error, or its draw reaches the fatal path from `failingDraw` on (0:
// never).
class FailingPlay final : public scene::Scene {
 public:
  FailingPlay(int64_t failingUpdate, int64_t failingDraw) : failingUpdate_(failingUpdate), failingDraw_(failingDraw) {}
  bool CanShowNewsPopup(bool) const override { return false; }
  void Draw(veskel::Image&) override {
    if (failingDraw_ != 0 && updates_ >= failingDraw_) base::Fatal("test: the draw's fatal path");
  }
  void Resize(int64_t, int64_t) override {}
  base::Result<> Update(scene::Manager&) override {
    if (++updates_ == failingUpdate_) return base::Fail("test: the tick failed");
    return {};
  }

 private:
  int64_t failingUpdate_;
  int64_t failingDraw_;
  int64_t updates_ = 0;
};

TEST_F(TitleMapSceneTest, AResumedGameThatFailsInItsFirstTicksIsRefusedAndTheTitleOffersItsBackup) {
  struct Case {
    const char* name;
    int64_t failingUpdate, failingDraw;
    bool backupUsable;
  } cases[] = {
      {"an error of its third tick", 3, 0, true},
      {"the fatal path of its draw", 0, 5, true},
      {"an error of its last tick on trial, no backup", TrialTicks, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> resumed = ProgressWithVariable();
    const std::vector<uint8_t> backup = SavedProgress(5);
    std::vector<std::vector<uint8_t>> refused;
    host.RefuseProgress = [&](std::span<const uint8_t> bytes, const ProgressCheck& check) -> std::optional<ProgressBytes> {
      refused.emplace_back(bytes.begin(), bytes.end());
      if (!c.backupUsable || !check(backup)) return std::nullopt;
      return backup;
    };
    Begin({.Progress = resumed});
    Tick();
    manager->GoTo(
        std::make_unique<ResumedScene>(std::make_unique<FailingPlay>(c.failingUpdate, c.failingDraw), host, resumed,
                                       nullptr));
    const std::shared_ptr<veskel::Image> screen = veskel::NewImage(960, 540);
    for (int64_t i = 0; i < TrialTicks + 5 && refused.empty(); ++i) {
      Tick();
      manager->Draw(*screen);
    }
    ASSERT_EQ(refused, std::vector<std::vector<uint8_t>>{resumed}) << "the resumed save is refused, once";
    Tick(2);
    ASSERT_NE(Current(), nullptr);
    EXPECT_TRUE(Current()->IsTitle());
    EXPECT_EQ(manager->Progress(), c.backupUsable ? backup : std::vector<uint8_t>{});
    EXPECT_EQ(Menu().ResumeGameButton().Disabled(), !c.backupUsable);
  }
}

TEST_F(TitleMapSceneTest, AfterTheTrialAResumedGamesErrorEndsTheRunAsAnyGamesDoes) {
  bool refused = false;
  host.RefuseProgress = [&](std::span<const uint8_t>, const ProgressCheck&) -> std::optional<ProgressBytes> {
    refused = true;
    return std::nullopt;
  };
  Begin({.Progress = ProgressWithVariable()});
  Tick();
  manager->GoTo(std::make_unique<ResumedScene>(std::make_unique<FailingPlay>(TrialTicks + 2, 0), host,
                                               ProgressWithVariable(), nullptr));
  Tick(TrialTicks + 2);
  base::Result<> updated = manager->Update();
  ASSERT_FALSE(updated);
  EXPECT_EQ(updated.error().Message(), "test: the tick failed");
  EXPECT_FALSE(refused);
}

// The undecoded bytes of a value.
struct RawValue {
  std::string bytes;
};

// One edit of a saved game: the entry at `path` (keys of nested maps, "#n"
// the n-th element of an array or the n-th entry of a map, whatever its
// key) set to a number, a text or raw bytes, or removed (monostate).
struct SavedEdit {
  std::vector<std::string> path;
  std::variant<std::monostate, int64_t, std::string, RawValue> value;
};

// A damaged saved game: the saved game of the sample after `play` (none:
// as it starts), with the edits applied, over an asset store with the files
// of `assets` added.
struct SavedChange {
  const char* name;
  std::vector<SavedEdit> edits;
  // Mended or found playable: the file itself is resumed.
  bool mended = false;
  // What the check before Resume may not see: refused then, or, when
  // Resume is offered, in the first ticks or frames of play.
  bool caughtInPlay = false;
  std::function<void(gamestate::Game&)> play;
  std::function<void(testing::SampleScenesTest&)> assets;
  // The interface language of the run, when not English.
  const char* language = nullptr;
  // Where the row shows it: a part of the reason that the reading or the
  // check before Resume gives for the refusal.
  const char* reason = nullptr;
};

void PrintTo(const SavedChange& change, std::ostream* out) { *out << change.name; }

std::string RawText(std::string_view text) {
  easymsgpack::Writer writer;
  writer.WriteString(text);
  return writer.Take();
}

std::string EditedValue(std::string_view raw, const SavedEdit& edit, size_t level);

// The array `raw` with the edit applied below its element `index`.
std::string EditedArray(std::string_view raw, const SavedEdit& edit, size_t level, size_t index) {
  easymsgpack::Reader reader(raw);
  base::Result<int64_t> length = reader.ReadArrayLen();
  EXPECT_TRUE(length);
  easymsgpack::Writer writer;
  writer.WriteArrayHeader(length ? static_cast<size_t>(*length) : 0);
  for (int64_t i = 0; length && i < *length; ++i) {
    base::Result<std::string_view> element = reader.ReadRaw();
    EXPECT_TRUE(element);
    if (!element) break;
    writer.WriteRaw(static_cast<size_t>(i) == index ? EditedValue(*element, edit, level + 1) : std::string(*element));
  }
  EXPECT_LT(index, static_cast<size_t>(length.value_or(0))) << "no element " << index;
  return writer.Take();
}

// The map `raw` with the edit applied from `level` of its path on; the
// other entries are copied byte for byte.
std::string EditedValue(std::string_view raw, const SavedEdit& edit, size_t level) {
  const std::string& step = edit.path[level];
  easymsgpack::Reader reader(raw);
  const uint8_t code = reader.PeekCode().value_or(0);
  const bool array = (code & 0xf0) == 0x90 || code == 0xdc || code == 0xdd;
  if (step.starts_with("#") && array) return EditedArray(raw, edit, level, std::stoul(step.substr(1)));
  base::Result<int64_t> pairs = reader.ReadMapLen();
  EXPECT_TRUE(pairs) << step;
  std::vector<std::pair<std::string, std::string>> entries;
  for (int64_t i = 0; pairs && i < *pairs; ++i) {
    base::Result<std::string_view> key = reader.ReadRaw();
    base::Result<std::string_view> value = reader.ReadRaw();
    EXPECT_TRUE(key && value) << step;
    if (!key || !value) break;
    entries.emplace_back(*key, *value);
  }
  const std::string key = RawText(step);
  auto entry = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.first == key; });
  if (step.starts_with("#")) {
    const size_t index = std::stoul(step.substr(1));
    EXPECT_LT(index, entries.size()) << "no entry " << index;
    entry = index < entries.size() ? entries.begin() + static_cast<std::ptrdiff_t>(index) : entries.end();
  }
  if (level + 1 < edit.path.size()) {
    EXPECT_NE(entry, entries.end()) << "no " << step;
    if (entry != entries.end()) entry->second = EditedValue(entry->second, edit, level + 1);
  } else if (std::holds_alternative<std::monostate>(edit.value)) {
    if (entry != entries.end()) entries.erase(entry);
  } else {
    easymsgpack::Writer value;
    if (const int64_t* number = std::get_if<int64_t>(&edit.value)) {
      value.WriteInt(*number);
    } else if (const RawValue* bytes = std::get_if<RawValue>(&edit.value)) {
      value.WriteRaw(bytes->bytes);
    } else {
      value.WriteString(std::get<std::string>(edit.value));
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

std::vector<uint8_t> Edited(const std::vector<uint8_t>& bytes, const SavedChange& change) {
  std::string edited(bytes.begin(), bytes.end());
  for (const SavedEdit& edit : change.edits) edited = EditedValue(edited, edit, 0);
  return std::vector<uint8_t>(edited.begin(), edited.end());
}

// A map of text keys to raw values, as a saved record's bytes.
RawValue RawMap(std::initializer_list<std::pair<std::string_view, std::string>> entries) {
  easymsgpack::Writer writer;
  writer.WriteMapHeader(entries.size());
  for (const auto& [key, value] : entries) {
    writer.WriteString(key);
    writer.WriteRaw(value);
  }
  return {writer.Take()};
}

// An integer in its shortest form, as raw bytes.
std::string RawInt(int64_t value) {
  easymsgpack::Writer writer;
  writer.WriteInt(value);
  return writer.Take();
}

// A saved command iterator standing on its one command, a wait of `ticks`.
std::string WaitingIterator(int64_t ticks) {
  const std::string wait =
      RawMap({{"name", RawText("wait")},
              {"args", RawMap({{"time", RawInt(ticks)}, {"timeValueType", RawText("constant")}}).bytes},
              {"branches", "\x90"},
              {"isFolded", "\xc2"}})
          .bytes;
  return RawMap({{"indices", std::string("\x91\x00", 2)},
                 {"commands", "\x91" + wait},
                 {"terminating", "\xc2"},
                 {"loopRangeStates", "\x80"}})
      .bytes;
}

// Edits that give the sample's map a parallel interpreter 1 calling a sub 2,
// which waits 200 ticks (past the trial) and then stores its return values
// where `returnVariables` (the raw list) says.
std::vector<SavedEdit> SubReturningInto(std::string returnVariables) {
  const std::string iterator = WaitingIterator(200);
  const std::string sub = RawMap({{"id", "\x02"},
                                  {"isSub", "\xc3"},
                                  {"commandIterator", iterator},
                                  {"returnVariables", std::move(returnVariables)}})
                              .bytes;
  const std::string caller = RawMap({{"id", "\x01"}, {"commandIterator", iterator}, {"sub", sub}}).bytes;
  return {{{"lastInterpreterId"}, int64_t{2}}, {{"currentMap", "parallelInterpreters"}, RawValue{"\x81\x01" + caller}}};
}

// A float 64 as raw bytes.
RawValue RawFloat(double value) {
  easymsgpack::Writer writer;
  writer.WriteFloat64(value);
  return {writer.Take()};
}

// Edits that give the sample's map one interpreter in `set` (a parallel one,
// or in the main set one that holds the player while it runs), filed under
// and with the id `id`, whose wait command (`ticks` long) has `count` ticks
// to go, beside the game's lastInterpreterId `last`.
std::vector<SavedEdit> RunningInterpreter(int64_t id, int64_t last, int64_t ticks = 200, int64_t count = 0,
                                          std::string set = "parallelInterpreters") {
  const std::string iterator = WaitingIterator(ticks);
  const std::string running =
      RawMap({{"id", RawInt(id)}, {"commandIterator", iterator}, {"waitingCount", RawInt(count)}}).bytes;
  return {{{"lastInterpreterId"}, last}, {{"currentMap", std::move(set)}, RawValue{"\x81" + RawInt(id) + running}}};
}

void ShowSign(gamestate::Game& game) {
  ASSERT_TRUE(game.Services().Pictures.Pictures().Add(1, picture::Placement{}, {.Name = "sign"}));
}

// A command of the game's data, built in code.
template <class Args>
data::Command CommandOf(data::CommandName name, Args args) {
  data::Command command;
  command.Name = name;
  command.Args = data::MakeCommandArgs(std::move(args));
  return command;
}

// The elder on a route down that a parallel interpreter (id 1) waits for:
// the route runs as its sub (id 2), whose move has its three tiles to go.
void ElderOnARoute(gamestate::Game& game) {
  gamestate::testutil::ScriptedManager manager;
  manager.Project = game.Project();
  data::CommandArgsMoveCharacter move;
  move.Type = "direction";
  move.Dir = data::DirDown;
  move.Distance = 3;
  data::CommandArgsSetRoute route;
  route.EventID = 1;
  route.Wait = true;
  route.Commands = {CommandOf(data::CommandNameMoveCharacter, move)};
  base::Result<std::unique_ptr<gamestate::InterpreterInterface>> waiting = game.Services().Map.NewInterpreter(
      manager, {1, 1, 1, 0, std::make_shared<const data::CommandList>(data::CommandList{
                               CommandOf(data::CommandNameSetRoute, std::move(route))}),
                nullptr, {}});
  ASSERT_TRUE(waiting) << waiting.error().Message();
  game.Services().Map.AddParallelInterpreter(*std::move(waiting));
  for (int64_t i = 0; i < 4; ++i) {
    base::Result<> updated = game.Update(manager, false, false, 0);
    ASSERT_TRUE(updated) << updated.error().Message();
  }
}

// A main interpreter of the saved game, standing on the first of
// `commands`; number variable 7 holds 999, which is no room of the sample.
std::function<void(gamestate::Game&)> Running(std::vector<data::Command> commands) {
  return [commands = std::move(commands)](gamestate::Game& game) {
    ASSERT_TRUE(game.Services().Variables.SetVariableValue(7, 999));
    gamestate::testutil::ScriptedManager manager;
    manager.Project = game.Project();
    base::Result<std::unique_ptr<gamestate::InterpreterInterface>> made = game.Services().Map.NewInterpreter(
        manager, {1, 1, -1, -1, std::make_shared<const data::CommandList>(commands.begin(), commands.end()), nullptr, {}});
    ASSERT_TRUE(made) << made.error().Message();
    game.Services().Map.AddInterpreter(*std::move(made));
  };
}

data::Command SaveCommand() {
  data::Command command;
  command.Name = data::CommandNameSave;
  return command;
}

data::Command WaitCommand(int64_t ticks) {
  data::CommandArgsWait wait;
  wait.Time = ticks;
  return CommandOf(data::CommandNameWait, wait);
}

// A transfer to the room, tile and direction that number variable 7 holds:
// what no check before Resume can know, read when the command runs.
data::Command TransferByVariable() {
  data::CommandArgsTransfer transfer;
  transfer.ValueType = data::ValueTypeVariable;
  transfer.RoomID = transfer.X = transfer.Y = 7;
  transfer.Transition = "none";
  return CommandOf(data::CommandNameTransfer, transfer);
}

data::Command PlayMissingMusic() {
  data::CommandArgsPlayBGM play;
  play.Name = std::string("gone");
  play.PlayType = "start";
  play.Volume = 100;
  return CommandOf(data::CommandNamePlayBGM, play);
}

// An interpreter of the elder's that a save caught waiting, on a wait past
// the trial or on a message, with `next` as the command after it: the save
// of an event that waits, then does what a game update took away.
std::function<void(gamestate::Game&)> WaitingBefore(data::Command next, bool onAMessage = false) {
  return [next = std::move(next), onAMessage](gamestate::Game& game) {
    gamestate::testutil::ScriptedManager manager;
    manager.Project = game.Project();
    data::CommandArgsWait wait;
    wait.Time = 200;
    data::Command waiting = onAMessage ? CommandOf(data::CommandNameShowMessage, data::CommandArgsShowMessage{})
                                       : CommandOf(data::CommandNameWait, wait);
    base::Result<std::unique_ptr<gamestate::InterpreterInterface>> made = game.Services().Map.NewInterpreter(
        manager,
        {1, 1, 1, 0, std::make_shared<const data::CommandList>(data::CommandList{waiting, next}), nullptr, {}});
    ASSERT_TRUE(made) << made.error().Message();
    if (onAMessage) {
      game.Services().Map.AddInterpreter(*std::move(made));
    } else {
      game.Services().Map.AddParallelInterpreter(*std::move(made));
    }
    for (int64_t i = 0; i < 4; ++i) {
      base::Result<> updated = game.Update(manager, false, false, 0);
      ASSERT_TRUE(updated) << updated.error().Message();
    }
  };
}

data::Command PlayAnimationOf(std::string name, std::string playType, std::string origin) {
  data::CommandArgsPlayAnimation args;
  args.Animation = std::move(name), args.PlayType = std::move(playType);
  args.Origin.Type = std::move(origin), args.Target.Type = "none";
  return CommandOf(data::CommandNamePlayAnimation, std::move(args));
}

// Saved games that read as games but that the sample cannot play as they
// are: each is refused, before the title offers Resume or in the first
// ticks of play, and then its backup, checked the same way, is the game
// when it passes; else the title offers a new game only. A speed no step
// can take is mended.
const SavedChange SavedChanges[] = {
    {"mapId 999", {{{"currentMap", "mapId"}, int64_t{999}}}},
    {"mapId -1", {{{"currentMap", "mapId"}, int64_t{-1}}}},
    {"roomId 999", {{{"currentMap", "roomId"}, int64_t{999}}}},
    {"roomId 0", {{{"currentMap", "roomId"}, int64_t{0}}}},
    {"player imageType missing", {{{"currentMap", "player", "imageType"}, std::monostate{}}}},
    {"player imageType unknown", {{{"currentMap", "player", "imageType"}, std::string("portrait")}}},
    {"player imageName unknown", {{{"currentMap", "player", "imageName"}, std::string("nobody")}}},
    {"music unknown", {{{"lastPlayingBGMName"}, std::string("no-such-tune")}}},
    {"camera target type unknown", {{{"camera", "targetType"}, std::string("nowhere")}}},
    {"player speed 0", {{{"currentMap", "player", "speed"}, int64_t{0}}}, true},
    {"player speed missing", {{{"currentMap", "player", "speed"}, std::monostate{}}}, true},
    {"player speed -3", {{{"currentMap", "player", "speed"}, int64_t{-3}}}, true},
    {"player speed 10^9", {{{"currentMap", "player", "speed"}, int64_t{1000000000}}}, true},
    // A game update renamed or removed an image, an animation, a shader.
    {"picture image removed",
     {{{"pictures", "pictures", "#1", "imageName"}, std::string("gone")}},
     false,
     false,
     ShowSign},
    {"animation file removed",
     {{{"animations"},
       RawMap({{"animations", "\x91" + RawMap({{"id", "\x01"}, {"animationId", RawText("gone")}}).bytes}})}}},
    {"background image removed",
     {},
     false,
     false,
     [](gamestate::Game& game) { game.Services().Screen.SetBackground(1, 1, "gone"); }},
    {"picture shader without source",
     {{{"pictures", "pictures", "#1", "shader"}, RawMap({{"data", RawMap({{"name", RawText("gone")}}).bytes}})}},
     false,
     false,
     ShowSign},
    {"tween type unknown",
     {{{"camera", "progress", "tweenType"}, std::string("wobble")},
      {{"camera", "progress", "count"}, int64_t{10}},
      {{"camera", "progress", "maxCount"}, int64_t{20}}}},
    {"player tint course of no kind",
     {{{"currentMap", "player", "tint", "red", "tweenType"}, std::string("minear")},
      {{"currentMap", "player", "tint", "red", "maxCount"}, int64_t{20}}}},
    {"animation course of no kind",
     {{{"animations"},
       RawMap({{"animations",
                "\x91" + RawMap({{"id", "\x01"},
                                 {"animationId", RawText("flame")},
                                 {"ax", RawMap({{"tweenType", RawText("wobble")}, {"maxCount", "\x05"}}).bytes}})
                             .bytes}})}}},
    // A value at rest is read without its type.
    {"tween type unknown at rest", {{{"camera", "progress", "tweenType"}, std::string("wobble")}}, true},
    // Running interpreters whose ids collide (a new one would replace a
    // running one), a move under way that no step can follow.
    {"lastInterpreterId below a running one's", {{{"lastInterpreterId"}, int64_t{1}}}, false, false, ElderOnARoute},
    {"route interpreter with its caller's id",
     {{{"currentMap", "parallelInterpreters", "#0", "sub", "id"}, int64_t{1}}},
     false,
     false,
     ElderOnARoute},
    {"move of an unknown type",
     {{{"currentMap", "parallelInterpreters", "#0", "sub", "moveCharacterState", "args", "type"},
       std::string("sideways")}},
     false,
     false,
     ElderOnARoute},
    {"move in an unknown direction",
     {{{"currentMap", "parallelInterpreters", "#0", "sub", "moveCharacterState", "dir"}, int64_t{9}}},
     false,
     false,
     ElderOnARoute},
    // A foreground image removed; courses of no kind for a picture and an
    // event.
    {"foreground image removed",
     {},
     false,
     false,
     [](gamestate::Game& game) { game.Services().Screen.SetForeground(1, 1, "gone"); }},
    {"picture course of no kind",
     {{{"pictures", "pictures", "#1", "x", "tweenType"}, std::string("wobble")},
      {{"pictures", "pictures", "#1", "x", "count"}, int64_t{10}},
      {{"pictures", "pictures", "#1", "x", "maxCount"}, int64_t{20}}},
     false,
     false,
     ShowSign},
    {"event tint course of no kind",
     {{{"currentMap", "events", "#0", "tint", "red", "tweenType"}, std::string("minear")},
      {{"currentMap", "events", "#0", "tint", "red", "maxCount"}, int64_t{20}}}},
    // The player left frozen: outside the room, mid-step off it, holding
    // an item the game does not have.
    {"player outside the room", {{{"currentMap", "player", "x"}, int64_t{1000}}}},
    {"player mid-step off the room",
     {{{"currentMap", "player", "x"}, int64_t{0}},
      {{"currentMap", "player", "moveDir"}, int64_t{3}},
      {{"currentMap", "player", "moveCount"}, int64_t{4}}}},
    {"item the game does not have", {{{"items", "items"}, RawValue{"\x91\xcd\x27\x0f"}}}},
    // A sheet the draw finds by the base language only: the file plays.
    {"player sheet in the base language only",
     {{{"currentMap", "player", "imageName"}, std::string("zhhero")}},
     true,
     false,
     nullptr,
     [](testing::SampleScenesTest& test) {
       test.AddAsset("images/characters/zhhero_16_16@zh.png", test.AssetBytes("images/characters/hero_16_16.png"));
     },
     "zh-TW"},
    // Entries every save holds, lost.
    {"variables entry lost", {{{"variables"}, std::monostate{}}}},
    {"switches entry lost", {{{"variables", "switches"}, std::monostate{}}}},
    // Lost as nil: the game would resume with every switch off.
    {.name = "variables entry nil",
     .edits = {{{"variables"}, RawValue{"\xc0"}}},
     .reason = "cannot be resumed: the entry \"variables\" that every save holds is nil"},
    {.name = "switches entry nil",
     .edits = {{{"variables", "switches"}, RawValue{"\xc0"}}},
     .reason = "Variables.DecodeMsgpack failed: the entry \"switches\" that every save holds is nil"},
    {.name = "number variables entry nil",
     .edits = {{{"variables", "variables"}, RawValue{"\xc0"}}},
     .reason = "Variables.DecodeMsgpack failed: the entry \"variables\" that every save holds is nil"},
    // Where a sub's return stores its values: places the game has play; a
    // place that nothing is stored in would end the run at the return,
    // after the trial.
    {.name = "sub return variables valid",
     .edits = SubReturningInto("\x92" + RawMap({{"id", "\x03"}, {"idType", RawText("variable")}}).bytes +
                               RawMap({{"id", std::string(1, '\0')}, {"idType", RawText("local_variable")}}).bytes),
     .mended = true},
    {.name = "sub return variable nil",
     .edits = SubReturningInto("\x91\xc0"),
     .reason = "currentMap: the sub 2 of interpreter 1: return variable 0: gamestate: SetValueByReturnVariableType"},
    {.name = "sub return variable out of range",
     .edits = SubReturningInto(
         "\x91" + RawMap({{"id", std::string("\xce\x00\x10\x00\x00", 5)}, {"idType", RawText("variable")}}).bytes),
     .reason = "currentMap: the sub 2 of interpreter 1: return variable 0: variables: the variable ID (1048576)"},
    // A save made in the middle of an event whose next command names what
    // the game no longer has, or what no command can do: refused before
    // Resume, its commands checked against the game like its fields.
    {.name = "waiting before a transfer to room 999",
     .play = WaitingBefore(CommandOf(data::CommandNameTransfer, data::CommandArgsTransfer{.RoomID = 999})),
     .reason = "parallelInterpreters: interpreter 1: Interpreter.commandIterator: command 1 (transfer): gamescene: "
               "invalid room ID (999) at setRoomID"},
    {.name = "on a message before a transfer to room 999",
     .play = WaitingBefore(CommandOf(data::CommandNameTransfer, data::CommandArgsTransfer{.RoomID = 999}), true),
     .reason = "interpreters: interpreter 1: Interpreter.commandIterator: command 1 (transfer): gamescene: invalid "
               "room ID (999)"},
    {.name = "waiting before common event 999",
     .play =
         WaitingBefore(CommandOf(data::CommandNameCallCommonEvent, data::CommandArgsCallCommonEvent{.EventID = 999})),
     .reason = "command 1 (call_common_event): invalid common event ID: 999"},
    {.name = "waiting before a picture of a removed image",
     .play = WaitingBefore([] {
       data::CommandArgsShowPicture args;
       args.ID = 1, args.Image = std::string("gone");
       return CommandOf(data::CommandNameShowPicture, std::move(args));
     }()),
     .reason = "command 1 (show_picture): the game has no image \"pictures/gone\""},
    {.name = "on a message before a background of a removed image",
     .play = WaitingBefore(
         CommandOf(data::CommandNameChangeBackground, data::CommandArgsChangeBackground{.Image = std::string("gone")}),
         true),
     .reason = "command 1 (change_background): the game has no image \"backgrounds/gone\""},
    {.name = "waiting before a foreground of a removed image",
     .play = WaitingBefore(
         CommandOf(data::CommandNameChangeForeground, data::CommandArgsChangeForeground{.Image = std::string("gone")})),
     .reason = "command 1 (change_foreground): the game has no image \"foregrounds/gone\""},
    {.name = "waiting before a removed animation",
     .play = WaitingBefore(PlayAnimationOf("gone", "oneshot", "map")),
     .reason = "command 1 (play_animation): animation: the game has no animation \"gone\""},
    {.name = "waiting before an animation played no way",
     .play = WaitingBefore(PlayAnimationOf("flame", "twice", "map")),
     .reason = "command 1 (play_animation): animation: PlayType=twice does not exist"},
    {.name = "waiting before an animation from no kind of place",
     .play = WaitingBefore(PlayAnimationOf("flame", "loop", "room")),
     .reason = "command 1 (play_animation): animation: entity.Type=room does not exist"},
    {.name = "waiting before variable 10^9",
     .play = WaitingBefore(CommandOf(data::CommandNameSetVariable,
                                     data::CommandArgsSetVariable{.ID = 1000000000, .Op = "=", .Value = int64_t{1}})),
     .reason = "command 1 (set_variable): gamestate: the variable ID (1000000000) must be < 4096"},
    {.name = "waiting before a tint of no kind",
     .play = WaitingBefore(
         CommandOf(data::CommandNameTintScreen, data::CommandArgsTintScreen{.Time = 30, .TweenType = "banana"})),
     .reason = "command 1 (tint_screen): interpolation: unsupported tweenType banana"},
    {.name = "on a message before player speed 0",
     .play = WaitingBefore(CommandOf(data::CommandNamePlayerSpeed, data::CommandArgsPlayerSpeed{.Value = 0}), true),
     .reason = "command 1 (player_speed): gamestate: value must not be 0 at SetPlayerSpeed"},
    {.name = "waiting before a rotation by 45",
     .play = WaitingBefore(CommandOf(data::CommandNameRotateCharacter, data::CommandArgsRotateCharacter{.Angle = 45})),
     .reason = "command 1 (rotate_character): gamestate: invalid angle: 45"},
    {.name = "waiting before a camera to no kind of target",
     .play = WaitingBefore(CommandOf(data::CommandNameMoveCamera,
                                     data::CommandArgsMoveCamera{.TargetType = "sky", .MoveValueType = "time"})),
     .reason = "command 1 (move_camera): gamestate: CommandNameMoveCamera invalid targetType sky"},
    {.name = "waiting before removed music",
     .play = WaitingBefore(CommandOf(data::CommandNamePlayBGM,
                                     data::CommandArgsPlayBGM{.Name = std::string("gone"), .PlayType = "start"})),
     .reason = "command 1 (play_bgm): audio: audio/bgm/gone not found"},
    {.name = "on a message before a removed sound",
     .play =
         WaitingBefore(CommandOf(data::CommandNamePlaySE, data::CommandArgsPlaySE{.Name = std::string("gone")}), true),
     .reason = "command 1 (play_se): audio: audio/se/gone not found"},
    // The map without an entry every save holds: a square without its
    // events has no exits, a map without its player starts over. Events out
    // of id order, which the lookups by id would miss.
    {.name = "map lost events",
     .edits = {{{"currentMap", "events"}, std::monostate{}}},
     .reason = "Map.DecodeMsgpack failed: the entry \"events\" that every save holds is missing"},
    {.name = "map lost player",
     .edits = {{{"currentMap", "player"}, std::monostate{}}},
     .reason = "Map.DecodeMsgpack failed: the entry \"player\" that every save holds is missing"},
    {.name = "events out of id order",
     .edits = {{{"currentMap", "events", "#0", "eventId"}, int64_t{2}},
               {{"currentMap", "events", "#1", "eventId"}, int64_t{1}}},
     .reason = "Map.DecodeMsgpack failed: events: event 1 after event 2, out of id order"},
    // Interpreter ids that a new one would wrap onto (it then replaced the
    // running one, which the pass freed as it ran it: SIGSEGV), or below the
    // first; a wait that would hold the player for ever, and one as long as
    // its command, which plays.
    {.name = "lastInterpreterId at the top with a running interpreter at the bottom",
     .edits = RunningInterpreter(INT64_MIN, INT64_MAX),
     .reason = "lastInterpreterId: 9223372036854775807 is outside 0 to 4611686018427387904"},
    {.name = "lastInterpreterId beyond the top",
     .edits = RunningInterpreter(1, (int64_t{1} << 62) + 1),
     .reason = "lastInterpreterId: 4611686018427387905 is outside 0 to 4611686018427387904"},
    {.name = "interpreter id 0",
     .edits = RunningInterpreter(0, 5),
     .reason = "currentMap: parallelInterpreters: the interpreter id 0 is below 1"},
    {.name = "waitingCount 2^62",
     .edits = RunningInterpreter(1, 1, 20, int64_t{1} << 62, "interpreters"),
     .reason = "Interpreter.waitingCount: 4611686018427387904 ticks left of the command wait, which waits 20 at most"},
    {.name = "waitingCount as long as its wait",
     .edits = RunningInterpreter(1, 1, 20, 20, "interpreters"),
     .mended = true},
    // No room image overrides, as nil; a music volume outside 0 to 1 (or not
    // a number) plays at the nearer end: mended.
    {.name = "backgrounds nil", .edits = {{{"backgrounds"}, RawValue{"\xc0"}}}, .mended = true},
    {.name = "foregrounds nil", .edits = {{{"foregrounds"}, RawValue{"\xc0"}}}, .mended = true},
    {.name = "music volume 1000",
     .edits = {{{"lastPlayingBGMName"}, std::string("village")}, {{"lastPlayingBGMVolume"}, RawFloat(1000)}},
     .mended = true},
    {.name = "music volume -5",
     .edits = {{{"lastPlayingBGMName"}, std::string("village")}, {{"lastPlayingBGMVolume"}, RawFloat(-5)}},
     .mended = true},
    {.name = "music volume NaN",
     .edits = {{{"lastPlayingBGMName"}, std::string("village")},
               {{"lastPlayingBGMVolume"}, RawFloat(std::numeric_limits<double>::quiet_NaN())}},
     .mended = true},
    // A sheet without size information stops its first draw.
    {"player sheet without size information",
     {{{"currentMap", "player", "imageName"}, std::string("plain")}},
     false,
     true,
     nullptr,
     [](testing::SampleScenesTest& test) {
       test.AddAsset("images/characters/plain.png", test.AssetBytes("images/characters/hero_16_16.png"));
     }},
    // Saved in the middle of an event whose later command fails: the saves
    // it makes first (on trial, or while an interpreter of the save still
    // runs) leave the backup that the refusal falls back to; a save still in
    // flight at the refusal lands before it, never over the backup put back.
    {.name = "a save, a wait, then a room no map has",
     .caughtInPlay = true,
     .play = Running({SaveCommand(), WaitCommand(20), TransferByVariable()})},
    {.name = "a save, then at once a room no map has",
     .caughtInPlay = true,
     .play = Running({SaveCommand(), TransferByVariable()})},
    {.name = "saves in and past the trial, then a room no map has",
     .caughtInPlay = true,
     .play = Running({SaveCommand(), WaitCommand(TrialTicks + 20), SaveCommand(), TransferByVariable()})},
    {.name = "music that the game does not have", .caughtInPlay = true, .play = Running({PlayMissingMusic()})},
};

// The title over a damaged save in the real save folder, beside a good
// backup or beside a backup just as damaged.
class TitleOverChangedSaveTest : public TitleMapSceneTest,
                                 public ::testing::WithParamInterface<std::tuple<SavedChange, bool>> {
 protected:
  void SetUp() override {
    TitleMapSceneTest::SetUp();
    folder_ = std::filesystem::temp_directory_path() / ("sceneimpl-saves-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    storage::SetCloudStoragePath(folder_.string());
    host.ReloadProgress = [](const ProgressCheck& check) -> std::optional<ProgressBytes> {
      base::Result<std::optional<storage::Bytes>> loaded = storage::LoadProgress(check);
      if (!loaded) return std::nullopt;
      return *std::move(loaded);
    };
    host.RefuseProgress = storage::RefuseProgress;
    // The sounds are the sample's: one it does not have fails as the audio
    // manager's does.
    game.Audio.Files = &game.Store;
  }
  void TearDown() override {
    // The saves under way land before the manager that they answer goes.
    platform_.reset();
    TitleMapSceneTest::TearDown();
    std::filesystem::remove_all(folder_);
  }
  // The launch with the shipped game's requester: its saves are written
  // into the save folder, in the order they are asked for.
  testing::Launch Saving(testing::Launch launch) {
    launch.Platform = [this](scene::Manager& manager) -> scene::Requester& {
      platform_ = std::make_unique<game::Requester>(manager);
      return *platform_;
    };
    return launch;
  }
  // Whether a file of the save folder holds `bytes`, once every save asked
  // for has landed.
  bool OnDisk(const std::vector<uint8_t>& bytes) {
    EXPECT_TRUE(storage::WaitForSaves(std::chrono::seconds(20)));
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
      const std::string held = base::ReadTestFile(entry.path().string());
      if (std::vector<uint8_t>(held.begin(), held.end()) == bytes) return true;
    }
    return false;
  }
  void Store(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream(folder_ / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  bool KeptAside(const std::string& name) const {
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
      if (entry.path().filename().string().starts_with(name + ".damaged-")) return true;
    }
    return false;
  }
  // The player's tiles while it walks right, down, left and up.
  std::set<std::pair<int64_t, int64_t>> Walk() {
    std::set<std::pair<int64_t, int64_t>> tiles;
    for (input::Key key : {input::KeyArrowRight, input::KeyArrowDown, input::KeyArrowLeft, input::KeyArrowUp}) {
      Type(key);
      Tick(20);
      const gamestate::MapCharacter* player = CurrentGame().CurrentMap().PlayerCharacter();
      if (player == nullptr) continue;
      const character::Point at = player->Get().Position();
      tiles.emplace(at.X, at.Y);
    }
    return tiles;
  }

  std::filesystem::path folder_;
  std::unique_ptr<game::Requester> platform_;
};

TEST_P(TitleOverChangedSaveTest, ResumesWhatThePlayerCanPlay) {
  const auto& [change, goodBackup] = GetParam();
  if (change.assets) change.assets(*this);
  const std::vector<uint8_t> damaged = Edited(SavedProgress(3, change.play), change);
  if (change.reason != nullptr) {
    base::Result<std::unique_ptr<gamestate::Game>> resumed = gamestate::Game::Resume(damaged, *host.Game);
    base::Result<> refused = resumed ? (*resumed)->CheckResumable(*project.Game) : base::Fail(resumed.error());
    if (refused) {
      ADD_FAILURE() << "the check before Resume passes it";
    } else {
      EXPECT_NE(refused.error().Message().find(change.reason), std::string::npos) << refused.error().Message();
    }
  }
  const std::vector<uint8_t> backup = ProgressWithVariable();
  Store("progress.msgpack", damaged);
  Store("progress.msgpack.back", goodBackup ? backup : damaged);
  Begin(Saving({.Progress = damaged, .Language = change.language != nullptr ? change.language : ""}));
  Tick();
  if (change.caughtInPlay && manager->Progress() == damaged) {
    // Offered, then refused in play: back to the title.
    ASSERT_FALSE(Menu().ResumeGameButton().Disabled());
    Choose(1);
    for (int64_t i = 0; i < 60 && Current() != nullptr && Current()->IsTitle(); ++i) Tick();
    for (int64_t i = 0; i < 200 && (Current() == nullptr || !Current()->IsTitle()); ++i) Tick();
    ASSERT_NE(Current(), nullptr);
    ASSERT_TRUE(Current()->IsTitle()) << "the refused game goes back to the title";
  }
  if (change.mended) {
    EXPECT_FALSE(KeptAside("progress.msgpack")) << "the file itself is played";
    EXPECT_EQ(manager->Progress(), damaged);
  } else if (goodBackup) {
    EXPECT_TRUE(KeptAside("progress.msgpack"));
    EXPECT_FALSE(KeptAside("progress.msgpack.back"));
    EXPECT_EQ(manager->Progress(), backup);
  } else {
    EXPECT_TRUE(KeptAside("progress.msgpack"));
    EXPECT_TRUE(KeptAside("progress.msgpack.back")) << "the refused backup is kept from the next save";
    EXPECT_FALSE(manager->HasProgress());
    EXPECT_TRUE(Menu().ResumeGameButton().Disabled());
    // A new game, without a question: there is nothing to lose.
    Choose(0);
    EXPECT_TRUE(overlays.overlays.empty());
    Tick(32);
    ASSERT_NE(Current(), nullptr);
    EXPECT_FALSE(Current()->IsTitle());
    return;
  }
  ASSERT_FALSE(Menu().ResumeGameButton().Disabled());
  Choose(1);
  Tick(32);
  ASSERT_NE(Current(), nullptr);
  ASSERT_FALSE(Current()->IsTitle());
  EXPECT_EQ(CurrentGame().Services().Variables.VariableValue(1).value_or(0), change.mended ? 0 : 5);
  // The first steps, which the unplayable saves ended the run (or the
  // process) at, or froze.
  EXPECT_GT(Walk().size(), 1u) << "the player walks";
  ASSERT_NE(Current(), nullptr);
  EXPECT_FALSE(Current()->IsTitle());
  const gamestate::MapCharacter* player = CurrentGame().CurrentMap().PlayerCharacter();
  ASSERT_NE(player, nullptr);
  EXPECT_GE(player->Get().Speed(), data::Speed1);
  EXPECT_LE(player->Get().Speed(), data::Speed7);
  // The walk's saves, on trial, left the version beside the save.
  if (goodBackup) {
    EXPECT_TRUE(OnDisk(backup)) << "the good version is still on disk";
  }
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
