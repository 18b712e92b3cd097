/*
 * Checks the HLSL generator on programs built by hand, without a graphics device or an HLSL
 * compiler. Small helpers build types, expressions and statements, and EngineShaped puts the
 * engine's usual inputs into a program. Some tests compare parts of the text from Compile or the
 * offsets with exact values; others call the Printer or NumberLiteral directly to reach single
 * forms. A "?(" in an expected text is the marker printed for something that has no valid form.
 * The last test runs the real corpus and checks only properties that hold for each effect.
 */
#include "veskel/internal/shaderir/hlsl/hlsl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/fatal.h"
#include "veskel/internal/shaderir/constant.h"
#include "veskel/internal/shaderir/hlsl/printer.h"
#include "veskel/internal/shaderir/hlsl/testing.h"

namespace veskel::shaderir::hlsl {
namespace {

Type T(BasicType b) { return Type{.Main = b}; }
// n is the array's length; the element type is the single entry of Sub.
Type Arr(BasicType elem, int n) { return Type{.Main = BasicType::Array, .Sub = {T(elem)}, .Length = n}; }

// The matrix has index 7, so it prints as U7; the entry point test relies on that. It begins at
// byte 160 and ends at 224, where the longer layout case goes on.
const std::vector<Type> kEngineUniforms = {T(BasicType::Vec2), Arr(BasicType::Vec2, 4), T(BasicType::Vec2),
                                           T(BasicType::Vec2), Arr(BasicType::Vec2, 3), T(BasicType::Vec2),
                                           T(BasicType::Vec2), T(BasicType::Mat4)};

// What an index refers to depends on the function it is printed in: in the entries the low indices
// are attributes, varyings and outputs, elsewhere parameters and local variables.
Expr Local(int i) { return Expr{.Type = ExprType::LocalVariable, .Index = i}; }
Expr Num(ConstantPtr c, ConstType t) { return Expr{.Type = ExprType::NumberExpr, .Const = std::move(c), .ConstType = t}; }
// Converts the constant itself to a float besides setting its type, so FloatNum(1) prints as
// "1.0".
Expr FloatNum(int64_t v) { return Num(Constant::Int(v)->ToFloat(), ConstType::ConstTypeFloat); }
Expr Builtin(const char* name) { return Expr{.Type = ExprType::BuiltinFuncExpr, .BuiltinFunc = name}; }
// The callee is the first of Exprs and the arguments follow in order. args is taken by value, so
// its elements can be moved out.
Expr Call(Expr callee, std::vector<Expr> args) {
  Expr e{.Type = ExprType::Call, .Exprs = {std::move(callee)}};
  for (Expr& a : args) e.Exprs.push_back(std::move(a));
  return e;
}
Stmt Assign(Expr target, Expr value) { return Stmt{.Type = StmtType::Assign, .Exprs = {std::move(target), std::move(value)}}; }

// The program the engine's fixed vertex entry gives: attributes 0-2,
// position 3, varyings 4-5.
Program EngineShaped() {
  // Both entry blocks are left null, so until a test sets them Compile prints declarations but no
  // VSMain or PSMain.
  Program p;
  p.Uniforms = kEngineUniforms;
  for (size_t i = 0; i < p.Uniforms.size(); i++) p.UniformNames.push_back("__u" + std::to_string(i));
  p.TextureNum = 4;
  p.Attributes = {T(BasicType::Vec2), T(BasicType::Vec2), T(BasicType::Vec4)};
  p.Varyings = {T(BasicType::Vec2), T(BasicType::Vec4)};
  return p;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(HLSLTest, OffsetsFollowThePacking) {
  struct Case {
    std::vector<Type> uniforms;
    std::vector<int> want;
  };
  // Goes on from byte 224, so the later uniforms start with a full register behind them. The vec3
  // fits at 228 and ends at 240; the float[3] at 256 ends at 292, which moves the mat2 to 304; the
  // mat3[2] at 336 ends at 336 + 48 + 44 = 428, where a vec4 no longer fits and goes to 432.
  std::vector<Type> engine_and_more = kEngineUniforms;
  for (Type t : {T(BasicType::Float), T(BasicType::Vec3), T(BasicType::Float), T(BasicType::Float), T(BasicType::Vec2),
                 Arr(BasicType::Float, 3), T(BasicType::Mat2), Arr(BasicType::Mat3, 2), T(BasicType::Vec4)}) {
    engine_and_more.push_back(t);
  }
  // The short cases stand on the edges of a register: a vec2 after three floats would cover bytes
  // 12 to 20 and moves to 16, while a vec3 after one float ends exactly at 16 and stays. A float
  // after a mat3 takes the free lane at 16 + 44 = 60.
  const Case cases[] = {
      {kEngineUniforms, {0, 16, 72, 80, 96, 136, 144, 160}},
      {engine_and_more, {0, 16, 72, 80, 96, 136, 144, 160, 224, 228, 240, 244, 248, 256, 304, 336, 432}},
      {{T(BasicType::Float), T(BasicType::Vec2)}, {0, 4}},
      {{T(BasicType::Float), T(BasicType::Float), T(BasicType::Float), T(BasicType::Vec2)}, {0, 4, 8, 16}},
      {{T(BasicType::Float), T(BasicType::Vec3)}, {0, 4}},
      {{T(BasicType::Float), T(BasicType::Vec4)}, {0, 16}},
      {{T(BasicType::Float), T(BasicType::Mat3), T(BasicType::Float)}, {0, 16, 60}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    std::vector<int> got = CalculateMemoryOffsets(c.uniforms);
    EXPECT_EQ(got, c.want);
    Program p;
    p.Uniforms = c.uniforms;
    // Asks Compile as well, so the offsets the driver receives are tied to the same table.
    EXPECT_EQ(Compile(p).Offsets, c.want);
  }
}

// The uniforms are declared in order, without register annotations: the
// compiler's packing places them (the Windows build checks its offsets).
TEST(HLSLTest, EngineUniformsAreDeclaredInOrder) {
  // The whole run is compared as one string, which fixes the order, the spacing and the closing of
  // the buffer too. All four textures share the one sampler.
  const std::string src = Compile(EngineShaped()).Source;
  EXPECT_TRUE(Contains(src,
                       "cbuffer Uniforms : register(b0) {\n"
                       "\tfloat2 U0;\n"
                       "\tfloat2 U1[4];\n"
                       "\tfloat2 U2;\n"
                       "\tfloat2 U3;\n"
                       "\tfloat2 U4[3];\n"
                       "\tfloat2 U5;\n"
                       "\tfloat2 U6;\n"
                       "\tfloat4x4 U7;\n"
                       "}\n\n"
                       "Texture2D T0 : register(t0);\n"
                       "Texture2D T1 : register(t1);\n"
                       "Texture2D T2 : register(t2);\n"
                       "Texture2D T3 : register(t3);\n"
                       "SamplerState samp : register(s0);\n"))
      << src;
  EXPECT_FALSE(Contains(src, "packoffset")) << src;
}

TEST(HLSLTest, UniformsWithoutFloatsStop) {
  // The number in each message is the type's value in BasicType. The float in front is accepted,
  // so it is the second uniform that stops the layout.
  for (auto [type, message] : {std::pair{T(BasicType::Bool), "hlsl: unexpected type: 1"},
                               std::pair{T(BasicType::Int), "hlsl: unexpected type: 2"},
                               std::pair{T(BasicType::None), "hlsl: unexpected type: 0"}}) {
    // The stop arrives here as a base::Panic that can be caught. Reaching the line after the call
    // means that no stop happened, which is itself a failure.
    try {
      CalculateMemoryOffsets({T(BasicType::Float), type});
      ADD_FAILURE() << message;
    } catch (const base::Panic& p) {
      EXPECT_EQ(p.message(), message);
    }
  }
}

TEST(HLSLTest, EmptyProgramHasOnlyThePrelude) {
  const Output out = Compile(Program{});
  EXPECT_TRUE(out.Offsets.empty());
  EXPECT_FALSE(Contains(out.Source, "cbuffer"));
  EXPECT_FALSE(Contains(out.Source, "Texture2D"));
  EXPECT_FALSE(Contains(out.Source, "SamplerState"));
  EXPECT_FALSE(Contains(out.Source, "VSMain"));
  // The placeholder must go even when there are no structs to put in its place.
  EXPECT_FALSE(Contains(out.Source, "{{.Structs}}"));
  // Together with the ending below, this pins the text to the prelude, from its first line to one
  // final line feed.
  EXPECT_TRUE(out.Source.starts_with("struct Varyings {\n\tfloat4 Position : SV_POSITION;\n"));
  EXPECT_TRUE(out.Source.ends_with(
      "float4x4 float4x4FromScalar(float x) {\n\treturn float4x4(x, 0, 0, 0, 0, x, 0, 0, 0, 0, x, 0, 0, 0, 0, x);\n}\n"))
      << out.Source;
}

TEST(HLSLTest, EntryPointsAndReturns) {
  Program p = EngineShaped();
  p.VertexFunc.Block = std::make_shared<Block>();
  // Indices 0 to 5 are taken by the attributes, the position and the varyings, so the block's own
  // variables would begin at 6.
  p.VertexFunc.Block->LocalVarIndexOffset = 6;
  Expr pos = Call(Builtin("vec4"), {Local(0), FloatNum(0), FloatNum(1)});
  // The product U7 * pos must come out as mul(pos, U7), with its operands swapped, which matches
  // uniform matrices being stored transposed. The body ends in a Return, and the expected text has
  // just one "return varyings;".
  p.VertexFunc.Block->Stmts = {
      Assign(Local(3), Expr{.Type = ExprType::Binary,
                            .Exprs = {Expr{.Type = ExprType::UniformVariable, .Index = 7}, pos},
                            .Op = Op::MatrixMul}),
      Assign(Local(4), Local(1)), Assign(Local(5), Local(2)), Stmt{.Type = StmtType::Return}};
  p.FragmentFunc.Block = std::make_shared<Block>();
  // In the fragment entry index 0 is the position, 1 and 2 are the varyings and 3 is the output
  // colour. Local(3) therefore prints as psOut and Local(2) as varyings.M1.
  p.FragmentFunc.Block->LocalVarIndexOffset = 4;
  // There is no Return here, so the "return psOut;" in the expected text has to be added by the
  // generator.
  p.FragmentFunc.Block->Stmts = {Assign(Local(3), Local(2))};
  const std::string src = Compile(p).Source;
  EXPECT_TRUE(Contains(src,
                       "\n\nVaryings VSMain(float2 A0 : POSITION, float2 A1 : TEXCOORD, float4 A2 : COLOR) {\n"
                       "\tVaryings varyings;\n"
                       "\tvaryings.Position = mul(float4(A0, 0.0, 1.0), U7);\n"
                       "\tvaryings.M0 = A1;\n"
                       "\tvaryings.M1 = A2;\n"
                       "\treturn varyings;\n"
                       "}\n\n"
                       "float4 PSMain(Varyings varyings) : SV_TARGET {\n"
                       "\tfloat4 psOut = 0.0;\n"
                       "\tpsOut = varyings.M1;\n"
                       "\treturn psOut;\n"
                       "}\n"))
      << src;
  EXPECT_TRUE(src.ends_with("\treturn psOut;\n}\n"));
}

TEST(HLSLTest, NumberLiterals) {
  struct Case {
    ConstantPtr value;
    ConstType type;
    std::string want;
  };
  // The type decides the form before the value does: 3 is "3" as an int but "3.0" as a float, and
  // a whole number without a type is written as a float. Fractions get ten digits and an exponent.
  // A value that does not fit its type, such as 2.5 as an int, gives a marker instead of being
  // rounded.
  const Case cases[] = {
      {Constant::Int(3), ConstType::ConstTypeInt, "3"},
      {Constant::Int(3), ConstType::ConstTypeFloat, "3.0"},
      {Constant::Int(-3)->ToFloat(), ConstType::ConstTypeFloat, "-3.0"},
      {Constant::Int(0), ConstType::ConstTypeNone, "0.0"},
      {*Constant::FromLiteral("0.1", true), ConstType::ConstTypeFloat, "1.0000000000e-01"},
      {*Constant::FromLiteral("1.5", true), ConstType::ConstTypeNone, "1.5000000000e+00"},
      {*Constant::Unary("-", **Constant::FromLiteral("0.25", true)), ConstType::ConstTypeFloat, "-2.5000000000e-01"},
      {Constant::Bool(true), ConstType::ConstTypeNone, "true"},
      {*Constant::FromLiteral("2.5", true), ConstType::ConstTypeInt, "?(unexpected literal: 2.5)"},
      {Constant::Bool(false), ConstType::ConstTypeBool, "?(unexpected literal: false)"},
      // Beyond int64: written exactly.
      {*Constant::FromLiteral("100000000000000000000", false), ConstType::ConstTypeInt, "100000000000000000000"},
  };
  for (const Case& c : cases) EXPECT_EQ(NumberLiteral(c.type, *c.value), c.want) << c.want;
}

TEST(HLSLTest, CallsAndExpressions) {
  Program p;
  Printer printer(p, "hlsl");
  struct Case {
    Expr e;
    std::string want;
  };
  // The number of arguments matters: mat3 of one scalar calls the prelude's diagonal helper, mat3
  // of three columns is a plain constructor, and vec2 of one value is a cast that repeats it.
  // Operands are put in parentheses, so the text never depends on HLSL's precedence. texture2D is
  // valid only as a callee and gives a marker when it stands alone.
  const Case cases[] = {
      {Call(Builtin("mat3"), {Local(0)}), "float3x3FromScalar(l0)"},
      {Call(Builtin("mat3"), {Local(0), Local(1), Local(2)}), "float3x3(l0, l1, l2)"},
      {Call(Builtin("vec2"), {Local(0)}), "(float2)(l0)"},
      {Call(Builtin("texture2D"), {Expr{.Type = ExprType::TextureVariable}, Local(1)}), "T0.Sample(samp, l1)"},
      {Call(Builtin("mix"), {Local(0), Local(1), Num(*Constant::FromLiteral("0.5", true), ConstType::ConstTypeNone)}),
       "lerp(l0, l1, 5.0000000000e-01)"},
      {Call(Expr{.Type = ExprType::FunctionExpr, .Index = 3}, {Local(0), Local(4)}), "F3(l0, l4)"},
      {Builtin("texture2D"), "?(texture2D)"},
      {Expr{.Type = ExprType::Unary, .Exprs = {Local(0)}, .Op = Op::Sub}, "-(l0)"},
      {Expr{.Type = ExprType::Unary, .Exprs = {Local(0)}, .Op = Op::Div}, "?(unexpected op: 5)(l0)"},
      {Expr{.Type = ExprType::Binary, .Exprs = {Local(0), FloatNum(1)}, .Op = Op::Add}, "(l0) + (1.0)"},
      {Expr{.Type = ExprType::Selection, .Exprs = {Local(0), Local(1), Local(2)}}, "(l0) ? (l1) : (l2)"},
      {Expr{.Type = ExprType::FieldSelector, .Exprs = {Local(0), Expr{.Type = ExprType::SwizzlingExpr, .Swizzling = "xy"}}},
       "(l0).xy"},
      {Expr{.Type = ExprType::FieldSelector, .Exprs = {Local(0), Expr{.Type = ExprType::SwizzlingExpr, .Swizzling = "xq"}}},
       "(l0).?(unexpected swizzling: xq)"},
      {Expr{.Type = ExprType::Index, .Exprs = {Expr{.Type = ExprType::UniformVariable, .Index = 1},
                                               Num(Constant::Int(3), ConstType::ConstTypeInt)}},
       "(U1)[3]"},
      {Expr{.Type = ExprType::Blank}, "?(unexpected expr: 0)"},
  };
  // Without a top block there is no entry to map indices to, so locals print under their plain
  // names, as l0.
  for (const Case& c : cases) EXPECT_EQ(printer.ExprText(nullptr, c.e), c.want);
}

// A function with a local array of three floats set up, then assigned from
// another local array; and a float loop stepping down.
TEST(HLSLTest, ArraysAndLoops) {
  Program p;
  auto body = std::make_shared<Block>();
  body->LocalVarIndexOffset = 0;
  // The third entry keeps index 2 for the loop variable. Its type is None, so no declaration is
  // printed for it here; the for line declares l2 itself.
  body->LocalVars = {Arr(BasicType::Float, 3), Arr(BasicType::Float, 3), T(BasicType::None)};
  auto loop = std::make_shared<Block>();
  // Indices 0 to 2 belong to the outer block, so the loop's own variables would start at 3.
  loop->LocalVarIndexOffset = 3;
  // An array is assigned element by element, so this one statement becomes three lines in the
  // expected text.
  body->Stmts = {Assign(Local(0), Local(1)),
                 Stmt{.Type = StmtType::For,
                      .Blocks = {loop},
                      .ForVarType = T(BasicType::Float),
                      .ForVarIndex = 2,
                      .ForInit = Constant::Int(1)->ToFloat(),
                      .ForEnd = Constant::Int(0)->ToFloat(),
                      .ForOp = Op::GreaterThanEqualOp,
                      .ForDelta = *Constant::Unary("-", **Constant::FromLiteral("0.25", true))}};
  loop->Stmts = {Stmt{.Type = StmtType::Break}};
  p.Funcs = {Func{.Index = 0, .Block = body}};
  const std::string src = Compile(p).Source;
  // With no parameters and no return type, both the prototype and the definition are written with
  // void.
  EXPECT_TRUE(Contains(src, "\n\nvoid F0(void);\n\nvoid F0(void) {\n")) << src;
  EXPECT_TRUE(Contains(src,
                       "\tfloat l0[3];\n\tl0[0] = 0.0;\n\tl0[1] = 0.0;\n\tl0[2] = 0.0;\n"
                       "\tfloat l1[3];\n\tl1[0] = 0.0;\n\tl1[1] = 0.0;\n\tl1[2] = 0.0;\n"
                       "\tl0[0] = l1[0];\n\tl0[1] = l1[1];\n\tl0[2] = l1[2];\n"
                       "\tfor (float l2 = 1.0; l2 >= 0.0; l2 -= 2.5000000000e-01) {\n\t\tbreak;\n\t}\n}\n"))
      << src;
}

TEST(HLSLTest, LoopSteps) {
  Program p;
  Printer printer(p, "hlsl");
  struct Case {
    ConstantPtr delta;
    std::string want;
  };
  // Steps of 1 and -1 become ++ and --, and a larger negative step is written as a subtraction of
  // its size. A step of 0 would never move the variable and gives a marker. The condition is
  // printed as given: "l2 < 4" stays even when the step goes down.
  const Case cases[] = {
      {Constant::Int(1), "\tfor (int l2 = 0; l2 < 4; l2++) {"},
      {Constant::Int(-1), "\tfor (int l2 = 0; l2 < 4; l2--) {"},
      {Constant::Int(2), "\tfor (int l2 = 0; l2 < 4; l2 += 2) {"},
      {Constant::Int(-3), "\tfor (int l2 = 0; l2 < 4; l2 -= 3) {"},
      {Constant::Int(0), "\tfor (int l2 = 0; l2 < 4; ?(unexpected delta: 0)) {"},
  };
  for (const Case& c : cases) {
    auto block = std::make_shared<Block>();
    block->Stmts = {Stmt{.Type = StmtType::For,
                         .Blocks = {std::make_shared<Block>()},
                         .ForVarType = T(BasicType::Int),
                         .ForVarIndex = 2,
                         .ForInit = Constant::Int(0),
                         .ForEnd = Constant::Int(4),
                         .ForOp = Op::LessThanOp,
                         .ForDelta = c.delta}};
    EXPECT_EQ(printer.BlockLines(block.get(), block.get(), 0).at(0), c.want);
  }
}

TEST(HLSLTest, StructsAreNamedOnceAndDeclared) {
  Program p;
  // The two parameters are equal struct types, so they must share the name S0, and no S1 may
  // appear. Members are named by position, M0 and M1, and the declaration must stand before the
  // prototype that uses it.
  const Type s{.Main = BasicType::Struct, .Sub = {T(BasicType::Float), T(BasicType::Vec2)}};
  p.Funcs = {Func{.Index = 0, .InParams = {s, s}, .Block = std::make_shared<Block>()}};
  const std::string src = Compile(p).Source;
  EXPECT_TRUE(Contains(src, "\n\nstruct S0 {\n\tfloat M0;\n\tfloat2 M1;\n};\n\nvoid F0(in S0 l0, in S0 l1);\n")) << src;
  EXPECT_FALSE(Contains(src, "S1"));
}

TEST(HLSLTest, CorpusTextsHaveSingleBlankLinesAndOneFinalFeed) {
  for (const std::string& name : shaderir::testing::CorpusNames()) {
    const Output out = Compile(shaderir::testing::CompileCorpus(name));
    // Three line feeds in a row would be two blank lines, as when a section is left out but its
    // separator is kept.
    EXPECT_FALSE(Contains(out.Source, "\n\n\n")) << name;
    // No effect of the corpus may need a form the printer lacks, since each of those leaves a
    // marker that begins this way.
    EXPECT_FALSE(Contains(out.Source, "?(")) << name;
    EXPECT_TRUE(out.Source.starts_with("struct Varyings {\n")) << name;
    EXPECT_TRUE(out.Source.ends_with("\treturn psOut;\n}\n")) << name;
    // The driver pairs values with offsets by index, so there must be exactly one offset for each
    // uniform.
    EXPECT_EQ(out.Offsets.size(), Program(shaderir::testing::CompileCorpus(name)).Uniforms.size()) << name;
  }
}

}  // namespace
}  // namespace veskel::shaderir::hlsl
