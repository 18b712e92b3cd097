// The shell driven tick by tick with a scripted loader, scene manager and
// logo.
#include "internal/game/game.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/testing.h"
#include "internal/input/input.h"
#include "internal/input/scripted_devices.h"
#include "internal/lang/lang.h"
#include "internal/scene/scripted.h"
#include "veskel/glframe/glframe.h"
#include "veskel/image.h"

namespace game {
namespace {

using Calls = std::vector<std::string>;

// Steam that is never reached: the shell's tests make no achievements.
class NoSteam final : public SteamUserStats {
 public:
  bool RequestCurrentStats() override { return true; }
  bool SetAchievement(const std::string&) override { return false; }
  bool StoreStats() override { return true; }
  void RunCallbacks() override {}
};

class ScriptedLogo final : public Logo {
 public:
  explicit ScriptedLogo(Calls* calls) : calls_(calls) {}
  void Update(Game& shell) override {
    calls_->push_back("logo");
    if (!shell.LoadingStarted()) shell.StartLoading();
    if (shell.LoadingFinished() && --ticksLeft_ <= 0) finished_ = true;
  }
  void Draw(veskel::Image&) override { calls_->push_back("draw logo"); }
  bool IsFinished() const override { return finished_; }

 private:
  Calls* calls_;
  int ticksLeft_ = 2;
  bool finished_ = false;
};

// A shell over the real scene manager (scripted window and input), whose
// loader sends what the test hands it, one record at a time, and says when
// each record is in the shell's queue. The initial scene logs its updates.
class ShellTest : public testing::Test {
 protected:
  void SetUp() override {
    RegisterFlags();
    Services s;
    s.newManager = [this](int64_t w, int64_t h, int64_t fade, scene::TaskPoster& poster, const std::string& version) {
      calls.push_back("manager " + std::to_string(w) + "x" + std::to_string(h) + " fade " + std::to_string(fade) + " " +
                      version);
      return std::make_unique<scene::Manager>(w, h, fade, poster, version,
                                              scene::ManagerServices{&host, &input, nullptr, {}});
    };
    s.newInitialScene = [this](scene::Manager&) -> base::Result<std::unique_ptr<scene::Scene>> {
      if (initialSceneFails) return base::Fail("sceneimpl: no initial scene");
      calls.push_back("initial scene");
      auto scene = std::make_unique<scene::ColourScene>("initial", veskel::RGBA64{}, &calls);
      initial = scene.get();
      return std::unique_ptr<scene::Scene>(std::move(scene));
    };
    s.newLogo = [this] {
      calls.push_back("new logo");
      return std::make_unique<ScriptedLogo>(&calls);
    };
    s.load = [script = script_, sent = sent_](base::Chan<load::LoadProgress>& progress) {
      while (std::optional<load::LoadProgress> r = script->Recv()) {
        if (r->Progress < 0) throw std::runtime_error("the loader broke");
        progress.Send(std::move(*r));
        sent->Send(true);
      }
    };
    s.setAssets = [this](load::LoadedData&) -> base::Result<> {
      calls.push_back("assets");
      return {};
    };
    s.assetFile = [this](const std::string& path) -> std::optional<std::vector<uint8_t>> {
      auto it = files.find(path);
      if (it == files.end()) return std::nullopt;
      return it->second;
    };
    s.decodeImage = [this](std::span<const uint8_t> png) -> base::Result<std::shared_ptr<veskel::Image>> {
      if (png.empty()) return base::Fail("png: not a PNG file");
      calls.push_back("decode " + std::to_string(png.size()));
      return std::shared_ptr<veskel::Image>();
    };
    s.setWindowIcon = [this](std::vector<std::shared_ptr<veskel::Image>> icons) {
      calls.push_back("icons " + std::to_string(icons.size()));
    };
    s.updateAudio = [this]() -> base::Result<> {
      calls.push_back("audio");
      return {};
    };
    s.requester.UserStats = &steam;
    s.warmUp = [this] { ++warmUps; };
    shell = NewWithDefaultRequester("1.3.0", std::move(s));
  }
  void TearDown() override { script_->Close(); }

  // Hands the loader one record and waits until the shell can take it.
  void Send(load::LoadProgress record) {
    script_->Send(std::move(record));
    sent_->Recv();
  }
  static load::LoadProgress Loaded(std::map<std::string, std::string> params = {}) {
    auto data = std::make_shared<load::LoadedData>();
    data->Project = scene::TestProject(3, {{"en", "Lantern Path"}, {"zh-Hant", "燈籠路"}});
    data->Assets["a.png"] = {1};
    data->Params = std::move(params);
    return load::LoadProgress{1, data, std::nullopt};
  }
  Calls Take() { return std::exchange(calls, {}); }

  base::FreshState<lang::CreateState, lang::SetCurrentState, lang::DestroyState> lang_;
  input::ScriptedDevices devices;
  input::State input{&devices};
  scene::ScriptedHost host;
  NoSteam steam;
  Calls calls;
  int warmUps = 0;
  std::map<std::string, std::vector<uint8_t>> files;
  bool initialSceneFails = false;
  scene::ColourScene* initial = nullptr;
  std::unique_ptr<Game> shell;

 protected:
  std::shared_ptr<base::Chan<load::LoadProgress>> script_ = std::make_shared<base::Chan<load::LoadProgress>>(0);
  std::shared_ptr<base::Chan<bool>> sent_ = std::make_shared<base::Chan<bool>>(0);
};

// A shell over a plain scene manager (scripted window and input) and the
// loader each test hands it.
class ShellEnd : public testing::Test {
 protected:
  void SetUp() override { RegisterFlags(); }
  Services PlainServices() {
    Services s;
    s.newManager = [this](int64_t w, int64_t h, int64_t fade, scene::TaskPoster& poster, const std::string& version) {
      return std::make_unique<scene::Manager>(w, h, fade, poster, version,
                                              scene::ManagerServices{&host, &input, nullptr, {}});
    };
    s.requester.UserStats = &steam;
    return s;
  }

  input::ScriptedDevices devices;
  input::State input{&devices};
  scene::ScriptedHost host;
  NoSteam steam;
};

// The shell going while its loader still runs (the window closed during
// loading): the destructor returns only after the loader has ended, taking
// the records it still sends, more than the queue holds.
TEST_F(ShellEnd, WaitsForTheLoaderAndTakesWhatItStillSends) {
  auto release = std::make_shared<base::Chan<bool>>(0);
  auto ended = std::make_shared<std::atomic<bool>>(false);
  Services s = PlainServices();
  s.load = [release, ended](base::Chan<load::LoadProgress>& progress) {
    release->Recv();
    for (int i = 0; i < 10; ++i) progress.Send({i / 10.0, nullptr, std::nullopt});
    progress.Close();
    ended->store(true);
  };
  std::unique_ptr<Game> shell = NewWithDefaultRequester("1.3.0", std::move(s));
  shell->Layout(720, 1280);
  ASSERT_TRUE(shell->Update());
  ASSERT_TRUE(shell->LoadingStarted());
  std::thread closer([&] { shell.reset(); });
  release->Send(true);
  closer.join();
  EXPECT_TRUE(ended->load());
}

// The window closed while the loader is stuck in a read that never returns
// (a named pipe in a save's place): the shell goes anyway, leaving the
// loader behind with what it shares; the loader may end later.
TEST_F(ShellEnd, LeavesALoaderThatDoesNotEndBehind) {
  auto release = std::make_shared<base::Chan<bool>>(0);
  auto ended = std::make_shared<base::Latch>(1);
  Services s = PlainServices();
  s.load = [release, ended](base::Chan<load::LoadProgress>& progress) {
    release->Recv();
    progress.Send({0.5, nullptr, std::nullopt});
    progress.Close();
    ended->CountDown();
  };
  bool told = false;
  s.leftLoaderBehind = [&told] { told = true; };
  std::unique_ptr<Game> shell = NewWithDefaultRequester("1.3.0", std::move(s));
  shell->Layout(720, 1280);
  ASSERT_TRUE(shell->Update());
  ASSERT_TRUE(shell->LoadingStarted());
  shell.reset();
  EXPECT_TRUE(told) << "the entry must be told to end the process without its exit handlers";
  // Released only now: the shell went while the loader still waited.
  release->Send(true);
  ended->Wait();
}

TEST(LogicalSize, FollowsTheFirstOutsideSize) {
  struct Case {
    int64_t ow, oh, w, h;
  } cases[] = {{1280, 720, 960, 540}, {720, 1280, 480, 853}, {400, 500, 576, 720}, {800, 800, 960, 960}};
  for (const Case& c : cases) {
    EXPECT_EQ(LogicalSizeFor(c.ow, c.oh), std::make_pair(c.w, c.h)) << c.ow << "x" << c.oh;
  }
}

TEST_F(ShellTest, UpdateBeforeLayoutStops) {
  EXPECT_EQ(base::PanicMessage([&] { (void)shell->Update(); }), "game: Layout must be called before Update but not");
}

TEST_F(ShellTest, PortraitLoadsAtOnceAndHandsOverAtTheLastRecord) {
  EXPECT_EQ(shell->Layout(720, 1280), std::make_pair(int64_t{480}, int64_t{853}));
  ASSERT_TRUE(shell->Update());
  EXPECT_EQ(Take(), (Calls{"manager 480x853 fade 30 1.3.0"}));  // no logo: loading started, nothing else
  EXPECT_TRUE(shell->LoadingStarted());
  // A later layout of another size keeps the first one.
  EXPECT_EQ(shell->Layout(1000, 1000), std::make_pair(int64_t{480}, int64_t{853}));

  Send({0.5, nullptr, std::nullopt});
  ASSERT_TRUE(shell->Update());
  EXPECT_EQ(Take(), Calls{});  // a record without data costs the whole tick

  files["meta/icons/icon_32x32.png"] = {1, 2, 3};
  files["meta/icons/icon_16x16.png"] = {1};
  Send(Loaded({{"lang", "zh-TW"}, {"news_url", "https://example.org/news"}}));
  ASSERT_TRUE(shell->Update());
  EXPECT_EQ(Take(), (Calls{"assets", "initial scene", "decode 3", "decode 1", "icons 2", "audio", "initial update"}));
  EXPECT_TRUE(shell->LoadingFinished());
  scene::Manager& manager = *shell->SceneManager();
  EXPECT_EQ(lang::Get().String(), "zh-Hant");
  EXPECT_EQ(host.title, "燈籠路");
  EXPECT_EQ(manager.NewsURL(), "https://example.org/news");
  EXPECT_NE(manager.Storage(), nullptr);
  ASSERT_NE(manager.Game(), nullptr);
}

// A read that the loader waits for is said on screen, in the engine's
// glyphs at the bottom, until the hand-off.
TEST_F(ShellTest, ALateReadIsSaidOnScreenUntilTheHandOff) {
  veskel::glframe::Frame frame;
  shell->Layout(720, 1280);
  ASSERT_TRUE(shell->Update());
  auto screen = veskel::NewImage(480, 853);
  // The alpha values met in the bottom band where the notice goes.
  auto band = [&] {
    std::set<uint8_t> alphas;
    for (int64_t y = 853 - 56; y < 853; ++y) {
      for (int64_t x = 0; x < 480; ++x) alphas.insert(screen->At(x, y).A);
    }
    return alphas;
  };
  shell->Draw(*screen);
  EXPECT_EQ(band(), std::set<uint8_t>{0}) << "nothing is said before the loader waits";

  Send({0, nullptr, std::nullopt, true});
  ASSERT_TRUE(shell->Update());
  EXPECT_FALSE(shell->LoadingFinished());
  screen->Clear();
  shell->Draw(*screen);
  EXPECT_GT(band().size(), 1u) << "the notice is drawn";

  Send(Loaded());
  ASSERT_TRUE(shell->Update());
  screen->Clear();
  shell->Draw(*screen);
  EXPECT_EQ(band().size(), 1u) << "the scene (under its fade-in) alone, without the notice";
}

TEST_F(ShellTest, HandOverErrorsEndTheRun) {
  shell->Layout(720, 1280);
  ASSERT_TRUE(shell->Update());
  Send(Loaded({{"lang", "not a tag!"}}));
  base::Result<> r = shell->Update();
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().Message().find("language tag"), std::string::npos) << r.error().Message();
}

TEST_F(ShellTest, WithoutALangParameterTheLanguageIsEnglishAndABadIconFails) {
  shell->Layout(720, 1280);
  ASSERT_TRUE(shell->Update());
  files["meta/icons/icon_64x64.png"] = {};
  Send(Loaded());
  base::Result<> r = shell->Update();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().Message(), "game: window icon \"meta/icons/icon_64x64.png\": png: not a PNG file");
  EXPECT_EQ(Take(), (Calls{"manager 480x853 fade 30 1.3.0", "assets", "initial scene"}));
  EXPECT_EQ(lang::Get().String(), "en");
  EXPECT_EQ(host.title, "Lantern Path");
}

TEST_F(ShellTest, AFailingInitialSceneEndsTheRun) {
  shell->Layout(720, 1280);
  ASSERT_TRUE(shell->Update());
  initialSceneFails = true;
  Send(Loaded());
  base::Result<> r = shell->Update();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().Message(), "sceneimpl: no initial scene");
}

TEST_F(ShellTest, LoaderErrorsAndFaultsEndTheRun) {
  shell->Layout(720, 1280);
  ASSERT_TRUE(shell->Update());
  Send({0.5, nullptr, base::Error::New("load: project.msgpack: no such file")});
  base::Result<> r = shell->Update();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().Message(), "load: project.msgpack: no such file");
}

TEST_F(ShellTest, AFaultInTheLoaderBecomesTheNextUpdatesError) {
  shell->Layout(720, 1280);
  ASSERT_TRUE(shell->Update());
  // The scripted loader throws on a negative progress; its fault goes to the
  // error queue, which the next Update returns before anything else. The
  // fault is caught on the loading task, so the test waits for it a while.
  script_->Send({-1, nullptr, std::nullopt});
  base::Result<> r;
  for (int i = 0; i < 5000 && r; ++i) {
    r = shell->Update();
    if (r) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().Message(), "the loader broke: ");
}

TEST_F(ShellTest, APostedTaskRunsAtTheStartOfALaterTick) {
  shell->Layout(720, 1280);
  ASSERT_TRUE(shell->Update());
  Send(Loaded());
  ASSERT_TRUE(shell->Update());
  Take();
  initial->OnUpdate = [this](scene::Manager& m) -> base::Result<> {
    m.Tasks().PostTask([this] { calls.push_back("posted"); });
    initial->OnUpdate = nullptr;
    return {};
  };
  ASSERT_TRUE(shell->Update());
  EXPECT_EQ(Take(), (Calls{"audio", "initial update"}));  // posted during this tick's scenes: not run yet
  ASSERT_TRUE(shell->Update());
  EXPECT_EQ(Take(), (Calls{"posted", "audio", "initial update"}));
}

TEST_F(ShellTest, TheLogoCoversTheLoadingAndIsDroppedWhenFinished) {
  EXPECT_EQ(shell->Layout(1280, 720), std::make_pair(int64_t{960}, int64_t{540}));
  ASSERT_TRUE(shell->Update());
  EXPECT_EQ(Take(), (Calls{"manager 960x540 fade 30 1.3.0", "new logo", "audio", "logo"}));
  EXPECT_TRUE(shell->LoadingStarted());  // started by the logo
  EXPECT_EQ(shell->Layout(1280, 720), std::make_pair(int64_t{1920}, int64_t{1080}));

  Send(Loaded());
  ASSERT_TRUE(shell->Update());
  EXPECT_EQ(Take(), (Calls{"assets", "initial scene", "audio", "logo"}));
  ASSERT_TRUE(shell->Update());
  EXPECT_EQ(Take(), (Calls{"audio", "logo", "initial update"}));  // finished: the scenes run in the same tick
  EXPECT_EQ(shell->Layout(1280, 720), std::make_pair(int64_t{960}, int64_t{540}));
  EXPECT_EQ(base::PanicMessage([&] { shell->StartLoading(); }), "game: loading already finished");
}

// A pointer that never moves, at (640, 420) of a 1280 x 720 window, read as
// the engine reads it: before each frame's layout, in the pixels of the
// screen that the layout before answered (960 x 540 before the logo and
// after it, 1920 x 1080 while it shows). After the logo keys still count as
// the last input, so the title's list starts focused for Enter.
TEST_F(ShellTest, APointerThatNeverMovedIsNoMouseUseAcrossTheLogo) {
  std::pair<int64_t, int64_t> screen;
  auto frame = [&] {
    devices.MoveCursor(640 * screen.first / 1280, 420 * screen.second / 720);
    devices.Tick();
    screen = shell->Layout(1280, 720);
    return shell->Update();
  };
  for (int tick = 0; tick < 3; tick++) ASSERT_TRUE(frame());
  EXPECT_EQ(devices.CursorPosition(), std::make_pair(int64_t{960}, int64_t{630})) << "read in the logo's screen";
  Send(Loaded());
  for (int tick = 0; tick < 5; tick++) ASSERT_TRUE(frame());
  EXPECT_EQ(devices.CursorPosition(), std::make_pair(int64_t{480}, int64_t{315})) << "read in the game's screen";
  ASSERT_TRUE(shell->LoadingFinished());
  EXPECT_EQ(input.LastDevice(), input::DeviceNone);
  EXPECT_TRUE(input.IsLastDeviceKeys());

  devices.MoveCursor(470, 315);
  devices.Tick();
  ASSERT_TRUE(shell->Update());
  EXPECT_EQ(input.LastDevice(), input::DeviceMouse) << "a move in the game's screen is mouse use";
}

TEST_F(ShellTest, TheFirstTickWarmsUpOnce) {
  shell->Layout(1280, 720);
  EXPECT_EQ(warmUps, 0);
  ASSERT_TRUE(shell->Update());
  EXPECT_EQ(warmUps, 1) << "at the first tick, during the logo";
  ASSERT_TRUE(shell->Update());
  ASSERT_TRUE(shell->Update());
  EXPECT_EQ(warmUps, 1);
}

TEST_F(ShellTest, LoadingStartsOnce) {
  shell->Layout(1280, 720);
  ASSERT_TRUE(shell->Update());
  EXPECT_EQ(base::PanicMessage([&] { shell->StartLoading(); }), "game: loading already started");
}

TEST_F(ShellTest, TheScenesQuitEndsTheRunRegularly) {
  shell->Layout(720, 1280);
  ASSERT_TRUE(shell->Update());
  Send(Loaded());
  ASSERT_TRUE(shell->Update());
  initial->OnUpdate = [this](scene::Manager& m) -> base::Result<> {
    m.Quit();
    initial->OnUpdate = nullptr;
    return {};
  };
  base::Result<> r;
  int ticks = 0;
  for (; ticks < 100 && r; ++ticks) r = shell->Update();
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().Is(veskel::RegularTermination()));
  EXPECT_EQ(ticks, 31);  // the quit's tick and 30 more
}

// The desktop requester's answers reach the scene manager through the shell.
TEST_F(ShellTest, AnswersReachTheSceneManager) {
  shell->Layout(720, 1280);
  ASSERT_TRUE(shell->Update());
  Send(Loaded());
  ASSERT_TRUE(shell->Update());
  scene::Manager& manager = *shell->SceneManager();
  const int64_t id = manager.GenerateRequestID();
  manager.RequestOpenURL(id, "https://example.org");
  EXPECT_FALSE(manager.ReceiveResultIfExists(id).has_value());
  ASSERT_TRUE(shell->Update());
  std::optional<scene::RequestResult> answer = manager.ReceiveResultIfExists(id);
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->Type, scene::RequestTypeOpenURL);
}

}  // namespace
}  // namespace game
