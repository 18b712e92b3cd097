// The game root: construction, the tick, the saved game, save requests,
// old saves, the back-button rule and the music after loading.
#include <gtest/gtest.h>

#include <limits>
#include <ranges>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/testing.h"
#include "internal/camera/camera.h"
#include "internal/data/character_screen_args.h"
#include "internal/data/flow_args.h"
#include "internal/data/sound_share_character_args.h"
#include "internal/data/message_args.h"
#include "internal/easymsgpack/hex_test_util.h"
#include "internal/easymsgpack/reader.h"
#include "internal/easymsgpack/writer.h"
#include "internal/gamestate/evaluator.h"
#include "internal/gamestate/game.h"
#include "internal/gamestate/game_test_util.h"
#include "internal/gamestate/interpreter_pool.h"
#include "internal/gamestate/interpreter_test_util.h"
#include "internal/gamestate/map.h"
#include "internal/gamestate/project_test_util.h"
#include "internal/gamestate/saved_interpreters.h"
#include "internal/gamestate/services.h"
#include "internal/hints/hints.h"
#include "internal/items/items.h"
#include "internal/variables/variables.h"
#include "internal/window/window.h"

namespace gamestate {
namespace {

using testutil::EventValue;
using testutil::List;
using testutil::MapValue;
using testutil::Object;
using testutil::PageValue;
using testutil::RoomValue;
using testutil::V;

// A project of map 1 with rooms 1 and 2; a new game starts at (2, 3) of room
// 1, whose events are listed out of id order.
V TestGame(bool diagonal = false, bool wide = false, std::string key = "sample") {
  V system = testutil::SystemValue(1, 2, 3);
  system = testutil::With(system, "allowPlayerDiagonalMove", diagonal);
  system = testutil::With(system, "supportWideMap", wide);
  return Object({{"gameKey", key},
                 {"system", system},
                 {"maps", List({MapValue(1, {RoomValue(1, 10, 8,
                                                       {EventValue(7, 4, 4, {PageValue("none")}),
                                                        EventValue(3, 1, 1, {PageValue("none")})}),
                                             RoomValue(2, 6, 6, {})})})}});
}

class GameTest : public ::testing::Test {
 protected:
  void Load(const V& project) {
    project_ = testutil::ReadTestProject(project);
    f_.Manager.Project = project_->Game.get();
  }
  std::unique_ptr<Game> NewGame() { return Game::NewGame(*project_->Game, f_.host); }
  base::Result<> Tick(Game& game) { return game.Update(f_.Manager, false, false, 0); }
  std::string Encode(const Game& game) {
    easymsgpack::Writer writer;
    EXPECT_TRUE(game.EncodeMsgpack(writer));
    return writer.Take();
  }
  base::Result<std::unique_ptr<Game>> Resume(std::string_view bytes) {
    return Game::Resume(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), f_.host);
  }
  // A saved game of these entries only, and of a "currentMap" of these
  // bytes when given.
  static std::string SavedOf(std::initializer_list<std::pair<std::string, V>> entries,
                             std::string_view currentMap = {}) {
    easymsgpack::Writer writer;
    writer.WriteMapHeader(entries.size() + (currentMap.empty() ? 0 : 1));
    for (const auto& [key, value] : entries) {
      writer.WriteString(key);
      easymsgpack::WriteValue(writer, value);
    }
    if (!currentMap.empty()) {
      writer.WriteString("currentMap");
      writer.WriteRaw(currentMap);
    }
    return writer.Take();
  }

  testutil::GameFixture f_;
  std::unique_ptr<data::Project> project_;
};

TEST_F(GameTest, NewGameFirstUpdate) {
  Load(TestGame());
  std::unique_ptr<Game> game = NewGame();
  EXPECT_EQ(game->CurrentMap().MapID(), 1);
  EXPECT_EQ(game->CurrentMap().PlayerCharacter(), nullptr);
  EXPECT_EQ(game->Services().Game.PlayerSpeed(), data::Speed5);
  EXPECT_TRUE(game->Services().Game.CanAutoSave());
  EXPECT_TRUE(game->Services().Game.IsPlayerControlEnabled());
  EXPECT_TRUE(game->Services().Game.IsHeaderControlEnabled());
  EXPECT_TRUE(game->Services().Game.IsBackButtonMenuEnabled());
  EXPECT_EQ(game->Camera().Fields().TargetType, camera::TargetTypeCharacter);
  EXPECT_EQ(game->Camera().Fields().TargetID, -1);
  EXPECT_EQ(game->MapInput().PressedX, -1);

  ASSERT_TRUE(Tick(*game));
  const Map& map = game->CurrentMap();
  EXPECT_EQ(map.RoomID(), 1);
  EXPECT_EQ(map.PlayerCharacter()->Get().Position(), (character::Point{2, 3}));
  ASSERT_EQ(map.Events().size(), 2u);
  EXPECT_EQ(map.Events()[0]->Get().EventID(), 3);
  EXPECT_EQ(map.Events()[1]->Get().EventID(), 7);
  EXPECT_EQ(map.Events()[0]->PageIndex(), 0);
  EXPECT_EQ(game->LastInterpreterID(), 0);

  // Diagonal moves make the player's speed 4.
  Load(TestGame(true));
  EXPECT_EQ(NewGame()->Services().Game.PlayerSpeed(), data::Speed4);
}

TEST_F(GameTest, SavedGameKeysComeInTheirOrder) {
  // python3-msgpack packed the expected form (testdata/saved_forms.py).
  Load(TestGame());
  EXPECT_EQ(easymsgpack::testutil::ToHex(Encode(*NewGame())),
            easymsgpack::testutil::ToHex(base::ReadTestFile("testdata/new_game.msgpack")));
}

TEST_F(GameTest, InterpreterIDsCountUpAndSurviveSaving) {
  Load(TestGame());
  std::unique_ptr<Game> game = NewGame();
  ASSERT_TRUE(Tick(*game));
  MapServices& map = game->Services().Map;
  EXPECT_EQ(map.GenerateInterpreterID(), 1);
  EXPECT_EQ(map.GenerateInterpreterID(), 2);
  base::Result<std::unique_ptr<Game>> resumed = Resume(Encode(*game));
  ASSERT_TRUE(resumed) << resumed.error().Message();
  EXPECT_EQ((*resumed)->Services().Map.GenerateInterpreterID(), 3);
}

// The counter stops at its top: past MaxInterpreterID there is no id (an
// error, which the new interpreter passes up), never one that wrapped onto
// the running ones at the bottom.
TEST_F(GameTest, TheInterpreterIDsEndAtTheirTopInsteadOfWrapping) {
  InterpreterPool pool;
  f_.host.Interpreters = &pool;
  Load(TestGame());
  base::Result<std::unique_ptr<Game>> game = Resume(SavedOf({{"lastInterpreterId", MaxInterpreterID - 1}}));
  ASSERT_TRUE(game) << game.error().Message();
  MapServices& map = (*game)->Services().Map;
  EXPECT_EQ(map.GenerateInterpreterID(), MaxInterpreterID);
  const std::string none = "gamestate: no interpreter id is left after 4611686018427387904";
  base::Result<InterpreterID> next = map.GenerateInterpreterID();
  ASSERT_FALSE(next);
  EXPECT_EQ(next.error().Message(), none);
  base::Result<std::unique_ptr<InterpreterInterface>> made =
      map.NewInterpreter(f_.Manager, {1, 1, 3, 0, nullptr, nullptr, {}});
  ASSERT_FALSE(made);
  EXPECT_EQ(made.error().Message(), none);
  EXPECT_EQ((*game)->LastInterpreterID(), MaxInterpreterID);
}

// New interpreters take the ids after lastInterpreterId and the map finds
// an interpreter by its own id: a save that breaks either rule would have a
// running interpreter replaced and freed while it runs (the main one's call
// takes the next id: with the last id 1 below, it replaced the caller in the
// middle of its step), so it is refused at the read, naming the key.
TEST_F(GameTest, ASaveWhoseInterpreterIDsCollideIsRefusedAtTheRead) {
  InterpreterPool pool;
  f_.host.Interpreters = &pool;
  Load(TestGame());
  std::unique_ptr<Game> game = NewGame();
  ASSERT_TRUE(Tick(*game));
  MapServices& map = game->Services().Map;
  data::CommandArgsCallEvent call;
  call.EventID = 7;
  call.CallType = std::string("blocking_main");
  base::Result<std::unique_ptr<InterpreterInterface>> main = map.NewInterpreter(
      f_.Manager, {1, 1, 7, 0, testutil::SharedCommands({testutil::Command(data::CommandNameCallEvent, call)}),
                   nullptr, {}});
  base::Result<std::unique_ptr<InterpreterInterface>> parallel =
      map.NewInterpreter(f_.Manager, {1, 1, 3, 0, nullptr, nullptr, {}});
  ASSERT_TRUE(main && parallel);
  map.AddInterpreter(*std::move(main));
  map.AddParallelInterpreter(*std::move(parallel));
  const std::string good = Encode(*game);
  base::Result<std::unique_ptr<Game>> resumed = Resume(good);
  ASSERT_TRUE(resumed) << resumed.error().Message();
  ASSERT_TRUE(Tick(**resumed));
  EXPECT_EQ((*resumed)->LastInterpreterID(), 3) << "the call took the next id";

  const std::string last = "\xb1lastInterpreterId";
  const std::string set = "\xb4parallelInterpreters\x81";
  struct Case {
    std::string name;
    std::vector<std::pair<std::string, std::string>> edits;  // each the first of its text after the last edit
    std::string error;  // after "gamestate: Game.DecodeMsgpack failed: "
  };
  const std::string top = "\xcf\x7f\xff\xff\xff\xff\xff\xff\xff";
  const std::string bottom = std::string("\xd3\x80\x00\x00\x00\x00\x00\x00\x00", 9);
  const Case cases[] = {
      {"the last id below an interpreter's", {{last + "\x02", last + "\x01"}},
       "lastInterpreterId: 1 is below the id 2 of parallelInterpreters"},
      // The next id would wrap onto the running interpreter at the bottom,
      // which the pass would then free while it runs.
      {"the last id at the top, an interpreter at the bottom",
       {{set + "\x02", set + bottom}, {"\xa2id\x02", "\xa2id" + bottom}, {last + "\x02", last + top}},
       "lastInterpreterId: 9223372036854775807 is outside 0 to 4611686018427387904"},
      {"the last id beyond the range", {{last + "\x02", last + std::string("\xcf\x40\x00\x00\x00\x00\x00\x00\x01", 9)}},
       "lastInterpreterId: 4611686018427387905 is outside 0 to 4611686018427387904"},
      {"the last id below 0", {{last + "\x02", last + "\xff"}},
       "lastInterpreterId: -1 is outside 0 to 4611686018427387904"},
      {"an interpreter at the bottom", {{set + "\x02", set + bottom}, {"\xa2id\x02", "\xa2id" + bottom}},
       "currentMap: parallelInterpreters: the interpreter id -9223372036854775808 is below 1"},
      {"an interpreter of id 0",
       {{set + "\x02", set + std::string(1, '\0')}, {"\xa2id\x02", std::string("\xa2id\0", 4)}},
       "currentMap: parallelInterpreters: the interpreter id 0 is below 1"},
      {"the player's program after the last id",
       {{"\xb3playerInterpreterId" + std::string(1, '\0'), "\xb3playerInterpreterId\x04"}},
       "currentMap: playerInterpreterId: 4 is outside 0 to 2"},
      {"an interpreter filed under another id", {{set + "\x02", set + "\x01"}},
       "currentMap: parallelInterpreters: the interpreter 2 is filed under 1"},
      {"an id used twice", {{set + "\x02", set + "\x01"}, {"\xa2id\x02", "\xa2id\x01"}},
       "currentMap: parallelInterpreters: the interpreter id 1 is used twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = good;
    size_t at = 0;
    for (const auto& [from, to] : c.edits) {
      at = bytes.find(from, at);
      ASSERT_NE(at, std::string::npos) << testing::PrintToString(from);
      bytes.replace(at, from.size(), to);
    }
    base::Result<std::unique_ptr<Game>> refused = Resume(bytes);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().Message(), "gamestate: Game.DecodeMsgpack failed: " + c.error);
  }
}

// A resumed game tells the interpreters its save carried from later ones:
// whether one still runs, and their errors, which carry the save as their
// cause (the scene refuses the save for them). An interpreter of a game
// that was not resumed, or one started after the resume, is none of them.
TEST_F(GameTest, TheInterpretersOfTheSaveAreToldApartFromLaterOnes) {
  InterpreterPool pool;
  f_.host.Interpreters = &pool;
  Load(TestGame());
  // Waits, then transfers to the room of number variable 7: 999, none.
  data::CommandArgsWait wait;
  wait.Time = 2;
  data::CommandArgsTransfer transfer;
  transfer.ValueType = data::ValueTypeVariable;
  transfer.RoomID = transfer.X = transfer.Y = 7;
  transfer.Transition = "none";
  auto failing = testutil::SharedCommands(
      {testutil::Command(data::CommandNameWait, wait), testutil::Command(data::CommandNameTransfer, transfer)});
  auto waiting = testutil::SharedCommands({testutil::Command(data::CommandNameWait, wait)});
  auto start = [&](Game& game, std::shared_ptr<const data::CommandList> commands) {
    base::Result<std::unique_ptr<InterpreterInterface>> made =
        game.Services().Map.NewInterpreter(f_.Manager, {1, 1, 7, -1, std::move(commands), nullptr, {}});
    ASSERT_TRUE(made) << made.error().Message();
    game.Services().Map.AddInterpreter(*std::move(made));
  };
  auto failure = [&](Game& game) -> std::optional<base::Error> {
    for (int i = 0; i < 10; ++i) {
      if (base::Result<> ticked = Tick(game); !ticked) return ticked.error();
    }
    return std::nullopt;
  };

  std::unique_ptr<Game> game = NewGame();
  ASSERT_TRUE(Tick(*game));
  ASSERT_TRUE(game->Services().Variables.SetVariableValue(7, 999));
  start(*game, failing);
  EXPECT_FALSE(game->SavedInterpreterRunning()) << "a game not resumed carries none";
  base::Result<std::unique_ptr<Game>> resumed = Resume(Encode(*game));
  ASSERT_TRUE(resumed) << resumed.error().Message();
  EXPECT_TRUE((*resumed)->SavedInterpreterRunning());
  std::optional<base::Error> saved = failure(**resumed);
  ASSERT_TRUE(saved.has_value());
  EXPECT_TRUE(saved->Is(SavedInterpreterFailed()));
  EXPECT_NE(saved->Message().find("the saved game's interpreter 1: "), std::string::npos) << saved->Message();
  EXPECT_NE(saved->Message().find("invalid room ID (999)"), std::string::npos) << saved->Message();
  std::optional<base::Error> own = failure(*game);
  ASSERT_TRUE(own.has_value());
  EXPECT_FALSE(own->Is(SavedInterpreterFailed())) << own->Message();

  // One of the save that ends is no longer running; one started later never
  // counts, and its error is its own.
  game = NewGame();
  ASSERT_TRUE(Tick(*game));
  ASSERT_TRUE(game->Services().Variables.SetVariableValue(7, 999));
  start(*game, waiting);
  resumed = Resume(Encode(*game));
  ASSERT_TRUE(resumed) << resumed.error().Message();
  EXPECT_TRUE((*resumed)->SavedInterpreterRunning());
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(Tick(**resumed));
  EXPECT_FALSE((*resumed)->SavedInterpreterRunning());
  start(**resumed, failing);
  EXPECT_FALSE((*resumed)->SavedInterpreterRunning());
  std::optional<base::Error> later = failure(**resumed);
  ASSERT_TRUE(later.has_value());
  EXPECT_FALSE(later->Is(SavedInterpreterFailed())) << later->Message();
}

// A sound that the game lacks fails the tick of the game that played it,
// once: the audio manager's error is taken, not kept for the shell.
TEST_F(GameTest, AMissingSoundFailsTheTickThatPlayedIt) {
  InterpreterPool pool;
  f_.host.Interpreters = &pool;
  f_.Audio.Files = &f_.Store;
  Load(TestGame());
  std::unique_ptr<Game> game = NewGame();
  ASSERT_TRUE(Tick(*game));
  data::CommandArgsPlaySE play;
  play.Name = std::string("gone");
  play.Volume = 100;
  base::Result<std::unique_ptr<InterpreterInterface>> made = game->Services().Map.NewInterpreter(
      f_.Manager, {1, 1, 7, -1, testutil::SharedCommands({testutil::Command(data::CommandNamePlaySE, play)}), nullptr,
                   {}});
  ASSERT_TRUE(made) << made.error().Message();
  game->Services().Map.AddInterpreter(*std::move(made));
  base::Result<> ticked = Tick(*game);
  ASSERT_FALSE(ticked);
  EXPECT_EQ(ticked.error().Message(), "audio: audio/se/gone not found");
  EXPECT_FALSE(f_.Audio.Failure.has_value()) << "taken";
  EXPECT_TRUE(Tick(*game)) << "the next tick goes on";
}

TEST_F(GameTest, SaveRequestsWaitForTheirAnswers) {
  Load(TestGame());
  std::unique_ptr<Game> game = NewGame();
  ASSERT_TRUE(Tick(*game));
  ASSERT_TRUE(game->RequestSaveProgress(0, f_.Manager));
  ASSERT_TRUE(game->RequestSaveProgress(0, f_.Manager));
  EXPECT_EQ(game->WaitingRequestIDs(), (std::set<int64_t>{1, 2}));
  EXPECT_EQ(f_.Manager.TakeLog(), (std::vector<std::string>{"save progress 1 (" +
                                                                std::to_string(f_.Manager.Progress.size()) + " bytes)",
                                                            "save progress 2 (" +
                                                                std::to_string(f_.Manager.Progress.size()) +
                                                                " bytes)"}));
  EXPECT_EQ(f_.Manager.Saved.back(), f_.Manager.Progress);
  // An id given is used as it is and not waited for.
  ASSERT_TRUE(game->RequestSaveProgress(9, f_.Manager));
  EXPECT_EQ(game->WaitingRequestIDs().size(), 2u);
  EXPECT_EQ(f_.Manager.TakeLog().size(), 1u);

  f_.Manager.Answer(2);
  f_.Manager.Answer(5);
  ASSERT_TRUE(Tick(*game));
  EXPECT_EQ(game->WaitingRequestIDs(), (std::set<int64_t>{1}));
  // Another party's answer stays for it.
  EXPECT_TRUE(f_.Manager.Results.contains(5));

  // No save while the manager cannot save, nor in the title game.
  f_.Manager.CanSave = false;
  ASSERT_TRUE(game->RequestSaveProgress(0, f_.Manager));
  f_.Manager.CanSave = true;
  std::unique_ptr<Game> title = Game::NewTitleGame(*project_->Game, nullptr, nullptr, f_.host);
  ASSERT_TRUE(title->RequestSaveProgress(0, f_.Manager));
  EXPECT_EQ(f_.Manager.LastRequestID, 2);
  EXPECT_TRUE(f_.Manager.TakeLog().empty());
}

TEST_F(GameTest, ResumedGameReadsMissingAndOldKeys) {
  Load(TestGame());
  // Without "headerControlEnabled" and "backButtonMenuEnabled" both are on;
  // without "autoSaveEnabled" autosave is off; speed 0 is 5; "windows" is
  // passed over.
  base::Result<std::unique_ptr<Game>> game =
      Resume(SavedOf({{"playerSpeed", int64_t{0}}, {"windows", Object({{"balloons", List({})}})}}));
  ASSERT_TRUE(game) << game.error().Message();
  GameAccessors& flags = (*game)->Services().Game;
  EXPECT_TRUE(flags.IsHeaderControlEnabled());
  EXPECT_TRUE(flags.IsBackButtonMenuEnabled());
  EXPECT_FALSE(flags.IsPlayerControlEnabled());
  EXPECT_FALSE(flags.CanAutoSave());
  EXPECT_EQ(flags.PlayerSpeed(), data::Speed5);
  EXPECT_EQ((*game)->MapInput().PressedX, -1);

  game = Resume(SavedOf({{"playerSpeed", int64_t{3}}, {"headerControlEnabled", false}}));
  ASSERT_TRUE(game);
  EXPECT_EQ((*game)->Services().Game.PlayerSpeed(), data::Speed3);
  EXPECT_FALSE((*game)->Services().Game.IsHeaderControlEnabled());

  game = Resume(SavedOf({{"cleared", true}, {"minigame", int64_t{1}}}));
  ASSERT_FALSE(game);
  EXPECT_EQ(game.error().Message(), "gamestate: Game.DecodeMsgpack failed: unknown key: minigame");

  game = Resume(SavedOf({{"cleared", "yes"}}));
  ASSERT_FALSE(game);
  EXPECT_EQ(game.error().Message().rfind("gamestate: Game.DecodeMsgpack failed: ", 0), 0u) << game.error().Message();

  // Bytes after the saved game are refused.
  game = Resume(SavedOf({{"cleared", true}}) + "\xc0");
  ASSERT_FALSE(game);
}

TEST_F(GameTest, SavedGameRoundTrip) {
  Load(TestGame());
  std::unique_ptr<Game> game = NewGame();
  ASSERT_TRUE(Tick(*game));
  VariableServices& values = game->Services().Variables;
  ASSERT_TRUE(values.SetSwitchValue(3, true));
  ASSERT_TRUE(values.SetVariableValue(5, -42));
  ASSERT_TRUE(values.SetSelfSwitchValue(7, 2, true));
  ASSERT_TRUE(values.ListPushBack(1, {{"hp", 9}}));
  game->Services().Inventory.AddItem(4);
  game->Services().Inventory.ActivateHint(2);
  game->Services().Screen.SetBackground(1, 2, "dusk");
  game->Services().Screen.SetWeather("rain");
  game->Services().Game.SetAutoSaveEnabled(false);
  game->Services().Game.Clear();
  // A running interpreter of the main set.
  base::Result<std::unique_ptr<InterpreterInterface>> running =
      game->Services().Map.NewInterpreter(f_.Manager, {1, 1, 7, 0, nullptr, nullptr, {}});
  ASSERT_TRUE(running);
  game->Services().Map.AddInterpreter(std::move(*running));
  f_.Audio.PlayingName = "village";
  f_.Audio.PlayingVolume = 0.6;
  const std::string bytes = Encode(*game);

  base::Result<std::unique_ptr<Game>> resumed = Resume(bytes);
  ASSERT_TRUE(resumed) << resumed.error().Message();
  Game& read = **resumed;
  EXPECT_EQ(*read.Services().Variables.SwitchValue(3), true);
  EXPECT_EQ(*read.Services().Variables.VariableValue(5), -42);
  EXPECT_EQ(*read.Variables().SelfSwitchValue(1, 1, 7, 2), true);
  EXPECT_EQ(read.Services().Variables.ListGet(1, 0, "hp"), 9);
  EXPECT_EQ(read.Items().OwnedIDs(), std::vector<int64_t>{4});
  EXPECT_EQ(read.Hints().State(2), hints::HintStateActiveUnread);
  EXPECT_EQ(read.Services().Screen.Background(1, 2), "dusk");
  EXPECT_EQ(read.WeatherType(), "rain");
  EXPECT_NE(read.Weather(), nullptr);
  EXPECT_FALSE(read.Services().Game.CanAutoSave());
  EXPECT_TRUE(read.IsCleared());
  EXPECT_EQ(read.LastInterpreterID(), 1);
  ASSERT_EQ(read.CurrentMap().MainSet().size(), 1u);
  EXPECT_EQ(read.CurrentMap().MainSet().begin()->second->EventID(), 7);
  // Written again, the resumed game reads back as it is (a tween's empty
  // kind reads as "linear", which it means: compare from the second
  // generation on).
  base::Result<std::unique_ptr<Game>> again = Resume(Encode(read));
  ASSERT_TRUE(again);
  EXPECT_EQ(Encode(**again), Encode(read));
}

TEST_F(GameTest, MusicOfTheSaveStartsOnTheFirstTickOnly) {
  Load(TestGame());
  base::Result<std::unique_ptr<Game>> game =
      Resume(SavedOf({{"lastPlayingBGMName", "village"}, {"lastPlayingBGMVolume", 0.25}}));
  ASSERT_TRUE(game);
  ASSERT_TRUE(Tick(**game));
  ASSERT_TRUE(Tick(**game));
  EXPECT_EQ(f_.Audio.Log, (std::vector<std::string>{"bgm village 0.25 0"}));
}

// The saved music volume is the audio manager's fraction of full: one
// outside 0 to 1, or not a number, plays at the nearer end (0 for NaN), so
// that nothing louder than full reaches the mixer from a save.
TEST_F(GameTest, TheSavedMusicVolumeIsBoundedAsItIsRead) {
  Load(TestGame());
  const struct {
    double saved;
    const char* played;
  } cases[] = {{0.25, "bgm village 0.25 0"},
               {1, "bgm village 1 0"},
               {1000, "bgm village 1 0"},
               {-5, "bgm village 0 0"},
               {std::numeric_limits<double>::quiet_NaN(), "bgm village 0 0"},
               {std::numeric_limits<double>::infinity(), "bgm village 1 0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.saved);
    f_.Audio.Log.clear();
    base::Result<std::unique_ptr<Game>> game =
        Resume(SavedOf({{"lastPlayingBGMName", "village"}, {"lastPlayingBGMVolume", c.saved}}));
    ASSERT_TRUE(game) << game.error().Message();
    ASSERT_TRUE(Tick(**game));
    EXPECT_EQ(f_.Audio.Log, (std::vector<std::string>{c.played}));
  }
}

TEST_F(GameTest, RoomMusicFollowsTheProjectsVolume) {
  V project = TestGame();
  auto& system = std::get<V::Map>(project.data());
  system.emplace_back("audios", Object({{"bgms", Object({{"village", Object({{"volume", int64_t{60}}})}})}}));
  Load(project);
  std::unique_ptr<Game> game = NewGame();
  game->SetBGM(*project_->Game, "village", 50);
  game->SetBGM(*project_->Game, "other", 80);
  game->SetBGM(*project_->Game, "", 80);
  EXPECT_EQ(f_.Audio.Log, (std::vector<std::string>{"bgm village 0.3 0", "bgm other 0.8 0", "pause bgm 0"}));
}

TEST_F(GameTest, OldSavesMoveOnceToTheWideLayoutAndTheDiagonalSpeed) {
  Load(TestGame(true, true, "lantern"));
  f_.host.Shifts = {{"lantern", {5, 2}}};
  // The characters of a game played before the wide layout: the player at
  // (2, 3), event 3 at (1, 1).
  std::unique_ptr<Game> made = NewGame();
  ASSERT_TRUE(Tick(*made));
  easymsgpack::Writer writer;
  ASSERT_TRUE(made->CurrentMap().EncodeMsgpack(writer));
  const std::string map = writer.Take();

  // Every character moves by the key's shift once; speed 5 becomes 4.
  base::Result<std::unique_ptr<Game>> old = Resume(SavedOf(
      {{"supportWideMap", false}, {"allowPlayerDiagonalMove", false}, {"playerSpeed", int64_t{5}}}, map));
  ASSERT_TRUE(old) << old.error().Message();
  ASSERT_TRUE(Tick(**old));
  EXPECT_EQ((*old)->CurrentMap().PlayerCharacter()->Get().Position(), (character::Point{7, 5}));
  EXPECT_EQ((*old)->CurrentMap().Events()[0]->Get().Position(), (character::Point{6, 3}));
  EXPECT_EQ((*old)->Services().Game.PlayerSpeed(), data::Speed4);
  ASSERT_TRUE(Tick(**old));
  EXPECT_EQ((*old)->CurrentMap().PlayerCharacter()->Get().Position(), (character::Point{7, 5}));

  // Another speed stays.
  old = Resume(SavedOf({{"allowPlayerDiagonalMove", false}, {"playerSpeed", int64_t{3}}}));
  ASSERT_TRUE(Tick(**old));
  EXPECT_EQ((*old)->Services().Game.PlayerSpeed(), data::Speed3);

  // A game key the build does not know: logged, the save plays on as it is.
  f_.host.Shifts.clear();
  old = Resume(SavedOf({{"supportWideMap", false}}, map));
  ASSERT_TRUE(old);
  ASSERT_TRUE(Tick(**old));
  EXPECT_EQ((*old)->CurrentMap().PlayerCharacter()->Get().Position(), (character::Point{2, 3}));
  EXPECT_EQ(f_.Log.Lines.back(),
            "gamestate: no wide-map shift for the game key lantern; the saved positions are kept");

  // The title game never migrates.
  f_.host.Shifts = {{"lantern", {5, 2}}};
  std::unique_ptr<Game> title = Game::NewTitleGame(*project_->Game, nullptr, nullptr, f_.host);
  ASSERT_TRUE(Tick(*title));
}

TEST_F(GameTest, TitleGameTakesTheSavedItemsAndVariables) {
  Load(TestGame());
  std::unique_ptr<Game> saved = NewGame();
  ASSERT_TRUE(saved->Services().Variables.SetVariableValue(2, 11));
  saved->Services().Inventory.AddItem(6);
  struct Callback final : TitleGameCallback {
    void DisableNewGameButton() override { ++disabled; }
    void ShakeStartGameButton() override { ++shaken; }
    int disabled = 0, shaken = 0;
  } callback;
  std::unique_ptr<Game> title = Game::NewTitleGame(*project_->Game, saved.get(), &callback, f_.host);
  EXPECT_TRUE(title->IsTitle());
  EXPECT_TRUE(title->CurrentMap().IsTitle());
  EXPECT_FALSE(title->Services().Game.CanAutoSave());
  EXPECT_EQ(*title->Services().Variables.VariableValue(2), 11);
  // The title's rules see the taken-over records.
  data::Condition condition;
  condition.Type = data::ConditionTypeVariable;
  condition.ID = int64_t{2};
  condition.Comp = data::ConditionCompEqualTo;
  condition.Value = int64_t{11};
  base::Result<bool> met = title->Rules().MeetsCondition(f_.Manager, &condition, {});
  ASSERT_TRUE(met);
  EXPECT_TRUE(*met);
  title->Services().Inventory.DisableNewGameButton();
  title->Services().Inventory.ShakeStartGameButton();
  EXPECT_EQ(callback.disabled, 1);
  EXPECT_EQ(callback.shaken, 1);
  // A new game has no title callbacks.
  saved->Services().Inventory.DisableNewGameButton();
  EXPECT_EQ(callback.disabled, 1);
}

TEST_F(GameTest, TheStoredProgressIsCheckedWhole) {
  Load(TestGame());
  std::unique_ptr<Game> game = NewGame();
  ASSERT_TRUE(Tick(*game));
  ASSERT_TRUE(game->Services().Variables.SetVariableValue(3, 9));
  const std::string bytes = Encode(*game);
  auto check = [](std::string_view bytes) {
    return CheckProgress(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  };
  EXPECT_TRUE(check(bytes));
  EXPECT_TRUE(check(SavedOf({{"windows", List({})}, {"animations", testutil::V()}})));
  struct Case {
    std::string bytes;
    std::string error;
  };
  const Case damaged[] = {
      {"", "gamestate: Game.DecodeMsgpack failed: the saved progress is empty"},
      {bytes + "\x01", "gamestate: Game.DecodeMsgpack failed: 1 bytes after the saved game"},
      {bytes.substr(0, bytes.size() / 2), ""},
      {SavedOf({{"minigame", int64_t{1}}}), "gamestate: Game.DecodeMsgpack failed: unknown key: minigame"},
      {SavedOf({{"cleared", int64_t{1}}}), ""},
      {SavedOf({{"variables", Object({{"variables", "many"}})}}), ""},
      {std::string(8, '\0'), ""},
  };
  for (const Case& c : damaged) {
    base::Result<> checked = check(c.bytes);
    ASSERT_FALSE(checked) << c.error;
    if (!c.error.empty()) {
      EXPECT_EQ(checked.error().Message(), c.error);
    }
  }
}

// A save that lacks an entry every save holds, or holds nil for it, reads
// but is not resumed, and the refusal names the entry; the entries that
// older writers leave out are not asked for, and the room image overrides
// may be nil (none).
TEST_F(GameTest, ResumeRefusesASaveWithoutAnEntryEverySaveHolds) {
  Load(TestGame());
  std::unique_ptr<Game> game = NewGame();
  ASSERT_TRUE(Tick(*game));
  const std::string bytes = Encode(*game);
  base::Result<std::unique_ptr<Game>> whole = Resume(bytes);
  ASSERT_TRUE(whole && (*whole)->CheckResumable(*project_->Game));
  // The saved game's entries as written, each with its value's bytes.
  std::vector<std::pair<std::string, std::string>> written;
  easymsgpack::Reader reader{std::string_view(bytes)};
  base::Result<int64_t> pairs = reader.ReadMapLen();
  ASSERT_TRUE(pairs);
  for (int64_t i = 0; i < *pairs; ++i) {
    base::Result<std::string_view> key = reader.ReadString();
    ASSERT_TRUE(key);
    const std::string_view rest = reader.rest();
    ASSERT_TRUE(reader.Skip());
    written.emplace_back(*key, rest.substr(0, rest.size() - reader.remaining()));
  }
  const std::set<std::string> everySaveHolds = {"supportWideMap",
                                                "allowPlayerDiagonalMove",
                                                "hints",
                                                "items",
                                                "variables",
                                                "screen",
                                                "camera",
                                                "pictures",
                                                "currentMap",
                                                "lastInterpreterId",
                                                "autoSaveEnabled",
                                                "playerControlEnabled",
                                                "inventoryVisible",
                                                "cleared",
                                                "lastPlayingBGMName",
                                                "lastPlayingBGMVolume",
                                                "backgrounds",
                                                "foregrounds"};
  const std::set<std::string> nilForNone = {"backgrounds", "foregrounds"};
  for (const std::string& lost : std::views::keys(written)) {
    for (const bool nil : {false, true}) {
      SCOPED_TRACE(lost + (nil ? " nil" : " missing"));
      easymsgpack::Writer writer;
      writer.WriteMapHeader(written.size() - (nil ? 0 : 1));
      for (const auto& [key, bytes] : written) {
        if (key == lost && !nil) continue;
        writer.WriteString(key);
        writer.WriteRaw(key == lost ? "\xc0" : bytes);
      }
      base::Result<std::unique_ptr<Game>> resumed = Resume(writer.Take());
      // A plain value does not read from nil.
      if (nil && !resumed) continue;
      ASSERT_TRUE(resumed) << resumed.error().Message();
      base::Result<> checked = (*resumed)->CheckResumable(*project_->Game);
      if (!everySaveHolds.contains(lost) || (nil && nilForNone.contains(lost))) {
        EXPECT_TRUE(checked || checked.error().Message().find("every save holds") == std::string::npos)
            << checked.error().Message();
        continue;
      }
      ASSERT_FALSE(checked);
      EXPECT_EQ(checked.error().Message(), "gamestate: the saved game cannot be resumed: the entry \"" + lost +
                                               "\" that every save holds is " + (nil ? "nil" : "missing"));
    }
  }
}

}  // namespace
}  // namespace gamestate
