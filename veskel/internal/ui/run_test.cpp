// Runs of the whole run loop through RunGame, each in a process of its own
// (the window system and the image layers belong to one run per process).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/fatal.h"
#include "base/format.h"
#include "base/testing.h"
#include "veskel/image.h"
#include "veskel/internal/graphicscommand/rendering_thread.h"
#include "veskel/internal/hooks/fatal_error.h"
#include "veskel/internal/hooks/hooks.h"
#include "veskel/internal/platform/testing.h"
#include "veskel/internal/platform/window.h"
#include "veskel/internal/restorable/testing/gltesting.h"
#include "veskel/internal/ui/context.h"
#include "veskel/internal/ui/frame_end_thread.h"
#include "veskel/internal/ui/frame_pacer.h"
#include "veskel/internal/ui/run_testing.h"
#include "veskel/internal/ui/ui.h"
#include "veskel/run.h"
#include "veskel/window.h"

namespace veskel {
namespace {

void CloseRequestChild() {
  PlayerWindow();
  ScriptGame game(960, 540);
  game.onUpdate = [](int64_t tick) {
    if (tick == 3) RequestClose();
    return base::Result<>();
  };
  ui::CurrentState().UI.SetTickCounter([](int64_t) { return 1; });
  base::Result<> r = RunGame(game);
  Check(r.has_value(), "RunGame after a close request: " + (r ? std::string() : r.error().Message()));
  // The frame of the request still draws; the next one ends at its close check.
  CheckEq(game.updates.load(), 3, "updates");
  CheckEq(game.draws.load(), 3, "draws");
  CheckEq(game.layout, std::pair<int64_t, int64_t>{1280, 720}, "outside size");
}

TEST(RunGameTest, ReturnsNothingAfterACloseRequest) { EXPECT_CHILD_RUN(CloseRequestChild); }

void UpdateErrorChild() {
  PlayerWindow();
  ScriptGame game(960, 540);
  const base::Error want = base::Error::New("game: broken");
  game.onUpdate = [&](int64_t tick) -> base::Result<> {
    if (tick == 2) return std::unexpected(want);
    return {};
  };
  ui::CurrentState().UI.SetTickCounter([](int64_t) { return 1; });
  base::Result<> r = RunGame(game);
  Check(!r && r.error().Is(want), "RunGame returns the Update error itself");
  if (!r) CheckEq(r.error().Message(), std::string("game: broken"), "error text");
  CheckEq(game.updates.load(), 2, "updates");
  CheckEq(game.draws.load(), 1, "draws");
}

TEST(RunGameTest, ReturnsExactlyTheUpdateError) { EXPECT_CHILD_RUN(UpdateErrorChild); }

// A window icon is converted in the tick after it was set and applied after
// that frame; one set in the update that ends the run is dropped with the
// window, its pictures let go, and the run ends without waiting for it.
void IconsChild() {
  PlayerWindow();
  ScriptGame game(960, 540);
  std::weak_ptr<Image> applied, dropped;
  auto icon = [](std::weak_ptr<Image>& watch) {
    std::shared_ptr<Image> image = NewImage(16, 16);
    watch = image;
    SetWindowIcon({image});
  };
  game.onUpdate = [&](int64_t tick) -> base::Result<> {
    if (tick == 1) icon(applied);
    if (tick == 2) Check(applied.expired(), "the applied icon's picture is still held");
    if (tick == 3) {
      icon(dropped);
      return base::Fail("game: over");
    }
    return {};
  };
  ui::CurrentState().UI.SetTickCounter([](int64_t) { return 1; });
  base::Result<> r = RunGame(game);
  Check(!r, "RunGame ends with the update's error");
  Check(dropped.expired(), "the icon waiting at the end is still held after the run");
}

TEST(RunGameTest, IconsApplyAfterTheirTickAndOneLeftAtTheEndIsDropped) { EXPECT_CHILD_RUN(IconsChild); }

// Another thread writes an image's pixels over and over, so that at the
// run's end one of its writes waits for a frame that does not come. The
// main thread then lets go of the icon still waiting and of the screen,
// which the write must not keep waiting: it holds nothing while it waits.
// Bounded: a run that hangs there is stopped and fails.
void EndWhileAWriteWaitsChild() {
  PlayerWindow();
  ScriptGame game(960, 540);
  game.onUpdate = [&](int64_t tick) -> base::Result<> {
    if (tick == 2) {
      // Left waiting at the end; the process ends with it.
      std::thread([written = NewImage(2, 2)] {
        const std::vector<uint8_t> white(16, 255);
        for (;;) {
          written->ReplacePixels(white);
          std::this_thread::yield();
        }
      }).detach();
    }
    if (tick == 4) {
      SetWindowIcon({NewImage(16, 16)});
      return base::Fail("game: over");
    }
    return {};
  };
  ui::CurrentState().UI.SetTickCounter([](int64_t) { return 1; });
  base::Result<> r = RunGame(game);
  Check(!r, "RunGame ends with the update's error");
}

TEST(RunGameTest, TheRunEndsWhileAnotherThreadsWriteWaitsForAFrame) {
  base::ExpectChildRun([] { (EndWhileAWriteWaitsChild(), Finish()); }, __FILE__, __LINE__, std::chrono::seconds(30));
}

// Frames with the scripted update counts; the run stops at the last.
void UpdateCountChild(std::vector<int64_t> counts, int64_t wantUpdates) {
  PlayerWindow();
  ScriptGame game(640, 360);
  size_t frame = 0;
  ui::CurrentState().UI.SetTickCounter([&](int64_t tps) {
    CheckEq(tps, DefaultTPS, "ticks per second");
    return counts[std::min(frame++, counts.size() - 1)];
  });
  game.onDraw = [&](int64_t draws) {
    if (draws == static_cast<int64_t>(counts.size())) RequestClose();
  };
  base::Result<> r = RunGame(game);
  Check(r.has_value(), "RunGame");
  CheckEq(game.updates.load(), wantUpdates, "updates");
  CheckEq(game.draws.load(), static_cast<int64_t>(counts.size()), "draws");
}

TEST(RunGameTest, TheFirstFrameRunsExactlyOneUpdate) {
  // 0 is raised to 1 once: at the first frame, or at the first later frame
  // with no update when the first frames had some.
  EXPECT_CHILD_RUN([] { UpdateCountChild({0, 0, 0}, 1); });
  EXPECT_CHILD_RUN([] { UpdateCountChild({1, 0, 0, 0}, 2); });
  EXPECT_CHILD_RUN([] { UpdateCountChild({2, 3, 0, 0}, 6); });
}

// With OpenGL the window is shown between the first frame's drawing and its
// swap: neither the first update nor the first drawing finds it on the
// screen, the second update does.
void ShownWithTheFirstFrameChild() {
  PlayerWindow();
#ifdef _WIN32
  _putenv_s("VESKEL_GRAPHICS_LIBRARY", "opengl");
#else
  setenv("VESKEL_GRAPHICS_LIBRARY", "opengl", 1);
#endif
  ScriptGame game(960, 540);
  std::vector<bool> shownAtUpdates;
  bool shownAtFirstDraw = true;
  auto shown = [] { return platform::ShownForTesting(*ui::CurrentState().UI.Window()); };
  game.onUpdate = [&](int64_t tick) {
    shownAtUpdates.push_back(shown());
    if (tick == 3) RequestClose();
    return base::Result<>();
  };
  game.onDraw = [&](int64_t frame) {
    if (frame == 1) shownAtFirstDraw = shown();
  };
  ui::CurrentState().UI.SetTickCounter([](int64_t) { return 1; });
  Check(RunGame(game).has_value(), "RunGame");
  CheckEq(shownAtUpdates.size(), size_t{3}, "updates");
  if (shownAtUpdates.size() != 3) return;
  Check(!shownAtUpdates[0], "the window is on the screen at the first update");
  Check(!shownAtFirstDraw, "the window is on the screen while its first frame is drawn");
  Check(shownAtUpdates[1] && shownAtUpdates[2], "the window is not on the screen after its first frame");
}

TEST(RunGameTest, TheWindowIsHiddenUntilItsFirstFrame) { EXPECT_CHILD_RUN(ShownWithTheFirstFrameChild); }

// The shape set before the run is the window's cursor from its creation; one
// set while it runs shows at once. Where the system cannot tell the cursor
// from the game's thread (Windows), only the run is checked.
void CursorShapeChild() {
  PlayerWindow();
  ScriptGame game(320, 240);
  SetCursorShape(CursorShapeText);
  CheckEq(int(CursorShapeValue()), int(CursorShapeText), "the shape before the run");
  std::vector<std::optional<std::vector<uint64_t>>> images;
  auto image = [] { return platform::CursorImageForTesting(*ui::CurrentState().UI.Window()); };
  game.onUpdate = [&](int64_t tick) {
    if (tick == 3) {
      images.push_back(image());
      SetCursorShape(CursorShapeDefault);
      images.push_back(image());
      SetCursorShape(CursorShapeCrosshair);
      images.push_back(image());
      RequestClose();
    }
    return base::Result<>();
  };
  ui::CurrentState().UI.SetTickCounter([](int64_t) { return 1; });
  Check(RunGame(game).has_value(), "RunGame");
  CheckEq(images.size(), size_t{3}, "cursor pictures");
  if (images.size() != 3 || !images[0]) return;
  const auto& text = images[0];
  const auto& arrow = images[1];
  const auto& crosshair = images[2];
  Check(text != arrow, "the text cursor set before the run is not the window's");
  Check(crosshair != arrow && crosshair != text, "the crosshair set while running is not shown");
}

TEST(RunGameTest, TheCursorShapeAppliesAtCreationAndWhileRunning) { EXPECT_CHILD_RUN(CursorShapeChild); }

void LayoutZeroChild() {
  PlayerWindow();
  struct ZeroLayout : ScriptGame {
    ZeroLayout() : ScriptGame(1, 1) {}
    std::pair<int64_t, int64_t> Layout(int64_t, int64_t) override { return {640, 0}; }
  } game;
  CheckEq(base::PanicMessage([&] { (void)RunGame(game); }), std::string("ui: Layout must return positive numbers"),
          "panic");
  CheckEq(game.updates.load(), 0, "updates");
}

TEST(RunGameTest, LayoutReturningZeroPanics) { EXPECT_CHILD_RUN(LayoutZeroChild); }

TEST(RunGameTest, SetWindowSizeRejectsNonPositiveSizes) {
  EXPECT_EQ(base::PanicMessage([] { SetWindowSize(0, 600); }), "veskel: width and height must be positive");
  EXPECT_EQ(base::PanicMessage([] { SetWindowSize(800, -1); }), "veskel: width and height must be positive");
}

void LimitsChild() {
  PlayerWindow();
  ScriptGame game(960, 540);
  ui::CurrentState().UI.SetTickCounter([](int64_t) { return 1; });
  game.onUpdate = [&](int64_t tick) -> base::Result<> {
    if (tick == 1) {
      SetWindowSize(100, 100);
      CheckEq(WindowSize(), std::pair<int64_t, int64_t>{480, 270}, "clamped window size");
      SetWindowSizeLimits(500, -1, 400, -1);
      SetWindowSize(450, 300);
      CheckEq(WindowSize(), std::pair<int64_t, int64_t>{400, 300}, "the maximum wins");
      SetWindowSizeLimits(480, 270, -1, -1);
      SetWindowSize(1280, 720);
    }
    if (tick == 3) {
      CheckEq(game.layout, std::pair<int64_t, int64_t>{1280, 720}, "outside size after the changes");
      RequestClose();
    }
    return {};
  };
  Check(RunGame(game).has_value(), "RunGame");
}

TEST(RunGameTest, WindowSizeKeepsToTheLimits) {
  // Before the run: the start size through the limits, (640, 480) untouched.
  EXPECT_EQ(WindowSize(), (std::pair<int64_t, int64_t>{640, 480}));
  EXPECT_CHILD_RUN(LimitsChild);
}

// The build's drivers, each behind a counting driver that keeps what the
// window layer tells it; the one the run chooses.
restorable::CountingGraphics*& CountingDriver() {
  static restorable::CountingGraphics* counting = nullptr;
  return counting;
}

void CountTheDriversCalls() {
  std::vector<ui::GraphicsDriverCandidate> wrapped;
  for (const ui::GraphicsDriverCandidate& c : ui::Candidates()) {
    wrapped.push_back({c.Library, [make = c.TryMake]() -> graphicsdriver::Graphics* {
                         graphicsdriver::Graphics* g = make();
                         if (g == nullptr) return nullptr;
                         static std::unique_ptr<restorable::CountingGraphics> kept;
                         kept = std::make_unique<restorable::CountingGraphics>(*g);
                         return CountingDriver() = kept.get();
                       }});
  }
  ui::CurrentState().UI.SetGraphicsDriverCandidates(std::move(wrapped));
}

// Whether the driver was told of fullscreen since its first `from` calls,
// and every time as `fullscreen`.
bool ToldSince(size_t from, bool fullscreen) {
  const std::vector<bool> calls = CountingDriver()->FullscreenCalls();
  return calls.size() > from && std::all_of(calls.begin() + static_cast<std::ptrdiff_t>(from), calls.end(),
                                            [&](bool f) { return f == fullscreen; });
}

// The window switches to fullscreen and back, keeping its windowed size and
// position; the driver hears the state at every switch and at every update,
// also when nothing changes.
void FullscreenChild() {
  PlayerWindow();
  CountTheDriversCalls();
  ScriptGame game(960, 540);
  ui::CurrentState().UI.SetTickCounter([](int64_t) { return 1; });
  std::pair<int64_t, int64_t> windowed;
  size_t told = 0;
  game.onUpdate = [&](int64_t tick) -> base::Result<> {
    switch (tick) {
      case 1:
        CheckEq(WindowPosition(), std::pair<int64_t, int64_t>{320, 120}, "first placement");
        windowed = WindowPosition();
        Check(!IsFullscreen(), "starts windowed");
        Check(ToldSince(0, false), "the driver is told it is windowed at start-up and at the first update");
        told = CountingDriver()->FullscreenCalls().size();
        SetFullscreen(true);
        Check(IsFullscreen(), "fullscreen on");
        Check(ToldSince(told, true), "the driver is told of fullscreen");
        CheckEq(WindowSize(), std::pair<int64_t, int64_t>{1280, 720}, "windowed size kept while fullscreen");
        told = CountingDriver()->FullscreenCalls().size();
        break;
      case 2:
        CheckEq(game.layout, std::pair<int64_t, int64_t>{1920, 1080}, "fullscreen outside size");
        Check(ToldSince(told, true), "the update tells the driver again, with nothing changed");
        told = CountingDriver()->FullscreenCalls().size();
        SetFullscreen(false);
        Check(!IsFullscreen(), "fullscreen off");
        Check(ToldSince(told, false), "the driver is told of the windowed mode");
        CheckEq(WindowPosition(), windowed, "windowed position restored");
        CheckEq(WindowSize(), std::pair<int64_t, int64_t>{1280, 720}, "windowed size");
        told = CountingDriver()->FullscreenCalls().size();
        break;
      case 3:
        CheckEq(game.layout, std::pair<int64_t, int64_t>{1280, 720}, "windowed outside size");
        Check(ToldSince(told, false), "the update tells the driver again, windowed");
        RequestClose();
        break;
    }
    return {};
  };
  Check(RunGame(game).has_value(), "RunGame");
  CheckEq(game.updates.load(), 3, "updates");
}

TEST(RunGameTest, FullscreenOnAndOffRestoresTheWindow) { EXPECT_CHILD_RUN(FullscreenChild); }

void UnfocusedPauseChild() {
  PlayerWindow();
  ScriptGame game(960, 540);
  ui::CurrentState().UI.SetTickCounter([](int64_t) { return 1; });
  std::mutex m;
  std::condition_variable cv;
  int suspends = 0;
  int resumes = 0;
  hooks::OnSuspendAudio([&] {
    std::lock_guard lock(m);
    ++suspends;
    cv.notify_all();
    return base::Result<>();
  });
  hooks::OnResumeAudio([&] {
    std::lock_guard lock(m);
    ++resumes;
    return base::Result<>();
  });
  std::thread refocus;
  int64_t updatesWhilePaused = -1;
  int64_t pausedAt = -1;
  game.onUpdate = [&](int64_t tick) -> base::Result<> {
    if (tick == 2) {
      SetRunnableOnUnfocused(false);
      Check(platform::FocusForTesting(nullptr), "focus moved away");
      refocus = std::thread([&] {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return suspends > 0; });
        lock.unlock();
        pausedAt = game.updates.load();
        // Long enough for the pause to poll events many times.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        updatesWhilePaused = game.updates.load() - pausedAt;
        platform::FocusForTesting(ui::CurrentState().UI.Window());
      });
    }
    if (tick == 5) RequestClose();
    return {};
  };
  Check(RunGame(game).has_value(), "RunGame");
  refocus.join();
  CheckEq(updatesWhilePaused, 0, "updates while unfocused");
  CheckEq(suspends, 1, "audio suspends");
  CheckEq(resumes, 1, "audio resumes");
  CheckEq(game.updates.load(), 5, "updates");
}

TEST(RunGameTest, PausesWhileUnfocused) {
#ifdef _WIN32
  GTEST_SKIP() << "a test cannot move the focus on Windows";
#endif
  EXPECT_CHILD_RUN(UnfocusedPauseChild);
}

// The stored fatal error ends the run after the update that stored it;
// so does an error of a before-update hook, before the game's Update.
void FatalErrorChild() {
  PlayerWindow();
  ScriptGame game(960, 540);
  ui::CurrentState().UI.SetTickCounter([](int64_t) { return int64_t{1}; });
  game.onUpdate = [](int64_t tick) -> base::Result<> {
    if (tick == 2) ui::CurrentState().Fatal.SetError(base::Error::New("opengl: read-back failed"));
    return {};
  };
  base::Result<> r = RunGame(game);
  Check(!r, "RunGame fails");
  if (!r) CheckEq(r.error().Message(), std::string("opengl: read-back failed"), "error");
  CheckEq(game.updates.load(), 2, "updates");
  CheckEq(game.draws.load(), 1, "draws");
}

void HookErrorChild() {
  PlayerWindow();
  ScriptGame game(960, 540);
  ui::CurrentState().UI.SetTickCounter([](int64_t) { return int64_t{1}; });
  int hookRuns = 0;
  hooks::AppendHookOnBeforeUpdate([&]() -> base::Result<> {
    if (++hookRuns == 3) return base::Fail("audio: the device is gone");
    return {};
  });
  base::Result<> r = RunGame(game);
  Check(!r, "RunGame fails");
  if (!r) CheckEq(r.error().Message(), std::string("audio: the device is gone"), "error");
  CheckEq(game.updates.load(), 2, "updates");
}

TEST(RunGameTest, TheStoredFatalErrorAndHookErrorsEndTheRun) {
  EXPECT_CHILD_RUN(FatalErrorChild);
  EXPECT_CHILD_RUN(HookErrorChild);
}

// A user-resizable window resized from outside (as a window manager does):
// the size callback runs a forced frame, with one Update, on a task of its
// own while the main thread serves calls, and the new size becomes the
// outside size.
void ResizeChild() {
  SetWindowResizingMode(WindowResizingModeEnabled);
  SetWindowSize(1280, 720);
  SetWindowTitle("veskel-resize-test");
  ScriptGame game(640, 360);
  ui::CurrentState().UI.SetTickCounter([](int64_t) { return int64_t{1}; });
  std::thread::id firstThread;
  bool forcedFrameSeen = false;
  game.onUpdate = [&](int64_t tick) -> base::Result<> {
    if (tick == 1) firstThread = std::this_thread::get_id();
    if (tick == 2) {
      Check(std::system("xdotool search --name veskel-resize-test windowsize %@ 800 600") == 0, "xdotool");
    }
    if (std::this_thread::get_id() != firstThread) {
      forcedFrameSeen = true;
      // A window function from the forced frame is served meanwhile.
      CheckEq(WindowSize(), std::pair<int64_t, int64_t>{800, 600}, "window size in the forced frame");
    } else if (forcedFrameSeen) {
      // The frame's closing flush takes the swap along again.
      Check(dynamic_cast<ui::FrameEndThread*>(graphicscommand::RenderingThread().get()) != nullptr,
            "the run's rendering thread after the resize");
    }
    if ((forcedFrameSeen && game.layout == std::pair<int64_t, int64_t>{800, 600}) || tick == 600) RequestClose();
    return {};
  };
  Check(RunGame(game).has_value(), "RunGame");
  Check(forcedFrameSeen, "a forced frame ran");
  CheckEq(game.layout, std::pair<int64_t, int64_t>{800, 600}, "outside size after the resize");
}

TEST(RunGameTest, AUserResizeRunsAForcedFrame) {
#ifdef _WIN32
  GTEST_SKIP() << "resized from outside with xdotool";
#endif
  EXPECT_CHILD_RUN(ResizeChild);
}

// The game's Layout, Update and Draw run on one thread that is not the
// main thread, and the command queue's rendering thread (where every
// driver call and the flush at the frame's end run) is the main thread.
void ThreadSplitChild() {
  PlayerWindow();
  ScriptGame game(960, 540);
  const std::thread::id mainThread = std::this_thread::get_id();
  std::thread::id updateThread;
  game.onUpdate = [&](int64_t) -> base::Result<> {
    updateThread = std::this_thread::get_id();
    return {};
  };
  game.onDraw = [&](int64_t frame) {
    Check(std::this_thread::get_id() != mainThread, "Draw runs on the main thread");
    CheckEq(updateThread == std::this_thread::get_id(), true, "Update and Draw on one thread");
    const std::thread::id rendering =
        graphicscommand::RunOnRenderingThread([] { return std::this_thread::get_id(); });
    CheckEq(rendering == mainThread, true, "the rendering thread is the main thread");
    if (frame == 3) RequestClose();
  };
  Check(RunGame(game).has_value(), "RunGame");
  CheckEq(game.draws.load(), 3, "draws");
  CheckEq(graphicscommand::RenderingThread() == nullptr, true, "no rendering thread after the run");
}

TEST(RunGameTest, TheGameRunsOnItsOwnThreadAndTheDriverOnTheMainThread) { EXPECT_CHILD_RUN(ThreadSplitChild); }

// A frame clock whose time moves only by the pacer's sleeps: frames shown
// with a swap that returns at once (Xvfb's, Wine's present) take no time
// on it but what the pacer adds.
class SleepOnlyClock final : public ui::FrameClock {
 public:
  TimePoint Now() override { return now_; }
  void SleepUntil(TimePoint deadline) override {
    if (deadline > now_) now_ = deadline;
    ++sleeps;
  }
  std::chrono::nanoseconds Elapsed() const { return now_ - TimePoint(); }
  int sleeps = 0;

 private:
  TimePoint now_;
};

// With vsync asked for, the loop paces every frame after the first to the
// display's rate; with vsync off it draws as fast as it can.
void PacingChild(FPSModeType mode) {
  PlayerWindow();
  SetFPSMode(mode);
  ScriptGame game(960, 540);
  SleepOnlyClock clock;
  ui::CurrentState().UI.SetFrameClock(&clock);
  ui::CurrentState().UI.SetTickCounter([](int64_t) { return int64_t{1}; });
  constexpr int64_t frames = 40;
  game.onDraw = [&](int64_t frame) {
    if (frame == frames) RequestClose();
  };
  Check(RunGame(game).has_value(), "RunGame");
  CheckEq(game.draws.load(), frames, "draws");
  if (mode == FPSModeVsyncOn) {
    // The frames after the first each waited for their deadline: on a
    // display of at most 240 frames a second, the 40 frames span at least
    // 39 display frames of it, at most 39 of 60 a second (a rate unknown
    // to the window system counts as 60).
    CheckEq(clock.sleeps, frames - 1, "paced frames");
    Check(clock.Elapsed() >= std::chrono::nanoseconds(1'000'000'000 / 240) * (frames - 1),
          base::Sprintf("40 frames within %d ns: faster than any display", clock.Elapsed().count()));
    Check(clock.Elapsed() <= std::chrono::nanoseconds(1'000'000'000 / 60 + 1) * (frames - 1),
          base::Sprintf("40 frames over %d ns: slower than the display", clock.Elapsed().count()));
  } else {
    CheckEq(clock.sleeps, 0, "paced frames");
  }
}

TEST(RunGameTest, FramesAreHeldToTheDisplaysRateWhenTheSwapDoesNotWait) {
  EXPECT_CHILD_RUN([] { PacingChild(FPSModeVsyncOn); });
  EXPECT_CHILD_RUN([] { PacingChild(FPSModeVsyncOffMaximum); });
}

void GraphicsLibraryChild() {
  PlayerWindow();
  ScriptGame game(960, 540);
#ifdef _WIN32
  _putenv_s("VESKEL_GRAPHICS_LIBRARY", "metal");
#else
  setenv("VESKEL_GRAPHICS_LIBRARY", "metal", 1);
#endif
  base::Result<> r = RunGame(game);
  Check(!r, "RunGame fails");
  if (!r) {
    CheckEq(r.error().Message(), std::string("ui: VESKEL_GRAPHICS_LIBRARY=metal is specified but Metal is not available"),
            "error");
  }
  CheckEq(game.updates.load(), 0, "updates");
}

TEST(RunGameTest, AnUnavailableGraphicsLibraryEndsStartUp) { EXPECT_CHILD_RUN(GraphicsLibraryChild); }

}  // namespace
}  // namespace veskel
