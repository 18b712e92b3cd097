#include "veskel/internal/platform/window.h"

#include <GLFW/glfw3.h>

#include <mutex>

#include "base/format.h"
#include "veskel/internal/platform/native.h"

namespace veskel::platform {
namespace {

std::mutex errorMutex;
std::string lastError;

void recordError(int code, const char* description) {
  std::lock_guard lock(errorMutex);
  lastError = base::Sprintf("%d: %s", code, description);
}

std::string takeError() {
  std::lock_guard lock(errorMutex);
  return std::exchange(lastError, "");
}

void onKey(GLFWwindow* window, int key, int, int action, int) {
  if (key == GLFW_KEY_ESCAPE && action == GLFW_PRESS) glfwSetWindowShouldClose(window, GLFW_TRUE);
}

}  // namespace

// GLFW stays initialised for the life of the program: under Wine,
// glfwTerminate unloads xinput1_4.dll while a thread of that library still
// runs, which crashes the process as it exits.
base::Result<std::unique_ptr<Window>> Window::New(const WindowOptions& options) {
  glfwSetErrorCallback(recordError);
  if (glfwInit() != GLFW_TRUE) return base::Fail("platform: glfwInit: %s", takeError());
  glfwDefaultWindowHints();
  glfwWindowHint(GLFW_VISIBLE, options.Visible ? GLFW_TRUE : GLFW_FALSE);
  glfwWindowHint(GLFW_DECORATED, options.Decorated ? GLFW_TRUE : GLFW_FALSE);
  glfwWindowHint(GLFW_RESIZABLE, options.Resizable ? GLFW_TRUE : GLFW_FALSE);
  glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_API);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 1);
  glfwWindowHint(GLFW_ALPHA_BITS, 8);
  glfwWindowHint(GLFW_STENCIL_BITS, 8);
  GLFWwindow* window = glfwCreateWindow(options.Width, options.Height, options.Title.c_str(), nullptr, nullptr);
  if (window == nullptr) return base::Fail("platform: glfwCreateWindow: %s", takeError());
  if (options.CloseOnEscape) glfwSetKeyCallback(window, onKey);
  glfwMakeContextCurrent(window);
  auto native = std::make_unique<Native>();
  native->window = window;
  return std::unique_ptr<Window>(new Window(std::move(native)));
}

Window::Window(std::unique_ptr<Native> native) : native_(std::move(native)) {}

Window::~Window() {
  if (glfwGetCurrentContext() == native_->window) glfwMakeContextCurrent(nullptr);
  glfwDestroyWindow(native_->window);
}

GLProc Window::ProcAddress(const char* name) { return glfwGetProcAddress(name); }

void Window::PollEvents() { glfwPollEvents(); }

void Window::MakeContextCurrent() { glfwMakeContextCurrent(native_->window); }

void Window::SetSwapInterval(int interval) { glfwSwapInterval(interval); }

void Window::SwapBuffers() { glfwSwapBuffers(native_->window); }

bool Window::ShouldClose() const { return glfwWindowShouldClose(native_->window) == GLFW_TRUE; }

std::pair<int, int> Window::FramebufferSize() const {
  int width = 0;
  int height = 0;
  glfwGetFramebufferSize(native_->window, &width, &height);
  return {width, height};
}

}  // namespace veskel::platform
