#include "veskel/demo.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "veskel/internal/graphicsdriver/opengl/functions.h"
#include "veskel/internal/platform/window.h"

namespace veskel {

constexpr int kFramesPerSecond = 60;

base::Result<> RunDemo(int64_t frames) {
  base::Result<std::unique_ptr<platform::Window>> opened =
      platform::Window::New({.Width = 1280, .Height = 720, .Title = "Veskel", .CloseOnEscape = true});
  if (!opened) return base::Fail("veskel: the demo window: %w", opened.error());
  platform::Window& window = **opened;
  window.SetSwapInterval(1);
  const auto clearColor = reinterpret_cast<decltype(&glClearColor)>(platform::Window::ProcAddress("glClearColor"));
  const auto clear = reinterpret_cast<decltype(&glClear)>(platform::Window::ProcAddress("glClear"));
  if (clearColor == nullptr || clear == nullptr) return base::Fail("veskel: the demo window has no glClear");

  // Vsync paces the loop where the display has it; the deadline keeps 60
  // frames per second where swapping does not wait.
  using clock = std::chrono::steady_clock;
  const auto frameTime = std::chrono::duration_cast<clock::duration>(std::chrono::seconds(1)) / kFramesPerSecond;
  auto deadline = clock::now();
  for (int64_t frame = 0; !window.ShouldClose() && (frames == 0 || frame < frames); frame++) {
    const double t = static_cast<double>(frame) / kFramesPerSecond;
    clearColor(static_cast<float>(0.5 + 0.5 * std::sin(t * 0.7)), static_cast<float>(0.5 + 0.5 * std::sin(t * 0.5 + 2.0)),
               static_cast<float>(0.5 + 0.5 * std::sin(t * 0.3 + 4.0)), 1.0f);
    clear(GL_COLOR_BUFFER_BIT);
    window.SwapBuffers();
    platform::Window::PollEvents();
    // A late frame moves the schedule instead of being caught up on.
    deadline = std::max(deadline + frameTime, clock::now() - frameTime);
    std::this_thread::sleep_until(deadline);
  }
  return {};
}

}  // namespace veskel
