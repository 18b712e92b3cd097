// Every corpus effect's GLSL, in each dialect, is accepted by glslang as a
// vertex and a fragment shader of that dialect; a marker is refused.
#include <gtest/gtest.h>

#include <string>

#include "veskel/internal/shaderir/glsl/glsl.h"
#include "veskel/internal/shaderir/hlsl/testing.h"

namespace veskel::shaderir::glsl {
namespace {

using shaderir::testing::RunTool;

// One way to generate and check a text: version goes to the generator, flags to the validator, and
// name into the file names and failure messages.
struct Dialect {
  GLSLVersion version;
  const char* name;
  // glslang's flags: -d makes a source without "#version" desktop 1.10;
  // without it such a source is GLSL ES 1.00.
  const char* flags;
};

// Neither ES row passes a flag, so glslang tells the two apart only by what the source itself
// declares.
constexpr Dialect kDialects[] = {
    {GLSLVersion::GLSLVersionDefault, "default", "-d"},
    {GLSLVersion::GLSLVersionES100, "es100", ""},
    {GLSLVersion::GLSLVersionES300, "es300", ""},
};

// The stage is given with -S, as "vert" or "frag", instead of being left to the file's name. A
// status of 0 means that glslang accepted the file.
shaderir::testing::RunResult Validate(const std::string& path, const char* stage, const char* flags) {
  return RunTool(std::string("glslangValidator ") + flags + " -S " + stage + " " + path);
}

// Writes files such as "tint.es100.vert.glsl", one for each effect, dialect and stage. The checks
// do not stop the test, so one run lists every refusal together with the tool's output and the
// text it refused.
TEST(GLSLValidateTest, CorpusCompilesInEveryDialect) {
  const std::string dir = ::testing::TempDir();
  for (const std::string& name : shaderir::testing::CorpusNames()) {
    const Program program = shaderir::testing::CompileCorpus(name);
    for (const Dialect& d : kDialects) {
      const Output out = Compile(program, d.version);
      const std::string base = dir + "/" + name + "." + d.name;
      shaderir::testing::WriteFile(base + ".vert.glsl", out.Vertex);
      shaderir::testing::WriteFile(base + ".frag.glsl", out.Fragment);
      auto vert = Validate(base + ".vert.glsl", "vert", d.flags);
      EXPECT_EQ(vert.status, 0) << name << " " << d.name << " vertex:\n" << vert.output << "\n" << out.Vertex;
      auto frag = Validate(base + ".frag.glsl", "frag", d.flags);
      EXPECT_EQ(frag.status, 0) << name << " " << d.name << " fragment:\n" << frag.output << "\n" << out.Fragment;
    }
  }
}

// Typed constants beside floats, vectors and ints: strict desktop GLSL 1.10
// has no implicit int to float conversion, so a floating operand needs a
// floating literal.
TEST(GLSLValidateTest, TypedConstantsCompileInEveryDialect) {
  // In the first two cases the int constant 2 must be written as a floating literal, but in the
  // third it must stay an int, because i * c is an int product. The last has a constant typed
  // float whose value is whole, so its type and not its value must decide the form.
  const std::pair<const char*, const char*> cases[] = {
      {"an int constant times a float", "\tf := color.x * c\n\treturn vec4(f)"},
      {"an int constant times a vector", "\treturn color * c"},
      {"an int constant beside an int", "\ti := 3\n\treturn vec4(float(i * c))"},
      {"a float constant of an int value", "\treturn color * h"},
  };
  const std::string dir = ::testing::TempDir();
  // Supplies the "__vertex" entry that the short sources below lack.
  const std::string suffix = shader::testing::ReadFile("../../shader/testdata/suffix.go");
  for (const auto& [name, body] : cases) {
    SCOPED_TRACE(name);
    const std::string source = std::string("package main\n\nconst c int = 2\nconst h float = 1\n\n") +
                               "func Fragment(position vec4, texCoord vec2, color vec4) vec4 {\n" + body + "\n}\n";
    auto program = shader::CompileSource(source + suffix, "__vertex", "Fragment", 4);
    ASSERT_TRUE(program) << program.error().Message();
    for (const Dialect& d : kDialects) {
      // The cases share one file per dialect; each text is validated before the next case
      // overwrites it.
      const std::string path = dir + "/typed_constant." + d.name + ".frag.glsl";
      const std::string fragment = Compile(*program, d.version).Fragment;
      shaderir::testing::WriteFile(path, fragment);
      auto frag = Validate(path, "frag", d.flags);
      EXPECT_EQ(frag.status, 0) << d.name << ":\n" << frag.output << "\n" << fragment;
    }
  }
}

// Shows that the validation has teeth: an expression the generator cannot print leaves a marker in
// the text, and glslang must refuse it. Only then does a zero status in the tests above also mean
// that no marker was written.
TEST(GLSLValidateTest, MarkersAreRefused) {
  Program program = shaderir::testing::CompileCorpus("tint");
  // A Blank expression has no GLSL form, so a statement holding one yields the marker.
  program.FragmentFunc.Block->Stmts.insert(program.FragmentFunc.Block->Stmts.begin(),
                                           Stmt{.Type = StmtType::ExprStmt, .Exprs = {Expr{.Type = ExprType::Blank}}});
  const std::string path = ::testing::TempDir() + "/marker.frag.glsl";
  shaderir::testing::WriteFile(path, Compile(program, GLSLVersion::GLSLVersionDefault).Fragment);
  EXPECT_NE(Validate(path, "frag", "-d").status, 0);
}

}  // namespace
}  // namespace veskel::shaderir::glsl
