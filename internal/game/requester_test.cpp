// The desktop requester over real files in a temporary user folder, the
// real scene manager taking its answers, the log, and Steam: a scripted one
// for the housekeeping's rules, the stand-in library for the whole way.
#include "internal/game/requester.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <set>
#include <sstream>

#include "internal/gamelog/gamelog.h"
#include "internal/input/input.h"
#include "internal/input/scripted_devices.h"
#include "internal/osfile/osfile.h"
#include "internal/scene/scripted.h"
#include "internal/steamworks/steamworks.h"
#include "internal/storage/files.h"
#include "internal/storage/storage.h"

namespace game {
namespace {

namespace fs = std::filesystem;

// Reads in binary mode so the bytes compare exactly. A missing file gives "", the same as an empty
// one.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The log's entries without their date and time.
std::vector<std::string> Entries(const std::string& log) {
  std::vector<std::string> entries;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    // A line of 20 characters or fewer is kept whole. A longer one loses its first 20, so 24
    // characters leave 4.
    entries.push_back(line.size() > 20 ? line.substr(20) : line);
  }
  return entries;
}

// Steam's statistics as the test sets them, each call logged.
class ScriptedStats final : public SteamUserStats {
 public:
  // Success here means only that the request was accepted. The statistics count as arrived only if
  // arriveOnRequest is also set, which lets a test hold the two apart. A failed request leaves
  // `arrived` as it was.
  bool RequestCurrentStats() override {
    calls.push_back("request");
    if (!requestSucceeds) return false;
    if (arriveOnRequest) arrived = true;
    return true;
  }
  bool SetAchievement(const std::string& name) override {
    calls.push_back("set " + name);
    // The call is logged before this check, so refused and early attempts are counted too.
    return arrived && !refused.contains(name);
  }
  bool StoreStats() override {
    calls.push_back("store");
    return storeSucceeds;
  }
  // Only records the call. A test that wants callbacks to bring the statistics sets `arrived`
  // itself.
  void RunCallbacks() override { calls.push_back("callbacks"); }

  bool requestSucceeds = true, arriveOnRequest = true, arrived = false, storeSucceeds = true;
  std::set<std::string> refused;
  std::vector<std::string> calls;
};

// Wires one requester to a real scene manager, with a scripted Steam and a wait that returns at
// once. The manager is both the responder the requester answers to and the place where the tests
// pick the answers up. Each test gets its own temporary folder for saves, log and share images.
class RequesterTest : public testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    root_ = fs::temp_directory_path() / ("requester-" + std::to_string(rd()));
    storage::SetLocalStoragePath((root_ / "local").string());
    storage::SetCloudStoragePath((root_ / "cloud").string());
    // Also makes root_, which the log opened next needs. The cloud folder is not made here, so the
    // first progress or permanent save has to make it.
    fs::create_directories(root_ / "local");
    ASSERT_TRUE(gamelog::Open((root_ / "game.log").string()));
    manager = std::make_unique<scene::Manager>(960, 540, 0, poster, "1.3.0",
                                               scene::ManagerServices{&host, &input, nullptr, {}});
    options.UserStats = &stats;
    // Stands in for the one-second wait: it notes the duration and returns at once. True lets the
    // delayed answer go out, false drops it.
    options.Wait = [this](std::chrono::milliseconds d) {
      // The requester's tasks wait side by side.
      std::lock_guard lock(waitedMutex);
      waited.push_back(d);
      return !requesterGoing;
    };
    options.ShareImageFolder = (root_ / "shots").string();
    // The requester takes its own copy of the options, so a test that changes them afterwards has
    // to build a new requester. UserStats is a pointer, so changes to `stats` itself are seen at
    // once.
    requester = std::make_unique<Requester>(*manager, options);
    project = scene::TestProject(3);
    manager->Init(*requester, project, std::nullopt, std::nullopt, std::nullopt);
    manager->InitScene(std::make_unique<scene::ColourScene>("scene", veskel::RGBA64{}, nullptr));
  }
  void TearDown() override {
    // Goes first: its destructor lets running saves end, and they still need the folder, the log
    // and the manager.
    requester.reset();
    gamelog::Close();
    fs::remove_all(root_);
  }
  // Closes the log to read it whole, then opens it again for the rest of the test. Callers count
  // on the reopened log starting empty, so each call returns only the entries since the last one.
  std::vector<std::string> Log() {
    gamelog::Close();
    std::vector<std::string> entries = Entries(ReadAll(root_ / "game.log"));
    EXPECT_TRUE(gamelog::Open((root_ / "game.log").string()));
    return entries;
  }
  // The answer to `id` once every task has ended, taken a tick later.
  std::optional<scene::RequestResult> Answer(int64_t id) {
    // Without this wait the update could run before the task has posted its answer. Only one
    // update follows, so this suits a single outstanding answer; tests with several run the ticks
    // themselves.
    requester->WaitForTasks();
    base::Result<> updated = manager->Update();
    // A failed save comes out as an error of the update and not as an answer, so the message is
    // kept here for the test to check.
    if (!updated) lastError = updated.error().Message();
    return manager->ReceiveResultIfExists(id);
  }

  fs::path root_;
  input::ScriptedDevices devices;
  input::State input{&devices};
  scene::ScriptedHost host;
  scene::QueuedPoster poster;
  data::Project project;
  std::unique_ptr<scene::Manager> manager;
  ScriptedStats stats;
  RequesterOptions options;
  std::mutex waitedMutex;
  std::vector<std::chrono::milliseconds> waited;
  // Set it before making the request, because the request's task reads it in Wait.
  bool requesterGoing = false;
  // Declared after the manager, the statistics and the wait's state, so it is destroyed before
  // them even without TearDown.
  std::unique_ptr<Requester> requester;
  std::string lastError;
};

TEST_F(RequesterTest, SavesGoToTheFilesAndAreAnsweredOnTheNextTick) {
  struct Case {
    std::function<void(int64_t)> request;
    fs::path file;
    scene::RequestType type;
    std::string contents;
  } cases[] = {
      {[&](int64_t id) { requester->RequestSaveProgress(id, {1, 2, 3}); }, root_ / "cloud" / "progress.msgpack",
       scene::RequestTypeSaveProgress, "\x01\x02\x03"},
      {[&](int64_t id) { requester->RequestSavePermanent(id, {1, 2, 3}); }, root_ / "cloud" / "permanent.msgpack",
       scene::RequestTypeSavePermanent, "\x01\x02\x03"},
      {[&](int64_t id) { requester->RequestSaveSettings(id, {1, 2, 3}); }, root_ / "local" / "settings.msgpack",
       scene::RequestTypeSaveSettings, "\x01\x02\x03"},
      // A language change is answered as a permanent-data save.
      {[&](int64_t id) { requester->RequestChangeLanguage(id, "ja"); }, root_ / "local" / "language.txt",
       scene::RequestTypeSavePermanent, "ja"},
  };
  int64_t id = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.string());
    // The ids run from 1 to 4 in the order of the table, and the log lines checked at the end name
    // them.
    c.request(++id);
    std::optional<scene::RequestResult> answer = Answer(id);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->Type, c.type);
    EXPECT_FALSE(answer->Err.has_value());
    EXPECT_EQ(ReadAll(c.file), c.contents);
  }
  // The second save keeps the first as the backup.
  requester->RequestSaveProgress(9, {4});
  ASSERT_TRUE(Answer(9).has_value());
  // The progress file held 1 2 3 when the save of 4 came, so those bytes moved to the backup.
  EXPECT_EQ(ReadAll(root_ / "cloud" / "progress.msgpack.back"), "\x01\x02\x03");
  // A replacing save (a resumed game on trial) leaves the backup as it is.
  requester->RequestReplaceProgress(10, {5});
  ASSERT_TRUE(Answer(10).has_value());
  EXPECT_EQ(ReadAll(root_ / "cloud" / "progress.msgpack"), "\x05");
  // An ordinary save would have left 4 here, the contents just before the replacing save.
  EXPECT_EQ(ReadAll(root_ / "cloud" / "progress.msgpack.back"), "\x01\x02\x03");
  EXPECT_EQ(Log(), (std::vector<std::string>{"request save progress: requestID: 1", "request save permanent: requestID: 2",
                                             "request save settings: requestID: 3",
                                             "request change language: requestID: 4, lang: ja",
                                             "request save progress: requestID: 9",
                                             "request save progress: requestID: 10, keeping the backup"}));
}

// The system's file operations without the flushes to the disk, which
// cost a thousand rounds of saves most of their time and change no order.
class UnflushedFiles final : public storage::Files {
 public:
  base::Result<void> WriteSynced(const std::string& path, std::span<const uint8_t> bytes) override {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Flushing hands the stream's buffer to the system, so a failed write shows here and not
    // unnoticed in the destructor.
    if (!out.flush()) return base::Fail("test: writing %s failed", path);
    return {};
  }
  base::Result<void> SyncDir(const std::string&) override { return {}; }
};

// Two saves of one file asked for in one tick, as a save command and a
// tap-move's autosave are: the one asked for last is on disk once both are
// answered, in every round, for the progress and the permanent file alike.
TEST_F(RequesterTest, TwoSavesAskedForBackToBackLandInThatOrder) {
  struct Case {
    std::function<void(int64_t, std::vector<uint8_t>)> request;
    fs::path file;
  } cases[] = {
      {[&](int64_t id, std::vector<uint8_t> data) { requester->RequestSaveProgress(id, std::move(data)); },
       root_ / "cloud" / "progress.msgpack"},
      {[&](int64_t id, std::vector<uint8_t> data) { requester->RequestSavePermanent(id, std::move(data)); },
       root_ / "cloud" / "permanent.msgpack"},
  };
  UnflushedFiles files;
  storage::SetFiles(&files);
  // Puts the usual file operations back even when an ASSERT leaves the test early. It is declared
  // after `files`, so it runs while `files` still exists.
  struct Restore {
    ~Restore() { storage::SetFiles(nullptr); }
  } restore;
  // Two tasks running in the wrong order would show only now and then, hence the many rounds.
  constexpr int Rounds = 1000;
  int64_t id = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.string());
    for (int round = 0; round < Rounds; ++round) {
      // The text carries the round's number, so a file left over from the round before cannot pass
      // for this one's.
      const std::string older = "older " + std::to_string(round), newer = "newer " + std::to_string(round);
      // The ids are never reset: round 0 uses 1 and 2, round 1 uses 3 and 4, and the second file
      // goes on from 2001. No answer can be mistaken for another round's.
      const int64_t first = ++id, second = ++id;
      c.request(first, std::vector<uint8_t>(older.begin(), older.end()));
      c.request(second, std::vector<uint8_t>(newer.begin(), newer.end()));
      requester->WaitForTasks();
      // Each answer is taken at a tick of its own.
      bool answeredFirst = false, answeredSecond = false;
      while (!answeredFirst || !answeredSecond) {
        ASSERT_TRUE(manager->Update().has_value());
        // Once an answer has been taken, the flag keeps it from being asked for again, so the two
        // may arrive in either order.
        answeredFirst = answeredFirst || manager->ReceiveResultIfExists(first).has_value();
        answeredSecond = answeredSecond || manager->ReceiveResultIfExists(second).has_value();
      }
      ASSERT_EQ(ReadAll(c.file), newer) << "round " << round;
    }
  }
}

TEST_F(RequesterTest, AFailedSaveEndsTheRunWithItsError) {
  // A file where the cloud folder's parent should be: the folder cannot be
  // made (a file in the folder's own place is kept aside and the save goes on).
  storage::SetCloudStoragePath((root_ / "parent" / "cloud").string());
  // The temporary stream closes at the end of this statement, so the file is in place before the
  // save is asked for.
  std::ofstream(root_ / "parent") << "x";
  requester->RequestSaveProgress(0, {1});
  EXPECT_FALSE(Answer(0).has_value());
  // Checks only the start of the message; the rest depends on the system's own error text.
  EXPECT_EQ(lastError.rfind("storage: save progress.msgpack: ", 0), 0u) << lastError;
}

TEST_F(RequesterTest, WhatTheDesktopHasNotIsAnsweredAsIfItHadRun) {
  requester->RequestInterstitialAds(1, false);
  requester->RequestRewardedAds(2, true);
  requester->RequestOpenApp(3, "zembrook", "app-data");
  requester->RequestOpenStore(4, {'{', '}'});
  requester->RequestOpenURL(5, "https://example.org");
  requester->RequestOpenReview(6);
  requester->RequestCreditPostPopup(7);
  requester->WaitForTasks();
  // The four waits are those of the two advertisements, the application and the store. The link,
  // the review and the credits popup add none. As the waits are all alike, the order in which the
  // tasks reached them does not matter.
  EXPECT_EQ(waited, std::vector<std::chrono::milliseconds>(4, std::chrono::milliseconds(1000)));
  std::map<int64_t, scene::RequestResult> answers;
  // One tick for each of the seven answers, since an update hands over one. They are collected
  // only afterwards, so the manager has to keep each until its id is asked for.
  for (int t = 0; t < 7; ++t) ASSERT_TRUE(manager->Update());
  for (int64_t id = 1; id <= 7; ++id) {
    std::optional<scene::RequestResult> answer = manager->ReceiveResultIfExists(id);
    ASSERT_TRUE(answer.has_value()) << id;
    answers[id] = *answer;
  }
  EXPECT_EQ(answers[1].Type, scene::RequestTypeInterstitialAds);
  EXPECT_TRUE(answers[1].Succeeded) << "whatever forceAds said";
  EXPECT_EQ(answers[2].Type, scene::RequestTypeRewardedAds);
  EXPECT_TRUE(answers[2].Succeeded);
  EXPECT_EQ(answers[3].Type, scene::RequestTypeOpenApp);
  EXPECT_EQ(answers[4].Type, scene::RequestTypeOpenStore);
  EXPECT_EQ(answers[5].Type, scene::RequestTypeOpenURL);
  EXPECT_EQ(answers[6].Type, scene::RequestTypeOpenReview);
  EXPECT_EQ(answers[7].Type, scene::RequestTypeCreditPostPopup);

  // These requests carry no id and so have no answer to wait for; their log lines are all there is
  // to check.
  requester->RequestAdsInitialize();
  requester->RequestPreloadStore({'{', '}'});
  requester->RequestReview();
  requester->RequestSendAnalytics("level", "3");
  requester->RequestTerminateGame();
  // The lines stand in the order of the calls, whatever order the tasks ran in, because each
  // request logs before it starts its task.
  EXPECT_EQ(Log(), (std::vector<std::string>{
                       "request interstitial ads: requestID: 1, forceAds: false",
                       "request rewarded ads: requestID: 2 force: true",
                       "request open app: requestID: 3 zembrook app-data",
                       "request open Zembrook app: requestID: 4 {}",
                       "request open url: requestID: 5 https://example.org",
                       "request open review: requestID: 6",
                       "request post credit popup requestID: 7",
                       "request ads initialize",
                       "request load store {}",
                       "request review",
                       "request to send an analytics event: level value: 3",
                       "request terminate game",
                   }));
}

TEST_F(RequesterTest, ADelayedAnswerIsDroppedWhenTheRequesterGoes) {
  requesterGoing = true;
  requester->RequestRewardedAds(1, false);
  // The task has ended by now, so the missing answer was dropped and is not merely late.
  requester->WaitForTasks();
  ASSERT_TRUE(manager->Update());
  EXPECT_FALSE(manager->ReceiveResultIfExists(1).has_value());
}

TEST_F(RequesterTest, ARequesterGoingCutsItsRealWaitShort) {
  RequesterOptions real;
  // Wait is left empty, so this requester really waits its second.
  real.UserStats = &stats;
  auto going = std::make_unique<Requester>(*manager, real);
  going->RequestInterstitialAds(1, true);
  const auto start = std::chrono::steady_clock::now();
  going.reset();
  // The full wait is 1000 ms. Ending below 900 shows that the destructor woke the task instead of
  // sitting the wait out.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
}

TEST_F(RequesterTest, AShareImageIsNamedOnTheTwentyFourHourClock) {
  std::tm t{};
  t.tm_year = 2026 - 1900;
  t.tm_mon = 0;
  t.tm_mday = 2;
  // An afternoon hour, so that a twelve-hour clock would give 03 and fail the check of the name.
  t.tm_hour = 15;
  t.tm_min = 4;
  t.tm_sec = 5;
  // Lets mktime work out daylight saving itself. The time is built as local time and the name is
  // written in local time, so the test holds in any time zone.
  t.tm_isdst = -1;
  const std::time_t at = std::mktime(&t);
  options.Now = [at] { return at; };
  requester = std::make_unique<Requester>(*manager, options);
  fs::create_directories(root_ / "shots");
  requester->RequestShareImage(3, "Lantern Path", "Look!", {0x89, 'P', 'N', 'G'});
  std::optional<scene::RequestResult> answer = Answer(3);
  ASSERT_TRUE(answer.has_value());
  EXPECT_FALSE(answer->Err.has_value());
  EXPECT_EQ(ReadAll(root_ / "shots" / "shareimage_20260102150405.png"), "\x89PNG");

  // A picture that cannot be written is logged; the game goes on.
  fs::remove_all(root_ / "shots");
  // A plain file in the folder's place makes opening the picture fail.
  std::ofstream(root_ / "shots") << "a file, not a folder";
  requester->RequestShareImage(4, "t", "m", {1});
  answer = Answer(4);
  ASSERT_TRUE(answer.has_value());
  EXPECT_FALSE(answer->Err.has_value());
  const std::vector<std::string> log = Log();
  // Two lines for each request: the request itself, then how the writing ended.
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0], "request share image: requestID: 3, title: Lantern Path, message: Look!");
  EXPECT_EQ(log[1], "saved shareimage as shareimage_20260102150405.png");
  EXPECT_EQ(log[3].rfind("saving shareimage as shareimage_20260102150405.png failed: ", 0), 0u) << log[3];
}

// ---- achievements ----

// Runs the housekeeping of `ticks` ticks (a round every sixth).
void Rounds(Requester& requester, int ticks) {
  for (int t = 0; t < ticks; ++t) requester.UpdatePlatform();
}

TEST_F(RequesterTest, AnAchievementAskedForEarlyIsKeptUntilTheStatsArrive) {
  stats.arriveOnRequest = false;
  requester->RequestUnlockAchievement("first_step");
  Rounds(*requester, 5);
  EXPECT_TRUE(stats.calls.empty()) << "the first round is at the sixth tick";
  Rounds(*requester, 1);
  // The request was accepted but nothing has arrived, so the set fails. With nothing set, there is
  // no store.
  EXPECT_EQ(stats.calls, (std::vector<std::string>{"request", "callbacks", "set first_step"}));
  stats.calls.clear();
  stats.arrived = true;  // the callbacks brought the statistics
  Rounds(*requester, 6);
  EXPECT_EQ(stats.calls, (std::vector<std::string>{"callbacks", "set first_step", "store"}));
  stats.calls.clear();
  // Long enough for a repeated request to fall due if the requester still thought the statistics
  // were missing.
  Rounds(*requester, 6 * SteamStats::RequestAgainRounds);
  EXPECT_EQ(std::count(stats.calls.begin(), stats.calls.end(), "request"), 0) << "arrived: not asked for again";
  EXPECT_EQ(Log(), (std::vector<std::string>{"request unlock achievement: first_step",
                                              "RequestCurrentStats has not succeeded yet. Maybe the user is not "
                                              "logging in?",
                                              "StoreStats succeeded"}));
}

// Steam refusing a name, or statistics that never arrive, cost a bounded
// number of calls: the name is set at MaxSetRounds rounds and then given up
// with one line of the log, and the statistics are asked for again every
// RequestAgainRounds rounds while a name waits, MaxStatsRequests times in all.
TEST_F(RequesterTest, RefusedNamesAndMissingStatisticsAreRetriedABoundedNumberOfTimes) {
  struct Case {
    const char* name;
    bool arrive;  // the statistics come with the request
    // The total for the case, counting the request made in the first round.
    int requests;
  };
  const Case cases[] = {
      {"a name Steam does not know", true, 1},
      {"statistics that never come", false, SteamStats::MaxStatsRequests},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Assigned in place, so the pointer in the options stays good. The new requester below starts
    // with fresh counts.
    stats = ScriptedStats{};
    stats.arriveOnRequest = c.arrive;
    stats.refused = {"unknown"};
    requester = std::make_unique<Requester>(*manager, options);
    // A name set shows that the statistics have arrived.
    if (c.arrive) requester->RequestUnlockAchievement("known");
    // Runs the first round before "unknown" is asked for, so its attempts are counted from a clean
    // start.
    Rounds(*requester, 6);
    requester->RequestUnlockAchievement("unknown");
    stats.calls.clear();
    // Called only to drop the lines so far, among them the previous case's "SetAchievement failed:
    // unknown".
    Log();
    // The 50 extra rounds show that the attempts stop at the limit.
    Rounds(*requester, 6 * (SteamStats::MaxSetRounds + 50));
    EXPECT_EQ(std::count(stats.calls.begin(), stats.calls.end(), "set unknown"), SteamStats::MaxSetRounds);
    // The 1 is the first round's request, cleared from the calls above.
    EXPECT_EQ(std::count(stats.calls.begin(), stats.calls.end(), "request") + 1, c.requests);
    std::vector<std::string> log = Log();
    EXPECT_EQ(std::count(log.begin(), log.end(), "SetAchievement failed: unknown"), 1);
    requester->RequestUnlockAchievement("unknown");
    stats.calls.clear();
    Rounds(*requester, 6);
    // No new request in either case: the statistics have arrived, or their requests are used up.
    EXPECT_EQ(stats.calls, (std::vector<std::string>{"callbacks", "set unknown"})) << "asked for anew, tried anew";
  }
}

TEST_F(RequesterTest, TwoAchievementsBetweenRoundsAreStoredOnce) {
  Rounds(*requester, 6);
  stats.calls.clear();
  requester->RequestUnlockAchievement("a");
  requester->RequestUnlockAchievement("b");
  requester->RequestUnlockAchievement("a");
  Rounds(*requester, 6);
  // "a" was asked for twice but is set once, and a single store follows both names.
  EXPECT_EQ(stats.calls, (std::vector<std::string>{"callbacks", "set a", "set b", "store"}));
}

TEST_F(RequesterTest, FailedCallsAreTriedAgainAtTheNextRound) {
  stats.requestSucceeds = false;
  requester->RequestUnlockAchievement("a");
  Rounds(*requester, 6);
  EXPECT_EQ(stats.calls, std::vector<std::string>{"request"}) << "no callbacks after a failed request";
  stats.requestSucceeds = true;
  stats.storeSucceeds = false;
  stats.calls.clear();
  Rounds(*requester, 12);
  // Two rounds. In the first, "a" is set but the store fails; in the second only the store is
  // tried again, as "a" is already set.
  EXPECT_EQ(stats.calls, (std::vector<std::string>{"request", "callbacks", "set a", "store", "callbacks", "store"}));
  stats.storeSucceeds = true;
  stats.refused = {"b"};
  requester->RequestUnlockAchievement("b");
  stats.calls.clear();
  Rounds(*requester, 12);
  // The store still owed for "a" succeeds in the first round although "b" is refused. In the
  // second round "b" is tried again, and with nothing newly set there is no store.
  EXPECT_EQ(stats.calls, (std::vector<std::string>{"callbacks", "set b", "store", "callbacks", "set b"}));
  const std::vector<std::string> log = Log();
  EXPECT_EQ(std::count(log.begin(), log.end(), "RequestCurrentStats failed"), 1);
}

// Steam's statistics through the stand-in library, its calls counted.
class CountedSteamworks final : public SteamUserStats {
 public:
  bool RequestCurrentStats() override { return real.RequestCurrentStats(); }
  bool SetAchievement(const std::string& name) override { return real.SetAchievement(name); }
  bool StoreStats() override {
    ++stores;
    return real.StoreStats();
  }
  void RunCallbacks() override { real.RunCallbacks(); }
  SteamworksUserStats real;
  int stores = 0;
};

TEST_F(RequesterTest, TheStandInStoresBothAchievementsOfARound) {
  const std::string file = (root_ / "achievements.txt").string();
  const std::string setting = "PLAYER_STEAM_ACHIEVEMENTS=" + file;
  static std::set<std::string> kept;  // putenv keeps the text
  // putenv keeps this very pointer. The set is static and its elements do not move, so the text
  // stays valid after the test.
  putenv(const_cast<char*>(kept.insert(setting).first->c_str()));
  ASSERT_TRUE(steamworks::Init());
  CountedSteamworks steam;
  options.UserStats = &steam;
  requester = std::make_unique<Requester>(*manager, options);
  requester->RequestUnlockAchievement("found_the_lantern");
  requester->RequestUnlockAchievement("lit_the_path");
  Rounds(*requester, 6);
  EXPECT_EQ(steam.stores, 1);
  // One name to a line, in the order they were asked for.
  EXPECT_EQ(ReadAll(file), "found_the_lantern\nlit_the_path\n");
  Rounds(*requester, 6);
  EXPECT_EQ(steam.stores, 1) << "nothing more to store";
  putenv(const_cast<char*>(kept.insert("PLAYER_STEAM_ACHIEVEMENTS=").first->c_str()));
}

}  // namespace
}  // namespace game
