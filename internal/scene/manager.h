// The scene manager: stands between the game shell and the scenes. It owns
// the current scene and the one that is to replace it, runs the black fade
// between scenes and before the program ends, draws the scenes (a tall
// portrait screen through an offscreen image of bounded size), holds the
// widgets above the scenes, relays platform requests and files their
// answers, and keeps the settings, the permanent data, the project's game
// data, the build's tags and the last saved progress. One Manager exists per
// run; everything runs on the frame-loop thread except the Respond
// operations, which only queue an answer.
//
//   scene::Manager m(960, 540, 30, poster, "1.3.0", services);
//   m.Init(requester, project, progress, settings, permanent);
//   m.SetLanguage(tag);  m.SetLocalStorage(&storage);  m.SetTags(tags);
//   m.InitScene(std::move(initialScene));
//   // every tick:  m.UpdateInput();  if (auto r = m.Update(); !r) return r;
//   // every frame: m.Draw(screen);
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "internal/languagetag/languagetag.h"
#include "internal/scene/request.h"
#include "internal/scene/scene.h"
#include "internal/scene/scene_manager.h"
#include "internal/scene/settings.h"
#include "internal/scene/widgets.h"
#include "internal/screenshot/screenshot.h"

namespace data {
class UUID;
struct Credits;
struct News;
struct Project;
}  // namespace data

namespace http {
class Context;
}

namespace news {
class News;
}

namespace input {
class State;
}

namespace veskel {
enum CursorMode : int;
}

namespace scene {

// The window and the services outside the scenes that the manager drives.
class Host {
 public:
  virtual ~Host() = default;
  virtual bool IsFullscreen() = 0;
  virtual void SetFullscreen(bool fullscreen) = 0;
  virtual void SetWindowTitle(const std::string& title) = 0;
  // The window's class, by which the desktop groups the game's windows.
  virtual void SetWindowClassName(const std::string& name) = 0;
  virtual void SetCursorMode(veskel::CursorMode mode) = 0;
  // The audio manager's volume factors of the settings, volume / 100.
  virtual void SetBGMVolume(int64_t volume) = 0;
  virtual void SetSEVolume(int64_t volume) = 0;
  // The asset store's choice of censored images.
  virtual void SetCensored(bool censored) = 0;
  // The memory-release hook (memory::GC), when a scene's fade-out ends.
  virtual void GC() = 0;
};

struct ManagerServices {
  Host* Platform = nullptr;
  input::State* Input = nullptr;
  // Optional: without it the indicator pauses the scene but draws nothing.
  LoadingIndicator* Loading = nullptr;
  scene::Flags Flags;
  // The widgets above the scenes; needed once a scene opens one.
  scene::Widgets* Widgets = nullptr;
  // The news list's web client; needed once the news is on.
  WebClient* Web = nullptr;
};

// The default number of ticks of a fade between scenes.
inline constexpr int64_t FadingCount = 30;

class ManagerSettingsCallback;

class Manager final : public SceneManager, public Responder, public screenshot::SceneManager {
 public:
  // The first scene fades in over `fadingInCount` ticks. Sets the input
  // state's landscape flag from the size.
  Manager(int64_t logicalWidth, int64_t logicalHeight, int64_t fadingInCount, TaskPoster& taskPoster,
          std::string buildVersion, ManagerServices services);
  ~Manager() override;
  Manager(const Manager&) = delete;
  Manager& operator=(const Manager&) = delete;

  // Once loading has finished: decodes the stored permanent data and
  // settings (absent or empty: defaults; undecodable bytes stop the
  // program, as the loader checked them), keeps the requester and the
  // project, then applies the settings (volumes, gamepad style,
  // fullscreen).
  void Init(Requester& requester, const data::Project& project, std::optional<std::vector<uint8_t>> progress,
            const std::optional<std::vector<uint8_t>>& settings, const std::optional<std::vector<uint8_t>>& permanent);
  void SetNewsURL(std::string url) { newsURL_ = std::move(url); }
  void SetPrivacyPolicyURL(std::string url) { privacyPolicyURL_ = std::move(url); }
  // The project's language of the normalised tag, else its first language,
  // becomes the interface language; the window title becomes the game's
  // name in it ("(No Title)" when empty). Returns the tag used.
  languagetag::Language SetLanguage(const languagetag::Language& tag) override;
  void SetLocalStorage(LocalStorage* storage) { localStorage_ = storage; }
  // Keeps the tags; "censored" chooses the asset store's censored images.
  void SetTags(std::vector<std::string> tags);
  // The first current scene; a second call stops the program.
  void InitScene(std::unique_ptr<Scene> scene);

  // The logical size changed: the current scene is resized.
  void SetScreenSize(int64_t logicalWidth, int64_t logicalHeight);

  // A share image of the current scene (the map scene's camera button):
  // over the next updates the scene is drawn into a 480 x 1040 image in the
  // interface language while the screen shows the picture of the moment of
  // the press; the image goes to the requester as a PNG with the game's
  // name and its screenshot message, then the logical size comes back.
  void ShareScreenshot() { needsSharingScreenshot_ = true; }
  // The share-image job's side: the scenes are drawn into `image`, of a
  // logical size of its own, until ResetPseudoScreen.
  void SetPseudoScreen(std::shared_ptr<veskel::Image> image) override;
  void ResetPseudoScreen() override;
  // Advances the input state by one tick and shows or hides the cursor.
  // The engine reads the cursor in the pixels of the screen that the last
  // layout answered: the logical screen, or `cursorScreen` where the shell
  // answered another one (the start-up logo's).
  void UpdateInput();
  void UpdateInput(Size cursorScreen);
  // One tick; RegularTermination once the program is to end.
  base::Result<> Update();
  void Draw(veskel::Image& screen);

  // Scene control. A switch asked for while a fade runs is dropped.
  void GoToWithFading(std::unique_ptr<Scene> next, int64_t fadingOutCount, int64_t fadingInCount);
  void GoTo(std::unique_ptr<Scene> next) { GoToWithFading(std::move(next), 0, 0); }
  // Fades out over 30 ticks, then Update ends the program.
  void Quit();
  // A fade runs: a switch asked for now would be dropped.
  bool Fading() const { return fadingInCount_ > 0 || fadingOutCount_ > 0; }
  // The scene that updates and draws; null before InitScene.
  Scene* Current() const { return current_.get(); }

  // The widgets above the scenes; each pauses the scene while visible.
  using Confirmed = std::function<void(Manager& manager)>;
  // The yes/no overlay asking "start a new game?" (its Yes sounds
  // "system/start") or "quit the game?". `confirmed` runs on Yes, once the
  // overlay has faded out; No does nothing. Replaces an earlier overlay.
  void ShowNewGameOverlay(Confirmed confirmed);
  void ShowQuitOverlay(Confirmed confirmed);
  // Landscape: shows the settings overlay (made at the first call, then
  // kept with the choices last made) and gives true. Portrait: gives false
  // and makes nothing; the caller opens the portrait settings scene.
  bool ShowSettings();
  // One of the widgets above the scenes is shown (an overlay, the
  // settings, a popup): the current scene stands still beneath it.
  bool IsUIActive() const;
  // Pauses scenes, widgets and fades until the answer of that request has
  // been taken (a news link's store or address request).
  void WaitForResult(int64_t requestID) { waitingRequestID_ = requestID; }

  // Queries.
  int64_t LogicalWidth() const { return logicalWidth_; }
  const data::Credits& Credits() const { return *credits_; }
  const std::vector<uint8_t>& Progress() const { return progress_; }
  bool HasProgress() const { return !progress_.empty(); }
  // While held, the progress saves leave the stored backup as it is
  // (Requester::RequestReplaceProgress): a resumed game on trial holds it.
  void HoldProgressBackup(bool held) { progressBackupHeld_ = held; }
  bool HasExtraBottomGrid() const { return logicalHeight_ >= 960; }
  bool QuickPlayEnabled() const { return flags_.QuickPlay; }
  const std::string& NewsURL() const { return newsURL_; }
  const std::string& PrivacyPolicyURL() const { return privacyPolicyURL_; }
  // The news service's local storage and task poster.
  LocalStorage* Storage() const { return localStorage_; }
  TaskPoster& Tasks() const { return taskPoster_; }
  const std::string& BuildVersion() const { return buildVersion_; }
  // A news popup asked for: a game's key (empty: the item that is due) and
  // whether the title asked.
  struct NewsKey {
    std::string GameKey;
    bool ForTitle = false;
    friend bool operator==(const NewsKey&, const NewsKey&) = default;
  };
  // The popups asked for and not yet opened, first asked first.
  const std::deque<NewsKey>& NewsQueue() const { return newsQueue_; }

  // Settings. Every change saves the whole record.
  int64_t BGMVolume() const { return 100 - settings_.BGMMute; }
  int64_t SEVolume() const { return 100 - settings_.SEMute; }
  bool VibrationEnabled() const { return !settings_.VibrationDisabled; }
  std::string GamepadStyle() const;
  void RequestSaveVolume(int64_t seVolume, int64_t bgmVolume);
  void RequestSaveVibrationEnabled(int64_t requestID, bool vibrationEnabled);
  void RequestSaveGamepadStyle(std::string gamepadStyle);
  // Only a landscape screen switches; the window's new state is saved.
  void SetFullscreen(bool fullscreen);

  // Requests that only the scenes and the news links make.
  // Also refreshes the news for the language (a language tag's text).
  void RequestChangeLanguage(const std::string& lang);
  // The store page of a news item (sent as its JSON). Shows the loading
  // indicator until the answer.
  void RequestOpenStore(int64_t requestID, const data::News& item);
  void RequestPreloadStore(const data::News& item);
  void RequestTerminateGame();

  // The news: on only with the build's tag "news" and a news address.
  bool IsNewsEnabled() const;
  // None while the news is off.
  news::News* NewsService() const { return news_.get(); }
  // Asks for a news popup: the item of that game key, or with an empty key
  // the item that is due. It opens at a later update, when the news is
  // ready, no widget is visible and the scene allows it (forTitle: over
  // the title); a scene switch drops what is still queued.
  void QueueNewsPopupIfNeeded(const std::string& gameKey, bool forTitle) override;
  // The popup of the maker's other games; nothing while the news is off.
  void ShowMoreGames() override;
  // The news service's download of the list, on its background task: the
  // news address with "{{.GameKey}}" and "{{.Lang}}" filled in, without
  // the items of this game. Hands the list to the more-games popup too.
  base::Result<std::vector<data::News>> FetchNews(const http::Context& ctx, const languagetag::Language& lang);

  // SceneManager.
  int64_t ExperimentGroup() const override { return experimentGroup_; }
  const data::Game* Game() const override { return game_.get(); }
  bool HasTag(std::string_view tag) const override;
  bool InterstitialAdsLoaded() const override { return interstitialAdsLoaded_; }
  bool IsLandscapeMode() const override { return logicalWidth_ >= logicalHeight_; }
  Size OffscreenSize() const override;
  std::string PlayMode() const override { return flags_.PlayMode; }
  bool RewardedAdsLoaded() const override { return rewardedAdsLoaded_; }
  int64_t LogicalHeight() const override { return logicalHeight_; }
  int64_t BottomOffset() const override { return HasExtraBottomGrid() ? 48 : 0; }
  bool CanSaveProgress() const override { return !IsUIActive(); }
  void SetProgress(std::vector<uint8_t> progress) override { progress_ = std::move(progress); }
  int64_t GenerateRequestID() override { return ++lastRequestID_; }
  std::optional<RequestResult> ReceiveResultIfExists(int64_t id) override;
  void RequestAdsInitialize() override;
  void RequestCreditPostPopup(int64_t requestID) override;
  void RequestInterstitialAds(int64_t requestID, bool forceAds) override;
  void RequestOpenApp(int64_t requestID, const std::string& key, const std::string& value) override;
  void RequestOpenReview(int64_t requestID) override;
  void RequestOpenURL(int64_t requestID, const std::string& url) override;
  void RequestReview() override;
  void RequestRewardedAds(int64_t requestID, bool forceAds) override;
  void RequestSaveProgress(int64_t requestID, std::vector<uint8_t> data) override;
  void RequestSendAnalytics(const std::string& key, const std::string& value) override;
  void RequestShareImage(int64_t requestID, const std::string& title, const std::string& message,
                         std::vector<uint8_t> image) override;
  void RequestUnlockAchievement(const std::string& key) override;
  int64_t PermanentVariableValue(int64_t id) override;
  void RequestSavePermanentVariable(int64_t requestID, int64_t permanentVariableID, int64_t value) override;
  std::optional<MinigameData> PermanentMinigame(int64_t id) const override;
  void RequestSavePermanentMinigame(int64_t requestID, int64_t minigameID, int64_t score,
                                    int64_t lastActiveAt) override;
  void Vibrate(input::VibrateType type) override;

  // Responder: from any thread.
  void RespondSaveProgress(int64_t id, std::optional<base::Error> err) override;
  void RespondSaveSettings(int64_t id, std::optional<base::Error> err) override;
  void RespondSavePermanent(int64_t id, std::optional<base::Error> err) override;
  void RespondInterstitialAds(int64_t id, bool success) override;
  void RespondRewardedAds(int64_t id, bool success) override;
  void RespondOpenURL(int64_t id) override;
  void RespondOpenApp(int64_t id) override;
  void RespondOpenStore(int64_t id) override;
  void RespondOpenReview(int64_t id) override;
  void RespondShareImage(int64_t id, std::optional<base::Error> err) override;
  void RespondCreditPostPopup(int64_t id) override;

 private:
  friend class ManagerSettingsCallback;
  Requester& TheRequester() const;
  // Queues an answer; from any thread.
  void Deliver(RequestResult result);
  // Takes at most one queued answer: files it and applies its effects.
  base::Result<> TakeResult();
  void SaveSettings(int64_t requestID);
  void SavePermanent(int64_t requestID);
  void ApplySettings();
  void DrawWithScale(veskel::Image& screen);
  void DrawImpl(veskel::Image& screen);
  // The share-image job of this update: made when asked for, advanced,
  // dropped once finished.
  void UpdateScreenshot();
  // Sends the job's image once it is ready.
  void DumpScreenshot();
  // The current language's text of the project (empty without texts).
  std::string ProjectText(const data::UUID& id) const;
  void DrawFade(veskel::Image& screen) const;
  scene::Widgets& TheWidgets() const;
  void ShowOverlay(texts::TextID question, std::string_view yesSoundName, Confirmed confirmed);
  // Each widget's input and tick, in the order of their places.
  void UpdateWidgets();
  // Opens the popup of the queue's head when it is due.
  void OpenQueuedNewsPopup();
  void ShowNewsPopup(const data::News& item);
  // Follows a news item's link: the store page or the address; the
  // manager waits for the answer.
  void OpenNews(const data::News& item);
  void MakeNewsService();

  int64_t logicalWidth_, logicalHeight_;
  TaskPoster& taskPoster_;
  std::string buildVersion_;
  Host& host_;
  input::State& input_;
  LoadingIndicator* loadingLook_;
  Flags flags_;
  Requester* requester_ = nullptr;
  std::unique_ptr<Scene> current_, next_;
  int64_t fadingInCountMax_, fadingInCount_;
  int64_t fadingOutCountMax_ = 0, fadingOutCount_ = 0;
  bool quit_ = false;

  int64_t lastRequestID_ = 0, waitingRequestID_ = 0;
  // Answers queued by the Respond operations, taken one per tick.
  std::mutex arrivedMutex_;
  std::deque<RequestResult> arrived_;
  std::map<int64_t, RequestResult> results_;
  // The ticks the loading indicator has shown; none while it is not shown.
  std::optional<int64_t> loading_;
  // The widgets, each made when first needed. An overlay replaced while
  // it answers stays until the end of the update.
  scene::Widgets* widgetFactory_;
  WebClient* web_;
  std::unique_ptr<MoreGamesPopup> moreGamesPopup_;
  std::unique_ptr<NewsPopup> newsPopup_;
  std::unique_ptr<ManagerSettingsCallback> settingsCallback_;
  std::unique_ptr<ManagerWidget> settingsUI_;
  std::unique_ptr<Overlay> overlay_;
  std::vector<std::unique_ptr<ManagerWidget>> replaced_;

  std::deque<NewsKey> newsQueue_;
  // What the news service is handed (defined with the news queue, which
  // also ends it: the files that make and end a manager need not see it).
  struct NewsServices;
  struct EndNewsServices {
    void operator()(NewsServices* services) const;
  };
  std::unique_ptr<NewsServices, EndNewsServices> newsServices_;
  std::unique_ptr<news::News> news_;
  // Posted tasks that outlive the manager find it gone.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

  int64_t version_ = 0;
  std::shared_ptr<const data::Game> game_;
  std::shared_ptr<const data::Credits> credits_;
  std::vector<uint8_t> progress_;
  bool progressBackupHeld_ = false;
  Settings settings_;
  Permanent permanent_;
  std::vector<std::string> tags_;
  int64_t experimentGroup_ = 0;
  bool interstitialAdsLoaded_ = false, rewardedAdsLoaded_ = false;
  std::string newsURL_, privacyPolicyURL_;
  LocalStorage* localStorage_ = nullptr;
  std::shared_ptr<veskel::Image> offscreen_;

  bool needsSharingScreenshot_ = false;
  std::unique_ptr<screenshot::Screenshot> screenshot_;
  // While a share image is made: the image the scenes are drawn into, the
  // picture the screen shows meanwhile and the logical size to restore.
  std::shared_ptr<veskel::Image> pseudoScreen_, frozenScreen_;
  std::optional<Size> origLogicalSize_;
};

}  // namespace scene
