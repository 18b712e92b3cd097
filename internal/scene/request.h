// The platform request and result protocol. The runtime never talks to the
// platform (files, store, browser, advertising, analytics, achievements,
// sharing) itself: it calls a Requester, which the platform layer
// implements. Most requests carry a request id (0: nobody waits for the
// answer); the platform answers each once, at any later time and from any
// thread, through the Responder (the scene manager), which files the
// answer as a RequestResult under its id for the waiting party to collect.
//
//   const int64_t id = manager.GenerateRequestID();
//   manager.RequestSaveProgress(id, bytes);
//   ...                                  // every tick:
//   if (auto result = manager.ReceiveResultIfExists(id)) { ... }
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"

namespace scene {

enum RequestType : int {
  RequestTypeSaveProgress = 0,
  RequestTypeSaveSettings = 1,
  RequestTypeSavePermanent = 2,
  RequestTypeInterstitialAds = 5,
  RequestTypeRewardedAds = 6,
  RequestTypeOpenURL = 7,
  RequestTypeOpenApp = 8,
  RequestTypeOpenStore = 9,
  RequestTypeOpenNews = 10,
  RequestTypeOpenReview = 11,
  RequestTypeShareImage = 12,
  RequestTypeChangeLanguage = 13,
  RequestTypeAsset = 14,
  RequestTypeCreditPostPopup = 15,
};

// The answer to one request.
struct RequestResult {
  int64_t ID = 0;  // 0 for a request whose answer nobody waits for
  RequestType Type = RequestTypeSaveProgress;
  bool Succeeded = false;  // only the advertising answers set it
  std::vector<uint8_t> Data;
  std::optional<base::Error> Err;  // the platform's failure; ends the run
};

// What the runtime asks of the platform. Called on the frame-loop thread;
// each operation returns at once.
class Requester {
 public:
  virtual ~Requester() = default;
  virtual void RequestAdsInitialize() = 0;
  // Keeps the interface language (a language tag's text) for the next start.
  virtual void RequestChangeLanguage(int64_t requestID, const std::string& lang) = 0;
  virtual void RequestCreditPostPopup(int64_t requestID) = 0;
  virtual void RequestInterstitialAds(int64_t requestID, bool forceAds) = 0;
  virtual void RequestOpenApp(int64_t requestID, const std::string& appName, const std::string& appData) = 0;
  virtual void RequestOpenReview(int64_t requestID) = 0;
  // `data`: a news record in JSON.
  virtual void RequestOpenStore(int64_t requestID, std::vector<uint8_t> data) = 0;
  virtual void RequestOpenURL(int64_t requestID, const std::string& url) = 0;
  virtual void RequestPreloadStore(std::vector<uint8_t> data) = 0;
  virtual void RequestReview() = 0;
  virtual void RequestRewardedAds(int64_t requestID, bool forceAds) = 0;
  virtual void RequestSavePermanent(int64_t requestID, std::vector<uint8_t> data) = 0;
  virtual void RequestSaveProgress(int64_t requestID, std::vector<uint8_t> data) = 0;
  // Stores the progress document as RequestSaveProgress does, but leaves
  // the backup beside it as it is: the saves of a resumed game still on
  // trial (ResumedScene), so that the version the player could fall back to
  // stays there. Answered like RequestSaveProgress.
  virtual void RequestReplaceProgress(int64_t requestID, std::vector<uint8_t> data) = 0;
  virtual void RequestSaveSettings(int64_t requestID, std::vector<uint8_t> data) = 0;
  virtual void RequestSendAnalytics(const std::string& eventName, const std::string& value) = 0;
  // `image`: PNG bytes.
  virtual void RequestShareImage(int64_t requestID, const std::string& title, const std::string& message,
                                 std::vector<uint8_t> image) = 0;
  virtual void RequestTerminateGame() = 0;
  virtual void RequestUnlockAchievement(const std::string& key) = 0;
};

// How the platform answers. Callable from any thread; each operation only
// queues the answer and returns at once.
class Responder {
 public:
  virtual ~Responder() = default;
  virtual void RespondSaveProgress(int64_t id, std::optional<base::Error> err) = 0;
  virtual void RespondSaveSettings(int64_t id, std::optional<base::Error> err) = 0;
  // Also the answer to a language change.
  virtual void RespondSavePermanent(int64_t id, std::optional<base::Error> err) = 0;
  virtual void RespondInterstitialAds(int64_t id, bool success) = 0;
  virtual void RespondRewardedAds(int64_t id, bool success) = 0;
  virtual void RespondOpenURL(int64_t id) = 0;
  virtual void RespondOpenApp(int64_t id) = 0;
  virtual void RespondOpenStore(int64_t id) = 0;
  virtual void RespondOpenReview(int64_t id) = 0;
  virtual void RespondShareImage(int64_t id, std::optional<base::Error> err) = 0;
  virtual void RespondCreditPostPopup(int64_t id) = 0;
};

}  // namespace scene
