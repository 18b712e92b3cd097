// The run loop: start-up, the main thread serving the call queue, the game
// thread's frames and the end of a run.
#include <chrono>
#include <cstdlib>
#include <thread>

#include "base/chan.h"
#include "base/current.h"
#include "base/fatal.h"
#include "veskel/internal/clock/clock.h"
#include "veskel/internal/graphicscommand/graphicscommand.h"
#include "veskel/internal/graphicsdriver/graphicsdriver.h"
#include "veskel/internal/hooks/fatal_error.h"
#include "veskel/internal/hooks/hooks.h"
#include "veskel/internal/mipmap/mipmap.h"
#include "veskel/internal/platform/system.h"
#include "veskel/internal/thread/thread.h"
#include "veskel/internal/ui/frame_end_thread.h"
#include "veskel/internal/ui/graphics_library.h"
#include "veskel/internal/ui/ui.h"

namespace veskel::ui {

const base::Error& RegularTermination() {
  static const base::Error err = base::Error::New("regular termination");
  return err;
}

namespace {
base::Current<State, base::AtExit::Keep> current;
}  // namespace

State::State() : previousImageLayerFatal_(&mipmap::TheFatalError()) { mipmap::SetFatalError(&Fatal); }
State::~State() { mipmap::SetFatalError(previousImageLayerFatal_); }

PLAYER_CURRENT_STATE_FUNCTIONS(State, current)

UserInterface::UserInterface() = default;

void UserInterface::SetFrameSeams(FrameSeams seams) { seams_ = std::move(seams); }

void UserInterface::SetTickCounter(TickCounter ticks) { ticks_ = std::move(ticks); }

void UserInterface::SetGraphicsDriverCandidates(std::vector<GraphicsDriverCandidate> candidates) {
  driverCandidates_ = std::move(candidates);
}
void UserInterface::SetFrameClock(FrameClock* clock) { pacer_.SetClock(clock ? *clock : systemFrameClock_); }

void UserInterface::SetRunnableOnUnfocused(bool runnable) {
  std::lock_guard lock(m_);
  runnableOnUnfocused_ = runnable;
}

bool UserInterface::IsRunnableOnUnfocused() {
  std::lock_guard lock(m_);
  return runnableOnUnfocused_;
}

void UserInterface::SetFPSMode(FPSModeType mode) {
  if (!IsRunning()) {
    fpsMode_ = mode;
    return;
  }
  onMain([&] { setFPSMode(mode); });
}

FPSModeType UserInterface::FPSMode() { return fpsMode_; }

void UserInterface::onMain(const std::function<void()>& f) {
  if (!IsRunning() || std::this_thread::get_id() == mainThread_) {
    f();
    return;
  }
  t_->Call(f);
}

// What the engine does at process start, done at the first need: the
// console, the window system, the initial monitor and the monitor list.
void UserInterface::initialize() {
  if (initialized_) return;
  static const bool consoleHidden = (platform::HideConsoleWindow(), true);
  (void)consoleHidden;
  if (base::Result<> r = platform::Init(); !r) base::Fatal(r.error().Message());
  monitors_.clear();
  updateMonitors();
  base::Result<platform::Monitor> m = initialMonitorByOS();
  if (!m) base::Fatal(m.error().Message());
  initMonitor_ = *m ? *m : platform::PrimaryMonitor();
  if (!initMonitor_) base::Fatal("ui: no monitor was found at initialize");
  initDeviceScaleFactor_ = deviceScaleFactor(initMonitor_);
  platform::VideoMode mode = platform::CurrentVideoMode(initMonitor_);
  initFullscreenWidthInDIP_ = static_cast<int64_t>(mode.Width / initDeviceScaleFactor_);
  initFullscreenHeightInDIP_ = static_cast<int64_t>(mode.Height / initDeviceScaleFactor_);
  // Shape 0 is the default arrow, which needs no cursor of its own.
  glfwSystemCursors_.clear();
  for (platform::StandardCursor standard :
       {platform::StandardCursor::IBeam, platform::StandardCursor::Crosshair, platform::StandardCursor::Hand,
        platform::StandardCursor::HResize, platform::StandardCursor::VResize}) {
    base::Result<platform::SystemCursor> cursor = platform::NewStandardCursor(standard);
    if (!cursor) base::Fatal(cursor.error().Message());
    glfwSystemCursors_.push_back(*cursor);
  }
  platform::SetMonitorCallback([this] { updateMonitors(); });
  initialized_ = true;
}

base::Result<> UserInterface::Run(Game& game) {
  initialize();
  mainThread_ = std::this_thread::get_id();
  TickCounter ticks = ticks_ ? ticks_ : TickCounter(clock::Update);
  context_ = std::make_unique<Context>(game, ticks, CurrentState().Fatal, [this] { resetForTick(); });
  t_ = thread::NewOSThread();
  renderingThread_ = std::make_shared<FrameEndThread>(t_);
  graphicscommand::SetRenderingThread(renderingThread_);
  // Nothing happens between the frame's closing flush and its swap unless
  // an icon waits: the swap then goes to the main thread with the flush.
  context_->SetBeforeFrameEnd([this] {
    if (presentWithFlush_ && convertedIcons_.empty()) renderingThread_->Arm([this] { swapBuffers(); });
  });

  base::Chan<base::Error> result(1);
  std::exception_ptr fault;
  std::thread gameThread([&] {
    try {
      base::Result<> r;
      t_->Call([&] { r = init(); });
      if (r) r = loop();
      if (!r) result.Send(r.error());
    } catch (...) {
      fault = std::current_exception();
    }
    try {
      t_->Call([&] { destroyWindow(); });
    } catch (...) {
      if (!fault) fault = std::current_exception();
    }
    result.Close();
    t_->Stop();
  });
  running_.store(1);
  t_->Loop();
  running_.store(0);
  gameThread.join();
  // An icon not applied yet is pointless without the window: dropped.
  convertedIcons_.clear();
  {
    std::lock_guard lock(m_);
    iconImages_.clear();
  }
  graphicscommand::SetRenderingThread(nullptr);
  context_.reset();
  renderingThread_.reset();
  t_.reset();
  if (fault) std::rethrow_exception(fault);
  if (std::optional<base::Error> err = result.Recv()) return std::unexpected(*err);
  return {};
}

base::Result<> UserInterface::init() {
  bool transparent;
  int64_t width, height, x, y;
  {
    std::lock_guard lock(m_);
    transparent = initScreenTransparent_;
    width = initWindowWidthInDIP_;
    height = initWindowHeightInDIP_;
    x = initWindowPositionXInDIP_ == InvalidPos ? 0 : initWindowPositionXInDIP_;
    y = initWindowPositionYInDIP_ == InvalidPos ? 0 : initWindowPositionYInDIP_;
  }
  const std::span<const GraphicsDriverCandidate> candidates =
      driverCandidates_.empty() ? Candidates() : std::span<const GraphicsDriverCandidate>(driverCandidates_);
  base::Result<graphicsdriver::Graphics*> g =
      ChooseGraphicsDriver(GraphicsDriverGetter(candidates, transparent), std::getenv("VESKEL_GRAPHICS_LIBRARY"));
  if (!g) return std::unexpected(g.error());
  graphicsDriver_ = *g;
  graphicsDriver_->SetTransparent(transparent);
  mipmap::SetGraphicsDriver(graphicsDriver_);

  const double s = initDeviceScaleFactor_;
  if (base::Result<> r = createWindow(static_cast<int>(static_cast<double>(width) * s),
                                      static_cast<int>(static_cast<double>(height) * s));
      !r) {
    return r;
  }
  setSizeCallbackEnabled_ = true;
  x = std::min(std::max<int64_t>(x, 0), initFullscreenWidthInDIP_ - width);
  y = std::min(std::max<int64_t>(y, 0), initFullscreenHeightInDIP_ - height);
  setWindowPositionInDIP(x, y, initMonitor_);
  setWindowSizeInDIP(width, height, isFullscreen());
  // The window is shown with its first frame (showWithFirstFrame).
  if (initWindowMaximized_) window_->Maximize();
  forgetWindowMonitor();
  if (auto* setter = dynamic_cast<graphicsdriver::WindowSetter*>(graphicsDriver_)) {
    setter->SetWindow(window_->NativeHandle());
  }
  return {};
}

base::Result<> UserInterface::loop() {
  pacer_.Reset();
  for (;;) {
    base::Result<std::pair<double, double>> outside;
    double scale = 1;
    int refreshRate = 0;
    FPSModeType mode = FPSModeVsyncOn;
    t_->Call([&] {
      outside = update();
      mode = fpsMode_;
      if (!outside) return;
      const platform::Monitor monitor = currentMonitor();
      scale = deviceScaleFactor(monitor);
      if (const MonitorRecord* r = recordOf(monitor)) refreshRate = r->Mode.RefreshRate;
    });
    if (!outside) return std::unexpected(outside.error());
    // A driver that presents by itself shows the frame inside the frame's
    // end: the window must be visible by then.
    const bool swaps = graphicsDriver_->NeedsWindowContext();
    if (!swaps) showWithFirstFrame();
    presentWithFlush_ = swaps && windowShown_;
    base::Result<> r;
    try {
      r = context_->UpdateFrame(*graphicsDriver_, outside->first, outside->second, scale,
                                mode == FPSModeVsyncOffMinimum);
    } catch (...) {
      presentWithFlush_ = false;
      renderingThread_->Disarm();
      throw;
    }
    presentWithFlush_ = false;
    const bool presented = renderingThread_->Disarm();
    if (!r) return r;
    updateIcon();
    if (swaps && !presented) {
      showWithFirstFrame();
      t_->Call([&] { swapBuffers(); });
    }
    // A swap that did not wait for the display is made up for here, on the
    // game thread, while the main thread stays free for calls.
    if (mode == FPSModeVsyncOn) {
      pacer_.FrameShown(refreshRate);
    } else {
      pacer_.Reset();
    }
  }
}

base::Result<std::pair<double, double>> UserInterface::update() {
  if (err_) return std::unexpected(*err_);
  if (window_->ShouldClose()) return std::unexpected(RegularTermination());
  bool fullscreenAsked;
  {
    std::lock_guard lock(m_);
    fullscreenAsked = initFullscreen_;
  }
  if (fullscreenAsked) {
    auto [w, h] = window_->Size();
    const double s = deviceScaleFactor(currentMonitor());
    setWindowSizeInDIP(static_cast<int64_t>(w / s), static_cast<int64_t>(h / s), true);
    std::lock_guard lock(m_);
    initFullscreen_ = false;
  }
  if (!fpsModeInited_) setFPSMode(fpsMode_);
  if (justAfterResized_) forceToRefreshIfNeeded();
  justAfterResized_ = false;
  updateVsync();
  std::pair<double, double> outside = updateSize();
  if (fpsMode_ == FPSModeVsyncOffMinimum) {
    platform::WaitEvents();
  } else {
    platform::PollEvents();
  }
  if (seams_.PollInput) {
    if (base::Result<> r = seams_.PollInput(); !r) return std::unexpected(r.error());
  }
  if (seams_.UpdateGamepads) {
    if (base::Result<> r = seams_.UpdateGamepads(); !r) return std::unexpected(r.error());
  }
  // A window not shown yet cannot have the focus: its first frame shows it.
  while (windowShown_ && !IsRunnableOnUnfocused() && !window_->Focused() && !window_->ShouldClose()) {
    if (base::Result<> r = hooks::SuspendAudio(); !r) return std::unexpected(r.error());
    std::this_thread::sleep_for(std::chrono::nanoseconds(16666666));
    platform::PollEvents();
  }
  if (base::Result<> r = hooks::ResumeAudio(); !r) return std::unexpected(r.error());
  return outside;
}

// The window stays hidden from its creation until its first frame is
// drawn: with OpenGL it is shown between that frame's drawing and its swap,
// so the first thing it shows is the frame; other drivers show it just
// before the frame that presents.
void UserInterface::showWithFirstFrame() {
  if (windowShown_) return;
  t_->Call([&] {
    window_->Show();
    forgetWindowMonitor();
  });
  windowShown_ = true;
}

void UserInterface::convertIcons() {
  std::vector<IconSource> icons;
  {
    std::lock_guard lock(m_);
    if (iconImages_.empty()) return;
    icons = std::exchange(iconImages_, {});
  }
  std::vector<platform::IconImage> converted;
  for (const IconSource& icon : icons) converted.push_back(icon());
  convertedIcons_ = std::move(converted);
}

void UserInterface::updateIcon() {
  if (convertedIcons_.empty()) return;
  bool fullscreen = false;
  t_->Call([&] { fullscreen = isFullscreen(); });
  if (fullscreen) return;
  t_->Call([&] { window_->SetIcon(convertedIcons_); });
  convertedIcons_.clear();
}

void UserInterface::setFPSMode(FPSModeType mode) {
  const bool needsWork = mode != fpsMode_ || !fpsModeInited_;
  fpsMode_ = mode;
  fpsModeInited_ = true;
  if (needsWork) window_->SetStickyInput(mode != FPSModeVsyncOffMinimum);
}

void UserInterface::updateVsync() {
  if (graphicsDriver_->NeedsWindowContext()) window_->SetSwapInterval(fpsMode_ == FPSModeVsyncOn ? 1 : 0);
  graphicsDriver_->SetVsyncEnabled(fpsMode_ == FPSModeVsyncOn);
}

// A window not shown yet has nothing to present (the window is sized at
// its making, before its first frame).
void UserInterface::swapBuffers() {
  if (graphicsDriver_->NeedsWindowContext() && windowShown_) window_->SwapBuffers();
}

void UserInterface::forceToRefreshIfNeeded() {
  if (!graphicsDriver_->NeedsRedrawAfterResize()) return;
  auto [x, y] = window_->Position();
  window_->SetPosition(x + 1, y + 1);
  window_->SetPosition(x, y);
  forgetWindowMonitor();
}

void UserInterface::resetForTick() {
  if (seams_.ResetInputForTick) seams_.ResetInputForTick();
  convertIcons();
  std::lock_guard lock(m_);
  windowBeingClosed_ = false;
}

void UserInterface::destroyWindow() {
  window_.reset();
  forgetWindowMonitor();
  windowShown_ = false;
  platform::Terminate();
  glfwSystemCursors_.clear();
  initialized_ = false;
  monitors_.clear();
  initMonitor_ = {};
  fpsModeInited_ = false;
  lastDeviceScaleFactor_ = 0;
  windowWidthInDIP_ = 0;
  windowHeightInDIP_ = 0;
  origWindowPosX_ = InvalidPos;
  origWindowPosY_ = InvalidPos;
}

}  // namespace veskel::ui
