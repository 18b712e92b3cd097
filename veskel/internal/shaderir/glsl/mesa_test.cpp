// Every corpus effect's default-dialect GLSL compiles and links in a real
// OpenGL 2.1 context with the attributes bound as the OpenGL driver binds
// them.
#include <cmath>
#include <string>
#include <vector>

#include "veskel/internal/platform/glfixture.h"
#include "veskel/internal/shaderir/glsl/glsl.h"
#include "veskel/internal/shaderir/hlsl/testing.h"

namespace veskel::shaderir::glsl {
namespace {

// Extends the fixture with the shader, program and vertex attribute entry points, looked up by
// name through Proc before each test. The pointers are null until SetUp has run, so Link and
// CompileStage may be called only from a test body.
class MesaTest : public platform::GLFixture {
 protected:
  void SetUp() override {
    GLFixture::SetUp();
    // A fatal failure inside the base SetUp returns only from that function, so it has to be asked
    // for here; otherwise the lookups would go on after a failed setup.
    if (HasFatalFailure()) return;
    createShader = Proc<PFNGLCREATESHADERPROC>("glCreateShader");
    shaderSource = Proc<PFNGLSHADERSOURCEPROC>("glShaderSource");
    compileShader = Proc<PFNGLCOMPILESHADERPROC>("glCompileShader");
    getShaderiv = Proc<PFNGLGETSHADERIVPROC>("glGetShaderiv");
    getShaderInfoLog = Proc<PFNGLGETSHADERINFOLOGPROC>("glGetShaderInfoLog");
    createProgram = Proc<PFNGLCREATEPROGRAMPROC>("glCreateProgram");
    attachShader = Proc<PFNGLATTACHSHADERPROC>("glAttachShader");
    bindAttribLocation = Proc<PFNGLBINDATTRIBLOCATIONPROC>("glBindAttribLocation");
    linkProgram = Proc<PFNGLLINKPROGRAMPROC>("glLinkProgram");
    getProgramiv = Proc<PFNGLGETPROGRAMIVPROC>("glGetProgramiv");
    getProgramInfoLog = Proc<PFNGLGETPROGRAMINFOLOGPROC>("glGetProgramInfoLog");
    getUniformLocation = Proc<PFNGLGETUNIFORMLOCATIONPROC>("glGetUniformLocation");
    getAttribLocation = Proc<PFNGLGETATTRIBLOCATIONPROC>("glGetAttribLocation");
    deleteShader = Proc<PFNGLDELETESHADERPROC>("glDeleteShader");
    useProgram = Proc<PFNGLUSEPROGRAMPROC>("glUseProgram");
    uniform4f = Proc<PFNGLUNIFORM4FPROC>("glUniform4f");
    uniformMatrix4fv = Proc<PFNGLUNIFORMMATRIX4FVPROC>("glUniformMatrix4fv");
    vertexAttribPointer = Proc<PFNGLVERTEXATTRIBPOINTERPROC>("glVertexAttribPointer");
    enableVertexAttribArray = Proc<PFNGLENABLEVERTEXATTRIBARRAYPROC>("glEnableVertexAttribArray");
    deleteProgram = Proc<PFNGLDELETEPROGRAMPROC>("glDeleteProgram");
  }

  // The linked program of the two sources, A0..A2 bound to 0..2; 0 with
  // the failing log in *log.
  GLuint Link(const Output& out, std::string* log) {
    // A stage that fails has already put its own log in *log, so Link just passes the 0 on. The
    // caller therefore sees one log, of the vertex stage, the fragment stage or the link,
    // whichever failed first.
    GLuint vs = CompileStage(GL_VERTEX_SHADER, out.Vertex, log);
    if (vs == 0) return 0;
    GLuint fs = CompileStage(GL_FRAGMENT_SHADER, out.Fragment, log);
    if (fs == 0) return 0;
    GLuint p = createProgram();
    attachShader(p, vs);
    attachShader(p, fs);
    // A binding takes effect at the next link, so the three names must be bound before
    // linkProgram. Binding a name that the shader does not use is no error.
    for (GLuint i = 0; i < 3; i++) bindAttribLocation(p, i, ("A" + std::to_string(i)).c_str());
    linkProgram(p);
    // The shaders are still attached, so this only marks them; GL frees them together with the
    // program. The caller then has a single object to delete.
    deleteShader(vs);
    deleteShader(fs);
    GLint ok = GL_FALSE;
    getProgramiv(p, GL_LINK_STATUS, &ok);
    if (ok == GL_TRUE) return p;
    // The log is cut to 4095 characters and a terminator. The buffer starts zeroed, so it reads as
    // an empty string if the driver writes nothing.
    std::vector<char> buf(4096);
    getProgramInfoLog(p, static_cast<GLsizei>(buf.size()), nullptr, buf.data());
    *log = buf.data();
    deleteProgram(p);
    return 0;
  }

  // The shader, or 0 with the compiler's log in *log.
  GLuint CompileStage(GLenum stage, const std::string& source, std::string* log) {
    GLuint s = createShader(stage);
    const char* text = source.c_str();
    // With null for the lengths, GL reads the text up to its terminating zero. It copies the text
    // during the call, so the source need not outlive it.
    shaderSource(s, 1, &text, nullptr);
    compileShader(s);
    GLint ok = GL_FALSE;
    getShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return s;
    std::vector<char> buf(4096);
    getShaderInfoLog(s, static_cast<GLsizei>(buf.size()), nullptr, buf.data());
    *log = buf.data();
    deleteShader(s);
    return 0;
  }

  PFNGLCREATESHADERPROC createShader = nullptr;
  PFNGLSHADERSOURCEPROC shaderSource = nullptr;
  PFNGLCOMPILESHADERPROC compileShader = nullptr;
  PFNGLGETSHADERIVPROC getShaderiv = nullptr;
  PFNGLGETSHADERINFOLOGPROC getShaderInfoLog = nullptr;
  PFNGLCREATEPROGRAMPROC createProgram = nullptr;
  PFNGLATTACHSHADERPROC attachShader = nullptr;
  PFNGLBINDATTRIBLOCATIONPROC bindAttribLocation = nullptr;
  PFNGLLINKPROGRAMPROC linkProgram = nullptr;
  PFNGLGETPROGRAMIVPROC getProgramiv = nullptr;
  PFNGLGETPROGRAMINFOLOGPROC getProgramInfoLog = nullptr;
  PFNGLGETUNIFORMLOCATIONPROC getUniformLocation = nullptr;
  PFNGLGETATTRIBLOCATIONPROC getAttribLocation = nullptr;
  PFNGLDELETESHADERPROC deleteShader = nullptr;
  PFNGLUSEPROGRAMPROC useProgram = nullptr;
  PFNGLUNIFORM4FPROC uniform4f = nullptr;
  PFNGLUNIFORMMATRIX4FVPROC uniformMatrix4fv = nullptr;
  PFNGLVERTEXATTRIBPOINTERPROC vertexAttribPointer = nullptr;
  PFNGLENABLEVERTEXATTRIBARRAYPROC enableVertexAttribArray = nullptr;
  PFNGLDELETEPROGRAMPROC deleteProgram = nullptr;
};

// Takes the same steps as Link, but reports each stage apart, with the effect's name and the GLSL
// that was refused. A compile failure ends the whole test, since there is nothing to attach; a
// link failure is recorded and the loop goes on to the next effect.
TEST_F(MesaTest, CorpusCompilesAndLinks) {
  for (const std::string& name : shaderir::testing::CorpusNames()) {
    const Program program = shaderir::testing::CompileCorpus(name);
    const Output out = Compile(program, GLSLVersion::GLSLVersionDefault);
    std::string log;
    GLuint vs = CompileStage(GL_VERTEX_SHADER, out.Vertex, &log);
    ASSERT_NE(vs, 0u) << name << " vertex: " << log << "\n" << out.Vertex;
    GLuint fs = CompileStage(GL_FRAGMENT_SHADER, out.Fragment, &log);
    ASSERT_NE(fs, 0u) << name << " fragment: " << log << "\n" << out.Fragment;
    GLuint p = createProgram();
    attachShader(p, vs);
    attachShader(p, fs);
    for (GLuint i = 0; i < 3; i++) bindAttribLocation(p, i, ("A" + std::to_string(i)).c_str());
    linkProgram(p);
    GLint ok = GL_FALSE;
    getProgramiv(p, GL_LINK_STATUS, &ok);
    std::vector<char> buf(4096);
    getProgramInfoLog(p, static_cast<GLsizei>(buf.size()), nullptr, buf.data());
    EXPECT_EQ(ok, GL_TRUE) << name << ": " << buf.data();
    // An attribute the stages do not read may be dropped; one that is kept
    // sits where it was bound. The position always reads A0.
    for (GLint i = 0; i < 3; i++) {
      // GL gives -1 for a name that is not an active attribute. So A1 passes at 1 or -1, while A0
      // passes only at 0.
      const GLint location = getAttribLocation(p, ("A" + std::to_string(i)).c_str());
      EXPECT_TRUE(location == i || (i > 0 && location == -1)) << name << " A" << i << " at " << location;
    }
    // An inactive uniform also gives -1, so this holds only if the linked program still reads U7.
    EXPECT_NE(getUniformLocation(p, "U7"), -1) << name;  // the projection
    deleteProgram(p);
    deleteShader(vs);
    deleteShader(fs);
  }
}

// A shader drawn over the whole framebuffer through the engine's vertex
// entry (the projection matrix times the position) gives, pixel by pixel,
// what the same effect computes on the CPU: the integer remainder of the
// pixel column, the interpolated texture coordinate, a uniform, and a loop.
TEST_F(MesaTest, DrawnPixelsEqualTheEffectOnTheCPU) {
  // Each channel tests one thing. Red steps through 0, 1/3, 2/3, 1 over four columns, green is the
  // interpolated coordinate, blue is copied from the uniform, and alpha is Scale.w added three
  // times by the loop.
  const std::string effect = R"(package main

var Scale vec4

func Fragment(position vec4, texCoord vec2, color vec4) vec4 {
	cell := int(floor(position.x)) % 4
	sum := 0.0
	for i := 0; i < 3; i++ {
		sum += Scale.w
	}
	return vec4(float(cell)/3, texCoord.y, Scale.z, sum)
}
)";
  // The effect has no "__vertex" of its own; the appended suffix has to supply that entry.
  auto compiled = shader::CompileSource(effect + shader::testing::ReadFile("../../shader/testdata/suffix.go"),
                                        "__vertex", "Fragment", 4);
  ASSERT_TRUE(compiled) << compiled.error().Message();
  const Output out = Compile(*compiled, GLSLVersion::GLSLVersionDefault);
  std::string log;
  GLuint p = Link(out, &log);
  ASSERT_NE(p, 0u) << log << "\n" << out.Vertex << "\n" << out.Fragment;
  // The uniform calls below act on the program in use, so this must come before them.
  useProgram(p);
  // Pixel coordinates to clip space, column by column as GLSL holds it.
  const float w = kWidth, h = kHeight;
  // Maps x = 0 to -1 and x = w to 2 / w * w - 1 = 1, and y likewise. The translation -1, -1 stands
  // in the last four values because they are the fourth column, which is also why no transpose is
  // asked for.
  const float projection[16] = {2 / w, 0, 0, 0, 0, 2 / h, 0, 0, 0, 0, 1, 0, -1, -1, 0, 1};
  uniformMatrix4fv(getUniformLocation(p, "U7"), 1, GL_FALSE, projection);
  // Scale is the effect's first own uniform and follows the engine's U0 to U7. These values make
  // blue 0.5 and alpha 3 * 0.25 = 0.75.
  uniform4f(getUniformLocation(p, "U8"), 0, 0, 0.5f, 0.25f);
  // Two triangles over the framebuffer: position, texture coordinate, colour.
  const float vertices[] = {0, 0, 0, 0, 1, 1, 1, 1, w, 0, 1, 0, 1, 1, 1, 1, 0, h, 0, 1, 1, 1, 1, 1,
                            w, 0, 1, 0, 1, 1, 1, 1, w, h, 1, 1, 1, 1, 1, 1, 0, h, 0, 1, 1, 1, 1, 1};
  // Each vertex is 8 floats: position at 0, texture coordinate at 2 and colour at 4, which are the
  // offsets added to the pointers below.
  const GLsizei stride = 8 * sizeof(float);
  // The pointers are addresses in client memory, which GL reads at the draw call, so the array
  // must live until then.
  vertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, vertices);
  vertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, vertices + 2);
  vertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, vertices + 4);
  for (GLuint i = 0; i < 3; i++) enableVertexAttribArray(i);
  glViewport(0, 0, kWidth, kHeight);
  // Alpha is 0.75, so blending could mix the shader's result with what the framebuffer held
  // before.
  glDisable(GL_BLEND);
  glDrawArrays(GL_TRIANGLES, 0, 6);
  // An error flag stays set until it is read, so this check covers the setup calls above as well
  // as the draw.
  ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  const std::vector<platform::RGBA> pixels = ReadPixels(0, 0, kWidth, kHeight);
  // Allows one step of 255 for rounding to 8 bits: 0.5 * 255 is 127.5, so both 127 and 128 pass.
  auto near = [](int got, double want) { return std::abs(got - want * 255) <= 1.0; };
  // Both loops stop after five wrong pixels, so a broken shader does not print a line for every
  // pixel.
  int wrong = 0;
  for (int y = 0; y < kHeight && wrong < 5; y++) {
    for (int x = 0; x < kWidth && wrong < 5; x++) {
      const auto c = pixels[static_cast<size_t>(y * kWidth + x)];
      // Fragments are sampled at pixel centres. Column 6 has position.x 6.5, whose floor 6 leaves
      // 2 and gives red 2/3, or 170; the row's centre is why 0.5 is added for green.
      const double r = (x % 4) / 3.0, g = (y + 0.5) / kHeight, b = 0.5, a = 0.75;
      if (!near(c.r, r) || !near(c.g, g) || !near(c.b, b) || !near(c.a, a)) {
        ADD_FAILURE() << "pixel " << x << "," << y << ": " << ::testing::PrintToString(c) << ", want " << r * 255
                      << " " << g * 255 << " " << b * 255 << " " << a * 255;
        wrong++;
      }
    }
  }
  // A program in use would only be marked for deletion, so it is released first.
  useProgram(0);
  deleteProgram(p);
}

}  // namespace
}  // namespace veskel::shaderir::glsl
