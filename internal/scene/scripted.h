// Test support (not product code): scripted stand-ins for what the scene
// manager drives, and a scene that fills the screen with one colour and
// says when it updates.
//
//   scene::ScriptedHost host;
//   scene::RecordingRequester requester;
//   auto scene = std::make_unique<scene::ColourScene>("title", colour, &log);
//   scene->OnUpdate = [&](scene::Manager& m) { m.Quit(); };
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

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
  void SetCursorMode(veskel::CursorMode mode) override { cursor = mode; }
  void SetBGMVolume(int64_t volume) override { bgmVolume = volume; }
  void SetSEVolume(int64_t volume) override { seVolume = volume; }
  void SetCensored(bool on) override { censored = on; }

  bool fullscreen = false;
  // A window that refuses to switch (a failed video mode) keeps its state.
  bool refuseFullscreen = false;
  int64_t fullscreenSwitches = 0;
  std::string title;
  veskel::CursorMode cursor = veskel::CursorModeVisible;
  int64_t bgmVolume = -1, seVolume = -1;
  bool censored = false;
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
  void RequestSaveSettings(int64_t requestID, std::vector<uint8_t> data) override;
  void RequestSendAnalytics(const std::string& eventName, const std::string& value) override;
  void RequestShareImage(int64_t requestID, const std::string& title, const std::string& message,
                         std::vector<uint8_t> image) override;
  void RequestTerminateGame() override { Log("terminate game"); }
  void RequestUnlockAchievement(const std::string& key) override { Log("unlock achievement " + key); }

  std::vector<std::string> requests;
  std::vector<std::vector<uint8_t>> savedSettings, savedPermanent;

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

  bool CanShowNewsPopup(bool) const override { return false; }
  void Draw(veskel::Image& screen) override;
  void Resize(int64_t width, int64_t height) override;
  base::Result<> Update(Manager& manager) override;

  std::function<base::Result<>(Manager&)> OnUpdate;
  // The size of the screen of the last Draw.
  std::pair<int64_t, int64_t> drawnSize;

 private:
  std::string name_;
  veskel::RGBA64 colour_;
  std::vector<std::string>* log_;
};

// A project of that file version whose game is named in the given
// languages ({tag, name}; none: a game without a name and without texts).
data::Project TestProject(int64_t version, const std::vector<std::pair<std::string, std::string>>& names = {});

// Posted tasks kept until the test runs them.
class QueuedPoster final : public TaskPoster {
 public:
  void PostTask(std::function<void()> task) override { tasks.push_back(std::move(task)); }
  std::vector<std::function<void()>> tasks;
};

}  // namespace scene
