// Every corpus effect's default-dialect GLSL compiles and links in a real
// OpenGL 2.1 context with the attributes bound as the OpenGL driver binds
// them.
#include <string>
#include <vector>

#include "veskel/internal/graphicsdriver/opengl/glfixture.h"
#include "veskel/internal/shaderir/glsl/glsl.h"
#include "veskel/internal/shaderir/hlsl/testing.h"

namespace veskel::shaderir::glsl {
namespace {

class MesaTest : public graphicsdriver::opengl::GLFixture {
 protected:
  void SetUp() override {
    GLFixture::SetUp();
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
    deleteProgram = Proc<PFNGLDELETEPROGRAMPROC>("glDeleteProgram");
  }

  // The shader, or 0 with the compiler's log in *log.
  GLuint CompileStage(GLenum stage, const std::string& source, std::string* log) {
    GLuint s = createShader(stage);
    const char* text = source.c_str();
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
  PFNGLDELETEPROGRAMPROC deleteProgram = nullptr;
};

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
      const GLint location = getAttribLocation(p, ("A" + std::to_string(i)).c_str());
      EXPECT_TRUE(location == i || (i > 0 && location == -1)) << name << " A" << i << " at " << location;
    }
    EXPECT_NE(getUniformLocation(p, "U7"), -1) << name;  // the projection
    deleteProgram(p);
    deleteShader(vs);
    deleteShader(fs);
  }
}

}  // namespace
}  // namespace veskel::shaderir::glsl
