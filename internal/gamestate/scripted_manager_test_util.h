// Tests and benchmarks only: a scripted scene manager. Every answer is a
// field that the test sets; every request is logged as a line ("save
// progress 3 (120 bytes)", "rewarded ads 4 force", ...), saved progress is
// kept, request ids count up from 1, and the results a test files are handed
// out once by ReceiveResultIfExists.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/data/project.h"
#include "internal/scene/scene_manager.h"

namespace gamestate::testutil {

// Calls from the game either read a public field or append a line to Requests through Log, and the
// test then inspects the fields or takes the lines. A request is not answered by itself: the test
// files a result with Answer under the request's id, and the game picks it up by polling
// ReceiveResultIfExists. The exception is a permanent variable's save while AnswersPermanentSaves
// is set. Bytes handed over are kept beside the log, which shows at most their size.
class ScriptedManager final : public scene::SceneManager {
 public:
  int64_t ExperimentGroup() const override { return Experiment; }
  const data::Game* Game() const override { return Project; }
  bool HasTag(std::string_view tag) const override { return Tags.contains(tag); }
  bool InterstitialAdsLoaded() const override { return Interstitial; }
  bool IsLandscapeMode() const override { return Landscape; }
  scene::Size OffscreenSize() const override { return Offscreen; }
  std::string PlayMode() const override { return Mode; }
  bool RewardedAdsLoaded() const override { return Rewarded; }
  int64_t LogicalHeight() const override { return LogicalHeightValue; }
  // The step is at 960 exactly: a height of 959 gives 0, as does the default 540.
  int64_t BottomOffset() const override { return LogicalHeightValue >= 960 ? 48 : 0; }

  bool CanSaveProgress() const override { return CanSave; }
  // Replaces the bytes of the call before and logs nothing; those of RequestSaveProgress collect
  // in Saved instead.
  void SetProgress(std::vector<uint8_t> bytes) override { Progress = std::move(bytes); }
  int64_t GenerateRequestID() override { return ++LastRequestID; }
  std::optional<scene::RequestResult> ReceiveResultIfExists(int64_t id) override {
    const auto found = Results.find(id);
    if (found == Results.end()) return std::nullopt;
    // The result is moved out before the erase, which destroys the entry that found points to. A
    // second call for the same id then finds nothing.
    scene::RequestResult result = std::move(found->second);
    Results.erase(found);
    return result;
  }

  void RequestAdsInitialize() override { Log("ads initialize"); }
  void RequestCreditPostPopup(int64_t id) override { Log("credit post popup " + std::to_string(id)); }
  void RequestInterstitialAds(int64_t id, bool force) override {
    Log("interstitial ads " + std::to_string(id) + (force ? " force" : ""));
  }
  void RequestOpenApp(int64_t id, const std::string& key, const std::string& value) override {
    Log("open app " + std::to_string(id) + " " + key + " " + value);
  }
  void RequestOpenReview(int64_t id) override { Log("open review " + std::to_string(id)); }
  void RequestOpenURL(int64_t id, const std::string& url) override {
    Log("open url " + std::to_string(id) + " " + url);
  }
  void RequestReview() override { Log("review"); }
  void RequestRewardedAds(int64_t id, bool force) override {
    Log("rewarded ads " + std::to_string(id) + (force ? " force" : ""));
  }
  void RequestSaveProgress(int64_t id, std::vector<uint8_t> data) override {
    // The size is logged before the move below, which gives the bytes away.
    Log("save progress " + std::to_string(id) + " (" + std::to_string(data.size()) + " bytes)");
    Saved.push_back(std::move(data));
  }
  void RequestSendAnalytics(const std::string& key, const std::string& value) override {
    Log("analytics " + key + " " + value);
  }
  void RequestShareImage(int64_t id, const std::string& title, const std::string& message,
                         std::vector<uint8_t> image) override {
    Log("share image " + std::to_string(id) + " " + title + " " + message);
    SharedImages.push_back(std::move(image));
  }
  void RequestUnlockAchievement(const std::string& key) override { Log("unlock achievement " + key); }

  int64_t PermanentVariableValue(int64_t id) override {
    // Reading grows the table: asking for id 3 of an empty one leaves four entries, all 0. A
    // negative id is kept from the cast and reads as 0.
    if (id >= 0 && static_cast<size_t>(id) >= PermanentVariables.size()) PermanentVariables.resize(id + 1);
    return id < 0 ? 0 : PermanentVariables[static_cast<size_t>(id)];
  }
  void RequestSavePermanentVariable(int64_t id, int64_t permanentID, int64_t value) override {
    // Called for its growth alone, the value being dropped; without it the write below could fall
    // outside the table. A negative id stores nothing but is still logged and answered.
    PermanentVariableValue(permanentID);
    if (permanentID >= 0) PermanentVariables[static_cast<size_t>(permanentID)] = value;
    Log("save permanent " + std::to_string(id) + " " + std::to_string(permanentID) + "=" + std::to_string(value));
    // The answer is filed before this returns, so the game can receive it at its very next poll.
    if (AnswersPermanentSaves) Answer(id, scene::RequestTypeSavePermanent);
  }
  std::optional<scene::MinigameData> PermanentMinigame(int64_t id) const override {
    const auto found = Minigames.find(id);
    return found == Minigames.end() ? std::nullopt : std::optional(found->second);
  }
  void RequestSavePermanentMinigame(int64_t id, int64_t minigameID, int64_t score, int64_t lastActiveAt) override {
    // The new score replaces the old one even when it is lower. The time is stored but not logged,
    // and no answer is filed.
    Minigames[minigameID] = {score, lastActiveAt};
    Log("save minigame " + std::to_string(id) + " " + std::to_string(minigameID) + " " + std::to_string(score));
  }
  void Vibrate(input::VibrateType type) override { Log("vibrate " + std::to_string(static_cast<int>(type))); }
  void QueueNewsPopupIfNeeded(const std::string& gameKey, bool forTitle) override {
    Log("news popup " + gameKey + (forTitle ? " for title" : ""));
  }
  void ShowMoreGames() override { Log("more games"); }

  // Files an answer for the id, as the manager does when the platform
  // answered.
  void Answer(int64_t id, scene::RequestType type = scene::RequestTypeSaveProgress, bool succeeded = true) {
    // A second answer for an id replaces one not yet received. The type defaults to a progress
    // save, so answers to other requests have to name theirs.
    Results[id] = scene::RequestResult{id, type, succeeded, {}, std::nullopt};
  }
  // Leaves the log empty, so each call gives the lines since the one before.
  std::vector<std::string> TakeLog() { return std::exchange(Requests, {}); }

  int64_t Experiment = 0;
  // Borrowed, not owned: the project must outlive its use through Game, which returns null until a
  // test sets this.
  const data::Game* Project = nullptr;
  // The transparent comparison lets HasTag look up a string_view without building a string.
  std::set<std::string, std::less<>> Tags;
  bool Interstitial = false;
  bool Landscape = true;
  scene::Size Offscreen{960, 540};
  std::string Mode = "release";
  bool Rewarded = false;
  int64_t LogicalHeightValue = 540;
  bool CanSave = true;
  // Answers each permanent variable's save when it is asked, as a platform
  // that stored it (the tick runner's); otherwise a test answers.
  bool AnswersPermanentSaves = false;

  int64_t LastRequestID = 0;
  std::map<int64_t, scene::RequestResult> Results;
  std::vector<uint8_t> Progress;
  std::vector<std::vector<uint8_t>> Saved;
  // The PNG files shared, in order.
  std::vector<std::vector<uint8_t>> SharedImages;
  // Indexed by the variable's id; it grows on a read or save past its end.
  std::vector<int64_t> PermanentVariables;
  std::map<int64_t, scene::MinigameData> Minigames;
  std::vector<std::string> Requests;

 private:
  void Log(std::string line) { Requests.push_back(std::move(line)); }
};

}  // namespace gamestate::testutil
