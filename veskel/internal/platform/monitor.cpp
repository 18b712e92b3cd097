/*
 * Turns GLFW's monitor queries into plain values and passes connection changes to one stored
 * function. A Monitor carries GLFW's own pointer, so it is usable only until that monitor is
 * disconnected or GLFW terminates. A GLFW error found by CheckError stops the program instead of
 * returning a half-filled answer.
 */
#include "veskel/internal/platform/monitor.h"

#include <GLFW/glfw3.h>

#include "veskel/internal/platform/native.h"

namespace veskel::platform {
namespace {

std::function<void()> monitorCallback;

void onMonitor(GLFWmonitor*, int) {
  Guarded([] {
    if (monitorCallback) monitorCallback();
  });
}

GLFWmonitor* glfwMonitor(Monitor m) { return static_cast<GLFWmonitor*>(m.Handle); }

}  // namespace

std::vector<Monitor> Monitors() {
  int n = 0;
  GLFWmonitor** monitors = glfwGetMonitors(&n);
  CheckError("glfwGetMonitors");
  std::vector<Monitor> out;
  for (int i = 0; i < n; ++i) out.push_back(Monitor{monitors[i]});
  return out;
}

Monitor PrimaryMonitor() { return Monitor{glfwGetPrimaryMonitor()}; }

std::pair<int, int> MonitorPosition(Monitor monitor) {
  int x = 0;
  int y = 0;
  glfwGetMonitorPos(glfwMonitor(monitor), &x, &y);
  CheckError("glfwGetMonitorPos");
  return {x, y};
}

VideoMode CurrentVideoMode(Monitor monitor) {
  const GLFWvidmode* mode = glfwGetVideoMode(glfwMonitor(monitor));
  CheckError("glfwGetVideoMode");
  // A recorded error has already stopped the program above; a null mode without one becomes 0 by 0
  // at 0 Hz.
  if (mode == nullptr) return {};
  return {mode->width, mode->height, mode->refreshRate};
}

float ContentScale(Monitor monitor) {
  float x = 0;
  float y = 0;
  glfwGetMonitorContentScale(glfwMonitor(monitor), &x, &y);
  CheckError("glfwGetMonitorContentScale");
  return x;
}

void SetMonitorCallback(std::function<void()> f) {
  monitorCallback = std::move(f);
  // An empty function, as Terminate passes, unregisters the handler.
  glfwSetMonitorCallback(monitorCallback ? onMonitor : nullptr);
}

}  // namespace veskel::platform
