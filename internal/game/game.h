// The game shell: the game the engine's run loop drives. It fixes the
// logical screen size at the first layout, builds the scene manager at the
// first tick, shows the start-up logo while the project and the assets load
// on a background task, hands the loaded data to the asset store, the scene
// manager and the interface language, and from then on runs one tick of
// the runtime per Update: Steam housekeeping, posted tasks, audio, input and
// the scenes. It owns the desktop requester (requester.h), whose answers it
// passes on to the scene manager.
//
//   auto shell = game::NewWithDefaultRequester("1.3.0", services);
//   veskel::RunGame(*shell);
//
// What the shell reaches outside itself comes in through Services, so tests
// script the loader, the initial scene and the logo.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/chan.h"
#include "base/error.h"
#include "base/task.h"
#include "internal/game/requester.h"
#include "internal/game/splash.h"
#include "internal/load/load.h"
#include "internal/scene/manager.h"
#include "veskel/run.h"

namespace veskel {
class Image;
}

namespace game {

// Local storage held in memory only: lost when the program ends.
class PseudoLocalStorage final : public scene::LocalStorage {
 public:
  std::optional<std::vector<uint8_t>> Get(const std::string& key) override;
  void Set(const std::string& key, std::vector<uint8_t> value) override;

 private:
  std::map<std::string, std::vector<uint8_t>> values_;
};

class Game;

// The start-up logo as the shell drives it.
class Logo {
 public:
  virtual ~Logo() = default;
  virtual void Update(Game& shell) = 0;
  virtual void Draw(veskel::Image& screen) = 0;
  // No image left and every counter at 0: the shell drops the logo.
  virtual bool IsFinished() const = 0;
};

struct Services {
  // The scene manager, made at the first tick.
  std::function<std::unique_ptr<scene::Manager>(int64_t width, int64_t height, int64_t fadeInTicks,
                                                scene::TaskPoster& poster, const std::string& buildVersion)>
      newManager;
  // The first scene, made at the hand-off.
  std::function<base::Result<std::unique_ptr<scene::Scene>>(scene::Manager& manager)> newInitialScene;
  std::function<std::unique_ptr<Logo>()> newLogo;
  // Runs the loader into the queue and closes it (on the loading task).
  std::function<void(base::Chan<load::LoadProgress>& progress)> load;
  // Fills the asset store with the loaded assets and their metadata (it may
  // take the archive out of the data).
  std::function<base::Result<>(load::LoadedData& data)> setAssets;
  // A file of the asset store, none when it has no such file.
  std::function<std::optional<std::vector<uint8_t>>(const std::string& path)> assetFile;
  // A PNG file as an engine image.
  std::function<base::Result<std::shared_ptr<veskel::Image>>(std::span<const uint8_t> png)> decodeImage;
  std::function<void(std::vector<std::shared_ptr<veskel::Image>> icons)> setWindowIcon;
  std::function<base::Result<>()> updateAudio;
  // How the desktop requester reaches Steam and waits; the defaults are
  // the real ones.
  RequesterOptions requester;
  // Work that needs the first frame, done once at the first tick: the text
  // palettes.
  std::function<void()> warmUp;
  // Told when the shell ends with its loader still at work, left behind
  // (a read that never returns): the process must then end without its
  // exit handlers, whose destructors the loader may still reach.
  std::function<void()> leftLoaderBehind;
};

// What the screen says while the loader waits for a late read.
inline constexpr const char* LateReadNotice = "The disk is slow to answer: still reading the saved game...";

// The logical size for a first layout of the given outside size: 960 wide
// in landscape (a square counts as landscape), 480 wide in portrait with at
// least 720 rows.
std::pair<int64_t, int64_t> LogicalSizeFor(int64_t outsideWidth, int64_t outsideHeight);

// Also the task poster of the scene layer, and the way by which the desktop
// requester's answers reach the scene manager.
class Game final : public veskel::Game, public scene::TaskPoster, public scene::Responder, public SplashHost {
 public:
  Game(std::string buildVersion, Services services);
  // Waits a few seconds for the loading task to end (taking and dropping
  // what it still sends), then leaves it behind: a loader stuck in a read
  // that never returns (a named pipe, a stalled network folder) must not
  // keep a closed window's process alive. The loading task holds only what
  // it shares with the shell (its queues, its latch) and its own copy of
  // the loading function, so it may end after the shell is gone; the entry
  // then ends the process without exit handlers (main/entry.h).
  ~Game() override;

  void Draw(veskel::Image& screen) override;
  std::pair<int64_t, int64_t> Layout(int64_t outsideWidth, int64_t outsideHeight) override;
  base::Result<> Update() override;
  void PostTask(std::function<void()> task) override;

  // The answers, from any thread, passed on to the scene manager.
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

  scene::Manager* SceneManager() const { return sceneManager_.get(); }

  // Starts the loading task; a second call, or one after loading finished,
  // stops the program.
  void StartLoading() override;
  bool LoadingStarted() const override { return loadingStarted_; }
  bool LoadingFinished() const override { return progress_ == nullptr; }

 private:
  base::Result<> Tick();
  base::Result<> HandOver(load::LoadedData& data);
  base::Result<> SetWindowIcons();
  void DrawLateReadNotice(veskel::Image& screen) const;
  // The scene manager, for an answer: requests are made once it exists.
  scene::Manager& Answers() const;

  std::string buildVersion_;
  Services services_;
  int64_t logicalWidth_ = 0, logicalHeight_ = 0;
  int64_t lastLogicalWidth_ = 0, lastLogicalHeight_ = 0;
  // The screen size the last layout answered, and the one before. The
  // engine reads a frame's input before it lays the frame out, so the cursor
  // of a tick is in the pixels of the screen the layout before answered.
  scene::Size laidOut_;
  scene::Size cursorScreen_;
  PseudoLocalStorage localStorage_;
  std::unique_ptr<scene::Manager> sceneManager_;
  // Present until the loaded data has been handed over. Shared with the
  // loading task, which the destructor waits for a bounded time.
  std::shared_ptr<base::Chan<load::LoadProgress>> progress_;
  std::shared_ptr<base::Chan<base::Error>> errors_;
  // Counted down once the loading task has let go of all it holds.
  std::shared_ptr<base::Latch> loadingEnded_;
  base::TaskQueue postedTasks_;
  std::unique_ptr<Logo> logo_;
  bool loadingStarted_ = false;
  // The loader said that it waits for a late read: said on screen until
  // the hand-off.
  bool readsLate_ = false;
  bool warmedUp_ = false;
  // After the scene manager: it goes first, once its tasks (and their
  // answers) have ended.
  std::unique_ptr<Requester> requester_;
};

// The flags of this package, registered on the program's flag set the first
// time this is called: "cpuprofile", "memprofile", "trace" (accepted, no
// effect) and "skip-splash".
void RegisterFlags();
bool SkipSplash();

// The shell with the desktop services.
std::unique_ptr<Game> NewWithDefaultRequester(std::string buildVersion, Services services);

}  // namespace game
