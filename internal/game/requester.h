// The desktop build's answers to the runtime's platform requests. Saves go
// to the files of internal/storage on background tasks and are answered
// with the write's error; achievements go to Steam (steam_stats.h);
// advertising, applications and stores, which the desktop does not have,
// are answered after about a second as if they had run; links, reviews and
// the credits popup are answered at once without opening anything; a share
// image is written as "shareimage_<local time>.png". Every request first
// writes its line to the log.
//
//   game::Requester requester(responder);   // the scene manager's answers
//   manager.Init(requester, ...);
//   requester.UpdatePlatform();              // once per tick
#pragma once

#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/task_group.h"
#include "internal/game/steam_stats.h"
#include "internal/scene/request.h"

namespace storage {
enum class SaveFile;
enum class BackupRule;
}

namespace game {

struct RequesterOptions {
  // The Steamworks statistics calls; none: the Steamworks API's.
  SteamUserStats* UserStats = nullptr;
  // Waits a delayed answer's second on its task, false when the requester
  // went meanwhile; none: a real wait.
  std::function<bool(std::chrono::milliseconds)> Wait;
  // Where share images go; "" is the working folder.
  std::string ShareImageFolder;
  // The clock of a share image's name; none: the system's.
  std::function<std::time_t()> Now;
};

class Requester final : public scene::Requester {
 public:
  // The answers go to `responder`, from the tasks.
  explicit Requester(scene::Responder& responder, RequesterOptions options = {});
  // Delayed answers are dropped; saves under way end first.
  ~Requester() override;

  void RequestAdsInitialize() override;
  void RequestChangeLanguage(int64_t requestID, const std::string& lang) override;
  void RequestCreditPostPopup(int64_t requestID) override;
  void RequestInterstitialAds(int64_t requestID, bool forceAds) override;
  void RequestOpenApp(int64_t requestID, const std::string& appName, const std::string& appData) override;
  void RequestOpenReview(int64_t requestID) override;
  void RequestOpenStore(int64_t requestID, std::vector<uint8_t> data) override;
  void RequestOpenURL(int64_t requestID, const std::string& url) override;
  void RequestPreloadStore(std::vector<uint8_t> data) override;
  void RequestReview() override;
  void RequestRewardedAds(int64_t requestID, bool forceAds) override;
  void RequestSavePermanent(int64_t requestID, std::vector<uint8_t> data) override;
  void RequestSaveProgress(int64_t requestID, std::vector<uint8_t> data) override;
  void RequestReplaceProgress(int64_t requestID, std::vector<uint8_t> data) override;
  void RequestSaveSettings(int64_t requestID, std::vector<uint8_t> data) override;
  void RequestSendAnalytics(const std::string& eventName, const std::string& value) override;
  void RequestShareImage(int64_t requestID, const std::string& title, const std::string& message,
                         std::vector<uint8_t> image) override;
  void RequestTerminateGame() override;
  void RequestUnlockAchievement(const std::string& key) override;

  // The Steam housekeeping, once per tick on the frame-loop thread.
  void UpdatePlatform() { stats_.Update(); }
  // Until every task started so far has ended.
  void WaitForTasks() { tasks_.Wait(); }

 private:
  // Answers after the delayed answers' second, unless the requester went.
  void AnswerLater(std::function<void()> answer);
  // Writes the file on a task, in the order the saves were asked for, and
  // answers with the write's error.
  void SaveInTurn(storage::SaveFile file, std::vector<uint8_t> data,
                  std::function<void(std::optional<base::Error>)> answer, storage::BackupRule rule);

  scene::Responder& responder_;
  RequesterOptions options_;
  std::unique_ptr<SteamUserStats> steamworks_;
  SteamStats stats_;
  // Last: its tasks end before the rest goes.
  base::TaskGroup tasks_;
};

}  // namespace game
