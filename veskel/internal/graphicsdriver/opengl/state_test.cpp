// The context's caches, the built-in programs and UseProgram's uniform and
// texture caches, observed through counted GL calls.
#include <cmath>
#include <limits>
#include <set>

#include "veskel/internal/graphicsdriver/opengl/gltest.h"
#include "veskel/internal/shaderir/program.h"

namespace veskel::graphicsdriver::opengl {
namespace {

using StateTest = DriverTest;

// Goes through all 2 * 2 * 2 * 3 * 3 = 72 keys. The last one has index 36 + 18 + 9 + 2 * 3 + 2 =
// 71, the end of the program table.
TEST_F(StateTest, AllBuiltinProgramsLinkUnderTheirKeys) {
  auto getProgramiv = Proc<PFNGLGETPROGRAMIVPROC>("glGetProgramiv");
  std::set<ProgramNative> distinct;
  for (bool identityScale : {false, true}) {
    for (bool regionPerVertex : {false, true}) {
      for (bool useColorM : {false, true}) {
        for (Filter filter : {FilterNearest, FilterLinear, FilterScreen}) {
          for (Address address : {AddressUnsafe, AddressClampToZero, AddressRepeat}) {
            const ProgramKey key{useColorM, filter, address, regionPerVertex, identityScale};
            base::Result<ProgramNative> p = graphics_.BuiltinProgram(key);
            ASSERT_TRUE(p) << p.error().Message();
            ASSERT_NE(*p, zeroProgram) << useColorM << " " << filter << " " << address << " " << regionPerVertex
                                       << " " << identityScale;
            GLint linked = GL_FALSE;
            // The link status is read from GL itself, so the test does not rest on the driver's
            // own report of success.
            getProgramiv(*p, GL_LINK_STATUS, &linked);
            EXPECT_EQ(linked, GL_TRUE);
            distinct.insert(*p);
            // Linked once: asked again, the same program.
            EXPECT_EQ(*graphics_.BuiltinProgram(key), *p);
          }
        }
      }
    }
  }
  // 72 different names mean that no two keys share a slot of the table.
  EXPECT_EQ(distinct.size(), 72u);
}

TEST_F(StateTest, ProgramsAreLinkedAtTheirFirstUseOnly) {
  // Counting starts before the reset, so a program linked or a shader compiled by the reset itself
  // would show in the two zero counts.
  CallCounter calls(graphics_.GLContext().MutableGL());
  ASSERT_TRUE(graphics_.Reset());
  EXPECT_EQ(calls["glLinkProgram"], 0);
  EXPECT_EQ(calls["glCompileShader"], 0);
  // The first program compiles the shared vertex shader and its own
  // fragment shader; the next only its fragment shader.
  ASSERT_TRUE(graphics_.BuiltinProgram({false, FilterNearest, AddressUnsafe}));
  EXPECT_EQ(calls["glLinkProgram"], 1);
  EXPECT_EQ(calls["glCompileShader"], 2);
  // This is the fragment shader, dropped once its program is linked. The vertex shader is kept for
  // the next program.
  EXPECT_EQ(calls["glDeleteShader"], 1);
  ASSERT_TRUE(graphics_.BuiltinProgram({true, FilterLinear, AddressRepeat}));
  ASSERT_TRUE(graphics_.BuiltinProgram({false, FilterNearest, AddressUnsafe}));
  // Three requests but two keys: the third finds the first program again. The compile count rises
  // only from 2 to 3, for the second program's fragment shader.
  EXPECT_EQ(calls["glLinkProgram"], 2);
  EXPECT_EQ(calls["glCompileShader"], 3);
}

// Links six programs, three filters with two keys each. The second key of each pair takes its
// region per vertex, so both vertex shaders get compiled.
TEST_F(StateTest, ResetReplacesTheProgramsAndRestoresSourceOver) {
  for (Filter filter : {FilterNearest, FilterLinear, FilterScreen}) {
    ASSERT_TRUE(graphics_.BuiltinProgram({false, filter, AddressUnsafe}));
    ASSERT_TRUE(graphics_.BuiltinProgram({false, filter, AddressClampToZero, true}));
  }
  // Moves the blend state away from source-over, so that the reset has something to restore.
  graphics_.GLContext().BlendFunc(CompositeModeCopy);
  CallCounter calls(graphics_.GLContext().MutableGL());
  ASSERT_TRUE(graphics_.Reset());
  // The six linked programs and the two vertex shaders they kept; the
  // fragment shaders went when their programs were linked.
  EXPECT_EQ(calls["glDeleteProgram"], 6);
  EXPECT_EQ(calls["glDeleteShader"], 2);
  EXPECT_EQ(calls["glLinkProgram"], 0);
  // The vertex and the index buffer, one call each. Linking programs that take a region per vertex
  // does not make the region buffer, so there is no third.
  EXPECT_EQ(calls["glDeleteBuffers"], 2);
  EXPECT_EQ(calls["glBlendFunc"], 1);
  // A program after the reset is a new one, linked again.
  ASSERT_TRUE(graphics_.BuiltinProgram({false, FilterNearest, AddressUnsafe}));
  EXPECT_EQ(calls["glLinkProgram"], 1);

  // The reset's own source-over stays: a source-over blend issues nothing.
  calls.Clear();
  graphics_.GLContext().BlendFunc(CompositeModeSourceOver);
  EXPECT_EQ(calls["glBlendFunc"], 0);
  graphics_.GLContext().BlendFunc(CompositeModeLighter);
  graphics_.GLContext().BlendFunc(CompositeModeLighter);
  // The second request for the same mode is answered from the cache.
  EXPECT_EQ(calls["glBlendFunc"], 1);
}

// A copy writes the source as it is, so it draws with blending off; every
// other mode blends, and so does the state a reset leaves.
TEST_F(StateTest, OnlyTheCopyModeDrawsWithBlendingOff) {
  Context& c = graphics_.GLContext();
  const struct {
    CompositeMode mode;
    bool blends;
  } cases[] = {
      {CompositeModeCopy, false},       {CompositeModeSourceOver, true}, {CompositeModeCopy, false},
      {CompositeModeCopy, false},       {CompositeModeClear, true},      {CompositeModeCopy, false},
      {CompositeModeDestinationIn, true}, {CompositeModeLighter, true},
  };
  // The order of the cases matters: copy stands before and after blending modes, and twice in a
  // row, so blending has to be switched in both directions and also left alone.
  for (const auto& k : cases) {
    c.BlendFunc(k.mode);
    EXPECT_EQ(glIsEnabled(GL_BLEND) == GL_TRUE, k.blends) << CompositeModeName(k.mode);
    // The factors are read back from GL and compared for the copy mode too, although blending is
    // off there: the blend function must follow the mode in either case.
    GLint src = 0, dst = 0;
    glGetIntegerv(GL_BLEND_SRC_RGB, &src);
    glGetIntegerv(GL_BLEND_DST_RGB, &dst);
    const auto [wantSrc, wantDst] = Operations(k.mode);
    EXPECT_EQ(static_cast<GLenum>(src), convertOperation(wantSrc)) << CompositeModeName(k.mode);
    EXPECT_EQ(static_cast<GLenum>(dst), convertOperation(wantDst)) << CompositeModeName(k.mode);
  }
  // Copy leaves blending off, so the check after the reset fails unless the reset turns it on
  // again.
  c.BlendFunc(CompositeModeCopy);
  ASSERT_TRUE(graphics_.Reset());
  EXPECT_EQ(glIsEnabled(GL_BLEND), GL_TRUE);
}

// The objects are made before the counter, and the order counts: each creation leaves its object
// bound, and the expected numbers start from those bindings.
TEST_F(StateTest, RepeatedBindsIssueOneCall) {
  Context& c = graphics_.GLContext();
  base::Result<TextureNative> t1 = c.NewTexture(16, 16);
  base::Result<TextureNative> t2 = c.NewTexture(16, 16);
  ASSERT_TRUE(t1 && t2);
  base::Result<FramebufferNative> f = c.NewFramebuffer(*t1);
  ASSERT_TRUE(f) << f.error().Message();
  base::Result<RenderbufferNative> r = c.NewRenderbuffer(16, 16);
  ASSERT_TRUE(r);

  CallCounter calls(c.MutableGL());
  for (int i = 0; i < 3; i++) {
    c.BindTexture(*t1);
    c.BindFramebuffer(*f);
    c.BindRenderbuffer(*r);
  }
  // newTexture left t2 bound, newFramebuffer f, newRenderbuffer r.
  EXPECT_EQ(calls["glBindTexture"], 1);
  EXPECT_EQ(calls["glBindFramebufferEXT"], 0);
  EXPECT_EQ(calls["glBindRenderbufferEXT"], 0);
  c.BindFramebuffer(c.ScreenFramebuffer());
  c.BindFramebuffer(c.ScreenFramebuffer());
  c.BindTexture(*t2);
  // The counter was not cleared, so these are totals: one switch to the screen framebuffer, its
  // repeat being dropped, and a second texture bind for the return to t2.
  EXPECT_EQ(calls["glBindFramebufferEXT"], 1);
  EXPECT_EQ(calls["glBindTexture"], 2);
}

TEST_F(StateTest, ViewportIsCachedExceptForTheScreen) {
  Context& c = graphics_.GLContext();
  base::Result<TextureNative> t1 = c.NewTexture(32, 16);
  base::Result<TextureNative> t2 = c.NewTexture(32, 16);
  ASSERT_TRUE(t1 && t2);
  base::Result<FramebufferNative> f1 = c.NewFramebuffer(*t1);
  base::Result<FramebufferNative> f2 = c.NewFramebuffer(*t2);
  ASSERT_TRUE(f1 && f2);

  // Both framebuffers have the same size. The second SetViewport must bind f2 but can skip
  // glViewport, since the viewport is GL state that does not belong to a framebuffer.
  CallCounter calls(c.MutableGL());
  c.SetViewport({*f1, 32, 16});
  c.SetViewport({*f2, 32, 16});
  EXPECT_EQ(calls["glViewport"], 1);
  EXPECT_EQ(calls["glBindFramebufferEXT"], 2);

  const Framebuffer screen{c.ScreenFramebuffer(), kWidth, kHeight};
  calls.Clear();
  c.SetViewport(screen);
  c.SetViewport(screen);
  // For the screen the viewport is set at each call, even with the same size twice in a row.
  EXPECT_EQ(calls["glViewport"], 2);

  // Deleting the bound framebuffer forgets the binding and the viewport.
  c.SetViewport({*f1, 32, 16});
  calls.Clear();
  c.DeleteFramebuffer(*f1);
  // f2 has the size of f1, so a viewport still remembered from before the delete would make this
  // call skip glViewport.
  c.SetViewport({*f2, 32, 16});
  EXPECT_EQ(calls["glBindFramebufferEXT"], 1);
  EXPECT_EQ(calls["glViewport"], 1);
}

TEST_F(StateTest, DeletingUnknownNamesDoesNothing) {
  Context& c = graphics_.GLContext();
  base::Result<TextureNative> t = c.NewTexture(16, 16);
  ASSERT_TRUE(t);
  // Has to be a name the context does not know; the deletes are then dropped before they reach GL.
  const GLuint unknown = 4000;
  CallCounter calls(c.MutableGL());
  c.DeleteTexture(unknown);
  c.DeleteFramebuffer(unknown);
  c.DeleteRenderbuffer(unknown);
  c.DeleteProgram(unknown);
  // Counts cannot be negative, so a sum of 0 means that none of the four was called.
  EXPECT_EQ(calls["glDeleteTextures"] + calls["glDeleteFramebuffersEXT"] + calls["glDeleteRenderbuffersEXT"] +
                calls["glDeleteProgram"],
            0);
  // The cached binding of the live texture is kept.
  c.BindTexture(*t);
  EXPECT_EQ(calls["glBindTexture"], 0);
  // Deleting it clears the cache: a new texture with a reused name binds.
  c.DeleteTexture(*t);
  // Binds the name just deleted, standing in for a new texture that GL gave the same number. With
  // a stale cache the bind would be skipped and the new texture never bound.
  c.BindTexture(*t);
  EXPECT_EQ(calls["glBindTexture"], 1);
}

TEST_F(StateTest, UniformLocationIsLookedUpOncePerName) {
  Context& c = graphics_.GLContext();
  const ProgramNative p = *graphics_.BuiltinProgram({false, FilterLinear, AddressUnsafe});
  // glUniform calls act on the program in use, so it has to be made current before the uploads.
  c.GL().UseProgram(p);
  const shaderir::Type vec2{shaderir::BasicType::Vec2};
  const float size[] = {16, 16};
  CallCounter calls(c.MutableGL());
  for (int i = 0; i < 3; i++) {
    EXPECT_TRUE(c.UniformFloats(p, "source_size", size, vec2));
    EXPECT_FALSE(c.UniformFloats(p, "no_such_uniform", size, vec2));
    EXPECT_FALSE(c.UniformInt(p, "T9", 0));
  }
  // Nine requests for three names. The two names the program lacks are looked up once as well, so
  // a failed lookup is remembered too.
  EXPECT_EQ(calls["glGetUniformLocation"], 3);
  // The context remembers locations, not values: the same size is uploaded each time.
  EXPECT_EQ(calls["glUniform2fv"], 3);
  EXPECT_EQ(calls["glUniform1i"], 0);
}

// Uses a uniform that the linear program does have, so the fatal stop comes from the type and not
// from a missing location.
TEST_F(StateTest, NonFloatUniformIsFatal) {
  Context& c = graphics_.GLContext();
  const ProgramNative p = *graphics_.BuiltinProgram({false, FilterLinear, AddressUnsafe});
  const float one[] = {1};
  EXPECT_EQ(PanicMessage([&] { c.UniformFloats(p, "source_size", one, {shaderir::BasicType::Int}); }),
            "opengl: unexpected type: int");
  // An array is judged by its element type, and the message spells out the whole type with its
  // length of 2.
  const shaderir::Type bools{shaderir::BasicType::Array, {{shaderir::BasicType::Bool}}, 2};
  EXPECT_EQ(PanicMessage([&] { c.UniformFloats(p, "source_size", one, bools); }), "opengl: unexpected type: bool[2]");
}

// A value outside the known operations stops with its number in the message; two valid ones follow
// to check the mapping itself.
TEST_F(StateTest, InvalidBlendFactorIsFatal) {
  EXPECT_EQ(PanicMessage([] { convertOperation(static_cast<Operation>(7)); }),
            "opengl: invalid operation 7 at convertOperation");
  EXPECT_EQ(convertOperation(Operation::DstColor), static_cast<GLenum>(GL_DST_COLOR));
  EXPECT_EQ(convertOperation(Operation::OneMinusDstAlpha), static_cast<GLenum>(GL_ONE_MINUS_DST_ALPHA));
}

}  // namespace
}  // namespace veskel::graphicsdriver::opengl
