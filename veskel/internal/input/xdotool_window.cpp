#include "veskel/internal/input/xdotool_window.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "base/format.h"

namespace veskel::input {
namespace {

// The first line that `command` prints, without its line end.
std::string firstLine(const std::string& command) {
  FILE* out = popen(command.c_str(), "r");
  if (out == nullptr) return "";
  char line[256] = {};
  std::string text = std::fgets(line, sizeof line, out) != nullptr ? line : "";
  pclose(out);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

}  // namespace

base::Result<std::unique_ptr<XdotoolWindow>> XdotoolWindow::New() {
  static int serial = 0;
  const std::string title = base::Sprintf("veskel input test %d", ++serial);
  auto window = platform::Window::New(
      {.Width = Width, .Height = Height, .Title = title, .Visible = true, .Decorated = false, .Resizable = false});
  if (!window) return base::Fail("input: opening the test window: %w", window.error());
  platform::Window::PollEvents();
  const std::string id = firstLine(base::Sprintf("xdotool search --sync --limit 1 --name '^%s$'", title));
  if (id.empty()) return base::Fail("input: xdotool finds no window named %q", title);
  auto w = std::unique_ptr<XdotoolWindow>(new XdotoolWindow(std::move(*window), id));
  // No window manager runs on the test display: the test places the window
  // and gives it the input focus itself.
  if (!w->XdotoolOnWindow("windowmove %w 0 0 windowfocus --sync %w")) {
    return base::Fail("input: xdotool cannot focus window %s", id);
  }
  platform::Window::PollEvents();
  return w;
}

XdotoolWindow::XdotoolWindow(std::unique_ptr<platform::Window> window, std::string id)
    : window_(std::move(window)), id_(std::move(id)) {}

bool XdotoolWindow::Xdotool(const std::string& args) const {
  // xdotool decodes the text it types by the locale.
  return std::system(("LC_ALL=C.UTF-8 xdotool " + args).c_str()) == 0;
}

bool XdotoolWindow::XdotoolOnWindow(const std::string& args) const {
  std::string replaced;
  for (size_t i = 0; i < args.size(); i++) {
    if (args.compare(i, 2, "%w") == 0) {
      replaced += id_;
      i++;
    } else {
      replaced += args[i];
    }
  }
  return Xdotool(replaced);
}

bool XdotoolWindow::XdotoolWhilePolling(const std::string& args, Input& input, const std::function<bool()>& done) {
  FILE* running = popen(("LC_ALL=C.UTF-8 xdotool " + args).c_str(), "r");
  if (running == nullptr) return false;
  const bool held = PollUntil(input, done);
  return pclose(running) == 0 && held;
}

void XdotoolWindow::Poll(Input& input, const ScreenPlacement& placement) {
  platform::Window::PollEvents();
  input.Poll(*window_, placement);
}

bool XdotoolWindow::PollUntil(Input& input, const std::function<bool()>& done, const ScreenPlacement& placement) {
  // The X server has taken xdotool's events when xdotool returns; they
  // reach this client shortly after.
  for (int i = 0; i < 300; i++) {
    Poll(input, placement);
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

}  // namespace veskel::input
