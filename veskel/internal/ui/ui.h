// The engine's run loop and its window. The process's main thread runs
// Run: it creates the window, serves the call queue through which the game
// thread reaches it, and does every window and driver call. The game
// thread runs the frames (Context) and the game's Update, Draw and Layout.
// Sizes the game sets and reads are in device-independent pixels (DIP);
// the window system's are device pixels, converted through the device
// scale of the window's monitor, truncated toward zero.
//
//   ui::UserInterface& u = ui::CurrentState().UI;
//   u.SetWindowSize(1280, 720);           // before the run: a start setting
//   base::Result<> r = u.Run(game);       // on the main thread
//
// A setter called while the run loop runs posts its work to the main
// thread and waits for it.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/error.h"
#include "veskel/internal/hooks/fatal_error.h"
#include "veskel/internal/platform/monitor.h"
#include "veskel/internal/platform/window.h"
#include "veskel/internal/ui/context.h"
#include "veskel/internal/ui/frame_pacer.h"
#include "veskel/internal/ui/game.h"
#include "veskel/internal/ui/graphics_library.h"

namespace veskel::graphicsdriver {
class Graphics;
}
namespace veskel::thread {
class OSThread;
}

namespace veskel::ui {

class FrameEndThread;

// The smallest 64-bit integer: a position that is not set.
inline constexpr int64_t InvalidPos = INT64_MIN;

// Where other engine parts plug into the frame order. Input: `Poll` runs
// on the main thread in every update after event processing (the input
// state, then the gamepads' update), `ResetForTick` on the game thread
// after every Update.
struct FrameSeams {
  std::function<base::Result<>()> PollInput;
  std::function<base::Result<>()> UpdateGamepads;
  std::function<void()> ResetInputForTick;
};

// An icon picture to be converted into straight RGBA at the next tick, in
// the frame (reading an engine image needs a frame in progress); the run
// loop applies it after that frame. One still waiting when the run ends is
// dropped with the window.
using IconSource = std::function<platform::IconImage()>;

class UserInterface {
 public:
  UserInterface();
  UserInterface(const UserInterface&) = delete;
  UserInterface& operator=(const UserInterface&) = delete;

  // Runs the game until a close request (RegularTermination), an error or
  // a fault (rethrown here). Main thread only.
  base::Result<> Run(Game& game);
  bool IsRunning() const { return running_.load() != 0; }

  void SetFrameSeams(FrameSeams seams);
  // The clock that gives each frame's update count (tests inject one); the
  // process's clock (clock::Update) by default.
  void SetTickCounter(TickCounter ticks);
  // The drivers the run chooses from: the build's (Candidates()) unless a
  // test gives others, such as a recording driver in front of a real one.
  void SetGraphicsDriverCandidates(std::vector<GraphicsDriverCandidate> candidates);
  // The clock the frame pacer reads and sleeps on (tests inject one); null:
  // the system's.
  void SetFrameClock(FrameClock* clock);
  // Between Run's start and end.
  Context* FrameContext() { return context_.get(); }
  // The window while the run has one (for the input seam; its calls are
  // the main thread's).
  platform::Window* Window() { return window_.get(); }

  void SetRunnableOnUnfocused(bool runnable);
  bool IsRunnableOnUnfocused();
  void SetFPSMode(FPSModeType mode);
  FPSModeType FPSMode();

  void SetWindowSize(int64_t width, int64_t height);
  std::pair<int64_t, int64_t> WindowSize();
  void SetWindowSizeLimits(int64_t minWidth, int64_t minHeight, int64_t maxWidth, int64_t maxHeight);
  struct SizeLimits {
    int64_t MinWidth, MinHeight, MaxWidth, MaxHeight;
  };
  SizeLimits WindowSizeLimits();
  void SetWindowResizingMode(WindowResizingMode mode);
  WindowResizingMode WindowResizingModeValue();
  void SetWindowTitle(const std::string& title);
  void SetWindowClassName(const std::string& name);
  void SetWindowIcon(std::vector<IconSource> icons);
  bool IsFullscreen();
  void SetFullscreen(bool fullscreen);
  void SetCursorMode(CursorMode mode);
  CursorMode CursorModeValue();
  // A shape outside CursorShape stops the program.
  void SetCursorShape(CursorShape shape);
  CursorShape CursorShapeValue();
  bool IsScreenTransparent();
  std::pair<int64_t, int64_t> ScreenSizeInFullscreen();
  // Relative to the current monitor (to the initial one before the run).
  void SetWindowPosition(int64_t x, int64_t y);
  std::pair<int64_t, int64_t> WindowPosition();
  // RunGame's first placement: centred, a third of the free height down.
  void InitializeWindowPositionIfNeeded(int64_t width, int64_t height, bool positionSetExplicitly);
  // The scale of the monitor the window is on.
  double DeviceScaleFactor();

 private:
  struct MonitorRecord {
    platform::Monitor M;
    platform::VideoMode Mode;
    int X = 0;
    int Y = 0;
  };

  // Start-up and run (run.cpp).
  void initialize();
  base::Result<> init();
  base::Result<> loop();
  base::Result<std::pair<double, double>> update();
  void showWithFirstFrame();
  void convertIcons();
  void updateIcon();
  void setFPSMode(FPSModeType mode);
  void updateVsync();
  void swapBuffers();
  void forceToRefreshIfNeeded();
  void resetForTick();
  void destroyWindow();
  // Runs f on the main thread: through the call queue while running.
  void onMain(const std::function<void()>& f);

  // The window (window.cpp).
  base::Result<> createWindow(int width, int height);
  void setWindowSizeInDIP(int64_t width, int64_t height, bool fullscreen);
  void setWindowSizeInDIPImpl(int64_t width, int64_t height, bool fullscreen);
  std::pair<int64_t, int64_t> adjustWindowSizeBasedOnSizeLimitsInDIP(int64_t width, int64_t height);
  void updateWindowSizeLimits();
  int64_t minimumWindowWidth();
  std::pair<double, double> updateSize();
  // Runs f, then handles events until the framebuffer has `width` x
  // `height` device pixels or its size callback came, for at most 100 ms.
  void waitForFramebufferSize(int width, int height, const std::function<void()>& f);
  void registerCallbacks();
  void setWindowPositionInDIP(int64_t x, int64_t y, platform::Monitor monitor);
  std::pair<int64_t, int64_t> adjustWindowPosition(int64_t x, int64_t y, platform::Monitor monitor);
  void setWindowResizingMode(WindowResizingMode mode);
  void setWindowTitle(const std::string& title);
  void setWindowClassName(const std::string& name);
  // The system cursor of a shape; none for the default arrow.
  platform::SystemCursor systemCursor(CursorShape shape);
  bool isFullscreen();
  void onSizeChanged(int width, int height);
  void onFramebufferSizeChanged(int width, int height);
  void onClose();
  // Clears setSizeCallbackEnabled_ for the guard's life when it was set.
  struct SizeCallbackSuppressor;

  // Monitors (monitor.cpp).
  void updateMonitors();
  void ensureMonitors();
  const MonitorRecord* monitorFromPosition(int64_t x, int64_t y);
  platform::Monitor currentMonitor();
  // The monitor record of `monitor` in the list; null when not listed.
  const MonitorRecord* recordOf(platform::Monitor monitor);
  // The window moved, resized or changed monitor: its monitor is looked up
  // again at the next need.
  void forgetWindowMonitor() { windowMonitor_.reset(); }
  platform::Monitor monitorFromWindow();
  platform::Monitor monitorFromWindowByOS();
  base::Result<platform::Monitor> initialMonitorByOS();
  double deviceScaleFactor(platform::Monitor monitor);

  // The run.
  graphicsdriver::Graphics* graphicsDriver_ = nullptr;
  std::unique_ptr<Context> context_;
  std::atomic<uint32_t> running_{0};
  FPSModeType fpsMode_ = FPSModeVsyncOn;
  bool fpsModeInited_ = false;
  std::shared_ptr<thread::OSThread> t_;
  // t_ as the command queue's rendering thread: the frame's closing flush
  // takes the swap along while presentWithFlush_ is set.
  std::shared_ptr<FrameEndThread> renderingThread_;
  bool presentWithFlush_ = false;
  TickCounter ticks_;
  std::vector<GraphicsDriverCandidate> driverCandidates_;
  SystemFrameClock systemFrameClock_;
  // The game thread's: frames shown with vsync asked for are paced.
  FramePacer pacer_{systemFrameClock_};
  std::thread::id mainThread_;
  FrameSeams seams_;
  bool initialized_ = false;
  // The standard cursors of shapes 1 to 5, made at start-up.
  std::vector<platform::SystemCursor> glfwSystemCursors_;
  std::vector<MonitorRecord> monitors_;
  // The monitor the window is on as last looked up, and when: each look-up
  // asks the window system for the window's and the monitors' places (on
  // X11 a dozen round trips), so it is kept until the window moves, resizes
  // or changes monitor, the monitors change, or a second has passed.
  std::optional<platform::Monitor> windowMonitor_;
  std::chrono::steady_clock::time_point windowMonitorAt_;

  // The window.
  std::string title_;
  std::string className_;
  std::unique_ptr<platform::Window> window_;
  // Shown with the first frame; the main thread reads it in the pause.
  std::atomic<bool> windowShown_{false};
  int64_t windowWidthInDIP_ = 0;
  int64_t windowHeightInDIP_ = 0;
  int64_t minWindowWidthInDIP_ = -1;
  int64_t minWindowHeightInDIP_ = -1;
  int64_t maxWindowWidthInDIP_ = -1;
  int64_t maxWindowHeightInDIP_ = -1;
  int64_t origWindowPosX_ = InvalidPos;
  int64_t origWindowPosY_ = InvalidPos;
  bool runnableOnUnfocused_ = true;
  std::vector<IconSource> iconImages_;
  CursorShape cursorShape_ = CursorShapeDefault;
  // Converted in a tick and waiting for the frame's end; the game thread's.
  std::vector<platform::IconImage> convertedIcons_;
  bool windowClosingHandled_ = false;
  bool windowBeingClosed_ = false;
  WindowResizingMode windowResizingMode_ = WindowResizingModeDisabled;
  bool justAfterResized_ = false;
  bool setSizeCallbackEnabled_ = false;
  std::optional<base::Error> err_;
  double lastDeviceScaleFactor_ = 0;
  platform::Monitor initMonitor_;
  double initDeviceScaleFactor_ = 0;
  int64_t initFullscreenWidthInDIP_ = 0;
  int64_t initFullscreenHeightInDIP_ = 0;
  bool initFullscreen_ = false;
  CursorMode initCursorMode_ = CursorModeVisible;
  bool initWindowDecorated_ = true;
  int64_t initWindowPositionXInDIP_ = InvalidPos;
  int64_t initWindowPositionYInDIP_ = InvalidPos;
  int64_t initWindowWidthInDIP_ = 640;
  int64_t initWindowHeightInDIP_ = 480;
  bool initWindowFloating_ = false;
  bool initWindowMaximized_ = false;
  bool initScreenTransparent_ = false;
  bool initFocused_ = true;
  // Set only while a framebuffer-size wait is in progress.
  bool* framebufferSizeSeen_ = nullptr;
  std::mutex m_;
};

// The package's process-wide state: the stored fatal error of the run (the
// hooks' record) and the user interface. The package reaches it through
// CurrentState() only; a test makes a fresh one (CreateState,
// SetCurrentState, DestroyState; see base/current.h). A state's fatal error
// is the image layer's (mipmap::SetFatalError) from its making to its end.
struct State {
  hooks::FatalError Fatal;
  UserInterface UI;

  State();
  ~State();
  State(const State&) = delete;
  State& operator=(const State&) = delete;

 private:
  hooks::FatalError* previousImageLayerFatal_;
};
// The process default is made on first need and kept to the end: the game
// thread may still run while the process exits.
State& CurrentState();
State* CreateState();
// Ends a state made by CreateState; the process default becomes current
// again when it was current.
void DestroyState(State* state);
// Makes state current; null makes the process default current again.
void SetCurrentState(State* state);

}  // namespace veskel::ui
