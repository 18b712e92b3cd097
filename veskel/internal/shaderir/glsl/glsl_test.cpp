/*
 * Checks the generated GLSL as text, against programs assembled by hand and against the compiled
 * corpus. EngineShaped returns a fresh program that most tests adapt by replacing uniforms, locals
 * or statements before calling Compile. The small builders above it make the types, expressions
 * and statements. The dialect tests compare spelling and declaration order, later ones cover
 * function selection, kept uniform arrays, zero values and shared structs, and the last checks
 * spacing over all dialects.
 */
#include "veskel/internal/shaderir/glsl/glsl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "veskel/internal/shaderir/constant.h"
#include "veskel/internal/shaderir/hlsl/testing.h"

namespace veskel::shaderir::glsl {
namespace {

using V = GLSLVersion;

Type T(BasicType b) { return Type{.Main = b}; }
Type Arr(BasicType elem, int n) { return Type{.Main = BasicType::Array, .Sub = {T(elem)}, .Length = n}; }
// In an entry function the index first runs through the stage's inputs and outputs, then its own
// variables. For EngineShaped's vertex entry 0 to 2 are A0 to A2, 3 is gl_Position, 4 and 5 are V0
// and V1. For its fragment entry 0 is gl_FragCoord, 1 and 2 are the varyings, 3 is the colour, and
// 4 is l0.
Expr Local(int i) { return Expr{.Type = ExprType::LocalVariable, .Index = i}; }
Expr IntNum(int64_t v) { return Expr{.Type = ExprType::NumberExpr, .Const = Constant::Int(v), .ConstType = ConstType::ConstTypeInt}; }
// The value is whole but marked as floating, so it prints with a fraction: 1 becomes "1.0", where
// IntNum would give "1".
Expr FloatNum(int64_t v) {
  return Expr{.Type = ExprType::NumberExpr, .Const = Constant::Int(v)->ToFloat(), .ConstType = ConstType::ConstTypeFloat};
}
// The callee is the first element of Exprs and the arguments follow it in order.
Expr Call(Expr callee, std::vector<Expr> args) {
  Expr e{.Type = ExprType::Call, .Exprs = {std::move(callee)}};
  for (Expr& a : args) e.Exprs.push_back(std::move(a));
  return e;
}
Expr Builtin(const char* name) { return Expr{.Type = ExprType::BuiltinFuncExpr, .BuiltinFunc = name}; }
// The index names the function by its Func::Index and prints as "F<i>".
Expr Fn(int i) { return Expr{.Type = ExprType::FunctionExpr, .Index = i}; }
Stmt Assign(Expr target, Expr value) { return Stmt{.Type = StmtType::Assign, .Exprs = {std::move(target), std::move(value)}}; }
Stmt Do(Expr e) { return Stmt{.Type = StmtType::ExprStmt, .Exprs = {std::move(e)}}; }

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The shape of the engine's programs: the preserved uniforms, four
// textures, a vertex entry writing the position and both varyings, and a
// fragment entry that samples texture 0 and keeps an int remainder and a
// float local.
Program EngineShaped() {
  Program p;
  p.Uniforms = {T(BasicType::Vec2), Arr(BasicType::Vec2, 4), T(BasicType::Vec2), T(BasicType::Vec2),
                Arr(BasicType::Vec2, 3), T(BasicType::Vec2), T(BasicType::Vec2), T(BasicType::Mat4)};
  p.TextureNum = 4;
  p.Attributes = {T(BasicType::Vec2), T(BasicType::Vec2), T(BasicType::Vec4)};
  p.Varyings = {T(BasicType::Vec2), T(BasicType::Vec4)};
  p.VertexFunc.Block = std::make_shared<Block>();
  // Three attributes, the position and two varyings take indices 0 to 5. Changing the attributes
  // or varyings means changing this offset and the Local indices below.
  p.VertexFunc.Block->LocalVarIndexOffset = 6;
  // These become "gl_Position = (U7) * (vec4(A0, 0.0, 1.0))", then the copies of A1 and A2 into
  // the varyings. U7 is the mat4 at the end of Uniforms.
  p.VertexFunc.Block->Stmts = {
      Assign(Local(3), Expr{.Type = ExprType::Binary,
                            .Exprs = {Expr{.Type = ExprType::UniformVariable, .Index = 7},
                                      Call(Builtin("vec4"), {Local(0), FloatNum(0), FloatNum(1)})},
                            .Op = Op::MatrixMul}),
      Assign(Local(4), Local(1)), Assign(Local(5), Local(2)), Stmt{.Type = StmtType::Return}};
  auto frag = std::make_shared<Block>();
  // The position, two varyings and the colour take 0 to 3, so the int and the vec3 declared next
  // are Local(4) and Local(5), printed as l0 and l1.
  frag->LocalVarIndexOffset = 4;
  frag->LocalVars = {T(BasicType::Int), T(BasicType::Vec3)};
  // The remainder is there because its text differs by dialect: a modInt call, or "%" in ES 3.00.
  // The texture expression leaves its index at the default, which prints as T0.
  frag->Stmts = {
      Assign(Local(4), Expr{.Type = ExprType::Binary, .Exprs = {Local(4), IntNum(3)}, .Op = Op::ModOp}),
      Assign(Local(3), Call(Builtin("texture2D"), {Expr{.Type = ExprType::TextureVariable}, Local(1)})),
      Stmt{.Type = StmtType::Return}};
  p.FragmentFunc.Block = frag;
  return p;
}

// Written out instead of taken from FragmentPrelude, so a change to the generated prelude makes
// the comparisons fail.
constexpr const char* kPrecision =
    "#if defined(GL_ES)\nprecision highp float;\n#else\n#define lowp\n#define mediump\n#define highp\n#endif";
constexpr const char* kModInt = "int modInt(int x, int y) {\n\treturn x - y*(x/y);\n}";

TEST(GLSLTest, DefaultDialect) {
  const Output out = Compile(EngineShaped(), V::GLSLVersionDefault);
  // Compared whole, which fixes the order of the sections and the blank lines between them.
  // touchUniforms reads the last element of the two arrays, U1 of length 4 and U4 of length 3, and
  // leaves the plain uniforms alone.
  EXPECT_EQ(out.Vertex,
            std::string(kModInt) +
                "\n\n"
                "uniform vec2 U0;\nuniform vec2 U1[4];\nuniform vec2 U2;\nuniform vec2 U3;\nuniform vec2 U4[3];\n"
                "uniform vec2 U5;\nuniform vec2 U6;\nuniform mat4 U7;\n"
                "uniform sampler2D T0;\nuniform sampler2D T1;\nuniform sampler2D T2;\nuniform sampler2D T3;\n"
                "attribute vec2 A0;\nattribute vec2 A1;\nattribute vec4 A2;\nvarying vec2 V0;\nvarying vec4 V1;\n\n"
                "float touchUniforms() {\n\treturn float(U1[3].x) + float(U4[2].x);\n}\n\n"
                "void main(void) {\n\ttouchUniforms();\n"
                "\tgl_Position = (U7) * (vec4(A0, 0.0, 1.0));\n\tV0 = A1;\n\tV1 = A2;\n\treturn;\n}\n");
  EXPECT_TRUE(out.Fragment.starts_with(std::string(kPrecision) + "\n\n" + kModInt + "\n\nuniform vec2 U0;\n"))
      << out.Fragment;
  // l1 is declared and zeroed although no statement uses it: locals come from LocalVars, not from
  // their uses.
  EXPECT_TRUE(out.Fragment.ends_with(
      "varying vec2 V0;\nvarying vec4 V1;\n\n"
      "void main(void) {\n\tint l0 = 0;\n\tvec3 l1 = vec3(0);\n"
      "\tl0 = modInt((l0), (3));\n\tgl_FragColor = texture2D(T0, V0);\n\treturn;\n}\n"))
      << out.Fragment;
  EXPECT_FALSE(Contains(out.Fragment, "attribute"));
}

TEST(GLSLTest, ES300Dialect) {
  const Output out = Compile(EngineShaped(), V::GLSLVersionES300);
  // The uniforms follow the version line directly, with no modInt and, in the vertex source, no
  // precision block.
  EXPECT_TRUE(out.Vertex.starts_with("#version 300 es\n\nuniform vec2 U0;\n")) << out.Vertex;
  EXPECT_TRUE(Contains(out.Vertex, "\nin vec2 A0;\nin vec2 A1;\nin vec4 A2;\nout vec2 V0;\nout vec4 V1;\n"));
  EXPECT_FALSE(Contains(out.Vertex, "modInt"));
  EXPECT_TRUE(out.Fragment.starts_with(std::string("#version 300 es\n\n") + kPrecision + "\n\nuniform vec2 U0;\n"));
  // The same varyings are "out" in the vertex source and "in" here, and the colour output comes
  // after them.
  EXPECT_TRUE(Contains(out.Fragment, "\nin vec2 V0;\nin vec4 V1;\nout vec4 fragColor;\n\nvoid main(void) {\n"));
  EXPECT_TRUE(Contains(out.Fragment, "\tl0 = (l0) % (3);\n\tfragColor = texture(T0, V0);\n")) << out.Fragment;
  EXPECT_FALSE(Contains(out.Fragment, "modInt"));
}

TEST(GLSLTest, ES100Dialect) {
  const Output out = Compile(EngineShaped(), V::GLSLVersionES100);
  EXPECT_TRUE(out.Vertex.starts_with(std::string(kModInt) + "\n\n"));
  EXPECT_TRUE(Contains(out.Vertex, "\nattribute vec2 A0;\nattribute vec2 A1;\nattribute vec4 A2;\nvarying vec2 V0;\n"));
  // The extension line has to come ahead of the precision block. Apart from it, this dialect
  // shares the older keywords and modInt with the default one.
  EXPECT_TRUE(out.Fragment.starts_with(std::string("#extension GL_OES_standard_derivatives : enable\n\n") + kPrecision +
                                       "\n\n" + kModInt + "\n\n"))
      << out.Fragment;
  EXPECT_TRUE(Contains(out.Fragment, "\nvarying vec2 V0;\nvarying vec4 V1;\n"));
  EXPECT_TRUE(Contains(out.Fragment, "\tl0 = modInt((l0), (3));\n\tgl_FragColor = texture2D(T0, V0);\n"));
}

// Functions 0, 1 and 2: the fragment entry calls 2 then 0, function 0 calls
// nothing, 1 is never called; the vertex entry calls none.
TEST(GLSLTest, FunctionsPerStageInIndexOrder) {
  Program p = EngineShaped();
  for (int i = 0; i < 3; i++) {
    auto b = std::make_shared<Block>();
    b->Stmts = {Stmt{.Type = StmtType::Return}};
    p.Funcs.push_back(Func{.Index = i, .InParams = {T(BasicType::Float)}, .Block = b});
  }
  // Inserted at the front so that the entry's return stays the last statement. Calling 2 before 0
  // shows that the definitions are ordered by index and not by first call.
  p.FragmentFunc.Block->Stmts.insert(p.FragmentFunc.Block->Stmts.begin(),
                                     {Do(Call(Fn(2), {FloatNum(1)})), Do(Call(Fn(0), {FloatNum(2)}))});
  const Output out = Compile(p, V::GLSLVersionDefault);
  // The vertex entry calls nothing, so neither a prototype nor a body may appear there.
  EXPECT_FALSE(Contains(out.Vertex, "F0")) << out.Vertex;
  EXPECT_FALSE(Contains(out.Vertex, "F2"));
  EXPECT_TRUE(Contains(out.Fragment,
                       "\n\nvoid F0(in float l0);\nvoid F2(in float l0);\n\n"
                       "void F0(in float l0) {\n\treturn;\n}\n\nvoid F2(in float l0) {\n\treturn;\n}\n\n"))
      << out.Fragment;
  EXPECT_FALSE(Contains(out.Fragment, "F1"));
  EXPECT_TRUE(Contains(out.Fragment, "\tF2(1.0);\n\tF0(2.0);\n"));

  // Without a vertex entry every function is written, in the program's order.
  p.VertexFunc.Block = nullptr;
  // Even F1, which nothing calls, is now expected. There is still no main in the vertex source,
  // because that needs an entry block.
  const Output all = Compile(p, V::GLSLVersionDefault);
  EXPECT_TRUE(Contains(all.Vertex, "\n\nvoid F0(in float l0);\nvoid F1(in float l0);\nvoid F2(in float l0);\n"));
  EXPECT_FALSE(Contains(all.Vertex, "main"));
}

TEST(GLSLTest, TouchUniforms) {
  struct Case {
    std::vector<Type> uniforms;
    std::string want;  // the return line; empty: no function
  };
  // An array of length 1 and plain uniforms need no touching, so the first case has no function at
  // all. In the last case the lengths 2, 3 and 4 give the indices 1, 2 and 3, with a tail that
  // suits a vector, a matrix and a scalar.
  const Case cases[] = {
      {{Arr(BasicType::Vec4, 1), T(BasicType::Float)}, ""},
      {{Arr(BasicType::Mat3, 2)}, "\treturn float(U0[1][0][0]);"},
      {{T(BasicType::Float), T(BasicType::Vec2), Arr(BasicType::Float, 5)}, "\treturn float(U2[4]);"},
      {{Arr(BasicType::Vec3, 2), Arr(BasicType::Mat2, 3), Arr(BasicType::Int, 4)},
       "\treturn float(U0[1].x) + float(U1[2][0][0]) + float(U2[3]);"},
  };
  for (const Case& c : cases) {
    Program p = EngineShaped();
    p.Uniforms = c.uniforms;
    // The usual body multiplies by uniform 7, which these shorter lists do not have. One statement
    // must remain, since an empty block would produce neither main nor touchUniforms.
    p.VertexFunc.Block->Stmts = {Assign(Local(4), Local(1))};
    const std::string v = Compile(p, V::GLSLVersionDefault).Vertex;
    if (c.want.empty()) {
      EXPECT_FALSE(Contains(v, "touchUniforms")) << v;
    } else {
      EXPECT_TRUE(Contains(v, "\n\nfloat touchUniforms() {\n" + c.want + "\n}\n\nvoid main(void) {\n\ttouchUniforms();\n"))
          << v;
    }
  }
}

TEST(GLSLTest, ZeroValuesAndNames) {
  Program p = EngineShaped();
  // With the offset of 4 these are l0 to l3, so Local(4) and Local(5) below are the float and the
  // mat4.
  p.FragmentFunc.Block->LocalVars = {T(BasicType::Float), T(BasicType::Mat4), Arr(BasicType::Vec2, 2), T(BasicType::Bool)};
  // The operands are chosen for the names they print, not for matching types; the printer writes
  // them as given.
  p.FragmentFunc.Block->Stmts = {
      Assign(Local(4), Call(Builtin("atan2"), {Local(0), Local(1)})),
      Assign(Local(4), Call(Builtin("dfdx"), {Local(4)})), Assign(Local(5), Call(Builtin("mat4"), {Local(4)})),
      Assign(Local(3), Call(Builtin("vec4"), {Local(4)}))};
  const std::string f = Compile(p, V::GLSLVersionDefault).Fragment;
  // The array is declared bare and then zeroed element by element, while the other locals get
  // their zero in the declaration.
  EXPECT_TRUE(Contains(f,
                       "\tfloat l0 = float(0);\n\tmat4 l1 = mat4(0);\n\tvec2 l2[2];\n\tl2[0] = vec2(0);\n"
                       "\tl2[1] = vec2(0);\n\tbool l3 = false;\n"
                       "\tl0 = atan(gl_FragCoord, V0);\n\tl0 = dFdx(l0);\n\tl1 = mat4(l0);\n\tgl_FragColor = vec4(l0);\n"))
      << f;
}

TEST(GLSLTest, StructsAreSharedByBothSources) {
  Program p = EngineShaped();
  const Type s{.Main = BasicType::Struct, .Sub = {T(BasicType::Vec2), T(BasicType::Float)}};
  const Type other{.Main = BasicType::Struct, .Sub = {T(BasicType::Float)}};
  auto body = [] { return std::make_shared<Block>(); };
  // The struct order is set against the function order: F0 takes the struct that is met second, so
  // numbering by function index would swap S0 and S1.
  p.Funcs = {Func{.Index = 0, .InParams = {other}, .Block = body()}, Func{.Index = 1, .InParams = {s}, .Block = body()}};
  p.VertexFunc.Block->Stmts.insert(p.VertexFunc.Block->Stmts.begin(), Do(Call(Fn(1), {Local(0)})));
  p.FragmentFunc.Block->Stmts.insert(p.FragmentFunc.Block->Stmts.begin(), Do(Call(Fn(0), {Local(0)})));
  const Output out = Compile(p, V::GLSLVersionDefault);
  // The vertex source named s first, so s is S0 in both.
  const std::string decls = "struct S0 {\n\tvec2 M0;\n\tfloat M1;\n};\nstruct S1 {\n\tfloat M0;\n};\n";
  // Each source declares both structs, even the one that only the other stage uses.
  EXPECT_TRUE(Contains(out.Vertex, decls)) << out.Vertex;
  EXPECT_TRUE(Contains(out.Fragment, decls)) << out.Fragment;
  EXPECT_TRUE(Contains(out.Vertex, "void F1(in S0 l0);"));
  EXPECT_TRUE(Contains(out.Fragment, "void F0(in S1 l0);"));
}

TEST(GLSLTest, NoRepeatedBlankLines) {
  Program empty;
  for (V v : {V::GLSLVersionDefault, V::GLSLVersionES100, V::GLSLVersionES300}) {
    for (const Program* p : {&empty}) {
      const Output out = Compile(*p, v);
      for (const std::string* s : {&out.Vertex, &out.Fragment}) {
        EXPECT_FALSE(Contains(*s, "\n\n\n")) << *s;
        EXPECT_FALSE(s->starts_with("\n"));
        EXPECT_TRUE(s->ends_with("\n") && !s->ends_with("\n\n")) << *s;
        EXPECT_FALSE(Contains(*s, "{{.Structs}}"));
      }
    }
  }
  // With nothing to declare and no entry, the placeholder and the blank lines around it must
  // vanish, leaving the version line alone.
  EXPECT_EQ(Compile(empty, V::GLSLVersionES300).Vertex, "#version 300 es\n");

  // Compiled programs bring combinations of declarations, functions and statements that the
  // hand-built ones lack, so the spacing rules are checked on them in each dialect too.
  for (const std::string& name : shaderir::testing::CorpusNames()) {
    const Program p = shaderir::testing::CompileCorpus(name);
    for (V v : {V::GLSLVersionDefault, V::GLSLVersionES100, V::GLSLVersionES300}) {
      const Output out = Compile(p, v);
      for (const std::string* s : {&out.Vertex, &out.Fragment}) {
        EXPECT_FALSE(Contains(*s, "\n\n\n")) << name;
        EXPECT_FALSE(Contains(*s, "?(")) << name << "\n" << *s;
        EXPECT_TRUE(s->ends_with("}\n")) << name;
      }
    }
  }
}

}  // namespace
}  // namespace veskel::shaderir::glsl
