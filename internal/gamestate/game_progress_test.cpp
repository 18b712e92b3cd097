// The saved game through the real scene manager and desktop requester into
// the save folder, read back and resumed.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "internal/data/project.h"
#include "internal/game/requester.h"
#include "internal/gamelog/gamelog.h"
#include "internal/gamestate/game.h"
#include "internal/gamestate/game_test_util.h"
#include "internal/gamestate/map.h"
#include "internal/gamestate/project_test_util.h"
#include "internal/gamestate/services.h"
#include "internal/hints/hints.h"
#include "internal/items/items.h"
#include "internal/osfile/osfile.h"
#include "internal/scene/manager.h"
#include "internal/scene/scripted.h"
#include "internal/storage/storage.h"
#include "internal/variables/variables.h"

namespace gamestate {
namespace {

namespace fs = std::filesystem;
using testutil::EventValue;
using testutil::List;
using testutil::MapValue;
using testutil::Object;
using testutil::PageValue;
using testutil::RoomValue;

// Steam's statistics, always there.
class ReadyStats final : public game::SteamUserStats {
 public:
  // Each call that reports a result reports success, so the requester built on it does not meet a
  // failure from the statistics.
  bool RequestCurrentStats() override { return true; }
  bool SetAchievement(const std::string&) override { return true; }
  bool StoreStats() override { return true; }
  void RunCallbacks() override {}
};

// Keeps the storage and the log in a folder of its own and wires a real manager and requester to
// scripted surroundings. The game is not the manager's scene, so a test has to tick both by hand.
class GameProgressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    // The random suffix keeps test runs at the same time out of each other's folders.
    root_ = fs::temp_directory_path() / ("gamestate-progress-" + std::to_string(rd()));
    fs::create_directories(root_ / "local");
    // The storage paths are global, so they are set again for each test, before anything is saved.
    // Just the local folder is created here; the second test makes the cloud folder itself.
    storage::SetLocalStoragePath((root_ / "local").string());
    storage::SetCloudStoragePath((root_ / "cloud").string());
    ASSERT_TRUE(gamelog::Open((root_ / "game.log").string()));
    project_.Version = 3;
    // One map with one room and one event. The ids 1, 1 and 4 matter: the first test starts its
    // interpreter with them and reads the self switch back under them.
    project_.Game = std::shared_ptr<data::Game>(testutil::ReadTestProject(
        Object({{"system", testutil::SystemValue(1, 2, 3)},
                {"maps", List({MapValue(1, {RoomValue(1, 10, 8, {EventValue(4, 5, 5, {PageValue("none")})})})})}}))
                                                    ->Game);
    manager_ = std::make_unique<scene::Manager>(960, 540, 0, poster_, "1.3.0",
                                                scene::ManagerServices{&host_, &f_.Input, nullptr, {}});
    game::RequesterOptions options;
    options.UserStats = &stats_;
    // Built on the manager and then handed to it by Init below, so the two refer to each other and
    // both must stay alive while requests run.
    requester_ = std::make_unique<game::Requester>(*manager_, options);
    manager_->Init(*requester_, project_, std::nullopt, std::nullopt, std::nullopt);
    // A plain colour scene gives the manager something to update.
    manager_->InitScene(std::make_unique<scene::ColourScene>("map", veskel::RGBA64{}, nullptr));
  }
  void TearDown() override {
    // The requester goes first, while the manager it refers to still exists and before the log
    // closes. The log is closed before the folder is removed, since Windows refuses to delete an
    // open file.
    requester_.reset();
    gamelog::Close();
    fs::remove_all(root_);
  }
  std::string Encode(const Game& game) {
    easymsgpack::Writer writer;
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a method
    // that returns a string.
    EXPECT_TRUE(game.EncodeMsgpack(writer));
    return writer.Take();
  }

  fs::path root_;
  testutil::GameFixture f_;
  scene::ScriptedHost host_;
  scene::QueuedPoster poster_;
  ReadyStats stats_;
  data::Project project_;
  std::unique_ptr<scene::Manager> manager_;
  std::unique_ptr<game::Requester> requester_;
};

// Fills a game with one value of several kinds, saves it through the requester, then compares
// three things: the stored file with the manager's copy, the resumed game with what was set, and a
// second round trip byte for byte.
TEST_F(GameProgressTest, SavedThroughTheRequesterReadBackAndResumedEqual) {
  std::unique_ptr<Game> game = Game::NewGame(*project_.Game, f_.host);
  ASSERT_TRUE(game->Update(*manager_, false, false, 0));
  Services& s = game->Services();
  ASSERT_TRUE(s.Variables.SetSwitchValue(2, true));
  // The value does not fit in 32 bits, so a narrowing anywhere on the way to the file and back
  // would show.
  ASSERT_TRUE(s.Variables.SetVariableValue(6, 123456789012));
  // The service takes event 4 and switch 3 without a map or room. The check after resuming reads
  // it under map 1 and room 1, so it also covers how the key is completed.
  ASSERT_TRUE(s.Variables.SetSelfSwitchValue(4, 3, true));
  ASSERT_TRUE(s.Variables.ListPushBack(0, {{"gold", 30}, {"hp", -1}}));
  // Added as 8, then 2, so that a list sorted on its way through the save would fail the later
  // comparison.
  s.Inventory.AddItem(8);
  s.Inventory.AddItem(2);
  s.Inventory.ActivateHint(5);
  // This is the game's first interpreter, so its id is 1; the checks on the main set and on
  // LastInterpreterID depend on that.
  base::Result<std::unique_ptr<InterpreterInterface>> running =
      s.Map.NewInterpreter(*manager_, {1, 1, 4, 0, nullptr, nullptr, {}});
  ASSERT_TRUE(running);
  s.Map.AddInterpreter(std::move(*running));

  ASSERT_TRUE(game->RequestSaveProgress(0, *manager_));
  // The id must be taken while the request is still waiting, as the set is empty once the answer
  // arrives. It serves as the message of that later check.
  const int64_t id = *game->WaitingRequestIDs().begin();
  // The order matters: the tasks must have ended before the manager's tick, and the manager's tick
  // must come before the game's, or the request would still be waiting at the check.
  requester_->WaitForTasks();
  // The manager files the answer in its tick; the game takes it in its own.
  ASSERT_TRUE(manager_->Update());
  ASSERT_TRUE(game->Update(*manager_, false, false, 0));
  EXPECT_TRUE(game->WaitingRequestIDs().empty()) << id;

  // Reads from the disk and not from the manager, so the comparison below shows that the file
  // holds what the manager believes was saved.
  base::Result<std::optional<storage::Bytes>> stored = storage::LoadProgress(CheckProgress);
  ASSERT_TRUE(stored);
  ASSERT_TRUE(*stored);
  EXPECT_EQ(**stored, manager_->Progress());
  base::Result<std::unique_ptr<Game>> resumed = Game::Resume(**stored, f_.host);
  ASSERT_TRUE(resumed) << resumed.error().Message();
  Game& read = **resumed;
  EXPECT_TRUE(*read.Services().Variables.SwitchValue(2));
  EXPECT_EQ(*read.Services().Variables.VariableValue(6), 123456789012);
  EXPECT_TRUE(*read.Variables().SelfSwitchValue(1, 1, 4, 3));
  EXPECT_EQ(read.Services().Variables.ListGet(0, 0, "gold"), 30);
  EXPECT_EQ(read.Items().OwnedIDs(), (std::vector<int64_t>{8, 2}));
  EXPECT_EQ(read.Hints().State(5), hints::HintStateActiveUnread);
  ASSERT_EQ(read.CurrentMap().MainSet().size(), 1u);
  EXPECT_EQ(read.CurrentMap().MainSet().begin()->first, 1);
  EXPECT_EQ(read.LastInterpreterID(), 1);
  // The resumed game is the saved one: saved again, it reads back the same.
  const std::string bytes = Encode(read);
  // Resume takes bytes while the writer gives a string, so the span views the string's memory; the
  // string has to live through the call.
  base::Result<std::unique_ptr<Game>> again =
      Game::Resume(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), f_.host);
  ASSERT_TRUE(again);
  EXPECT_EQ(Encode(**again), bytes);
}

// A file that lost its contents (a power loss leaves some file systems with
// a zero-length file) is damage, not "no progress": the good backup is the
// game, and stays the backup until the player's own new game replaces it.
TEST_F(GameProgressTest, AnEmptyProgressFileIsDamageAndTheGoodBackupOutlivesANewGamesFirstSave) {
  // Needs a real game, because LoadProgress runs CheckProgress over the backup and made-up bytes
  // could be rejected.
  std::unique_ptr<Game> game = Game::NewGame(*project_.Game, f_.host);
  ASSERT_TRUE(game->Update(*manager_, false, false, 0));
  ASSERT_TRUE(game->Services().Variables.SetVariableValue(6, 7));
  const std::string saved = Encode(*game);
  const storage::Bytes good(saved.begin(), saved.end());
  // These bytes are saved and compared but not loaded through LoadProgress in this test, so they
  // need not be a full game.
  const storage::Bytes fresh = {0x80};  // what a new game's save stands for here
  const fs::path cloud = root_ / "cloud";
  // Reads the raw file and skips LoadProgress, which would check the contents and could put the
  // damaged file aside.
  auto read = [](const fs::path& path) -> std::optional<storage::Bytes> {
    base::Result<std::optional<std::vector<uint8_t>>> bytes = osfile::ReadFile(path.string());
    EXPECT_TRUE(bytes);
    return bytes ? *bytes : std::nullopt;
  };
  // The first round has a backup to fall back on; the second has the empty file alone and must end
  // with no progress instead of an error.
  for (bool withBackup : {true, false}) {
    SCOPED_TRACE(withBackup ? "with a good backup" : "alone");
    // Starts each round from an empty folder; otherwise the backup and the file kept aside in the
    // first round would make the second pass or fail for the wrong reason.
    fs::remove_all(cloud);
    fs::create_directories(cloud);
    ASSERT_TRUE(osfile::WriteFileSynced((cloud / "progress.msgpack").string(), storage::Bytes{}));
    if (withBackup) {
      ASSERT_TRUE(osfile::WriteFileSynced((cloud / "progress.msgpack.back").string(), good));
    }

    base::Result<std::optional<storage::Bytes>> stored = storage::LoadProgress(CheckProgress);
    ASSERT_TRUE(stored);
    bool keptAside = false;
    // Looks for the prefix alone, as the rest of the name is not fixed here. One match is enough.
    for (const fs::directory_entry& entry : fs::directory_iterator(cloud)) {
      keptAside |= entry.path().filename().string().starts_with("progress.msgpack.damaged-");
    }
    EXPECT_TRUE(keptAside);
    if (!withBackup) {
      EXPECT_FALSE(stored->has_value()) << "a new game only";
      ASSERT_TRUE(storage::SaveProgress(fresh));
      EXPECT_EQ(read(cloud / "progress.msgpack"), fresh);
      continue;
    }
    ASSERT_TRUE(stored->has_value());
    EXPECT_EQ(**stored, good);
    // Resume is offered, so a new game asks first; its yes stores the
    // empty progress, then the new game saves.
    ASSERT_TRUE(storage::SaveProgress({}));
    ASSERT_TRUE(storage::SaveProgress(fresh));
    EXPECT_EQ(read(cloud / "progress.msgpack"), fresh);
    EXPECT_EQ(read(cloud / "progress.msgpack.back"), good);
  }
}

}  // namespace
}  // namespace gamestate
