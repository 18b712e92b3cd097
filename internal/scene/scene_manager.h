// The scene manager as the game state, the interpreter and the message
// windows see it: the project's game data and the screen's setting, the
// request ids and results, the platform requests they make, the saved
// progress and the permanent data. Manager implements it; a test of the
// game state gives a stand-in.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/scene/request.h"
#include "internal/scene/settings.h"

namespace data {
struct Game;
}

namespace input {
enum VibrateType : int;
}

namespace scene {

struct Size {
  int64_t Width = 0;
  int64_t Height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

class SceneManager {
 public:
  virtual ~SceneManager() = default;

  // The setting.
  virtual int64_t ExperimentGroup() const = 0;
  // The project's game record; null before a project is loaded.
  virtual const data::Game* Game() const = 0;
  // Exact, case-sensitive match against the build's tags.
  virtual bool HasTag(std::string_view tag) const = 0;
  virtual bool InterstitialAdsLoaded() const = 0;
  // The logical screen is at least as wide as tall.
  virtual bool IsLandscapeMode() const = 0;
  // The size of the picture the scenes draw, in offscreen pixels.
  virtual Size OffscreenSize() const = 0;
  virtual std::string PlayMode() const = 0;
  virtual bool RewardedAdsLoaded() const = 0;
  virtual int64_t LogicalHeight() const = 0;
  // 48 offscreen pixels below the map on a screen at least 960 tall, else 0.
  virtual int64_t BottomOffset() const = 0;

  // Saving: progress is saved only while no overlay of the manager is open;
  // every saved document is kept as the progress the title resumes.
  virtual bool CanSaveProgress() const = 0;
  virtual void SetProgress(std::vector<uint8_t> progress) = 0;

  // Request ids count up from 1 and are not reused within a run.
  virtual int64_t GenerateRequestID() = 0;
  // The answer filed under the id, taken out of the table; none until it
  // has arrived.
  virtual std::optional<RequestResult> ReceiveResultIfExists(int64_t id) = 0;

  // Requests, as the Requester's of the same names (request.h).
  virtual void RequestAdsInitialize() = 0;
  virtual void RequestCreditPostPopup(int64_t requestID) = 0;
  virtual void RequestInterstitialAds(int64_t requestID, bool forceAds) = 0;
  // Also shows the loading indicator until the answer: the current scene
  // stands still meanwhile.
  virtual void RequestOpenApp(int64_t requestID, const std::string& key, const std::string& value) = 0;
  virtual void RequestOpenReview(int64_t requestID) = 0;
  virtual void RequestOpenURL(int64_t requestID, const std::string& url) = 0;
  virtual void RequestReview() = 0;
  virtual void RequestRewardedAds(int64_t requestID, bool forceAds) = 0;
  virtual void RequestSaveProgress(int64_t requestID, std::vector<uint8_t> data) = 0;
  virtual void RequestSendAnalytics(const std::string& key, const std::string& value) = 0;
  virtual void RequestShareImage(int64_t requestID, const std::string& title, const std::string& message,
                                 std::vector<uint8_t> image) = 0;
  virtual void RequestUnlockAchievement(const std::string& key) = 0;

  // Permanent data. Reading a variable grows the list to cover its id (an
  // id never stored reads 0); a save stores the value and saves the whole
  // record with the request id.
  virtual int64_t PermanentVariableValue(int64_t id) = 0;
  virtual void RequestSavePermanentVariable(int64_t requestID, int64_t permanentVariableID, int64_t value) = 0;
  virtual std::optional<MinigameData> PermanentMinigame(int64_t id) const = 0;
  virtual void RequestSavePermanentMinigame(int64_t requestID, int64_t minigameID, int64_t score,
                                            int64_t lastActiveAt) = 0;

  // Vibrates the gamepad unless the settings switched vibration off.
  virtual void Vibrate(input::VibrateType type) = 0;

  // The news of a game (its key; empty: the news item that is due) is
  // queued for a popup, which the manager opens once its news service is
  // ready and the scene lets it (on the title or not, `forTitle`).
  virtual void QueueNewsPopupIfNeeded(const std::string& gameKey, bool forTitle) = 0;
  // The other games' popup, where the manager has a news service.
  virtual void ShowMoreGames() = 0;
};

}  // namespace scene
