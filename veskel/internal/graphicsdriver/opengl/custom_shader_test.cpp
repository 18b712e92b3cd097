// Custom shaders: compiled from the GLSL back end's sources (hand-written
// here in its naming), drawn with the preserved uniforms in front of the
// caller's, and refused where they cannot work.
#include "veskel/internal/graphicsdriver/opengl/gltest.h"
#include "veskel/internal/graphicsdriver/vertices.h"

namespace veskel::graphicsdriver::opengl {
namespace {

using shaderir::BasicType;

// Source 0 scaled by U8.x plus source 1, read at the offset of source 1,
// all times U9.
constexpr const char* kOffsetFragment = R"(
uniform vec2 U4[3];
uniform vec4 U8;
uniform float U9;
uniform sampler2D T0;
uniform sampler2D T1;
varying vec2 V0;
void main(void) {
  gl_FragColor = (texture2D(T0, V0) * U8.x + texture2D(T1, V0 + U4[0])) * U9;
}
)";

// Stands in for the GLSL back end: the compiler it installs ignores the program it is given and
// returns fixed sources, so the program only supplies the uniform types.
class CustomShaderTest : public DriverTest {
 protected:
  // The lambda keeps its own copies of both strings, because it runs later, when a shader is
  // compiled. Call this before the shader is created.
  void UseGLSL(std::string vertex, std::string fragment) {
    graphics_.SetGLSLCompiler([vertex, fragment](const shaderir::Program&) { return std::pair{vertex, fragment}; });
  }
  // The two types are those of the caller's uniforms, which follow the eight preserved ones U0 to
  // U7 and so become U8 and U9 in kOffsetFragment.
  std::shared_ptr<shaderir::Program> OffsetProgram() { return CustomProgram({{BasicType::Vec4}, {BasicType::Float}}); }
};

TEST_F(CustomShaderTest, DrawsTwoSourcesWithOffsetsAndUserUniforms) {
  UseGLSL(kCustomVertexShader, kOffsetFragment);
  auto shader = graphicscommand::NewShader(OffsetProgram());
  auto src0 = NewImage(16, 16);
  auto src1 = NewImage(16, 16);
  auto dst = NewImage(8, 2);
  Fill(*src0, RGBA{64, 0, 0, 64});
  Pixels columns;
  for (int y = 0; y < 16; y++) {
    // Green encodes the column, from 0 to 240 in steps of 16, so a read at a wrong offset shows up
    // as a wrong green.
    for (int x = 0; x < 16; x++) columns.push_back({0, static_cast<uint8_t>(x * 16), 0, 255});
  }
  Fill(*src1, columns);
  Fill(*dst, RGBA{0, 0, 0, 0});

  // Each vertex is eight floats: destination position, source position, then four ones. The source
  // positions run to 0.5 and 2/16 of a 16 pixel image, so one texel lands on one destination
  // pixel.
  const float vertices[] = {0, 0, 0, 0,         1, 1, 1, 1, 8, 0, 0.5f, 0,         1, 1, 1, 1,
                            0, 2, 0, 2.0f / 16, 1, 1, 1, 1, 8, 2, 0.5f, 2.0f / 16, 1, 1, 1, 1};
  // U8.x and U9 are both 1, so the shader's result is the plain sum of the two samples.
  const std::vector<std::vector<float>> uniforms = {{1, 0, 0, 0}, {1}};
  // Source 1 lies 4 pixels to the right of source 0.
  const SourceOffsets offsets = {{{4, 0}, {0, 0}, {0, 0}}};
  dst->DrawTriangles(
      {.Sources = {src0.get(), src1.get()}, .Offsets = offsets, .Shader = shader.get(), .Uniforms = uniforms}, vertices,
      QuadIndices, affine::Identity(),
      {.Mode = CompositeModeCopy, .DstRegion = {0, 0, 8, 2}, .SrcRegion = {0, 0, 16, 16}});

  Pixels want;
  for (int y = 0; y < 2; y++) {
    // Red comes from source 0 and green from source 1 four columns on: x = 0 gives 64 and x = 7
    // gives 176. The alphas add up to 64 + 255, which is clamped to 255.
    for (int x = 0; x < 8; x++) want.push_back({64, static_cast<uint8_t>((x + 4) * 16), 0, 255});
  }
  EXPECT_EQ(Read(*dst), want);
  shader->Dispose();
}

// Draws by calling the driver directly with image and shader IDs instead of going through
// graphicscommand, so that a test sees the returned error, the panic and the GL calls of a single
// draw.
class CustomDrawTest : public CustomShaderTest {
 protected:
  void SetUp() override {
    CustomShaderTest::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so it has to be checked
    // here before graphics_ is used.
    if (HasFatalFailure()) return;
    src_ = NewDriverImage(graphics_, 16, 16).ID();
    dst_ = NewDriverImage(graphics_, 16, 16).ID();
    // Source positions are fractions of the image here, matching the source region of 0 to 1 that
    // Draw passes.
    const float quad[] = {0, 0,  0, 0, 1, 1, 1, 1, 16, 0,  1, 0, 1, 1, 1, 1,
                          0, 16, 0, 1, 1, 1, 1, 1, 16, 16, 1, 1, 1, 1, 1, 1};
    // Two triangles sharing the edge between vertices 1 and 2. These six indices are the ones
    // every Draw uses.
    const uint16_t indices[] = {0, 1, 2, 1, 2, 3};
    ASSERT_TRUE(graphics_.SetVertices(quad, indices));
    // The compiler has to be set first, since NewShader compiles the sources.
    UseGLSL(kCustomVertexShader, kOffsetFragment);
    base::Result<graphicsdriver::Shader*> s = graphics_.NewShader(OffsetProgram());
    ASSERT_TRUE(s) << s.error().Message();
    shader_ = (*s)->ID();
  }
  base::Result<> Draw(ImageID dst, Uniforms uniforms, bool evenOdd = false) {
    return graphics_.DrawTriangles(dst, {.Sources = {src_, src_}, .Shader = shader_, .Uniforms = uniforms},
                                   {.DstRegion = {0, 0, 16, 16}, .SrcRegion = {0, 0, 1, 1}, .EvenOdd = evenOdd},
                                   IdentityColorM(), 6, 0);
  }

  ImageID src_ = 0;
  ImageID dst_ = 0;
  ShaderID shader_ = 0;
};

TEST_F(CustomDrawTest, PreservedUniformsComeFirstAsU0ToU7) {
  const std::vector<std::vector<float>> uniforms = {{1, 0, 0, 0}, {1}};
  // Counts calls made through the driver's function table from here on, so the work done in SetUp
  // is left out. Functions fetched with Proc below bypass the table.
  CallCounter calls(graphics_.GLContext().MutableGL());
  ASSERT_TRUE(Draw(dst_, uniforms));
  // U0 to U9 and the two sampler names, each looked up once.
  EXPECT_EQ(calls["glGetUniformLocation"], 12);
  // The same draw again must look up no locations and upload no values, since nothing has changed
  // from the first draw.
  calls.Clear();
  ASSERT_TRUE(Draw(dst_, uniforms));
  EXPECT_EQ(calls["glGetUniformLocation"], 0);
  EXPECT_EQ(calls["glUniform4fv"] + calls["glUniform1fv"] + calls["glUniform2fv"] + calls["glUniformMatrix4fv"], 0);

  // The projection went to U7 as given, column-major.
  auto getUniformfv = Proc<PFNGLGETUNIFORMFVPROC>("glGetUniformfv");
  auto getUniformLocation = Proc<PFNGLGETUNIFORMLOCATIONPROC>("glGetUniformLocation");
  const ProgramNative p = graphics_.ShaderByID(shader_)->GLProgram();
  float m[16] = {};
  getUniformfv(p, getUniformLocation(p, "U7"), m);
  // Maps 0 to 16 onto -1 to 1 on both axes: 16 * 2/16 - 1 = 1. The translation sits in the last
  // four entries because the matrix is column-major.
  const float want[16] = {2.0f / 16, 0, 0, 0, 0, 2.0f / 16, 0, 0, 0, 0, 1, 0, -1, -1, 0, 1};
  for (int i = 0; i < 16; i++) EXPECT_FLOAT_EQ(m[i], want[i]) << i;
}

TEST_F(CustomDrawTest, AUniformOfTheWrongLengthFailsBeforeDrawing) {
  // The first value is for U8, a vec4, but has three numbers.
  const std::vector<std::vector<float>> uniforms = {{1, 0, 0}, {1}};
  CallCounter calls(graphics_.GLContext().MutableGL());
  base::Result<> r = Draw(dst_, uniforms);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().Message(), "opengl: length of a uniform variables U8 (vec4) doesn't match: expected 4 but 3");
  // No draw and no texture binding: the lengths are checked before either happens.
  EXPECT_EQ(calls["glDrawElements"], 0);
  EXPECT_EQ(calls["glBindTexture"], 0);
}

// The drivers' table: OpenGL draws only the values of their types' lengths
// and refuses the others before drawing.
TEST_F(CustomDrawTest, UniformValuesOfOtherLengthsThanTheirTypes) {
  const std::vector<drivertest::UniformLengthOutcome> got = drivertest::DrawUniformLengthCases(graphics_, shader_);
  const auto cases = drivertest::UniformLengthCases();
  // Must be fatal, as the loop below indexes both lists with the same i.
  ASSERT_EQ(got.size(), cases.size());
  for (size_t i = 0; i < cases.size(); i++) {
    const drivertest::UniformLengthCase& c = cases[i];
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(got[i].Error, c.OpenGLError);
    // A case without an error text is one that draws, and only then is there a pixel to compare.
    if (*c.OpenGLError == 0) {
      EXPECT_EQ(got[i].Pixel, drivertest::UniformLengthPixel(c.Vec4X, c.Float));
    }
  }
}

TEST_F(CustomDrawTest, MoreValuesThanUniformsIsFatal) {
  // Eight preserved uniforms and three values make 11, one more than the shader has. Unlike a
  // wrong length, this panics and returns no error.
  const std::vector<std::vector<float>> uniforms = {{1, 0, 0, 0}, {1}, {2}};
  EXPECT_EQ(PanicMessage([&] { (void)Draw(dst_, uniforms); }),
            "opengl: too many uniform values: the shader has 10 uniforms but the draw gives 11");
}

TEST_F(CustomDrawTest, TheScreenRefusesCustomShadersAndEvenOddFills) {
  base::Result<graphicsdriver::Image*> screen = graphics_.NewScreenFramebufferImage(kWidth, kHeight);
  ASSERT_TRUE(screen);
  const ImageID id = (*screen)->ID();
  const std::vector<std::vector<float>> uniforms = {{1, 0, 0, 0}, {1}};
  // Created after the screen image, so that the total below covers only the two refused draws.
  CallCounter calls(graphics_.GLContext().MutableGL());
  EXPECT_EQ(PanicMessage([&] { (void)Draw(id, uniforms); }),
            "opengl: a custom shader cannot be drawn into the screen image");
  // This draw names no custom shader, so the even-odd flag alone must cause the refusal.
  EXPECT_EQ(PanicMessage([&] {
              (void)graphics_.DrawTriangles(id, {.Sources = {src_}},
                                            {.DstRegion = {0, 0, 16, 16}, .SrcRegion = {0, 0, 1, 1}, .EvenOdd = true},
                                            IdentityColorM(), 6, 0);
            }),
            "opengl: an even-odd fill cannot be drawn into the screen image");
  // Refused before touching GL: the window's stencil bits stay unused.
  EXPECT_EQ(calls.Total(), 0);
  // Offscreen both work.
  EXPECT_TRUE(Draw(dst_, uniforms, true));
}

TEST_F(CustomDrawTest, DisposeDeletesTheProgram) {
  Shader* s = graphics_.ShaderByID(shader_);
  ASSERT_NE(s, nullptr);
  // Read before Dispose, because the ID no longer leads to the shader afterwards and the GL name
  // is still needed for the last check.
  const ProgramNative p = s->GLProgram();
  CallCounter calls(graphics_.GLContext().MutableGL());
  s->Dispose();
  EXPECT_EQ(calls["glDeleteProgram"], 1);
  EXPECT_EQ(graphics_.ShaderByID(shader_), nullptr);
  auto isProgram = Proc<PFNGLISPROGRAMPROC>("glIsProgram");
  // GL keeps a deleted program alive while it is current, so false also shows that it is no longer
  // in use.
  EXPECT_FALSE(isProgram(p));
}

TEST_F(CustomShaderTest, CompileAndLinkFailuresAreErrors) {
  const std::string badVertex = "void main(void) { gl_Position = undeclared; }\n";
  const std::string badFragment = "void main(void) { gl_FragColor = vec4(1.0) + ; }\n";
  // The fragment shader reads a varying the vertex shader never declares.
  const std::string unlinked = "varying vec3 W;\nvoid main(void) { gl_FragColor = vec4(W, 1.0); }\n";
  struct Case {
    std::string vertex, fragment, prefix, suffix;
  };
  // One case for each stage that can fail: vertex compile, fragment compile and link. The log
  // between prefix and suffix is the GL implementation's own wording, so its text is not compared.
  const Case cases[] = {
      {badVertex, kOffsetFragment,
       "opengl: vertex shader compile error: opengl: shader compile failed: ", ", source:\n" + badVertex},
      {kCustomVertexShader, badFragment,
       "opengl: fragment shader compile error: opengl: shader compile failed: ", ", source:\n" + badFragment},
      {kCustomVertexShader, unlinked, "opengl: program error: ", ""},
  };
  for (const Case& c : cases) {
    UseGLSL(c.vertex, c.fragment);
    CallCounter calls(graphics_.GLContext().MutableGL());
    base::Result<graphicsdriver::Shader*> s = graphics_.NewShader(OffsetProgram());
    ASSERT_FALSE(s) << c.fragment;
    const std::string& message = s.error().Message();
    EXPECT_TRUE(message.starts_with(c.prefix)) << message;
    EXPECT_TRUE(message.ends_with(c.suffix)) << message;
    // A message longer than its prefix and suffix together must have something between them.
    EXPECT_GT(message.size(), c.prefix.size() + c.suffix.size()) << "the log is part of the message";
    // Every shader object made is deleted.
    EXPECT_EQ(calls["glDeleteShader"], calls["glCreateShader"]);
  }

  // With the compiler taken away, creating a shader must return an error instead of calling an
  // empty function.
  graphics_.SetGLSLCompiler(nullptr);
  base::Result<graphicsdriver::Shader*> s = graphics_.NewShader(OffsetProgram());
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().Message(), "opengl: no GLSL compiler is set for custom shaders");
}

}  // namespace
}  // namespace veskel::graphicsdriver::opengl
