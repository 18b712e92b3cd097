#include "veskel/internal/input/xdotool_window.h"

#include <chrono>
#include <thread>

#include "base/format.h"
#include "veskel/internal/input/host_process.h"

namespace veskel::input {
namespace {

// The bound of the waits below, 10 ms apart: each ends as soon as what it
// waits for happens, so the bound matters only when that never happens. A
// busy machine (Wine on two processors under load) takes seconds for what
// takes milliseconds on an idle one.
constexpr int PollTries = 3000;
// The tries after which the window asks for the focus itself.
constexpr int AskAfterTries = 100;
// How often a command is sent again after another window took the focus
// while it ran.
constexpr int SendTries = 3;

// The first line that xdotool prints for `args`.
base::Result<std::string> firstLine(const std::string& args) {
  auto process = StartXdotool(args);
  if (process == nullptr) return base::Fail("input: xdotool %s does not start", args);
  std::string line;
  if (!process->Wait(&line)) return base::Fail("input: xdotool %s failed: %q", args, line);
  return line;
}

// The X id of the first window that xdotool's search with `options` finds,
// once there is one, for at most a minute. A search also fails at an X
// error, when a window of another program goes away while it looks at it.
base::Result<std::string> findWindow(const std::string& options) {
  const std::string search = "search --limit 1 " + options;
  auto id = firstLine(search);
  for (int attempt = 1; attempt < 600 && (!id || id->empty()); attempt++) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    id = firstLine(search);
  }
  if (id && id->empty()) return base::Fail("input: xdotool %s found nothing", search);
  return id;
}

}  // namespace

base::Result<std::unique_ptr<XdotoolWindow>> XdotoolWindow::New() {
  static int serial = 0;
  const std::string title = base::Sprintf("veskel-input-test-%d", ++serial);
  auto window = platform::Window::New(
      {.Width = Width, .Height = Height, .Title = title, .Visible = true, .Decorated = false, .Resizable = false});
  if (!window) return base::Fail("input: opening the test window: %w", window.error());
  platform::Window::PollEvents();
  auto id = findWindow(base::Sprintf("--name ^%s$", title));
  if (!id) return base::Fail("input: finding the test window: %w", id.error());
  auto w = std::unique_ptr<XdotoolWindow>(new XdotoolWindow(std::move(*window), *id));
  // No window manager runs on the test display: the test places the window
  // itself, and gives it the input focus before each command. A move needs
  // no focus: under Wine a new window may take it only seconds later.
  auto move = StartXdotool(base::Sprintf("windowmove %s 0 0", *id));
  if (move == nullptr || !move->Wait()) return base::Fail("input: xdotool cannot place window %s", *id);
  platform::Window::PollEvents();
  return w;
}

XdotoolWindow::XdotoolWindow(std::unique_ptr<platform::Window> window, std::string id)
    : window_(std::move(window)), id_(std::move(id)) {}

bool XdotoolWindow::focus() const {
  auto process = StartXdotool(base::Sprintf("windowfocus --sync %s", id_));
  if (process == nullptr || !process->Wait()) return false;
  // The X server has moved the focus. The window's own record follows once
  // it has handled the focus events, so they are handled before it is
  // asked: a focus that another window took and windowfocus gave back left
  // the record saying "focused" with the events still queued.
  for (int i = 0; i < PollTries; i++) {
    platform::Window::PollEvents();
    if (window_->Focused()) return true;
    // Under Wine a window becomes the active one only once Wine has handled
    // the focus events, and keys sent to a window that is not active go
    // nowhere. Wine does not always make it active for a focus moved from
    // outside (not once another of its windows took the focus), so after a
    // while the window asks for the focus itself.
    if (i == AskAfterTries) window_->Focus();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

bool XdotoolWindow::holdsFocus() const {
  auto focused = firstLine("getwindowfocus -f");
  return focused && *focused == id_;
}

bool XdotoolWindow::Xdotool(const std::string& args) const {
  // The window has the focus before the command and still has it after:
  // its events went to the window. A window that took the focus meanwhile
  // may have had them, so they are sent again.
  for (int attempt = 0; attempt < SendTries; attempt++) {
    if (!focus()) continue;
    auto process = StartXdotool(args);
    if (process == nullptr || !process->Wait()) return false;
    if (holdsFocus()) return true;
  }
  return false;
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
  for (int attempt = 0; attempt < SendTries; attempt++) {
    if (!focus()) continue;
    auto process = StartXdotool(args);
    if (process == nullptr) return false;
    const bool held = PollUntil(input, done);
    if (!process->Wait()) return false;
    if (held) return true;
    // Not what was waited for, with the focus kept: the window did get the
    // events.
    if (holdsFocus()) return false;
  }
  return false;
}

void XdotoolWindow::Poll(Input& input, const ScreenPlacement& placement) {
  platform::Window::PollEvents();
  input.Poll(*window_, placement);
}

bool XdotoolWindow::PollUntil(Input& input, const std::function<bool()>& done, const ScreenPlacement& placement) {
  // The X server has taken xdotool's events when xdotool returns; they
  // reach this client shortly after.
  for (int i = 0; i < PollTries; i++) {
    Poll(input, placement);
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

std::unique_ptr<HostProcess> StartXdotool(const std::string& args) { return HostProcess::Start("xdotool " + args); }

base::Result<std::unique_ptr<OtherProgramWindow>> OtherProgramWindow::New() {
  static int serial = 0;
  const std::string title = base::Sprintf("veskel-input-other-%d", ++serial);
  // Beside the test's window, not over it. Ended by the test at the latest
  // after two minutes, should the test itself end without closing it.
  auto process = HostProcess::Start(base::Sprintf("timeout 120 xlogo -title %s -geometry 64x64+400+0", title));
  if (process == nullptr) return base::Fail("input: xlogo does not start");
  auto id = findWindow(base::Sprintf("--onlyvisible --name ^%s$", title));
  if (!id) return base::Fail("input: finding xlogo's window: %w", id.error());
  return std::unique_ptr<OtherProgramWindow>(new OtherProgramWindow(std::move(process), std::move(*id)));
}

OtherProgramWindow::OtherProgramWindow(std::unique_ptr<HostProcess> process, std::string id)
    : process_(std::move(process)), id_(std::move(id)) {}

OtherProgramWindow::~OtherProgramWindow() {
  // Ends the program through the X server: it exits once its connection is
  // closed.
  auto kill = StartXdotool("windowkill " + id_);
  if (kill != nullptr) kill->Wait();
}

}  // namespace veskel::input
