/*
 * Wraps GLFW's windows, its start and stop, and its event loop. Window::New starts the library if
 * needed and ties a Native record to the GLFW window through the user pointer; the static handlers
 * find that record again and call the functions stored in it. An exception from such a function is
 * held by Guarded until a call that ends in RethrowCallbackFault, such as PollEvents or SetSize,
 * throws it to the caller. GLFW's own errors take a second path: recordError stores the text, and
 * either CheckError stops the program with it or TakeError puts it into a failed result.
 */
#include "veskel/internal/platform/window.h"

#include <mutex>

#include "base/fatal.h"
#include "base/format.h"
#include "veskel/internal/platform/input.h"
#include "veskel/internal/platform/native.h"
#include "veskel/internal/platform/system.h"

namespace veskel::platform {
namespace {

// Guards lastError: GLFW calls the error handler on the thread where the error occurred, which
// need not be the main one.
std::mutex errorMutex;
std::string lastError;
// Null while no fault is pending.
std::exception_ptr callbackFault;
bool initialised = false;

void recordError(int code, const char* description) {
  std::lock_guard lock(errorMutex);
  // A later error replaces an earlier one that was not taken. The code is printed in decimal, so
  // GLFW_NOT_INITIALIZED (0x00010001) starts the text with "65537: ". The copy is needed because
  // GLFW may reuse the description after the handler returns.
  lastError = base::Sprintf("%d: %s", code, description);
}

void onKey(GLFWwindow* window, int key, int, int action, int) {
  if (NativeOf(window).closeOnEscape && key == GLFW_KEY_ESCAPE && action == GLFW_PRESS) {
    // Raises only the flag that ShouldClose reads; GLFW does not call the close handler for it, so
    // onClose does not run.
    glfwSetWindowShouldClose(window, GLFW_TRUE);
  }
}

void onSize(GLFWwindow* window, int width, int height) {
  Guarded([&] {
    if (auto& f = NativeOf(window).onSize) f(width, height);
  });
}

void onPosition(GLFWwindow* window, int x, int y) {
  Guarded([&] {
    if (auto& f = NativeOf(window).onPosition) f(x, y);
  });
}

void onFramebufferSize(GLFWwindow* window, int width, int height) {
  Guarded([&] {
    if (auto& f = NativeOf(window).onFramebufferSize) f(width, height);
  });
}

void onClose(GLFWwindow* window) {
  Guarded([&] {
    if (auto& f = NativeOf(window).onClose) f();
  });
}

int glfwBool(bool b) { return b ? GLFW_TRUE : GLFW_FALSE; }

}  // namespace

void Guarded(const std::function<void()>& f) {
  try {
    f();
  } catch (...) {
    // Later faults are dropped while one is pending, since the first is likeliest to be the cause.
    if (!callbackFault) callbackFault = std::current_exception();
  }
}

void RethrowCallbackFault() {
  // The exchange empties the slot before throwing, so a fault is delivered once and the next one
  // can be kept.
  if (callbackFault) std::rethrow_exception(std::exchange(callbackFault, nullptr));
}

std::string TakeError() {
  std::lock_guard lock(errorMutex);
  // Leaves the slot empty, so an error turned into a result here cannot stop the program at a
  // later CheckError.
  return std::exchange(lastError, "");
}

void CheckError(const char* what) {
  if (std::string err = TakeError(); !err.empty()) base::Fatalf("platform: %s: %s", what, err);
}

base::Result<> Init() {
  if (initialised) return {};
  BeforeInit();
  // GLFW allows this before glfwInit, and it must come first so that a failed glfwInit leaves its
  // text for the result below.
  glfwSetErrorCallback(recordError);
  if (glfwInit() != GLFW_TRUE) return base::Fail("platform: glfwInit: %s", TakeError());
  // Set only on success, so a call after a failure tries again.
  initialised = true;
  return {};
}

void Terminate() {
  if (!initialised) return;
  // Drops the stored function and unregisters the handler while GLFW is still running.
  SetMonitorCallback(nullptr);
  glfwTerminate();
  initialised = false;
  // Discards any leftover error so that it is not blamed on a call made after a new Init.
  TakeError();
}

base::Result<SystemCursor> NewStandardCursor(StandardCursor shape) {
  // Indexed by the value of StandardCursor, so the order here must follow that enumeration.
  static constexpr int shapes[] = {GLFW_IBEAM_CURSOR, GLFW_CROSSHAIR_CURSOR, GLFW_HAND_CURSOR, GLFW_HRESIZE_CURSOR,
                                   GLFW_VRESIZE_CURSOR};
  GLFWcursor* cursor = glfwCreateStandardCursor(shapes[static_cast<int>(shape)]);
  if (cursor == nullptr) return base::Fail("platform: glfwCreateStandardCursor: %s", TakeError());
  return SystemCursor{cursor};
}

void PollEvents() {
  glfwPollEvents();
  // The handlers ran inside the GLFW call above; this is the first point where their fault can
  // unwind through C++ frames alone.
  RethrowCallbackFault();
}

void WaitEvents() {
  // Sleeps until at least one event arrives, then handles what is queued.
  glfwWaitEvents();
  RethrowCallbackFault();
}

void WaitEventsTimeout(double seconds) {
  glfwWaitEventsTimeout(seconds);
  RethrowCallbackFault();
}

base::Result<std::unique_ptr<Window>> Window::New(const WindowOptions& options) {
  if (base::Result<> r = Init(); !r) return std::unexpected(r.error());
  // Clears an older error so that a failure below reports its own.
  TakeError();
  // GLFW keeps hints from one window to the next; the reset stops an earlier window's choices from
  // leaking into this one.
  glfwDefaultWindowHints();
  glfwWindowHint(GLFW_VISIBLE, glfwBool(options.Visible));
  glfwWindowHint(GLFW_DECORATED, glfwBool(options.Decorated));
  glfwWindowHint(GLFW_RESIZABLE, glfwBool(options.Resizable));
  glfwWindowHint(GLFW_FLOATING, glfwBool(options.Floating));
  glfwWindowHint(GLFW_FOCUS_ON_SHOW, glfwBool(options.FocusOnShow));
  glfwWindowHint(GLFW_TRANSPARENT_FRAMEBUFFER, glfwBool(options.TransparentFramebuffer));
  glfwWindowHint(GLFW_AUTO_ICONIFY, glfwBool(options.AutoIconify));
  // These hints matter only on X11 and must precede the creation of the window.
  if (!options.ClassName.empty()) {
    glfwWindowHintString(GLFW_X11_CLASS_NAME, options.ClassName.c_str());
    glfwWindowHintString(GLFW_X11_INSTANCE_NAME, options.ClassName.c_str());
  }
  // Without OpenGL the window has no context, so MakeContextCurrent and SwapBuffers on it make
  // GLFW report an error, which CheckError turns into a stop.
  if (options.OpenGL) {
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 1);
    glfwWindowHint(GLFW_ALPHA_BITS, 8);
    glfwWindowHint(GLFW_STENCIL_BITS, 8);
  } else {
    glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
  }
  GLFWwindow* window = glfwCreateWindow(options.Width, options.Height, options.Title.c_str(), nullptr, nullptr);
  if (window == nullptr) return base::Fail("platform: glfwCreateWindow: %s", TakeError());
  auto native = std::make_unique<Native>();
  native->window = window;
  native->closeOnEscape = options.CloseOnEscape;
  // The handlers dereference this pointer, so it is set before they are registered. It stays valid
  // when `native` moves into the Window, because the move transfers ownership and leaves the
  // record at its address.
  glfwSetWindowUserPointer(window, native.get());
  glfwSetKeyCallback(window, onKey);
  glfwSetWindowSizeCallback(window, onSize);
  glfwSetWindowPosCallback(window, onPosition);
  glfwSetFramebufferSizeCallback(window, onFramebufferSize);
  glfwSetWindowCloseCallback(window, onClose);
  // Current on the calling thread, so OpenGL calls can follow at once there.
  if (options.OpenGL) glfwMakeContextCurrent(window);
  return std::unique_ptr<Window>(new Window(std::move(native)));
}

Window::Window(std::unique_ptr<Native> native) : native_(std::move(native)) {}

Window::~Window() {
  // The input side is told while the handle still exists. The record outlives the whole body,
  // since native_ is freed only after it, so GLFW never holds a pointer to a dead record.
  InputDevices::WindowDestroyed(native_->window);
  if (glfwGetCurrentContext() == native_->window) glfwMakeContextCurrent(nullptr);
  glfwDestroyWindow(native_->window);
}

GLFWwindow* Window::GLFWHandle() const { return native_->window; }

// GLFW looks the name up for the context current on the calling thread, so one must be current.
GLProc Window::ProcAddress(const char* name) { return glfwGetProcAddress(name); }

// The qualifier picks the free function; without it the method would call itself.
void Window::PollEvents() { platform::PollEvents(); }

void Window::MakeContextCurrent() {
  glfwMakeContextCurrent(native_->window);
  CheckError("glfwMakeContextCurrent");
}

// Applies to the context current on the calling thread, whichever window that belongs to.
void Window::SetSwapInterval(int interval) { glfwSwapInterval(interval); }

void Window::SwapBuffers() {
  glfwSwapBuffers(native_->window);
  CheckError("glfwSwapBuffers");
}

bool Window::ShouldClose() const { return glfwWindowShouldClose(native_->window) == GLFW_TRUE; }

// Passing false cancels a pending close request. Neither value runs onClose.
void Window::SetShouldClose(bool close) { glfwSetWindowShouldClose(native_->window, glfwBool(close)); }

// In pixels, while Size is in screen coordinates; the two differ where the system scales windows.
std::pair<int, int> Window::FramebufferSize() const {
  int width = 0;
  int height = 0;
  glfwGetFramebufferSize(native_->window, &width, &height);
  return {width, height};
}

std::pair<int, int> Window::Size() const {
  int width = 0;
  int height = 0;
  glfwGetWindowSize(native_->window, &width, &height);
  CheckError("glfwGetWindowSize");
  return {width, height};
}

void Window::SetSize(int width, int height) {
  glfwSetWindowSize(native_->window, width, height);
  CheckError("glfwSetWindowSize");
  // GLFW may run the size handlers inside glfwSetWindowSize, so their fault is passed on here and
  // does not wait for the next poll.
  RethrowCallbackFault();
}

std::pair<int, int> Window::Position() const {
  int x = 0;
  int y = 0;
  glfwGetWindowPos(native_->window, &x, &y);
  CheckError("glfwGetWindowPos");
  return {x, y};
}

void Window::SetPosition(int x, int y) {
  glfwSetWindowPos(native_->window, x, y);
  CheckError("glfwSetWindowPos");
  RethrowCallbackFault();
}

void Window::SetSizeLimits(int minWidth, int minHeight, int maxWidth, int maxHeight) {
  // GLFW_DONT_CARE in a position leaves that bound open.
  glfwSetWindowSizeLimits(native_->window, minWidth, minHeight, maxWidth, maxHeight);
  CheckError("glfwSetWindowSizeLimits");
  RethrowCallbackFault();
}

// The zero Monitor means the window is not fullscreen.
Monitor Window::FullscreenMonitor() const { return Monitor{glfwGetWindowMonitor(native_->window)}; }

// A zero Monitor makes the window windowed at x, y; with a real one GLFW ignores the position and
// uses the size and refresh rate as the wanted video mode. A rate of 0 leaves the choice to GLFW.
void Window::SetMonitor(Monitor monitor, int x, int y, int width, int height, int refreshRate) {
  glfwSetWindowMonitor(native_->window, static_cast<GLFWmonitor*>(monitor.Handle), x, y, width, height,
                       refreshRate == 0 ? GLFW_DONT_CARE : refreshRate);
  CheckError("glfwSetWindowMonitor");
  RethrowCallbackFault();
}

void Window::Show() {
  glfwShowWindow(native_->window);
  CheckError("glfwShowWindow");
  RethrowCallbackFault();
}

void Window::Maximize() {
  glfwMaximizeWindow(native_->window);
  CheckError("glfwMaximizeWindow");
  RethrowCallbackFault();
}

void Window::SetTitle(const std::string& title) {
  glfwSetWindowTitle(native_->window, title.c_str());
  CheckError("glfwSetWindowTitle");
}

void Window::SetIcon(std::span<const IconImage> images) {
  std::vector<GLFWimage> glfwImages;
  for (const IconImage& image : images) {
    // GLFWimage has no const pointer, but GLFW only reads the pixels and copies them before
    // returning. It expects four bytes per pixel, so a 16x16 image needs 1024.
    glfwImages.push_back({image.Width, image.Height, const_cast<unsigned char*>(image.Pixels.data())});
  }
  // No images restores the default icon.
  glfwSetWindowIcon(native_->window, static_cast<int>(glfwImages.size()),
                    glfwImages.empty() ? nullptr : glfwImages.data());
  CheckError("glfwSetWindowIcon");
}

void Window::SetCursorMode(Cursor mode) {
  // Indexed by the value of Cursor, so the order must match it.
  static constexpr int modes[] = {GLFW_CURSOR_NORMAL, GLFW_CURSOR_HIDDEN, GLFW_CURSOR_DISABLED};
  glfwSetInputMode(native_->window, GLFW_CURSOR, modes[static_cast<int>(mode)]);
  CheckError("glfwSetInputMode");
}

void Window::SetCursor(SystemCursor cursor) {
  // A null handle brings back the default arrow.
  glfwSetCursor(native_->window, static_cast<GLFWcursor*>(cursor.Handle));
  CheckError("glfwSetCursor");
}

// Sticky state keeps a press readable until it is next polled, so a press and release between two
// polls is not lost.
void Window::SetStickyInput(bool sticky) {
  glfwSetInputMode(native_->window, GLFW_STICKY_MOUSE_BUTTONS, glfwBool(sticky));
  glfwSetInputMode(native_->window, GLFW_STICKY_KEYS, glfwBool(sticky));
  CheckError("glfwSetInputMode");
}

void Window::Focus() { glfwFocusWindow(native_->window); }

bool Window::Focused() const { return glfwGetWindowAttrib(native_->window, GLFW_FOCUSED) == GLFW_TRUE; }

bool Window::Iconified() const { return glfwGetWindowAttrib(native_->window, GLFW_ICONIFIED) == GLFW_TRUE; }

bool Window::Decorated() const { return glfwGetWindowAttrib(native_->window, GLFW_DECORATED) == GLFW_TRUE; }

bool Window::Resizable() const { return glfwGetWindowAttrib(native_->window, GLFW_RESIZABLE) == GLFW_TRUE; }

void Window::SetResizable(bool resizable) {
  glfwSetWindowAttrib(native_->window, GLFW_RESIZABLE, glfwBool(resizable));
  CheckError("glfwSetWindowAttrib");
}

bool Window::TransparentFramebuffer() const {
  return glfwGetWindowAttrib(native_->window, GLFW_TRANSPARENT_FRAMEBUFFER) == GLFW_TRUE;
}

// Only the stored function changes; the GLFW handler registered in New stays, and an empty
// function makes it do nothing. The same holds for the setters below.
void Window::SetSizeCallback(std::function<void(int, int)> f) { native_->onSize = std::move(f); }

void Window::SetPositionCallback(std::function<void(int, int)> f) { native_->onPosition = std::move(f); }

void Window::SetFramebufferSizeCallback(std::function<void(int, int)> f) {
  native_->onFramebufferSize = std::move(f);
}

void Window::SetCloseCallback(std::function<void()> f) { native_->onClose = std::move(f); }

}  // namespace veskel::platform
