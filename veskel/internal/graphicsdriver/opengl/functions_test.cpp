// Resolving the entry points by name, and the call counter the other tests
// rely on.
#include <string>

#include "veskel/internal/graphicsdriver/opengl/context.h"
#include "veskel/internal/graphicsdriver/opengl/gltest.h"

namespace veskel::graphicsdriver::opengl {
namespace {

using FunctionsTest = GLFixture;

// Stands in for the window's resolver with one name taken away, so a failure in these tests can
// come from that entry point alone.
ProcAddress withoutFramebufferBind(const char* name) {
  if (std::string(name) == "glBindFramebufferEXT") return nullptr;
  return platform::Window::ProcAddress(name);
}

TEST_F(FunctionsTest, EveryEntryPointResolves) {
  Functions gl;
  base::Result<> r = LoadFunctions(gl, platform::Window::ProcAddress);
  ASSERT_TRUE(r) << r.error().Message();
  GLint size = 0;
  gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
  EXPECT_GE(size, 2048);
  EXPECT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(FunctionsTest, AMissingEntryPointFailsTheFirstResetNamingIt) {
  Functions gl;
  base::Result<> r = LoadFunctions(gl, withoutFramebufferBind);
  ASSERT_FALSE(r);
  // LoadFunctions names the entry point itself; Context::Reset, below, puts its own "opengl:
  // initializing error " in front of the same text.
  EXPECT_EQ(r.error().Message(), "opengl: glBindFramebufferEXT is missing");

  Context context(withoutFramebufferBind);
  r = context.Reset();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().Message(), "opengl: initializing error opengl: glBindFramebufferEXT is missing");

  // The window layer has not supplied a resolver yet; one given later is
  // used.
  Context unresolved;
  r = unresolved.Reset();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().Message(), "opengl: no resolver of GL entry points was set");
  unresolved.SetProcResolver(platform::Window::ProcAddress);
  EXPECT_TRUE(unresolved.Reset());
}

TEST_F(FunctionsTest, CounterCountsAndRestores) {
  Functions gl;
  ASSERT_TRUE(LoadFunctions(gl, platform::Window::ProcAddress));
  // A copy of the table from before the counter exists, so the entries can be compared by address
  // during and after its life.
  const Functions before = gl;
  {
    // The inner block ends the counter's life before the last two checks, which look at what its
    // destructor put back.
    CallCounter calls(gl);
    EXPECT_NE(gl.Flush, before.Flush);
    gl.Flush();
    gl.Flush();
    GLint size = 0;
    gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    EXPECT_GE(size, 2048) << "the counted call reaches GL";
    EXPECT_EQ(calls["glFlush"], 2);
    EXPECT_EQ(calls["glGetIntegerv"], 1);
    // Two flushes and one GetIntegerv, 2 + 1 = 3: the total covers calls of different functions.
    EXPECT_EQ(calls.Total(), 3);
  }
  EXPECT_EQ(gl.Flush, before.Flush);
  EXPECT_EQ(gl.GetIntegerv, before.GetIntegerv);
}

}  // namespace
}  // namespace veskel::graphicsdriver::opengl
