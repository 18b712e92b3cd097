// Test support (not product code): scripted stand-ins for what the scene
// manager drives, and a scene that fills the screen with one colour and
// says when it updates.
//
//   scene::ScriptedHost host;
//   scene::RecordingRequester requester;
//   auto scene = std::make_unique<scene::ColourScene>("title", colour, &log);
//   scene->OnUpdate = [&](scene::Manager& m) { m.Quit(); };
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "internal/data/news.h"
#include "internal/data/project.h"
#include "internal/scene/manager.h"
#include "veskel/color.h"
#include "veskel/window.h"

namespace scene {

// The window and services, remembered; the calls are logged in order.
class ScriptedHost final : public Host {
 public:
  bool IsFullscreen() override { return fullscreen; }
  void SetFullscreen(bool on) override;
  void SetWindowTitle(const std::string& title) override { this->title = title; }
  void SetWindowClassName(const std::string& name) override { className = name; }
  void SetCursorMode(veskel::CursorMode mode) override { cursor = mode; }
  void SetBGMVolume(int64_t volume) override { bgmVolume = volume; }
  void SetSEVolume(int64_t volume) override { seVolume = volume; }
  void SetCensored(bool on) override { censored = on; }
  void GC() override { ++gcs; }

  bool fullscreen = false;
  // A window that refuses to switch (a failed video mode) keeps its state.
  bool refuseFullscreen = false;
  int64_t fullscreenSwitches = 0;
  std::string title;
  std::string className;
  veskel::CursorMode cursor = veskel::CursorModeVisible;
  int64_t bgmVolume = -1, seVolume = -1;
  bool censored = false;
  int64_t gcs = 0;
};

// Every request as one line ("save settings 0 <hex bytes>"), with the saved
// documents kept whole.
class RecordingRequester final : public Requester {
 public:
  void RequestAdsInitialize() override { Log("ads initialize"); }
  void RequestChangeLanguage(int64_t requestID, const std::string& lang) override;
  void RequestCreditPostPopup(int64_t requestID) override;
  void RequestInterstitialAds(int64_t requestID, bool forceAds) override;
  void RequestOpenApp(int64_t requestID, const std::string& appName, const std::string& appData) override;
  void RequestOpenReview(int64_t requestID) override;
  void RequestOpenStore(int64_t requestID, std::vector<uint8_t> data) override;
  void RequestOpenURL(int64_t requestID, const std::string& url) override;
  void RequestPreloadStore(std::vector<uint8_t> data) override;
  void RequestReview() override { Log("review"); }
  void RequestRewardedAds(int64_t requestID, bool forceAds) override;
  void RequestSavePermanent(int64_t requestID, std::vector<uint8_t> data) override;
  void RequestSaveProgress(int64_t requestID, std::vector<uint8_t> data) override;
  void RequestReplaceProgress(int64_t requestID, std::vector<uint8_t> data) override;
  void RequestSaveSettings(int64_t requestID, std::vector<uint8_t> data) override;
  void RequestSendAnalytics(const std::string& eventName, const std::string& value) override;
  void RequestShareImage(int64_t requestID, const std::string& title, const std::string& message,
                         std::vector<uint8_t> image) override;
  void RequestTerminateGame() override { Log("terminate game"); }
  void RequestUnlockAchievement(const std::string& key) override { Log("unlock achievement " + key); }

  std::vector<std::string> requests;
  std::vector<std::vector<uint8_t>> savedSettings, savedPermanent, sharedImages;

 private:
  void Log(std::string line) { requests.push_back(std::move(line)); }
};

// A scene that fills its screen with one colour. Its updates are logged as
// "<name> update", its resizes as "<name> resize WxH"; OnUpdate runs inside
// each update.
class ColourScene final : public Scene {
 public:
  ColourScene(std::string name, veskel::RGBA64 colour, std::vector<std::string>* log)
      : name_(std::move(name)), colour_(colour), log_(log) {}

  bool CanShowNewsPopup(bool forTitle) const override { return AllowsNews && AllowsNews(forTitle); }
  void Draw(veskel::Image& screen) override;
  void Resize(int64_t width, int64_t height) override;
  base::Result<> Update(Manager& manager) override;

  std::function<base::Result<>(Manager&)> OnUpdate;
  // Whether a news popup may open over it; none: never.
  std::function<bool(bool forTitle)> AllowsNews;
  // The size of the screen of the last Draw.
  std::pair<int64_t, int64_t> drawnSize;

 private:
  std::string name_;
  veskel::RGBA64 colour_;
  std::vector<std::string>* log_;
};

// A project of that file version whose game is named in the given
// languages ({tag, name}; none: a game without a name and without texts),
// with its screenshot message in the languages given for it.
data::Project TestProject(int64_t version, const std::vector<std::pair<std::string, std::string>>& names = {},
                          const std::vector<std::pair<std::string, std::string>>& screenshotMessages = {});

// A widget above the scenes that logs its calls ("<name> show", "<name>
// input <width>", "<name> update", "<name> draw") and shows from Show
// until the test hides it (`visible`).
template <class Interface>
class LoggedWidget : public Interface {
 public:
  LoggedWidget(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}
  void Show() override {
    visible = true;
    Log("show");
  }
  void HandleInput(int64_t, int64_t, int64_t width) override { Log("input " + std::to_string(width)); }
  void Update() override {
    Log("update");
    if (OnUpdate) OnUpdate();
  }
  void Draw(veskel::Image&) override { Log("draw"); }
  bool Visible() const override { return visible; }

  bool visible = false;
  // Runs inside each update, as a widget's own answers do.
  std::function<void()> OnUpdate;

 protected:
  void Log(const std::string& what) {
    if (log_ != nullptr) log_->push_back(name_ + " " + what);
  }

 private:
  std::string name_;
  std::vector<std::string>* log_;
};

class ScriptedOverlay final : public LoggedWidget<Overlay> {
 public:
  using LoggedWidget::LoggedWidget;
  void SetYesButtonSoundName(std::string_view name) override { yesSound = name; }
  // As the overlay answers once its fade-out has ended: hidden, then told.
  void Answer(bool yes) {
    visible = false;
    if (closed) closed(yes);
  }
  texts::TextID question = texts::TextIDYes;
  std::string yesSound = "system/click";
  std::function<void(bool)> closed;
};

class ScriptedSettingsOverlay final : public LoggedWidget<ManagerWidget> {
 public:
  using LoggedWidget::LoggedWidget;
  SettingsStart start;
  SettingsCallback* callback = nullptr;
};

class ScriptedNewsPopup final : public LoggedWidget<NewsPopup> {
 public:
  using LoggedWidget::LoggedWidget;
  void SetOnChecked(Handler f) override { onChecked = std::move(f); }
  void SetOnLoaded(Handler f) override { onLoaded = std::move(f); }
  void SetOnRead(Handler f) override { onRead = std::move(f); }
  // Calls the loaded handler, as the popup does.
  void SetNews(const data::News& item) override;
  bool Closed() const override { return closed; }
  Handler onChecked, onLoaded, onRead;
  // The ids of the items set, in order.
  std::vector<int64_t> itemIDs;
  data::News item;
  bool closed = false;
};

class ScriptedMoreGamesPopup final : public LoggedWidget<MoreGamesPopup> {
 public:
  using LoggedWidget::LoggedWidget;
  void SetOnGameSelected(std::function<void(const data::News&)> f) override { onGameSelected = std::move(f); }
  void SetGamesData(const std::vector<data::News>& list) override { games = list; }
  std::function<void(const data::News&)> onGameSelected;
  std::vector<data::News> games;
};

// Makes the scripted widgets, logged under "overlay", "settings", "news"
// and "more games", and keeps a pointer to each one made (the manager owns
// them; a dropped one must not be touched).
class ScriptedWidgets final : public Widgets {
 public:
  explicit ScriptedWidgets(std::vector<std::string>* log) : log_(log) {}
  std::unique_ptr<Overlay> NewOverlay(texts::TextID question, std::function<void(bool)> closed) override;
  std::unique_ptr<ManagerWidget> NewSettings(const SettingsStart& start, SettingsCallback& callback) override;
  std::unique_ptr<NewsPopup> NewNewsPopup(int64_t screenWidth, int64_t screenHeight) override;
  std::unique_ptr<MoreGamesPopup> NewMoreGamesPopup(int64_t screenWidth, int64_t screenHeight) override;

  std::vector<ScriptedOverlay*> overlays;
  std::vector<ScriptedSettingsOverlay*> settings;
  std::vector<ScriptedNewsPopup*> newsPopups;
  std::vector<ScriptedMoreGamesPopup*> moreGamesPopups;
  // The size each popup was made for.
  std::vector<Size> popupSizes;

 private:
  std::vector<std::string>* log_;
};

// Posted tasks (from any thread) kept until the test runs them, as the
// frame loop would.
class QueuedPoster final : public TaskPoster {
 public:
  void PostTask(std::function<void()> task) override;
  // Runs the tasks posted so far.
  void RunPending();
  // Runs tasks as they come until `done` says so or 20 seconds have
  // passed; false then.
  bool RunUntil(const std::function<bool()>& done);

 private:
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> tasks_;
};

}  // namespace scene
