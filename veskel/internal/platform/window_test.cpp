#include "veskel/internal/platform/window.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>
#include <thread>

#include "base/child_run.h"
#include "base/fatal.h"
#include "base/testing.h"

#include "veskel/internal/platform/glfixture.h"
#include "veskel/internal/platform/testing.h"

namespace veskel::platform {
namespace {

using WindowTest = GLFixture;

TEST_F(WindowTest, ResolvesEntryPointsOfTheCurrentContext) {
  // Past OpenGL 1.1 and from the framebuffer-object extension, as the
  // OpenGL driver asks for them.
  for (const char* name : {"glCreateProgram", "glBindFramebufferEXT", "glGenBuffers"}) {
    EXPECT_NE(Window::ProcAddress(name), nullptr) << name;
  }
  // The entry point works in this context.
  auto getIntegerv = reinterpret_cast<decltype(&glGetIntegerv)>(Window::ProcAddress("glGetIntegerv"));
  GLint viewport[4] = {};
  getIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], kWidth);
  EXPECT_EQ(viewport[3], kHeight);
}

TEST_F(WindowTest, ASecondWindowTakesTheContextAndGivesItBack) {
  // Undecorated: Windows keeps decorated windows wider than this.
  base::Result<std::unique_ptr<Window>> other =
      Window::New({.Width = 32, .Height = 16, .Visible = false, .Decorated = false});
  ASSERT_TRUE(other) << other.error().Message();
  EXPECT_EQ((*other)->FramebufferSize(), (std::pair<int, int>{32, 16}));
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 32);  // the new window's context is current
  EXPECT_FALSE((*other)->ShouldClose());
  other->reset();
  window_->MakeContextCurrent();
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], kWidth);
}

TEST_F(WindowTest, AFaultInACallbackComesOutOfEventProcessing) {
  base::Result<std::unique_ptr<Window>> other =
      Window::New({.Width = 32, .Height = 16, .Visible = false, .Decorated = false});
  ASSERT_TRUE(other) << other.error().Message();
  int calls = 0;
  (*other)->SetSizeCallback([&](int width, int) {
    ++calls;
    base::Fatalf("platform test: size %d", width);
  });
  // The size event arrives during one of the next event passes (or inside
  // SetSize where the system reports it at once); the fault leaves there,
  // on this thread, and only once.
  std::string message = base::PanicMessage([&] {
    (*other)->SetSize(40, 16);
    for (int i = 0; i < 400; ++i) {
      PollEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  EXPECT_EQ(message, "platform test: size 40");
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(base::PanicMessage([] { PollEvents(); }), "(no panic)");
  other->reset();
  window_->MakeContextCurrent();
}

// Each standard cursor shows over the window in place of the default
// arrow, each its own, and none brings the arrow back.
TEST_F(WindowTest, StandardCursorsShowOverTheWindow) {
  base::Result<std::unique_ptr<Window>> shown = Window::New({.Width = 64, .Height = 64, .OpenGL = false});
  ASSERT_TRUE(shown) << shown.error().Message();
  Window& w = **shown;
  std::optional<std::vector<uint64_t>> arrow;
  for (int i = 0; i < 200 && !arrow; ++i) {
    PollEvents();
    arrow = CursorImageForTesting(w);
    if (!arrow) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(arrow) << "the system does not tell the cursor over the window";
  std::vector<std::vector<uint64_t>> seen = {*arrow};
  for (StandardCursor shape : {StandardCursor::IBeam, StandardCursor::Crosshair, StandardCursor::Hand,
                               StandardCursor::HResize, StandardCursor::VResize}) {
    base::Result<SystemCursor> cursor = NewStandardCursor(shape);
    ASSERT_TRUE(cursor) << cursor.error().Message();
    ASSERT_TRUE(*cursor);
    w.SetCursor(*cursor);
    std::optional<std::vector<uint64_t>> image = CursorImageForTesting(w);
    ASSERT_TRUE(image);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), *image), 0) << "shape " << static_cast<int>(shape);
    seen.push_back(*image);
  }
  w.SetCursor({});
  EXPECT_EQ(CursorImageForTesting(w), arrow);
  shown->reset();
  window_->MakeContextCurrent();
}

// The display's state as a refused fixture tells it: on X the clients
// connected to the test's display, counted from the kernel's sockets
// without a connection of its own: the fixture's window's, and in a
// process of its own (its own fixture) that one and this one's.
TEST_F(WindowTest, TheDisplaysStateCountsItsClients) {
  const std::string state = DisplayStateForTesting();
  if (state.empty()) GTEST_SKIP() << "the window system has no server to tell of";
  auto clients = [](const std::string& text) {
    const size_t at = text.find(" clients connected");
    if (at == std::string::npos) return -1;
    const size_t from = text.rfind(' ', at - 1) + 1;
    return std::stoi(text.substr(from, at - from));
  };
  EXPECT_GE(clients(state), 1) << state;
  EXPECT_NE(state.find("connections waiting of"), std::string::npos) << state;
  base::ExpectChildRun([&] { std::exit(clients(DisplayStateForTesting()) >= 2 ? 0 : 4); }, __FILE__, __LINE__);
}

// The class given at creation is the window's, its instance and class
// parts both, and a new one replaces it on the shown window; a window made
// without one has the window system's default. Windows keeps no such class.
TEST_F(WindowTest, TheClassGivenNamesTheWindow) {
  base::Result<std::unique_ptr<Window>> named =
      Window::New({.Width = 32, .Height = 16, .Visible = false, .Decorated = false, .ClassName = "lantern-path"});
  ASSERT_TRUE(named) << named.error().Message();
  std::optional<std::pair<std::string, std::string>> names = ClassNameForTesting(**named);
  if (!names) {
    (*named).reset();
    window_->MakeContextCurrent();
    GTEST_SKIP() << "the window system keeps no class of a window here";
  }
  EXPECT_EQ(*names, (std::pair<std::string, std::string>{"lantern-path", "lantern-path"}));
  (*named)->Show();
  (*named)->SetClassName("sample-lantern-path");
  EXPECT_EQ(ClassNameForTesting(**named), (std::pair<std::string, std::string>{"sample-lantern-path", "sample-lantern-path"}));
  named->reset();
  window_->MakeContextCurrent();
  EXPECT_NE(ClassNameForTesting(*window_), (std::pair<std::string, std::string>{"lantern-path", "lantern-path"}))
      << "the fixture's window, made without a class";
}

// The whole life of the window system in a process of its own, with the
// gamepad library loaded and used as the gamepad layer does: the process
// ends normally (under Wine, unloading XInput while its thread ran once
// faulted the exit).
TEST(WindowSystemTest, EndsCleanlyAfterGamepadQueries) {
  // A fresh process: this one has run the window system already.
  base::ExpectChildRun(
      [] {
        if (!Init()) std::exit(2);
        for (int jid = GLFW_JOYSTICK_1; jid <= GLFW_JOYSTICK_4; ++jid) (void)glfwJoystickPresent(jid);
        base::Result<std::unique_ptr<Window>> w = Window::New({.Width = 32, .Height = 16, .Visible = false});
        if (!w) std::exit(3);
        PollEvents();
        w->reset();
        Terminate();
      },
      __FILE__, __LINE__);
}

}  // namespace
}  // namespace veskel::platform
