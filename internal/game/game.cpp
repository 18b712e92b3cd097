/*
 * Runs the game from start-up to its scenes. A loader works in its own task and sends records
 * through a queue; Tick takes at most one per update and, once a record carries the loaded data,
 * HandOver sets up the scene manager and its first scene. Until then a logo may be shown, and from
 * then on Update and Draw pass to the manager. Layout has to run before the first Update, because
 * the manager is created with the logical size. Faults in the loader come back through a second
 * queue that Update reads first.
 */
#include "internal/game/game.h"

#include <chrono>

#include "base/fatal.h"
#include "internal/flags/flags.h"
#include "internal/gamelog/gamelog.h"
#include "internal/lang/lang.h"
#include "veskel/image.h"
#include "veskel/veskelutil/veskelutil.h"

namespace game {

// A missing key gives nullopt, which a caller can tell from a stored empty value.
std::optional<std::vector<uint8_t>> PseudoLocalStorage::Get(const std::string& key) {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

void PseudoLocalStorage::Set(const std::string& key, std::vector<uint8_t> value) { values_[key] = std::move(value); }

namespace {

// The logo draws on a screen of this size, which the engine scales to the window.
constexpr int64_t LogoWidth = 1920, LogoHeight = 1080;

// Null until RegisterFlags has run, which also makes a second registration a no-op and SkipSplash
// false before it.
bool* skipSplash = nullptr;

// How long a shell that goes waits for its loader before leaving it behind.
constexpr std::chrono::seconds LoaderPatience{3};

// The loading task's work: runs the loader, turns a fault into the run's
// error and closes the queue if the loader did not (a fault, or a loader
// that forgot), so that whoever drains it sees its end. What it holds goes
// with its parameters when it returns.
void RunLoader(std::function<void(base::Chan<load::LoadProgress>&)> load,
               std::shared_ptr<base::Chan<load::LoadProgress>> progress,
               std::shared_ptr<base::Chan<base::Error>> errors) {
  try {
    load(*progress);
  } catch (...) {
    const base::FaultReport fault = base::DescribeFault(std::current_exception());
    // The error is sent before the queue is closed below, so whoever sees the closed end can
    // already find the reason in errors.
    errors->TrySend(base::Error::New(base::Sprintf("%v: %s", fault.Message, fault.Stack)));
  }
  if (!progress->closed()) progress->Close();
}

}  // namespace

void RegisterFlags() {
  if (skipSplash != nullptr) return;
  flags::FlagSet& f = flags::CommandLine();
  f.String("cpuprofile", "", "write cpu profile to directory");
  f.String("memprofile", "", "write memory profile to directory");
  f.String("trace", "", "write trace output to directory");
  skipSplash = f.Bool("skip-splash", false, "whether to skip the splash screen");
}

bool SkipSplash() { return skipSplash != nullptr && *skipSplash; }

// Landscape and square windows are 960 wide, portrait ones 480 wide but at least 720 high.
// 1920x1080 gives 960x540; 768x1024 would give 480x640, so the height becomes 720 and the width
// 540. Both outside sizes must be above 0.
std::pair<int64_t, int64_t> LogicalSizeFor(int64_t outsideWidth, int64_t outsideHeight) {
  const bool portrait = outsideHeight > outsideWidth;
  const double ow = static_cast<double>(outsideWidth), oh = static_cast<double>(outsideHeight);
  int64_t width = portrait ? 480 : 960;
  int64_t height = static_cast<int64_t>(static_cast<double>(width) * oh / ow);
  if (portrait && height < 720) {
    height = 720;
    width = static_cast<int64_t>(720 * ow / oh);
  }
  return {width, height};
}

Game::Game(std::string buildVersion, Services services)
    : buildVersion_(std::move(buildVersion)),
      services_(std::move(services)),
      progress_(std::make_shared<base::Chan<load::LoadProgress>>(4)),
      errors_(std::make_shared<base::Chan<base::Error>>(1)),
      requester_(std::make_unique<Requester>(*this, services_.requester)) {}

// Without a started loader there is nothing to wait for. Otherwise this polls the latch in steps
// of 10 ms for up to 3 seconds and, if the loader still runs, tells the shell through
// leftLoaderBehind.
Game::~Game() {
  if (loadingEnded_ == nullptr) return;
  const auto deadline = std::chrono::steady_clock::now() + LoaderPatience;
  for (;;) {
    // What the loader still sends is dropped, so that a full queue never
    // holds it up.
    if (progress_ != nullptr) {
      while (progress_->TryRecv()) {
      }
    }
    if (loadingEnded_->WaitFor(std::chrono::milliseconds(10))) return;
    if (std::chrono::steady_clock::now() >= deadline) break;
  }
  gamelog::Printf("game: the loader has not ended %d s after the run; it is left behind",
                  static_cast<int64_t>(LoaderPatience.count()));
  if (services_.leftLoaderBehind) services_.leftLoaderBehind();
}

std::pair<int64_t, int64_t> Game::Layout(int64_t outsideWidth, int64_t outsideHeight) {
  // The logical size is worked out only while it is unset; later calls with another window size
  // keep it.
  if (logicalWidth_ <= 0 || logicalHeight_ <= 0) {
    std::tie(logicalWidth_, logicalHeight_) = LogicalSizeFor(outsideWidth, outsideHeight);
    if (sceneManager_ != nullptr && (logicalWidth_ != lastLogicalWidth_ || logicalHeight_ != lastLogicalHeight_)) {
      sceneManager_->SetScreenSize(logicalWidth_, logicalHeight_);
      lastLogicalWidth_ = logicalWidth_;
      lastLogicalHeight_ = logicalHeight_;
    }
  }
  // Has to come before laidOut_ changes: cursorScreen_ is the size the previous call returned. In
  // the first layout after the logo goes, it is still 1920x1080 while laidOut_ is already the
  // logical size.
  cursorScreen_ = laidOut_;
  laidOut_ = logo_ != nullptr ? scene::Size{LogoWidth, LogoHeight} : scene::Size{logicalWidth_, logicalHeight_};
  return {laidOut_.Width, laidOut_.Height};
}

void Game::Draw(veskel::Image& screen) {
  if (logo_ != nullptr) {
    logo_->Draw(screen);
  } else if (LoadingFinished() && sceneManager_ != nullptr) {
    sceneManager_->Draw(screen);
  }
  if (!LoadingFinished() && readsLate_) DrawLateReadNotice(screen);
}

void Game::DrawLateReadNotice(veskel::Image& screen) const {
  // Before the assets, and so any font, are loaded: the engine's glyphs,
  // at the bottom left, three times as large on the logo's full-HD screen.
  const int64_t height = screen.Size().second;
  // On the 1080-high logo screen the text starts at (24, 1008); on one 540 high, at (16, 492).
  const double scale = height >= LogoHeight ? 3 : 2;
  veskel::veskelutil::DebugPrint(screen, LateReadNotice, 8 * scale, static_cast<double>(height) - 24 * scale, scale);
}

base::Result<> Game::Update() {
  if (std::optional<base::Error> err = errors_->TryRecv()) return base::Fail(*err);
  return Tick();
}

// Tasks wait for the next Tick, which runs them after the manager exists, so a posted task may
// call the Respond methods.
void Game::PostTask(std::function<void()> task) { postedTasks_.Post(std::move(task)); }

scene::Manager& Game::Answers() const {
  if (sceneManager_ == nullptr) base::Fatal("game: an answer before the scene manager exists");
  return *sceneManager_;
}

// This and the Respond methods below reach the manager within the call, without queueing, and are
// fatal before the first Tick has created it.
void Game::RespondSaveProgress(int64_t id, std::optional<base::Error> err) {
  Answers().RespondSaveProgress(id, std::move(err));
}
void Game::RespondSaveSettings(int64_t id, std::optional<base::Error> err) {
  Answers().RespondSaveSettings(id, std::move(err));
}
void Game::RespondSavePermanent(int64_t id, std::optional<base::Error> err) {
  Answers().RespondSavePermanent(id, std::move(err));
}
void Game::RespondInterstitialAds(int64_t id, bool success) { Answers().RespondInterstitialAds(id, success); }
void Game::RespondRewardedAds(int64_t id, bool success) { Answers().RespondRewardedAds(id, success); }
void Game::RespondOpenURL(int64_t id) { Answers().RespondOpenURL(id); }
void Game::RespondOpenApp(int64_t id) { Answers().RespondOpenApp(id); }
void Game::RespondOpenStore(int64_t id) { Answers().RespondOpenStore(id); }
void Game::RespondOpenReview(int64_t id) { Answers().RespondOpenReview(id); }
void Game::RespondShareImage(int64_t id, std::optional<base::Error> err) {
  Answers().RespondShareImage(id, std::move(err));
}
void Game::RespondCreditPostPopup(int64_t id) { Answers().RespondCreditPostPopup(id); }

// Allowed once per game. The latch is made before the task, and its being set is what tells the
// destructor that there is a loader to wait for.
void Game::StartLoading() {
  if (LoadingFinished()) base::Fatal("game: loading already finished");
  if (loadingStarted_) base::Fatal("game: loading already started");
  loadingStarted_ = true;
  loadingEnded_ = std::make_shared<base::Latch>(1);
  // The task shares ownership of the queues and the latch, so one left behind can still use them
  // after the Game is gone. The moves let RunLoader release the loader and the queues before the
  // latch counts down.
  base::Go([load = services_.load, progress = progress_, errors = errors_, ended = loadingEnded_]() mutable {
    RunLoader(std::move(load), std::move(progress), std::move(errors));
    ended->CountDown();
  });
}

base::Result<> Game::Tick() {
  if (!warmedUp_) {
    warmedUp_ = true;
    if (services_.warmUp) services_.warmUp();
  }
  requester_->UpdatePlatform();
  if (sceneManager_ == nullptr) {
    if (logicalWidth_ == 0 || logicalHeight_ == 0) base::Fatal("game: Layout must be called before Update but not");
    sceneManager_ =
        services_.newManager(logicalWidth_, logicalHeight_, scene::FadingCount, *this, buildVersion_);
    lastLogicalWidth_ = logicalWidth_;
    lastLogicalHeight_ = logicalHeight_;
  }
  postedTasks_.RunPending();

  if (!LoadingFinished()) {
    // With a logo wanted, Tick does not start the loader itself: that is left to the logo, which
    // gets the game in its Update. The loader starts here when no logo is wanted, also if the
    // screen stops being landscape before loading began.
    const bool logoWanted = services_.newLogo && sceneManager_->IsLandscapeMode() && !SkipSplash();
    if (logoWanted && logo_ == nullptr) {
      logo_ = services_.newLogo();
    } else if (!logoWanted && !loadingStarted_) {
      StartLoading();
    }
    std::optional<load::LoadProgress> record = progress_->TryRecv();
    if (record && record->Error) return base::Fail(*record->Error);
    // Stays set for the rest of the loading, so the notice does not flicker between records.
    if (record && record->Waiting) readsLate_ = true;
    if (record && record->LoadedData == nullptr) return {};
    if (record) {
      // After a successful hand-over the tick goes on, so the first scene or the logo is updated
      // in this same tick.
      if (base::Result<> r = HandOver(*record->LoadedData); !r) return r;
    } else if (logo_ == nullptr) {
      return {};
    }
  }

  if (services_.updateAudio) {
    if (base::Result<> r = services_.updateAudio(); !r) return r;
  }
  sceneManager_->UpdateInput(cursorScreen_);
  if (logo_ != nullptr) {
    logo_->Update(*this);
    // A logo must not finish before the data is handed over: the tick would go on to update a
    // manager that has had no Init.
    if (!logo_->IsFinished()) return {};
    logo_.reset();
  }
  return sceneManager_->Update();
}

base::Result<> Game::HandOver(load::LoadedData& data) {
  // Tick has already taken the record out, so dropping the queue leaves data usable. The assets
  // are set before Init and the first scene, which may need them.
  progress_.reset();
  if (base::Result<> r = services_.setAssets(data); !r) return r;
  sceneManager_->Init(*requester_, data.Project, std::move(data.Progress), data.Settings, data.Permanent);
  // Null for an absent parameter, so a parameter that is present but empty is still applied.
  auto param = [&](const char* name) -> const std::string* {
    auto it = data.Params.find(name);
    return it == data.Params.end() ? nullptr : &it->second;
  };
  if (const std::string* url = param("news_url")) {
    gamelog::Printf("params news_url: %s", *url);
    sceneManager_->SetNewsURL(*url);
  }
  if (const std::string* url = param("privacy_policy_url")) {
    gamelog::Printf("params privacy_policy_url: %s", *url);
    sceneManager_->SetPrivacyPolicyURL(*url);
  }
  languagetag::Language tag = languagetag::Language::MustParse("en");
  if (const std::string* text = param("lang")) {
    gamelog::Printf("params lang: %s", *text);
    // An absent "lang" means English, but one that does not parse ends the run with an error.
    base::Result<languagetag::Language> parsed = languagetag::Language::Parse(*text);
    if (!parsed) return base::Fail(parsed.error());
    tag = *parsed;
  }
  sceneManager_->SetLanguage(lang::Normalize(tag));
  sceneManager_->SetLocalStorage(&localStorage_);
  sceneManager_->SetTags(data.Tags);
  // The scene is built from the manager, so language, storage and tags are set before it.
  base::Result<std::unique_ptr<scene::Scene>> initial = services_.newInitialScene(*sceneManager_);
  if (!initial) return base::Fail(initial.error());
  sceneManager_->InitScene(std::move(*initial));
  return SetWindowIcons();
}

base::Result<> Game::SetWindowIcons() {
  std::vector<std::shared_ptr<veskel::Image>> icons;
  for (const char* path : {"meta/icons/icon_64x64.png", "meta/icons/icon_32x32.png", "meta/icons/icon_16x16.png"}) {
    std::optional<std::vector<uint8_t>> file = services_.assetFile(path);
    // A missing icon is skipped, while one that does not decode fails the hand-over. With no icon
    // found the window keeps what it has.
    if (!file) continue;
    base::Result<std::shared_ptr<veskel::Image>> icon = services_.decodeImage(*file);
    if (!icon) return base::Fail("game: window icon %q: %w", path, icon.error());
    icons.push_back(std::move(*icon));
  }
  if (!icons.empty()) services_.setWindowIcon(std::move(icons));
  return {};
}

std::unique_ptr<Game> NewWithDefaultRequester(std::string buildVersion, Services services) {
  return std::make_unique<Game>(std::move(buildVersion), std::move(services));
}

}  // namespace game
