// Test support: a real window, shown on the test's X display, that tests
// drive with xdotool (keys, typing, mouse moves, clicks and wheel) while
// a minimal loop of their own polls it into an Input record. Under Wine the
// same xdotool reaches Wine's window through the X server.
//
//   XdotoolWindow w;                       // in a fixture's SetUp
//   w.Xdotool("key --clearmodifiers a");
//   ASSERT_TRUE(w.PollUntil([&] { return input.IsKeyPressed(0); }));
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "base/error.h"
#include "veskel/internal/input/host_process.h"
#include "veskel/internal/input/input.h"
#include "veskel/internal/platform/window.h"

namespace veskel::input {

class XdotoolWindow {
 public:
  static constexpr int Width = 320;
  static constexpr int Height = 240;

  // Opens the window, finds it with xdotool and gives it the focus.
  static base::Result<std::unique_ptr<XdotoolWindow>> New();

  // Gives the window the keyboard focus and runs xdotool with `args`; false
  // when it fails. The focus is taken again each time: a window that
  // another program shows on the same display takes it. When the window
  // has lost the focus by the command's end, the events may have gone to
  // another window: the focus is taken again and the command sent again.
  bool Xdotool(const std::string& args) const;
  // `args` with "%w" replaced by the window's X id.
  bool XdotoolOnWindow(const std::string& args) const;
  // Gives the window the focus and runs xdotool with `args` while polling
  // `input` until `done` holds (again when the window lost the focus
  // meanwhile); false if xdotool fails or `done` never holds. For typing
  // characters that the keyboard lacks: xdotool maps a spare key to them only
  // for the moment of the key press, so the window must handle the press in
  // time.
  bool XdotoolWhilePolling(const std::string& args, Input& input, const std::function<bool()>& done);

  // One frame's input poll: events, then `input`'s poll with `placement`.
  void Poll(Input& input, const ScreenPlacement& placement = {.Scale = 1});
  // Polls until `done` holds, for at most half a minute; false if it never
  // did.
  bool PollUntil(Input& input, const std::function<bool()>& done, const ScreenPlacement& placement = {.Scale = 1});

  platform::Window& Window() { return *window_; }
  // The window's X id, as xdotool names it.
  const std::string& ID() const { return id_; }

 private:
  XdotoolWindow(std::unique_ptr<platform::Window> window, std::string id);
  // Gives the window the keyboard focus and waits until it has it; false if
  // it never gets it.
  bool focus() const;
  // Whether the X server's keyboard focus is on the window now.
  bool holdsFocus() const;

  std::unique_ptr<platform::Window> window_;
  std::string id_;
};

// A window of another program (xlogo) on the test's display, shown beside
// the test's window, for tests of a focus that another program took. It
// never takes the focus itself. The program ends with this object.
class OtherProgramWindow {
 public:
  static base::Result<std::unique_ptr<OtherProgramWindow>> New();
  ~OtherProgramWindow();

  // The window's X id, as xdotool names it.
  const std::string& ID() const { return id_; }

 private:
  OtherProgramWindow(std::unique_ptr<HostProcess> process, std::string id);

  std::unique_ptr<HostProcess> process_;
  std::string id_;
};

// Starts xdotool with `args`; null when it cannot start.
std::unique_ptr<HostProcess> StartXdotool(const std::string& args);

}  // namespace veskel::input
