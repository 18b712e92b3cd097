#include "veskel/internal/ui/graphics_library.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "veskel/internal/graphicscommand/recording_graphics.h"

namespace veskel::ui {
namespace {

// Two stand-in drivers; which one a choice returns tells the library.
graphicscommand::RecordingGraphics directXDriver;
graphicscommand::RecordingGraphics openGLDriver;

struct ChoiceCase {
  const char* env;  // null: unset
  bool directXAvailable;
  bool transparent;
  graphicsdriver::Graphics* want;
  const char* wantError;
};

TEST(GraphicsLibraryTest, ChoosesByTheEnvironmentVariable) {
  const ChoiceCase cases[] = {
      {nullptr, false, false, &openGLDriver, nullptr},
      {"", false, false, &openGLDriver, nullptr},
      {"auto", false, false, &openGLDriver, nullptr},
      {nullptr, true, false, &directXDriver, nullptr},
      {"auto", true, false, &directXDriver, nullptr},
      // A transparent window is drawn with OpenGL.
      {"auto", true, true, &openGLDriver, nullptr},
      {"opengl", true, false, &openGLDriver, nullptr},
      {"directx", true, false, &directXDriver, nullptr},
      {"directx", false, false, nullptr,
       "ui: VESKEL_GRAPHICS_LIBRARY=directx is specified but DirectX is not available."},
      {"directx", true, true, nullptr,
       "ui: VESKEL_GRAPHICS_LIBRARY=directx is specified but DirectX is not available."},
      {"metal", true, false, nullptr, "ui: VESKEL_GRAPHICS_LIBRARY=metal is specified but Metal is not available"},
      {"OpenGL", true, false, nullptr, "ui: an unsupported graphics library is specified: OpenGL"},
      {"DirectX", true, false, nullptr, "ui: an unsupported graphics library is specified: DirectX"},
      {" opengl", true, false, nullptr, "ui: an unsupported graphics library is specified:  opengl"},
  };
  for (const ChoiceCase& c : cases) {
    SCOPED_TRACE(c.env ? std::string("env ") + c.env : std::string("unset"));
    std::vector<GraphicsDriverCandidate> candidates = {
        {GraphicsLibrary::DirectX,
         [&c]() -> graphicsdriver::Graphics* { return c.directXAvailable ? &directXDriver : nullptr; }},
        {GraphicsLibrary::OpenGL, [] { return static_cast<graphicsdriver::Graphics*>(&openGLDriver); }},
    };
    base::Result<graphicsdriver::Graphics*> got =
        ChooseGraphicsDriver(GraphicsDriverGetter(candidates, c.transparent), c.env);
    if (c.wantError) {
      ASSERT_FALSE(got);
      EXPECT_EQ(got.error().Message(), c.wantError);
    } else {
      ASSERT_TRUE(got) << got.error().Message();
      EXPECT_EQ(*got, c.want);
    }
  }
}

TEST(GraphicsLibraryTest, NoDriverAtAll) {
  base::Result<graphicsdriver::Graphics*> got =
      ChooseGraphicsDriver(GraphicsDriverGetter({}, false), "opengl");
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().Message(), "ui: VESKEL_GRAPHICS_LIBRARY=opengl is specified but OpenGL is not available");
  got = ChooseGraphicsDriver(GraphicsDriverGetter({}, false), nullptr);
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().Message(), "ui: no graphics library is available");
}

TEST(GraphicsLibraryTest, ThisBuildOffersOpenGL) {
  bool openGL = false;
  for (const GraphicsDriverCandidate& c : Candidates()) openGL |= c.Library == GraphicsLibrary::OpenGL;
  EXPECT_TRUE(openGL);
}

}  // namespace
}  // namespace veskel::ui
