// The window of the run loop: sizes in DIP, limits, fullscreen through the
// monitor's video mode, position, resizing mode, title and the window
// system's callbacks. Everything here runs on the main thread.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <utility>

#include "base/fatal.h"
#include "veskel/internal/graphicscommand/graphicscommand.h"
#include "veskel/internal/graphicsdriver/graphicsdriver.h"
#include "veskel/internal/platform/system.h"
#include "veskel/internal/thread/thread.h"
#include "veskel/internal/ui/frame_end_thread.h"
#include "veskel/internal/ui/ui.h"

namespace veskel::ui {

// Turns window requests made in DIP into window-system calls in device pixels, and turns the
// window system's size reports back into DIP. Before the run the public setters store start values
// under m_; during it they go through onMain to private methods that touch window_. Size changes
// meet in setWindowSizeInDIP, which applies the limits, skips requests that change nothing and
// records the DIP size. The guard below keeps onSizeChanged from answering changes the engine
// makes itself; it puts back the earlier flag value, so guards can nest. Whatever may move the
// window to another monitor must call forgetWindowMonitor before the scale is next read.
struct UserInterface::SizeCallbackSuppressor {
  explicit SizeCallbackSuppressor(UserInterface& u) : u(u), was(u.setSizeCallbackEnabled_) {
    u.setSizeCallbackEnabled_ = false;
  }
  ~SizeCallbackSuppressor() { u.setSizeCallbackEnabled_ = was; }
  UserInterface& u;
  bool was;
};

namespace {

// Truncates toward zero: 101 DIP at scale 1.5 is 151.5, which becomes 151 pixels.
int toInt(double v) { return static_cast<int>(v); }

platform::Cursor glfwCursorMode(CursorMode mode) {
  switch (mode) {
    case CursorModeVisible:
      return platform::Cursor::Normal;
    case CursorModeHidden:
      return platform::Cursor::Hidden;
    case CursorModeCaptured:
      return platform::Cursor::Disabled;
  }
  base::Fatalf("ui: invalid CursorMode: %d", static_cast<int>(mode));
}

}  // namespace

// Needs the graphics driver to be chosen already, as it decides whether the window gets an OpenGL
// context. width and height are device pixels. On failure window_ stays null and the error goes to
// the caller.
base::Result<> UserInterface::createWindow(int width, int height) {
  if (window_) base::Fatal("ui: u.window must not exist at createWindow");
  // The window starts hidden unless WAYLAND_DISPLAY is set and not empty.
  base::Result<std::unique_ptr<platform::Window>> w = platform::Window::New({
      .Width = width,
      .Height = height,
      .Visible = std::getenv("WAYLAND_DISPLAY") != nullptr && *std::getenv("WAYLAND_DISPLAY") != '\0',
      .Decorated = initWindowDecorated_,
      .Resizable = windowResizingMode_ == WindowResizingModeEnabled,
      .Floating = initWindowFloating_,
      .FocusOnShow = initFocused_,
      .TransparentFramebuffer = initScreenTransparent_,
      .AutoIconify = false,
      .OpenGL = graphicsDriver_->NeedsWindowContext(),
      .ClassName = className_,
  });
  if (!w) return std::unexpected(w.error());
  window_ = std::move(*w);
  // window_ must be assigned by now, because the wait reads its framebuffer size. No callback is
  // registered yet, so here only a matching size or the timeout ends the wait.
  waitForFramebufferSize(width, height, nullptr);
  if (graphicsDriver_->NeedsWindowContext()) window_->MakeContextCurrent();
  window_->SetCursorMode(glfwCursorMode(initCursorMode_));
  window_->SetCursor(systemCursor(CursorShapeValue()));
  window_->SetTitle(title_);
  // Registered after the first setup, so events handled during the wait above do not reach the
  // handlers.
  registerCallbacks();
  updateWindowSizeLimits();
  return {};
}

// The handlers capture this, so the UserInterface must outlive the window's callbacks. A move
// alone changes no size; it only makes the cached monitor stale.
void UserInterface::registerCallbacks() {
  window_->SetSizeCallback([this](int w, int h) { onSizeChanged(w, h); });
  window_->SetPositionCallback([this](int, int) { forgetWindowMonitor(); });
  window_->SetCloseCallback([this] { onClose(); });
  window_->SetFramebufferSizeCallback([this](int w, int h) { onFramebufferSizeChanged(w, h); });
}

// The window system applies a new size on its own time; the wait ends as
// soon as the framebuffer reports the size (at creation it already does,
// so nothing is waited for), or its size callback came, or after 100 ms
// when neither happens (a window manager that refuses the size). Events
// are waited for, not polled in a loop.
void UserInterface::waitForFramebufferSize(int width, int height, const std::function<void()>& f) {
  bool seen = false;
  // Points at a local variable, so it must be cleared before this method returns. While it is set,
  // onFramebufferSizeChanged only raises the flag.
  framebufferSizeSeen_ = &seen;
  if (f) f();
  // The 100 ms start after f has run, so a slow f does not use up the wait.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
  platform::PollEvents();
  while (!seen && window_->FramebufferSize() != std::pair{width, height}) {
    const std::chrono::duration<double> left = deadline - std::chrono::steady_clock::now();
    if (left.count() <= 0) break;
    // Waits only for the time left, since unrelated events can wake it early and send it round the
    // loop again.
    platform::WaitEventsTimeout(left.count());
  }
  framebufferSizeSeen_ = nullptr;
}

void UserInterface::onFramebufferSizeChanged(int width, int height) {
  forgetWindowMonitor();
  // Someone is waiting for this size, usually setWindowSizeInDIP further up the stack. Handling it
  // as a new request would enter that method again before it has recorded its size.
  if (framebufferSizeSeen_) {
    *framebufferSizeSeen_ = true;
    return;
  }
  if (!IsRunning()) base::Fatal("ui: isFullscreen can't be called before the main loop starts");
  // The recorded DIP size must stay that of the normal window, because leaving fullscreen goes
  // back to it.
  if (isFullscreen() || window_->Iconified()) return;
  // Device pixels to DIP: a width of 1440 at scale 1.5 is recorded as 960.
  const double s = deviceScaleFactor(currentMonitor());
  setWindowSizeInDIP(static_cast<int64_t>(width / s), static_cast<int64_t>(height / s), isFullscreen());
}

// Answers a resize of the window by recording the new size and drawing a frame at once, while the
// main thread is still inside the callback. It acts only while the callback is enabled, the window
// is resizable and it is not fullscreen.
void UserInterface::onSizeChanged(int width, int height) {
  forgetWindowMonitor();
  if (!setSizeCallbackEnabled_ || !window_->Resizable() || isFullscreen()) return;
  // A report of 0 x 0 leaves the recorded size alone; the frame is still drawn.
  if (width != 0 || height != 0) {
    const double s = deviceScaleFactor(currentMonitor());
    setWindowSizeInDIP(static_cast<int64_t>(width / s), static_cast<int64_t>(height / s), isFullscreen());
  }
  auto [ow, oh] = updateSize();
  const double s = deviceScaleFactor(currentMonitor());
  // The frame drawn during the resize needs a main thread that serves
  // calls: the main thread serves a second queue while a task runs it.
  std::shared_ptr<thread::OSThread> outer = t_;
  // Both t_ and the command queue's rendering thread must point at the inner queue before the task
  // starts. The outer queue is not served while this callback runs, so a call posted there would
  // wait forever.
  auto inner = thread::NewOSThread();
  t_ = inner;
  graphicscommand::SetRenderingThread(inner);
  base::Result<> result;
  std::exception_ptr fault;
  std::thread task([&] {
    try {
      result = context_->ForceUpdateFrame(*graphicsDriver_, ow, oh, s);
    } catch (...) {
      fault = std::current_exception();
    }
    // Reached after a fault too, since the exception is caught above; without it the main thread
    // would stay in inner->Loop().
    inner->Stop();
  });
  inner->Loop();
  task.join();
  // Put back before the fault is rethrown, so that later calls do not go to the stopped inner
  // queue.
  t_ = outer;
  // The run's rendering thread again, through which the frame's closing
  // flush takes the swap along.
  std::shared_ptr<thread::Thread> rendering = renderingThread_;
  graphicscommand::SetRenderingThread(rendering ? rendering : outer);
  if (fault) std::rethrow_exception(fault);
  // A callback has no return value, so the error is kept in err_.
  if (!result) err_ = result.error();
  swapBuffers();
  forceToRefreshIfNeeded();
  justAfterResized_ = true;
}

// Notes the request in windowBeingClosed_. When windowClosingHandled_ is set, the window's own
// close flag is cleared, so the note is all that remains of the request.
void UserInterface::onClose() {
  std::lock_guard lock(m_);
  windowBeingClosed_ = true;
  if (windowClosingHandled_) window_->SetShouldClose(false);
}

// Asks the window itself rather than a stored flag. It needs a running loop and ends the program
// otherwise.
bool UserInterface::isFullscreen() {
  if (!IsRunning()) base::Fatal("ui: isFullscreen can't be called before the main loop starts");
  return static_cast<bool>(window_->FullscreenMonitor());
}

// A negative limit means none. Maximums are applied after minimums and win a conflict: with
// minimum 800 and maximum 640, a width of 700 goes to 800 and then to 640. Takes m_, so callers
// must not hold it.
std::pair<int64_t, int64_t> UserInterface::adjustWindowSizeBasedOnSizeLimitsInDIP(int64_t width, int64_t height) {
  std::lock_guard lock(m_);
  if (minWindowWidthInDIP_ >= 0 && width < minWindowWidthInDIP_) width = minWindowWidthInDIP_;
  if (minWindowHeightInDIP_ >= 0 && height < minWindowHeightInDIP_) height = minWindowHeightInDIP_;
  if (maxWindowWidthInDIP_ >= 0 && width > maxWindowWidthInDIP_) width = maxWindowWidthInDIP_;
  if (maxWindowHeightInDIP_ >= 0 && height > maxWindowHeightInDIP_) height = maxWindowHeightInDIP_;
  return {width, height};
}

int64_t UserInterface::minimumWindowWidth() { return window_->Decorated() ? 126 : 1; }

void UserInterface::updateWindowSizeLimits() {
  const double s = deviceScaleFactor(currentMonitor());
  SizeLimits l = WindowSizeLimits();
  auto scaled = [s](int64_t v) { return v >= 0 ? toInt(s * static_cast<double>(v)) : -1; };
  const int minW = l.MinWidth >= 0 ? scaled(l.MinWidth) : toInt(s * static_cast<double>(minimumWindowWidth()));
  window_->SetSizeLimits(minW, scaled(l.MinHeight), scaled(l.MaxWidth), scaled(l.MaxHeight));
}

// The common path for size and fullscreen changes. updateSize also calls it with the recorded
// size, which does nothing unless the limits, the scale or the window's state call for a change.
void UserInterface::setWindowSizeInDIP(int64_t width, int64_t height, bool fullscreen) {
  SizeCallbackSuppressor suppress(*this);
  auto [w, h] = adjustWindowSizeBasedOnSizeLimitsInDIP(width, height);
  graphicsDriver_->SetFullscreen(fullscreen);
  const double s = deviceScaleFactor(currentMonitor());
  // The scale is part of the test because the same DIP size can need other pixels: 1280 DIP is
  // 1280 pixels at scale 1 but 1920 at 1.5.
  if (w == windowWidthInDIP_ && h == windowHeightInDIP_ && fullscreen == isFullscreen() &&
      s == lastDeviceScaleFactor_) {
    return;
  }
  lastDeviceScaleFactor_ = s;
  swapBuffers();
  w = std::max<int64_t>(w, 1);
  h = std::max<int64_t>(h, 1);
  setWindowSizeInDIPImpl(w, h, fullscreen);
  // Done after the change, since the window may now be on a monitor with another scale.
  updateWindowSizeLimits();
  windowWidthInDIP_ = w;
  windowHeightInDIP_ = h;
}

// In fullscreen the given size is not used; the monitor's current video mode sets it. The
// normal-window path leaves fullscreen if needed, then restores the position, then sets the size.
void UserInterface::setWindowSizeInDIPImpl(int64_t width, int64_t height, bool fullscreen) {
  if (fullscreen) {
    // Saved only when none is held, so a second pass while already fullscreen does not replace the
    // normal position with the fullscreen one.
    if (origWindowPosX_ == InvalidPos || origWindowPosY_ == InvalidPos) {
      auto [x, y] = window_->Position();
      origWindowPosX_ = x;
      origWindowPosY_ = y;
    }
    platform::Monitor m = currentMonitor();
    if (!m) return;
    platform::VideoMode mode = platform::CurrentVideoMode(m);
    window_->SetMonitor(m, 0, 0, mode.Width, mode.Height, mode.RefreshRate);
    forgetWindowMonitor();
    if (graphicsDriver_->NeedsWindowContext()) {
      platform::PollEvents();
      swapBuffers();
    }
    return;
  }
  // The widening stays local: the caller records the width it passed in.
  const int64_t w = std::max(width, minimumWindowWidth());
  const int64_t h = height;
  if (window_->FullscreenMonitor()) {
    const double s = deviceScaleFactor(currentMonitor());
    window_->SetMonitor({}, 0, 0, toInt(s * static_cast<double>(w)), toInt(s * static_cast<double>(h)), 0);
    forgetWindowMonitor();
    if (graphicsDriver_->NeedsWindowContext()) {
      platform::PollEvents();
      swapBuffers();
    }
  }
  // Restored before the scale is read for the final size, because this position may lie on a
  // monitor with another scale. Clearing both values lets the next switch to fullscreen save
  // afresh.
  if (origWindowPosX_ != InvalidPos && origWindowPosY_ != InvalidPos) {
    window_->SetPosition(static_cast<int>(origWindowPosX_), static_cast<int>(origWindowPosY_));
    forgetWindowMonitor();
    origWindowPosX_ = InvalidPos;
    origWindowPosY_ = InvalidPos;
  }
  auto [oldW, oldH] = window_->Size();
  const double s = deviceScaleFactor(currentMonitor());
  const int newW = toInt(s * static_cast<double>(w));
  const int newH = toInt(s * static_cast<double>(h));
  if (oldW == newW && oldH == newH) return;
  // The size is set inside the wait, so framebufferSizeSeen_ is already in place when the size
  // callback comes.
  waitForFramebufferSize(newW, newH, [&] {
    window_->SetSize(newW, newH);
    forgetWindowMonitor();
  });
}

// Returns the outside size in DIP without rounding, after bringing the window in line with the
// recorded size. Fullscreen uses the video mode: 1920 x 1080 at scale 1.5 gives 1280 x 720.
// Without a monitor it is 0 x 0.
std::pair<double, double> UserInterface::updateSize() {
  setWindowSizeInDIP(windowWidthInDIP_, windowHeightInDIP_, isFullscreen());
  if (isFullscreen()) {
    platform::Monitor m = currentMonitor();
    if (!m) return {0, 0};
    const double s = deviceScaleFactor(m);
    platform::VideoMode mode = platform::CurrentVideoMode(m);
    return {mode.Width / s, mode.Height / s};
  }
  // A minimized window is not asked for its size; the recorded one stands in.
  if (window_->Iconified()) return {static_cast<double>(windowWidthInDIP_), static_cast<double>(windowHeightInDIP_)};
  auto [w, h] = window_->Size();
  const double s = deviceScaleFactor(currentMonitor());
  return {w / s, h / s};
}

void UserInterface::setWindowPositionInDIP(int64_t x, int64_t y, platform::Monitor monitor) {
  SizeCallbackSuppressor suppress(*this);
  auto [mx, my] = platform::MonitorPosition(monitor);
  const double s = deviceScaleFactor(monitor);
  // The monitor's origin is already in device pixels, so only the offset is scaled: x = 100 at
  // scale 1.5 on a monitor starting at 1920 gives 2070.
  auto [px, py] = adjustWindowPosition(mx + static_cast<int64_t>(static_cast<double>(x) * s),
                                       my + static_cast<int64_t>(static_cast<double>(y) * s), monitor);
  // A fullscreen window is not moved; the position is kept for the return to a normal window.
  if (isFullscreen()) {
    origWindowPosX_ = px;
    origWindowPosY_ = py;
  } else {
    window_->SetPosition(static_cast<int>(px), static_cast<int>(py));
    forgetWindowMonitor();
  }
}

// Keeps the window from starting left of the monitor or with its caption above the top edge. With
// a caption of 30 pixels on a monitor at y = 0, a y of 10 becomes 30. The right and bottom edges
// are not checked.
std::pair<int64_t, int64_t> UserInterface::adjustWindowPosition(int64_t x, int64_t y, platform::Monitor monitor) {
  auto [mx, my] = platform::MonitorPosition(monitor);
  base::Result<int> t = platform::CaptionHeight();
  if (!t) base::Fatal(t.error().Message());
  return {std::max<int64_t>(x, mx), std::max<int64_t>(y, my + *t)};
}

void UserInterface::setWindowResizingMode(WindowResizingMode mode) {
  {
    std::lock_guard lock(m_);
    if (mode == windowResizingMode_) return;
  }
  SizeCallbackSuppressor suppress(*this);
  {
    // m_ is released again before the window call. It is not recursive, and onClose takes it too.
    std::lock_guard lock(m_);
    windowResizingMode_ = mode;
  }
  window_->SetResizable(mode == WindowResizingModeEnabled);
}

void UserInterface::setWindowTitle(const std::string& title) {
  SizeCallbackSuppressor suppress(*this);
  window_->SetTitle(title);
}

void UserInterface::setWindowClassName(const std::string& name) { window_->SetClassName(name); }

// The public functions.

void UserInterface::SetWindowSize(int64_t width, int64_t height) {
  if (width <= 0 || height <= 0) base::Fatal("veskel: width and height must be positive");
  if (!IsRunning()) {
    std::lock_guard lock(m_);
    initWindowWidthInDIP_ = width;
    initWindowHeightInDIP_ = height;
    return;
  }
  // Capturing by reference works because onMain returns only after the work is done.
  onMain([&] { setWindowSizeInDIP(width, height, isFullscreen()); });
}

std::pair<int64_t, int64_t> UserInterface::WindowSize() {
  if (!IsRunning()) {
    int64_t w, h;
    {
      std::lock_guard lock(m_);
      w = initWindowWidthInDIP_;
      h = initWindowHeightInDIP_;
    }
    // Called after the lock's block has ended, because it takes m_ itself.
    return adjustWindowSizeBasedOnSizeLimitsInDIP(w, h);
  }
  std::pair<int64_t, int64_t> size;
  onMain([&] { size = {windowWidthInDIP_, windowHeightInDIP_}; });
  return size;
}

void UserInterface::SetWindowSizeLimits(int64_t minWidth, int64_t minHeight, int64_t maxWidth, int64_t maxHeight) {
  bool changed;
  {
    std::lock_guard lock(m_);
    changed = minWindowWidthInDIP_ != minWidth || minWindowHeightInDIP_ != minHeight ||
              maxWindowWidthInDIP_ != maxWidth || maxWindowHeightInDIP_ != maxHeight;
    minWindowWidthInDIP_ = minWidth;
    minWindowHeightInDIP_ = minHeight;
    maxWindowWidthInDIP_ = maxWidth;
    maxWindowHeightInDIP_ = maxHeight;
  }
  // Posted without holding m_, as updateWindowSizeLimits reads the limits under the same lock on
  // the main thread. The window's recorded size is fitted to the new limits the next time it
  // passes through setWindowSizeInDIP.
  if (changed && IsRunning()) onMain([&] { updateWindowSizeLimits(); });
}

UserInterface::SizeLimits UserInterface::WindowSizeLimits() {
  std::lock_guard lock(m_);
  return {minWindowWidthInDIP_, minWindowHeightInDIP_, maxWindowWidthInDIP_, maxWindowHeightInDIP_};
}

void UserInterface::SetWindowResizingMode(WindowResizingMode mode) {
  if (!IsRunning()) {
    std::lock_guard lock(m_);
    windowResizingMode_ = mode;
    return;
  }
  onMain([&] { setWindowResizingMode(mode); });
}

WindowResizingMode UserInterface::WindowResizingModeValue() {
  std::lock_guard lock(m_);
  return windowResizingMode_;
}

void UserInterface::SetWindowTitle(const std::string& title) {
  {
    std::lock_guard lock(m_);
    title_ = title;
  }
  if (IsRunning()) onMain([&] { setWindowTitle(title); });
}

void UserInterface::SetWindowClassName(const std::string& name) {
  {
    std::lock_guard lock(m_);
    className_ = name;
  }
  if (IsRunning()) onMain([&] { setWindowClassName(name); });
}

void UserInterface::SetWindowIcon(std::vector<IconSource> icons) {
  std::lock_guard lock(m_);
  iconImages_ = std::move(icons);
}

bool UserInterface::IsFullscreen() {
  if (!IsRunning()) {
    std::lock_guard lock(m_);
    return initFullscreen_;
  }
  bool fullscreen = false;
  onMain([&] { fullscreen = isFullscreen(); });
  return fullscreen;
}

void UserInterface::SetFullscreen(bool fullscreen) {
  if (!IsRunning()) {
    std::lock_guard lock(m_);
    initFullscreen_ = fullscreen;
    return;
  }
  onMain([&] {
    // Passes the recorded DIP size along, so that leaving fullscreen returns to the size the
    // window had before.
    if (fullscreen != isFullscreen()) setWindowSizeInDIP(windowWidthInDIP_, windowHeightInDIP_, fullscreen);
  });
}

void UserInterface::SetCursorMode(CursorMode mode) {
  if (!IsRunning()) {
    std::lock_guard lock(m_);
    initCursorMode_ = mode;
    return;
  }
  onMain([&] { window_->SetCursorMode(glfwCursorMode(mode)); });
}

CursorMode UserInterface::CursorModeValue() {
  std::lock_guard lock(m_);
  return initCursorMode_;
}

void UserInterface::SetCursorShape(CursorShape shape) {
  if (shape < CursorShapeDefault || shape > CursorShapeNSResize) {
    base::Fatalf("ui: invalid CursorShape: %d", static_cast<int>(shape));
  }
  {
    std::lock_guard lock(m_);
    cursorShape_ = shape;
  }
  if (IsRunning()) onMain([&] { window_->SetCursor(systemCursor(shape)); });
}

CursorShape UserInterface::CursorShapeValue() {
  std::lock_guard lock(m_);
  return cursorShape_;
}

platform::SystemCursor UserInterface::systemCursor(CursorShape shape) {
  if (shape == CursorShapeDefault) return {};
  // The list has no entry for the default arrow, so shape 1 is at index 0. at() throws if the
  // cursors have not been made.
  return glfwSystemCursors_.at(static_cast<size_t>(shape) - 1);
}

bool UserInterface::IsScreenTransparent() {
  if (!IsRunning()) {
    std::lock_guard lock(m_);
    return initScreenTransparent_;
  }
  bool transparent = false;
  onMain([&] { transparent = window_->TransparentFramebuffer(); });
  return transparent;
}

std::pair<int64_t, int64_t> UserInterface::ScreenSizeInFullscreen() {
  if (!IsRunning()) {
    // Before the run the size comes from the initial monitor, which initialize() looks up.
    initialize();
    return {initFullscreenWidthInDIP_, initFullscreenHeightInDIP_};
  }
  std::pair<int64_t, int64_t> size;
  onMain([&] {
    platform::Monitor m = currentMonitor();
    if (!m) {
      size = {0, 0};
      return;
    }
    const double s = deviceScaleFactor(m);
    platform::VideoMode mode = platform::CurrentVideoMode(m);
    size = {static_cast<int64_t>(mode.Width / s), static_cast<int64_t>(mode.Height / s)};
  });
  return size;
}

void UserInterface::SetWindowPosition(int64_t x, int64_t y) {
  if (!IsRunning()) {
    std::lock_guard lock(m_);
    initWindowPositionXInDIP_ = x;
    initWindowPositionYInDIP_ = y;
    return;
  }
  onMain([&] { setWindowPositionInDIP(x, y, currentMonitor()); });
}

std::pair<int64_t, int64_t> UserInterface::WindowPosition() {
  if (!IsRunning()) {
    std::lock_guard lock(m_);
    // One missing coordinate makes the whole position count as not set.
    if (initWindowPositionXInDIP_ == InvalidPos || initWindowPositionYInDIP_ == InvalidPos) {
      return {InvalidPos, InvalidPos};
    }
    return {initWindowPositionXInDIP_, initWindowPositionYInDIP_};
  }
  std::pair<int64_t, int64_t> pos;
  onMain([&] {
    platform::Monitor m = currentMonitor();
    auto [mx, my] = m ? platform::MonitorPosition(m) : std::pair{0, 0};
    const double s = deviceScaleFactor(m);
    // In fullscreen the saved normal position is reported, not the window's place at the monitor's
    // origin.
    auto [x, y] = isFullscreen() && origWindowPosX_ != InvalidPos
                      ? std::pair<int64_t, int64_t>{origWindowPosX_, origWindowPosY_}
                      : std::pair<int64_t, int64_t>(window_->Position());
    // The reverse of setWindowPositionInDIP, truncated once more, so a value may come back one
    // lower: x = 101 at scale 1.5 is placed at 151 pixels and read as 100.
    pos = {static_cast<int64_t>(static_cast<double>(x - mx) / s), static_cast<int64_t>(static_cast<double>(y - my) / s)};
  });
  return pos;
}

void UserInterface::InitializeWindowPositionIfNeeded(int64_t width, int64_t height, bool positionSetExplicitly) {
  if (positionSetExplicitly) return;
  auto [sw, sh] = ScreenSizeInFullscreen();
  // A 640 x 480 window on a 1280 x 720 screen goes to (320, 80).
  SetWindowPosition((sw - width) / 2, (sh - height) / 3);
}

}  // namespace veskel::ui
