// Engine demo: opens a 1280x720 window titled "Veskel" and clears it to a
// slowly changing colour at 60 frames per second until the window is closed
// or Escape is pressed. "--frames N" exits after N frames.
#include <GLFW/glfw3.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

constexpr int kFramesPerSecond = 60;

// The frame limit of "--frames N"; no value means run until closed; an
// invalid command line yields -1.
long long parseFrames(int argc, char** argv) {
  long long frames = 0;
  for (int i = 1; i < argc; i++) {
    if (std::strcmp(argv[i], "--frames") != 0 || i + 1 >= argc) {
      return -1;
    }
    const char* text = argv[++i];
    const char* end = text + std::strlen(text);
    auto [ptr, ec] = std::from_chars(text, end, frames);
    if (ec != std::errc() || ptr != end || frames <= 0) {
      return -1;
    }
  }
  return frames;
}

void onKey(GLFWwindow* window, int key, int, int action, int) {
  if (key == GLFW_KEY_ESCAPE && action == GLFW_PRESS) {
    glfwSetWindowShouldClose(window, GLFW_TRUE);
  }
}

void onError(int code, const char* description) {
  std::fprintf(stderr, "player: GLFW error %d: %s\n", code, description);
}

}  // namespace

int main(int argc, char** argv) {
  long long maxFrames = parseFrames(argc, argv);
  if (maxFrames < 0) {
    std::fprintf(stderr, "usage: player [--frames N]\n");
    return 2;
  }

  glfwSetErrorCallback(onError);
  if (!glfwInit()) {
    return 1;
  }
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 1);
  GLFWwindow* window = glfwCreateWindow(1280, 720, "Veskel", nullptr, nullptr);
  if (window == nullptr) {
    glfwTerminate();
    return 1;
  }
  glfwSetKeyCallback(window, onKey);
  glfwMakeContextCurrent(window);
  glfwSwapInterval(1);

  // Vsync paces the loop where the display has it; the deadline keeps 60
  // frames per second where swapping does not wait.
  using clock = std::chrono::steady_clock;
  const auto frameTime = std::chrono::duration_cast<clock::duration>(std::chrono::seconds(1)) / kFramesPerSecond;
  auto deadline = clock::now();
  for (long long frame = 0; !glfwWindowShouldClose(window) && (maxFrames == 0 || frame < maxFrames); frame++) {
    double t = static_cast<double>(frame) / kFramesPerSecond;
    glClearColor(static_cast<float>(0.5 + 0.5 * std::sin(t * 0.7)), static_cast<float>(0.5 + 0.5 * std::sin(t * 0.5 + 2.0)),
                 static_cast<float>(0.5 + 0.5 * std::sin(t * 0.3 + 4.0)), 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glfwSwapBuffers(window);
    glfwPollEvents();
    // A late frame moves the schedule instead of being caught up on.
    deadline = std::max(deadline + frameTime, clock::now() - frameTime);
    std::this_thread::sleep_until(deadline);
  }

  glfwDestroyWindow(window);
  glfwTerminate();
  return 0;
}
