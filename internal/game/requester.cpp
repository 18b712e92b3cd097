/*
 * Answers the requests of the scene layer on a desktop. A request is only logged, answered before
 * the call returns, answered from a background task after a pause, or answered from a background
 * task once a file write has ended; achievements go straight to the Steam statistics. Answers
 * reach the responder under the request's own ID, so those from tasks may come on another thread
 * and in another order than the requests. The tasks share one group, which the destructor stops
 * while the members they use still exist.
 */
#include "internal/game/requester.h"

#include "base/format.h"
#include "internal/gamelog/gamelog.h"
#include "internal/osfile/osfile.h"
#include "internal/storage/storage.h"
#include "veskel/run.h"

namespace game {
namespace {

// How long the answers that stand for the platform's own screens wait.
constexpr std::chrono::milliseconds AnswerDelay{1000};

// Turns a result into the form the responder takes: no value means success.
std::optional<base::Error> ErrorOf(const base::Result<void>& result) {
  if (result) return std::nullopt;
  return result.error();
}

// "shareimage_" and the local time as fourteen digits on the 24-hour clock:
// two images of one day never share a name.
std::string ShareImageName(std::time_t now) {
  // tm_year counts from 1900 and tm_mon from 0, hence the additions: 5 March 2024, 14:07:09 gives
  // "shareimage_20240305140709.png".
  const std::tm t = osfile::LocalTime(now);
  return base::Sprintf("shareimage_%04d%02d%02d%02d%02d%02d.png", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                       t.tm_hour, t.tm_min, t.tm_sec);
}

}  // namespace

// The Steam object is made only when the options bring none. The later initialisers read options_
// and steamworks_, not the moved-from parameter, so the members must stay declared in this order.
// A UserStats passed in is not owned here and must outlive the requester.
Requester::Requester(scene::Responder& responder, RequesterOptions options)
    : responder_(responder),
      options_(std::move(options)),
      steamworks_(options_.UserStats == nullptr ? std::make_unique<SteamworksUserStats>() : nullptr),
      stats_(options_.UserStats != nullptr ? *options_.UserStats : *steamworks_, veskel::MaxTPS()) {}

// The tasks capture this and use responder_ and options_, so they have to end before any member is
// destroyed.
Requester::~Requester() { tasks_.Stop(); }

void Requester::AnswerLater(std::function<void()> answer) {
  tasks_.Go([this, answer = std::move(answer)] {
    // A Wait from the options replaces the real pause. Either one returning false means that the
    // wait was not completed, and then no answer is sent.
    const bool waited = options_.Wait ? options_.Wait(AnswerDelay) : tasks_.Sleep(AnswerDelay);
    if (waited) answer();
  });
}

void Requester::SaveInTurn(storage::SaveFile file, std::vector<uint8_t> data,
                           std::function<void(std::optional<base::Error>)> answer, storage::BackupRule rule) {
  // The turn is taken here, on the thread that asks, so that two saves of
  // one file asked for in one tick land in that order whichever task runs
  // first.
  tasks_.Go([turn = storage::TakeTurn(file), data = std::move(data), answer = std::move(answer), rule] {
    // Called once for each save, failed or not, on the task's thread: a write error travels in the
    // answer and is neither logged nor retried here.
    answer(ErrorOf(storage::Save(turn, data, rule)));
  });
}

void Requester::RequestAdsInitialize() { gamelog::Print("request ads initialize"); }

void Requester::RequestChangeLanguage(int64_t requestID, const std::string& lang) {
  gamelog::Printf("request change language: requestID: %d, lang: %s", requestID, lang);
  // The bytes handed over are those of the tag alone, with no terminator: "en" makes two bytes.
  SaveInTurn(storage::SaveFile::Language, std::vector<uint8_t>(lang.begin(), lang.end()),
             // The protocol has no answer of its own for a language change.
             [this, requestID](std::optional<base::Error> err) { responder_.RespondSavePermanent(requestID, err); },
             storage::BackupRule::Rotate);
}

void Requester::RequestCreditPostPopup(int64_t requestID) {
  gamelog::Printf("request post credit popup requestID: %d", requestID);
  // The answer arrives inside the request call, on the caller's thread, so the responder must be
  // able to take it before the request has returned.
  responder_.RespondCreditPostPopup(requestID);
}

void Requester::RequestInterstitialAds(int64_t requestID, bool forceAds) {
  gamelog::Printf("request interstitial ads: requestID: %d, forceAds: %t", requestID, forceAds);
  // Success is reported whatever forceAds says; the flag only reaches the log.
  AnswerLater([this, requestID] { responder_.RespondInterstitialAds(requestID, true); });
}

void Requester::RequestOpenApp(int64_t requestID, const std::string& appName, const std::string& appData) {
  gamelog::Printf("request open app: requestID: %d %s %s", requestID, appName, appData);
  AnswerLater([this, requestID] { responder_.RespondOpenApp(requestID); });
}

void Requester::RequestOpenReview(int64_t requestID) {
  gamelog::Printf("request open review: requestID: %d", requestID);
  responder_.RespondOpenReview(requestID);
}

void Requester::RequestOpenStore(int64_t requestID, std::vector<uint8_t> data) {
  gamelog::Printf("request open Zembrook app: requestID: %d %s", requestID, std::string(data.begin(), data.end()));
  AnswerLater([this, requestID] { responder_.RespondOpenStore(requestID); });
}

void Requester::RequestOpenURL(int64_t requestID, const std::string& url) {
  // The url goes to the log only, and the answer follows at once without the pause.
  gamelog::Printf("request open url: requestID: %d %s", requestID, url);
  responder_.RespondOpenURL(requestID);
}

// Carries no request ID, so there is nothing to answer.
void Requester::RequestPreloadStore(std::vector<uint8_t> data) {
  gamelog::Printf("request load store %s", std::string(data.begin(), data.end()));
}

void Requester::RequestReview() { gamelog::Print("request review"); }

void Requester::RequestRewardedAds(int64_t requestID, bool forceAds) {
  gamelog::Printf("request rewarded ads: requestID: %d force: %t", requestID, forceAds);
  AnswerLater([this, requestID] { responder_.RespondRewardedAds(requestID, true); });
}

void Requester::RequestSavePermanent(int64_t requestID, std::vector<uint8_t> data) {
  gamelog::Printf("request save permanent: requestID: %d", requestID);
  SaveInTurn(storage::SaveFile::Permanent, std::move(data),
             [this, requestID](std::optional<base::Error> err) { responder_.RespondSavePermanent(requestID, err); },
             storage::BackupRule::Rotate);
}

void Requester::RequestSaveProgress(int64_t requestID, std::vector<uint8_t> data) {
  gamelog::Printf("request save progress: requestID: %d", requestID);
  SaveInTurn(storage::SaveFile::Progress, std::move(data),
             [this, requestID](std::optional<base::Error> err) { responder_.RespondSaveProgress(requestID, err); },
             storage::BackupRule::Rotate);
}

void Requester::RequestReplaceProgress(int64_t requestID, std::vector<uint8_t> data) {
  gamelog::Printf("request save progress: requestID: %d, keeping the backup", requestID);
  // Same file, and so same order of turns, as RequestSaveProgress, and the same kind of answer.
  // Only the rule differs: Hold leaves the existing backup in place where Rotate would renew it.
  SaveInTurn(storage::SaveFile::Progress, std::move(data),
             [this, requestID](std::optional<base::Error> err) { responder_.RespondSaveProgress(requestID, err); },
             storage::BackupRule::Hold);
}

void Requester::RequestSaveSettings(int64_t requestID, std::vector<uint8_t> data) {
  gamelog::Printf("request save settings: requestID: %d", requestID);
  SaveInTurn(storage::SaveFile::Settings, std::move(data),
             [this, requestID](std::optional<base::Error> err) { responder_.RespondSaveSettings(requestID, err); },
             storage::BackupRule::Rotate);
}

void Requester::RequestSendAnalytics(const std::string& eventName, const std::string& value) {
  gamelog::Printf("request to send an analytics event: %s value: %s", eventName, value);
}

void Requester::RequestShareImage(int64_t requestID, const std::string& title, const std::string& message,
                                  std::vector<uint8_t> image) {
  gamelog::Printf("request share image: requestID: %d, title: %s, message: %s", requestID, title, message);
  // The clock is read before the task starts, so the name carries the time of the request and not
  // that of a delayed write.
  const std::time_t now = options_.Now ? options_.Now() : std::time(nullptr);
  const std::string name = ShareImageName(now);
  tasks_.Go([this, requestID, name, image = std::move(image)] {
    // With no folder set, the bare name is used, which the system resolves against the current
    // directory.
    const std::string path = options_.ShareImageFolder.empty() ? name : osfile::Join(options_.ShareImageFolder, name);
    // Not an error of the answer, which would end the game: the player only
    // misses the picture.
    if (base::Result<void> written = osfile::WriteFileSynced(path, image); !written) {
      gamelog::Printf("saving shareimage as %s failed: %v", name, written.error());
    } else {
      gamelog::Printf("saved shareimage as %s", name);
    }
    // Sent only after the write attempt has ended, so a caller that has its answer knows the file
    // is no longer being written.
    responder_.RespondShareImage(requestID, std::nullopt);
  });
}

void Requester::RequestTerminateGame() { gamelog::Print("request terminate game"); }

void Requester::RequestUnlockAchievement(const std::string& key) {
  gamelog::Printf("request unlock achievement: %s", key);
  // Runs on the caller's thread and sends no answer, as the request has no ID.
  stats_.Unlock(key);
}

}  // namespace game
