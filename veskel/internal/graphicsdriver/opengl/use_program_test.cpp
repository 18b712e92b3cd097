// The program switch: uniforms are sent only when their values changed
// since the program became current, textures go to units without repeats,
// and the vertex layout is set once per reset.
#include <limits>

#include "veskel/internal/graphicsdriver/opengl/gltest.h"

namespace veskel::graphicsdriver::opengl {
namespace {

// Samples all four texture slots.
constexpr const char* kFourTexturesFragment = R"(
uniform sampler2D T0;
uniform sampler2D T1;
uniform sampler2D T2;
uniform sampler2D T3;
varying vec2 V0;
void main(void) {
  gl_FragColor = texture2D(T0, V0) + texture2D(T1, V0) + texture2D(T2, V0) + texture2D(T3, V0);
}
)";

// The draws' lists: the driver reads them until the last draw, so they
// outlive the fixture's SetUp.
constexpr float kQuad[] = {0, 0,  0, 0, 1, 1, 1, 1, 16, 0,  1, 0, 1, 1, 1, 1,
                           0, 16, 0, 1, 1, 1, 1, 1, 16, 16, 1, 1, 1, 1, 1, 1};
constexpr uint16_t kQuadIndices[] = {0, 1, 2, 1, 2, 3};

class UseProgramTest : public DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    if (HasFatalFailure()) return;
    a_ = NewDriverImage(graphics_, 16, 16).ID();
    b_ = NewDriverImage(graphics_, 16, 16).ID();
    dst_ = NewDriverImage(graphics_, 16, 16).ID();
    ASSERT_TRUE(graphics_.SetVertices(kQuad, kQuadIndices));

    graphics_.SetGLSLCompiler([](const shaderir::Program&) {
      return std::pair<std::string, std::string>(kCustomVertexShader, kFourTexturesFragment);
    });
    base::Result<graphicsdriver::Shader*> s = graphics_.NewShader(CustomProgram({}));
    ASSERT_TRUE(s) << s.error().Message();
    shader_ = (*s)->ID();
  }

  // Clamping to zero makes the programs read source_region.
  base::Result<> Draw(const ImageIDs& srcs, Filter filter = FilterNearest, Region srcRegion = {0, 0, 1, 1}) {
    return graphics_.DrawTriangles(
        dst_, {.Sources = srcs},
        {.Filter = filter, .Address = AddressClampToZero, .DstRegion = {0, 0, 16, 16}, .SrcRegion = srcRegion},
        IdentityColorM(), 6, 0);
  }
  base::Result<> DrawCustom(const ImageIDs& srcs) {
    return graphics_.DrawTriangles(dst_, {.Sources = srcs, .Shader = shader_},
                                   {.DstRegion = {0, 0, 16, 16}, .SrcRegion = {0, 0, 1, 1}}, IdentityColorM(), 6, 0);
  }
  // The value of an int uniform of the current program.
  GLint UniformInt(const char* name) {
    auto getUniformiv = Proc<PFNGLGETUNIFORMIVPROC>("glGetUniformiv");
    auto getUniformLocation = Proc<PFNGLGETUNIFORMLOCATIONPROC>("glGetUniformLocation");
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    GLint v = -1;
    getUniformiv(static_cast<GLuint>(program), getUniformLocation(static_cast<GLuint>(program), name), &v);
    return v;
  }

  ImageID a_ = 0;
  ImageID b_ = 0;
  ImageID dst_ = 0;
  ShaderID shader_ = 0;
};

TEST_F(UseProgramTest, UnchangedUniformsAreSentOnce) {
  CallCounter calls(graphics_.GLContext().MutableGL());
  ASSERT_TRUE(Draw({a_}));
  ASSERT_TRUE(Draw({a_}));
  EXPECT_EQ(calls["glUseProgram"], 1);
  EXPECT_EQ(calls["glUniform2fv"], 1);  // viewport_size
  EXPECT_EQ(calls["glUniform4fv"], 1);  // source_region
  // The sampler is set on every draw, the texture bound once.
  EXPECT_EQ(calls["glUniform1i"], 2);
  EXPECT_EQ(calls["glBindTexture"], 1);
  EXPECT_EQ(calls["glDrawElements"], 2);

  calls.Clear();
  ASSERT_TRUE(Draw({a_}, FilterNearest, {0, 0, 0.5f, 0.5f}));
  EXPECT_EQ(calls["glUniform4fv"], 1);
  EXPECT_EQ(calls["glUniform2fv"], 0);
}

TEST_F(UseProgramTest, ANaNIsSentEveryTime) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  ASSERT_TRUE(Draw({a_}, FilterNearest, {nan, 0, 1, 1}));
  CallCounter calls(graphics_.GLContext().MutableGL());
  ASSERT_TRUE(Draw({a_}, FilterNearest, {nan, 0, 1, 1}));
  ASSERT_TRUE(Draw({a_}, FilterNearest, {nan, 0, 1, 1}));
  EXPECT_EQ(calls["glUniform4fv"], 2);
  EXPECT_EQ(calls["glUniform2fv"], 0);
}

TEST_F(UseProgramTest, SwitchingProgramsSendsEveryUniformAgain) {
  CallCounter calls(graphics_.GLContext().MutableGL());
  ASSERT_TRUE(Draw({a_}, FilterNearest));
  ASSERT_TRUE(Draw({a_}, FilterLinear));
  ASSERT_TRUE(Draw({a_}, FilterNearest));
  EXPECT_EQ(calls["glUseProgram"], 3);
  // viewport_size three times and source_size once.
  EXPECT_EQ(calls["glUniform2fv"], 4);
  EXPECT_EQ(calls["glUniform4fv"], 3);
  // The vertex layout is set by the first draw after the reset only.
  EXPECT_EQ(calls["glVertexAttribPointer"], 3);
  EXPECT_EQ(calls["glEnableVertexAttribArray"], 3);

  ASSERT_TRUE(graphics_.Reset());
  calls.Clear();
  ASSERT_TRUE(Draw({a_}));
  ASSERT_TRUE(Draw({a_}, FilterLinear));
  EXPECT_EQ(calls["glVertexAttribPointer"], 3);
}

TEST_F(UseProgramTest, OneTextureInEverySlotIsBoundOnceOnUnitZero) {
  ASSERT_TRUE(Draw({a_}));
  CallCounter calls(graphics_.GLContext().MutableGL());
  ASSERT_TRUE(DrawCustom({a_, a_, a_, a_}));
  EXPECT_EQ(calls["glBindTexture"], 1);
  // Only the program switch makes unit 0 active.
  EXPECT_EQ(calls["glActiveTexture"], 1);
  EXPECT_EQ(calls["glUniform1i"], 4);
  for (const char* sampler : {"T0", "T1", "T2", "T3"}) EXPECT_EQ(UniformInt(sampler), 0) << sampler;
}

TEST_F(UseProgramTest, DistinctTexturesTakeUnitsInSlotOrder) {
  auto glTexture = Proc<PFNGLACTIVETEXTUREPROC>("glActiveTexture");
  const TextureNative ta = graphics_.ImageByID(a_)->Texture();
  const TextureNative tb = graphics_.ImageByID(b_)->Texture();

  CallCounter calls(graphics_.GLContext().MutableGL());
  ASSERT_TRUE(DrawCustom({a_, b_, a_, InvalidImageID}));
  EXPECT_EQ(calls["glBindTexture"], 2);
  EXPECT_EQ(calls["glActiveTexture"], 2);
  EXPECT_EQ(UniformInt("T0"), 0);
  EXPECT_EQ(UniformInt("T1"), 1);
  EXPECT_EQ(UniformInt("T2"), 0);
  // Unit 1 is left active, as the driver remembers.
  GLint bound = 0;
  glTexture(GL_TEXTURE0);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(static_cast<TextureNative>(bound), ta);
  glTexture(GL_TEXTURE1);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(static_cast<TextureNative>(bound), tb);

  // The second texture alone goes to unit 0, which needs a new bind there.
  calls.Clear();
  ASSERT_TRUE(DrawCustom({b_}));
  EXPECT_EQ(calls["glActiveTexture"], 1);
  EXPECT_EQ(calls["glBindTexture"], 1);
  EXPECT_EQ(UniformInt("T0"), 0);
  GLint active = 0;
  glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
  EXPECT_EQ(active, GL_TEXTURE0);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(static_cast<TextureNative>(bound), tb);
}

}  // namespace
}  // namespace veskel::graphicsdriver::opengl
