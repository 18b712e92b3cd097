// Resolving the entry points by name, and the call counter the other tests
// rely on.
#include <string>

#include "veskel/internal/graphicsdriver/opengl/context.h"
#include "veskel/internal/graphicsdriver/opengl/gltest.h"

namespace veskel::graphicsdriver::opengl {
namespace {

using FunctionsTest = GLFixture;

ProcAddress withoutFramebufferBind(const char* name) {
  if (std::string(name) == "glBindFramebufferEXT") return nullptr;
  return glfwGetProcAddress(name);
}

TEST_F(FunctionsTest, EveryEntryPointResolves) {
  Functions gl;
  base::Result<> r = LoadFunctions(gl, glfwGetProcAddress);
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
  EXPECT_EQ(r.error().Message(), "opengl: glBindFramebufferEXT is missing");

  Context context(withoutFramebufferBind);
  r = context.reset();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().Message(), "opengl: initializing error opengl: glBindFramebufferEXT is missing");
}

TEST_F(FunctionsTest, CounterCountsAndRestores) {
  Functions gl;
  ASSERT_TRUE(LoadFunctions(gl, glfwGetProcAddress));
  const Functions before = gl;
  {
    CallCounter calls(gl);
    EXPECT_NE(gl.Flush, before.Flush);
    gl.Flush();
    gl.Flush();
    GLint size = 0;
    gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    EXPECT_GE(size, 2048) << "the counted call reaches GL";
    EXPECT_EQ(calls["glFlush"], 2);
    EXPECT_EQ(calls["glGetIntegerv"], 1);
    EXPECT_EQ(calls.Total(), 3);
  }
  EXPECT_EQ(gl.Flush, before.Flush);
  EXPECT_EQ(gl.GetIntegerv, before.GetIntegerv);
}

}  // namespace
}  // namespace veskel::graphicsdriver::opengl
