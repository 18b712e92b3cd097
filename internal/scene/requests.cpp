// The manager's side of the request and result protocol, and the changes of
// the settings and the permanent data, each saved whole through a request.
#include "base/fatal.h"
#include "internal/gamelog/gamelog.h"
#include "internal/input/input.h"
#include "internal/news/json.h"
#include "internal/news/news.h"
#include "internal/scene/manager.h"

namespace scene {
namespace {

// Ids of permanent variables and minigames come from the project's
// commands; an id outside [0, MaxPermanentID) is not stored, so that a
// damaged command cannot make the lists take all memory.
constexpr int64_t MaxPermanentID = int64_t{1} << 16;

// Accepts 0 to 65535; 65536 or a negative id is logged and refused. `what` only words the log
// line. It has to run before Grow and before the index is taken: a negative id cast to size_t
// would index far past the list, and id + 1 would overflow for INT64_MAX.
bool PermanentIDInRange(int64_t id, const char* what) {
  if (id >= 0 && id < MaxPermanentID) return true;
  gamelog::Printf("scene: %s id %d is out of range (0 to %d); not stored", what, id, MaxPermanentID - 1);
  return false;
}

// Lengthens the list until `id` is a valid index and never shortens it: a list of 2 asked for id 5
// gets 6 entries. The new entries are value-initialized, so a variable starts at 0 and a minigame
// record starts empty.
template <class T>
void Grow(std::vector<T>& list, int64_t id) {
  if (static_cast<int64_t>(list.size()) < id + 1) list.resize(static_cast<size_t>(id + 1));
}

}  // namespace

// The requests below all reach the platform through this check, so one made before there is a
// requester stops with a message instead of using a null pointer.
Requester& Manager::TheRequester() const {
  if (requester_ == nullptr) base::Fatal("scene: a request before Init");
  return *requester_;
}

// Finds only what TakeResult has filed; an answer still waiting in arrived_ is not seen. results_
// is read without a lock, so this belongs on the thread that runs TakeResult.
std::optional<RequestResult> Manager::ReceiveResultIfExists(int64_t id) {
  auto it = results_.find(id);
  if (it == results_.end()) return std::nullopt;
  RequestResult result = std::move(it->second);
  results_.erase(it);
  return result;
}

// Where the Respond methods end. They may be called from any thread, so this touches nothing but
// the locked queue; the manager's other state changes later, in TakeResult.
void Manager::Deliver(RequestResult result) {
  std::lock_guard lock(arrivedMutex_);
  arrived_.push_back(std::move(result));
}

// Takes at most one answer per call, the oldest first, so three waiting answers need three calls.
// An empty queue is a success. An answer's error becomes the return value.
base::Result<> Manager::TakeResult() {
  std::optional<RequestResult> taken;
  {
    // The lock covers the queue alone, so a thread that delivers an answer does not wait while
    // this one is worked through.
    std::lock_guard lock(arrivedMutex_);
    if (arrived_.empty()) return {};
    taken = std::move(arrived_.front());
    arrived_.pop_front();
  }
  const RequestResult& result = *taken;
  // Id 0 marks a request whose answer nobody collects, so it is not kept. A second answer for an
  // id replaces one not yet collected. The result is copied, since the lines below still read it.
  if (result.ID != 0) results_.insert_or_assign(result.ID, result);
  // Comes after the filing, so that the failed answer can still be collected, and before the state
  // changes: on an error the ad flags, the loading indicator and the wait stay as they were.
  if (result.Err) return base::Fail(*result.Err);
  switch (result.Type) {
    // Cleared whether the ad succeeded or not; the success is passed on only in the filed result.
    case RequestTypeInterstitialAds: interstitialAdsLoaded_ = false; break;
    case RequestTypeRewardedAds: rewardedAdsLoaded_ = false; break;
    case RequestTypeOpenApp:
    // The type alone ends the indicator and the id is not compared, so a request made with id 0
    // releases the scene too.
    case RequestTypeOpenStore: loading_.reset(); break;
    default: break;
  }
  // Other ids leave the wait in place. With no wait running, an answer with id 0 only writes 0
  // over 0.
  if (result.ID == waitingRequestID_) waitingRequestID_ = 0;
  return {};
}

// ---- requests ----

void Manager::RequestAdsInitialize() { TheRequester().RequestAdsInitialize(); }
void Manager::RequestCreditPostPopup(int64_t requestID) { TheRequester().RequestCreditPostPopup(requestID); }
void Manager::RequestInterstitialAds(int64_t requestID, bool forceAds) {
  TheRequester().RequestInterstitialAds(requestID, forceAds);
}
void Manager::RequestOpenApp(int64_t requestID, const std::string& key, const std::string& value) {
  TheRequester().RequestOpenApp(requestID, key, value);
  // A set value, even 0, means that the indicator is up, and the count starts here. TakeResult
  // resets it when the answer comes.
  loading_ = 0;
}
void Manager::RequestOpenReview(int64_t requestID) { TheRequester().RequestOpenReview(requestID); }
void Manager::RequestOpenURL(int64_t requestID, const std::string& url) {
  TheRequester().RequestOpenURL(requestID, url);
}
void Manager::RequestReview() { TheRequester().RequestReview(); }
void Manager::RequestRewardedAds(int64_t requestID, bool forceAds) {
  TheRequester().RequestRewardedAds(requestID, forceAds);
}
void Manager::RequestSaveProgress(int64_t requestID, std::vector<uint8_t> data) {
  // Both branches pass on the same id and bytes; while the backup is held, only the requester's
  // method differs.
  if (progressBackupHeld_) {
    TheRequester().RequestReplaceProgress(requestID, std::move(data));
    return;
  }
  TheRequester().RequestSaveProgress(requestID, std::move(data));
}
void Manager::RequestSendAnalytics(const std::string& key, const std::string& value) {
  TheRequester().RequestSendAnalytics(key, value);
}
void Manager::RequestShareImage(int64_t requestID, const std::string& title, const std::string& message,
                                std::vector<uint8_t> image) {
  TheRequester().RequestShareImage(requestID, title, message, std::move(image));
}
void Manager::RequestUnlockAchievement(const std::string& key) { TheRequester().RequestUnlockAchievement(key); }
void Manager::RequestOpenStore(int64_t requestID, const data::News& item) {
  // The encoding cannot fail: text that is not UTF-8 is replaced.
  const std::string json = news::EncodeNews(item);
  TheRequester().RequestOpenStore(requestID, std::vector<uint8_t>(json.begin(), json.end()));
  loading_ = 0;
}
void Manager::RequestPreloadStore(const data::News& item) {
  const std::string json = news::EncodeNews(item);
  TheRequester().RequestPreloadStore(std::vector<uint8_t>(json.begin(), json.end()));
}
void Manager::RequestChangeLanguage(const std::string& lang) {
  // Sent before the tag is parsed, so the requester gets the text even when it is no valid tag,
  // and only the news keeps its language. The id 0 means that no answer is filed.
  TheRequester().RequestChangeLanguage(0, lang);
  if (news_ == nullptr) return;
  base::Result<languagetag::Language> tag = languagetag::Language::Parse(lang);
  if (!tag) {
    gamelog::Printf("scene: RequestChangeLanguage: the news keeps its language: %v", tag.error());
    return;
  }
  news_->Update(*tag);
}
void Manager::RequestTerminateGame() { TheRequester().RequestTerminateGame(); }

// ---- answers ----

void Manager::RespondSaveProgress(int64_t id, std::optional<base::Error> err) {
  // The third field, Succeeded, carries a value for the ads only. Here it is false even after a
  // good save, so a caller has to look at Err.
  Deliver({id, RequestTypeSaveProgress, false, {}, std::move(err)});
}
void Manager::RespondSaveSettings(int64_t id, std::optional<base::Error> err) {
  Deliver({id, RequestTypeSaveSettings, false, {}, std::move(err)});
}
void Manager::RespondSavePermanent(int64_t id, std::optional<base::Error> err) {
  Deliver({id, RequestTypeSavePermanent, false, {}, std::move(err)});
}
void Manager::RespondInterstitialAds(int64_t id, bool success) {
  Deliver({id, RequestTypeInterstitialAds, success, {}, std::nullopt});
}
void Manager::RespondRewardedAds(int64_t id, bool success) {
  Deliver({id, RequestTypeRewardedAds, success, {}, std::nullopt});
}
void Manager::RespondOpenURL(int64_t id) { Deliver({id, RequestTypeOpenURL, false, {}, std::nullopt}); }
void Manager::RespondOpenApp(int64_t id) { Deliver({id, RequestTypeOpenApp, false, {}, std::nullopt}); }
void Manager::RespondOpenStore(int64_t id) { Deliver({id, RequestTypeOpenStore, false, {}, std::nullopt}); }
void Manager::RespondOpenReview(int64_t id) { Deliver({id, RequestTypeOpenReview, false, {}, std::nullopt}); }
void Manager::RespondShareImage(int64_t id, std::optional<base::Error> err) {
  Deliver({id, RequestTypeShareImage, false, {}, std::move(err)});
}
void Manager::RespondCreditPostPopup(int64_t id) {
  Deliver({id, RequestTypeCreditPostPopup, false, {}, std::nullopt});
}

// ---- settings ----

std::string Manager::GamepadStyle() const {
  // An empty style means that none was chosen. The default is filled in on reading and not written
  // back, so the saved record keeps the empty text.
  return settings_.GamepadStyle.empty() ? std::string(input::GamepadStyleBottomAction) : settings_.GamepadStyle;
}

void Manager::SaveSettings(int64_t requestID) { TheRequester().RequestSaveSettings(requestID, EncodeSettings(settings_)); }

// Volumes are stored as their distance from 100, so an SE volume of 70 is saved as a mute of 30
// and a zeroed record means full volume. The host's volumes are not touched here.
void Manager::RequestSaveVolume(int64_t seVolume, int64_t bgmVolume) {
  settings_.SEMute = 100 - seVolume;
  settings_.BGMMute = 100 - bgmVolume;
  SaveSettings(0);
}

void Manager::RequestSaveVibrationEnabled(int64_t requestID, bool vibrationEnabled) {
  // Stored inverted, so that a record with the flag at false has vibration on.
  settings_.VibrationDisabled = !vibrationEnabled;
  SaveSettings(requestID);
}

void Manager::RequestSaveGamepadStyle(std::string gamepadStyle) {
  settings_.GamepadStyle = std::move(gamepadStyle);
  SaveSettings(0);
}

void Manager::SetFullscreen(bool fullscreen) {
  // On a portrait screen the call is dropped whole, and the stored flag keeps its value.
  if (!IsLandscapeMode()) return;
  if (host_.IsFullscreen() == fullscreen) return;
  host_.SetFullscreen(fullscreen);
  // Read back from the host instead of taken from the argument: a window that refuses to switch is
  // saved as it really is.
  settings_.Fullscreen = host_.IsFullscreen();
  SaveSettings(0);
}

void Manager::Vibrate(input::VibrateType type) {
  if (!settings_.VibrationDisabled) input_.Vibrate(type);
}

// ---- permanent data ----

void Manager::SavePermanent(int64_t requestID) {
  TheRequester().RequestSavePermanent(requestID, EncodePermanent(permanent_));
}

// Growing the list changes only the record in memory; the longer list is written with the next
// save of the permanent data. An id out of range reads 0 and is logged.
int64_t Manager::PermanentVariableValue(int64_t id) {
  if (!PermanentIDInRange(id, "permanent variable")) return 0;
  Grow(permanent_.Variables, id);
  return permanent_.Variables[static_cast<size_t>(id)];
}

void Manager::RequestSavePermanentVariable(int64_t requestID, int64_t permanentVariableID, int64_t value) {
  if (PermanentIDInRange(permanentVariableID, "permanent variable")) {
    Grow(permanent_.Variables, permanentVariableID);
    permanent_.Variables[static_cast<size_t>(permanentVariableID)] = value;
  }
  // Saved in any case, so that whoever waits for the answer gets one.
  SavePermanent(requestID);
}

// Unlike reading a variable, this neither grows the list nor logs. An id past the end and a gap
// inside the list both give no record.
std::optional<MinigameData> Manager::PermanentMinigame(int64_t id) const {
  if (id < 0 || id >= static_cast<int64_t>(permanent_.Minigames.size())) return std::nullopt;
  return permanent_.Minigames[static_cast<size_t>(id)];
}

void Manager::RequestSavePermanentMinigame(int64_t requestID, int64_t minigameID, int64_t score,
                                           int64_t lastActiveAt) {
  if (PermanentIDInRange(minigameID, "minigame")) {
    Grow(permanent_.Minigames, minigameID);
    // Replaces the whole entry without comparing it to the earlier one, so a lower score
    // overwrites a higher one.
    permanent_.Minigames[static_cast<size_t>(minigameID)] = MinigameData{score, lastActiveAt};
  }
  SavePermanent(requestID);
}

}  // namespace scene
