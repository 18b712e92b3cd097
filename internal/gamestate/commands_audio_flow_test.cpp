// The audio, save and game-flow commands on a real game: volumes times the
// project's audio table, the music's start, resume and pause, the save made
// after the command has moved on (a game resumed from it goes on after the
// save), goto_title's error value with and without a save, and the game's
// flags.
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "internal/data/game_platform_args.h"
#include "internal/data/sound_share_character_args.h"
#include "internal/easymsgpack/reader.h"
#include "internal/gamestate/effect_commands_test_util.h"
#include "internal/gamestate/go_to_title.h"

namespace gamestate {
namespace {

using testutil::Command;
using testutil::EffectGame;
using testutil::Object;
using testutil::V;

// "loud" sounds at 80 and "village" plays at 60; others at 100.
V AudioTable() {
  return Object({{"ses", Object({{"loud", Object({{"volume", int64_t{80}}})}})},
                 {"bgms", Object({{"village", Object({{"volume", int64_t{60}}})}})}});
}

// NameValueType keeps its default, under which the name is used as it stands.
data::Command SE(std::string name, int64_t volume) {
  data::CommandArgsPlaySE args;
  args.Name = std::move(name), args.Volume = volume;
  return Command(data::CommandNamePlaySE, std::move(args));
}

// The fade is the last number of the audio log's "bgm" lines.
data::Command BGM(std::string name, std::string playType, int64_t volume, int64_t fade) {
  data::CommandArgsPlayBGM args;
  args.Name = std::move(name), args.PlayType = std::move(playType), args.Volume = volume, args.FadeTime = fade;
  return Command(data::CommandNamePlayBGM, std::move(args));
}

data::Command GotoTitleCommand(bool save) {
  data::CommandArgsGotoTitle args;
  args.Save = save;
  return Command(data::CommandNameGotoTitle, args);
}

// A saved value read as the tests read the game's.
easymsgpack::Value ReadSaved(const std::vector<uint8_t>& bytes) {
  // The reader looks into the bytes without copying them, so they have to outlive it.
  easymsgpack::Reader reader(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  easymsgpack::Value value;
  EXPECT_TRUE(testutil::ReadLoose(reader, value));
  return value;
}

// The cursor of the interpreter `id` of the main set in a saved game.
std::vector<int64_t> SavedCursor(const easymsgpack::Value& saved, InterpreterID id) {
  std::vector<int64_t> cursor;
  const easymsgpack::Value* indices =
      testutil::At(saved, {"currentMap", "interpreters", std::to_string(id), "commandIterator", "indices"});
  const auto* list = indices ? indices->Get<easymsgpack::Value::Array>() : nullptr;
  // A missing interpreter gives -1, which is no cursor, so it cannot pass for the 0 or 1 the tests
  // expect.
  if (list == nullptr) return {-1};
  for (const easymsgpack::Value& index : *list) cursor.push_back(easymsgpack::InterfaceToInt(index).first);
  return cursor;
}

// The expected volumes are products: 80% of 50% is 0.4 for "loud", 60% of 50% is 0.3 for "village"
// and 60% of 100% is 0.6 for its resume. "other" and "night" are not in the table and keep their
// own 0.5 and 0.4.
TEST(AudioFlowCommandsTest, SoundsAndMusicPlayAtTheirVolumeTimesTheProjectsVolume) {
  EffectGame game({{"audios", AudioTable()}});
  game.Run({SE("loud", 50), SE("other", 50), BGM("village", "start", 50, 30), BGM("village", "resume", 100, 0),
            BGM("night", "start", 40, 0), Command(data::CommandNameStopBGM, data::CommandArgsStopBGM{20})});
  // One tick is enough for all six commands, since each of them advances without ending the tick.
  game.Tick();
  EXPECT_TRUE(game.Marked());
  EXPECT_EQ(game.Fixture.Audio.Log, (std::vector<std::string>{"se loud 0.4", "se other 0.5", "bgm village 0.3 30",
                                                               "resume bgm village 0.6 0", "bgm night 0.4 0",
                                                               "pause bgm 20"}));
}

TEST(AudioFlowCommandsTest, AMusicPlayTypeOtherThanStartAndResumeIsTheError) {
  EffectGame game;
  game.Run({BGM("village", "loop", 50, 0)});
  // Update is called directly because the test needs its error.
  base::Result<> ticked = game.Root->Update(game.Fixture.Manager, false, false, 0);
  ASSERT_FALSE(ticked);
  EXPECT_EQ(ticked.error().Message(), "gamestate: unexpected BGMPlayType: loop");
  EXPECT_TRUE(game.Fixture.Audio.Log.empty());
}

// The save is command 0 and the wait command 1. If the save were asked for before the advance, the
// saved cursor would be 0 and the resumed game would save a second time.
TEST(AudioFlowCommandsTest, SaveMovesOnFirstSoTheSavedGameResumesAfterIt) {
  EffectGame game;
  const InterpreterID id = game.Run({Command(data::CommandNameSave), testutil::WaitCommand(10)});
  game.Tick();
  // The mark comes after the wait, which has not run out yet.
  EXPECT_FALSE(game.Marked());
  ASSERT_EQ(game.Fixture.Manager.Saved.size(), 1u);
  EXPECT_EQ(game.Fixture.Manager.TakeLog(), (std::vector<std::string>{"save progress 1 (" +
                                                                       std::to_string(
                                                                           game.Fixture.Manager.Saved[0].size()) +
                                                                       " bytes)"}));
  EXPECT_EQ(game.Fixture.Manager.Progress, game.Fixture.Manager.Saved[0]) << "kept as the progress the title resumes";
  EXPECT_EQ(SavedCursor(ReadSaved(game.Fixture.Manager.Saved[0]), id), (std::vector<int64_t>{1}))
      << "saved standing on the wait";

  base::Result<std::unique_ptr<Game>> resumed = Game::Resume(std::span(game.Fixture.Manager.Saved[0]), game.Fixture.host);
  ASSERT_TRUE(resumed) << resumed.error().Message();
  game.Root = *std::move(resumed);
  // The full 10 ticks remain, because the save was made before the wait had begun to count.
  EXPECT_EQ(game.TicksUntilMarked(), 10) << "the resumed game goes on at the wait";
  EXPECT_EQ(game.Fixture.Manager.Saved.size(), 1u) << "and does not save again";
}

// The handler answers StopForTick whatever becomes of the request, so the script takes two ticks
// in both cases and its timing does not depend on whether saving is possible.
TEST(AudioFlowCommandsTest, ASaveEndsTheTickEvenWhenNothingIsSaved) {
  for (const bool canSave : {true, false}) {
    SCOPED_TRACE(canSave);
    EffectGame game;
    game.Fixture.Manager.CanSave = canSave;
    game.Run({Command(data::CommandNameSave)});
    game.Tick();
    EXPECT_FALSE(game.Marked()) << "the next command runs in the next tick";
    EXPECT_EQ(game.Fixture.Manager.Saved.size(), canSave ? 1u : 0u);
    game.Tick();
    EXPECT_TRUE(game.Marked());
  }
}

TEST(AudioFlowCommandsTest, ASaveOnTheTitleSavesNothingAndMovesOn) {
  EffectGame game;
  // The title game takes the place of the running one before Run, so the save command runs in the
  // title game.
  game.Root = Game::NewTitleGame(*game.Project->Game, nullptr, nullptr, game.Fixture.host);
  game.Tick();
  game.Run({Command(data::CommandNameSave)});
  EXPECT_EQ(game.TicksUntilMarked(), 1);
  EXPECT_TRUE(game.Fixture.Manager.Saved.empty());
  EXPECT_EQ(game.Fixture.Manager.LastRequestID, 0) << "no request id was taken";
}

// The command always ends in the error; the flag decides only whether the interpreter advances and
// saves before it. That shows in the cursor: 1 with a save, 0 without.
TEST(AudioFlowCommandsTest, GotoTitleEndsTheTickWithGoToTitle) {
  for (const bool save : {false, true}) {
    SCOPED_TRACE(save);
    EffectGame game;
    const InterpreterID id = game.Run({GotoTitleCommand(save)});
    base::Result<> ticked = game.Root->Update(game.Fixture.Manager, false, false, 0);
    ASSERT_FALSE(ticked);
    // Compares the error value, by which the map scene tells going to the title from a real
    // failure.
    EXPECT_TRUE(ticked.error().Is(GoToTitle())) << ticked.error().Message();
    EXPECT_FALSE(game.Marked());
    ASSERT_EQ(game.Fixture.Manager.Saved.size(), save ? 1u : 0u);
    if (save) {
      EXPECT_EQ(SavedCursor(ReadSaved(game.Fixture.Manager.Saved[0]), id), (std::vector<int64_t>{1}))
          << "saved past the command";
    } else {
      // Without a save there are no stored bytes to read, so the cursor comes from saving the live
      // game here.
      EXPECT_EQ(SavedCursor(game.Saved(), id), (std::vector<int64_t>{0})) << "it stays on the command";
    }
  }
}

TEST(AudioFlowCommandsTest, TheGamesFlags) {
  EffectGame game;
  // The three records are left at their defaults, with Enabled false, so each command switches its
  // flag off.
  data::CommandArgsAutoSave autosave;
  data::CommandArgsHeaderControl header;
  data::CommandArgsBackButtonMenuEnabled back;
  game.Run({Command(data::CommandNameAutoSave, autosave), Command(data::CommandNameGameClear),
            Command(data::CommandNameHeaderControl, header), Command(data::CommandNameBackButtonMenuEnabled, back)});
  // Run only sets the commands up. The flag is still on here, so finding it off after the tick is
  // the command's doing.
  EXPECT_TRUE(game.S().Game.CanAutoSave());
  game.Tick();
  EXPECT_TRUE(game.Marked());
  EXPECT_FALSE(game.S().Game.CanAutoSave());
  EXPECT_TRUE(game.Root->IsCleared());
  EXPECT_FALSE(game.S().Game.IsHeaderControlEnabled());
  EXPECT_FALSE(game.S().Game.IsBackButtonMenuEnabled());
  const easymsgpack::Value saved = game.Saved();
  // The flags are looked up in the saved game too, since a resumed game has to know them.
  EXPECT_EQ(saved.Find("cleared")->Get<bool>() != nullptr && *saved.Find("cleared")->Get<bool>(), true);
  EXPECT_EQ(*saved.Find("autoSaveEnabled")->Get<bool>(), false);
}

}  // namespace
}  // namespace gamestate
