/*
 * Checks the program queries on small hand-built programs, with no shader source involved. The
 * helpers build types, blocks and call statements, and each test compares the answers with values
 * worked out from the numbering rules. Block offsets are set by hand, so they must agree with the
 * parameters, attributes and varyings that the same test declares.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "veskel/internal/shaderir/program.h"

namespace veskel::shaderir {
namespace {

Type Plain(BasicType main) { return Type{.Main = main}; }
Type Arrayed(Type element, int length) {
  return Type{.Main = BasicType::Array, .Sub = {std::move(element)}, .Length = length};
}

TEST(QueryTest, IsValidSwizzling) {
  // The false cases cover too many letters, letters from two sets, the empty string, and
  // characters that are in no set.
  const std::pair<const char*, bool> cases[] = {
      {"xxxx", true}, {"rgb", true}, {"s", true}, {"wzyx", true}, {"qqq", true},
      {"xyzwx", false}, {"xr", false}, {"", false}, {"xy1", false}, {"a", true}, {"st r", false}, {"m", false},
  };
  for (const auto& [s, valid] : cases) EXPECT_EQ(IsValidSwizzling(s), valid) << s;
}

TEST(QueryTest, Equal) {
  // Each of the first two checks differs in one respect, the length and then the element type, so
  // neither comparison can hide the other.
  EXPECT_FALSE(Arrayed(Plain(BasicType::Float), 3).Equal(Arrayed(Plain(BasicType::Float), 4)));
  EXPECT_FALSE(Arrayed(Plain(BasicType::Float), 3).Equal(Arrayed(Plain(BasicType::Vec2), 3)));
  Type s{.Main = BasicType::Struct, .Sub = {Plain(BasicType::Float), Plain(BasicType::Vec2)}};
  EXPECT_TRUE(s.Equal(s));
  // Its only member equals the first member of s, so just the number of members tells the two
  // apart.
  Type shorter{.Main = BasicType::Struct, .Sub = {Plain(BasicType::Float)}};
  EXPECT_FALSE(s.Equal(shorter));
}

TEST(QueryTest, OpFromToken) {
  // For a token that is not found, op is a mere filler and is not compared.
  struct Case {
    const char* token;
    BasicType lhs, rhs;
    bool found;
    Op op;
  };
  // The matrix stands once on the right and once on the left, since either side alone must turn
  // the product into MatrixMul.
  const Case cases[] = {
      {"*", BasicType::Vec4, BasicType::Mat4, true, Op::MatrixMul},
      {"*", BasicType::Mat4, BasicType::Vec4, true, Op::MatrixMul},
      {"*", BasicType::Float, BasicType::Vec4, true, Op::ComponentWiseMul},
      {"&^", BasicType::Int, BasicType::Int, false, Op::Add},
      {"+=", BasicType::Int, BasicType::Int, false, Op::Add},
      {"<=", BasicType::Int, BasicType::Int, true, Op::LessThanEqualOp},
      {"||", BasicType::Bool, BasicType::Bool, true, Op::OrOr},
      {"%", BasicType::Int, BasicType::Int, true, Op::ModOp},
  };
  for (const Case& c : cases) {
    Op op = Op::Add;
    EXPECT_EQ(OpFromToken(c.token, Plain(c.lhs), Plain(c.rhs), &op), c.found) << c.token;
    if (c.found) {
      EXPECT_EQ(op, c.op) << c.token;
    }
  }
}

TEST(QueryTest, ParseBuiltinFunc) {
  BuiltinFunc f;
  EXPECT_TRUE(ParseBuiltinFunc("texture2D", &f));
  EXPECT_EQ(f, "texture2D");
  EXPECT_TRUE(ParseBuiltinFunc("fwidth", &f));
  // Names match by exact case, so a capital letter is enough to miss.
  EXPECT_FALSE(ParseBuiltinFunc("Texture2D", &f));
  EXPECT_FALSE(ParseBuiltinFunc("discard", &f));
}

// The offset is the variable number of the first local in the whole function, not a position
// within the block.
BlockPtr NewBlock(int offset, std::vector<Type> locals) {
  auto b = std::make_shared<Block>();
  b->LocalVarIndexOffset = offset;
  b->LocalVars = std::move(locals);
  return b;
}

// Numbers 0 to 3 are the entry's fixed variables: a vec4, the two varyings and a second vec4.
// Number 5 is asked for twice, from the outer and from the nested block, and must give different
// types.
TEST(QueryTest, LocalVariableTypeInFragmentEntry) {
  Program p;
  p.Varyings = {Plain(BasicType::Vec2), Plain(BasicType::Vec4)};
  // Fragment locals start at nv + 2 = 4: one float, then a nested block with a mat2.
  auto top = NewBlock(4, {Plain(BasicType::Float), Plain(BasicType::Int)});
  // Offset 5 is one past the outer block's 4, so only the float counts as declared before this
  // block.
  auto inner = NewBlock(5, {Plain(BasicType::Mat2)});
  top->Stmts.push_back(Stmt{.Type = StmtType::BlockStmt, .Blocks = {inner}});
  p.FragmentFunc.Block = top;
  EXPECT_EQ(p.LocalVariableType(top.get(), top.get(), 0).Main, BasicType::Vec4);
  EXPECT_EQ(p.LocalVariableType(top.get(), top.get(), 1).Main, BasicType::Vec2);
  EXPECT_EQ(p.LocalVariableType(top.get(), top.get(), 2).Main, BasicType::Vec4);
  EXPECT_EQ(p.LocalVariableType(top.get(), top.get(), 3).Main, BasicType::Vec4);
  EXPECT_EQ(p.LocalVariableType(top.get(), top.get(), 4).Main, BasicType::Float);
  EXPECT_EQ(p.LocalVariableType(top.get(), top.get(), 5).Main, BasicType::Int);
  // Inside the nested block, index 5 is its own mat2: the int was declared after it closed.
  EXPECT_EQ(p.LocalVariableType(top.get(), inner.get(), 5).Main, BasicType::Mat2);
}

TEST(QueryTest, LocalVariableTypeInFunctionAndVertexEntry) {
  Program p;
  p.Attributes = {Plain(BasicType::Vec2), Plain(BasicType::Vec2), Plain(BasicType::Vec4)};
  p.Varyings = {Plain(BasicType::Vec2), Plain(BasicType::Vec4)};
  // The offset is 3 attributes, 1 fixed vec4 and 2 varyings, 6 in all.
  auto vertex = NewBlock(6, {Plain(BasicType::Mat3)});
  p.VertexFunc.Block = vertex;
  // Number 2 is the last attribute and 3 the fixed vec4 after it; 4 is then the first varying and
  // 6 the first local.
  EXPECT_EQ(p.LocalVariableType(vertex.get(), vertex.get(), 2).Main, BasicType::Vec4);
  EXPECT_EQ(p.LocalVariableType(vertex.get(), vertex.get(), 3).Main, BasicType::Vec4);
  EXPECT_EQ(p.LocalVariableType(vertex.get(), vertex.get(), 4).Main, BasicType::Vec2);
  EXPECT_EQ(p.LocalVariableType(vertex.get(), vertex.get(), 6).Main, BasicType::Mat3);
  // One input and one output parameter take numbers 0 and 1, so the body's locals begin at 2.
  auto body = NewBlock(2, {Plain(BasicType::Bool)});
  p.Funcs.push_back(Func{.Index = 0, .InParams = {Plain(BasicType::Int)}, .OutParams = {Plain(BasicType::Vec3)}, .Block = body});
  EXPECT_EQ(p.LocalVariableType(body.get(), body.get(), 0).Main, BasicType::Int);
  EXPECT_EQ(p.LocalVariableType(body.get(), body.get(), 1).Main, BasicType::Vec3);
  EXPECT_EQ(p.LocalVariableType(body.get(), body.get(), 2).Main, BasicType::Bool);
}

// Wraps the function number in a FunctionExpr inside a Call, the node the walk looks for; the call
// has no arguments.
Stmt CallStmt(int func) {
  Expr call{.Type = ExprType::Call};
  call.Exprs.push_back(Expr{.Type = ExprType::FunctionExpr, .Index = func});
  return Stmt{.Type = StmtType::ExprStmt, .Exprs = {call}};
}

TEST(QueryTest, ReferredFuncIndices) {
  Program p;
  // f0 calls f2 and itself; f1 is never called; f3 only from the vertex entry.
  for (int i = 0; i < 4; i++) p.Funcs.push_back(Func{.Index = i, .Block = std::make_shared<Block>()});
  // The call to itself would make the walk endless if visited functions were not remembered.
  p.Funcs[0].Block->Stmts = {CallStmt(2), CallStmt(0)};
  auto fragment = std::make_shared<Block>();
  auto nested = std::make_shared<Block>();
  nested->Stmts = {CallStmt(0)};
  fragment->Stmts = {CallStmt(0), Stmt{.Type = StmtType::BlockStmt, .Blocks = {nested}}};
  auto vertex = std::make_shared<Block>();
  vertex->Stmts = {CallStmt(3), CallStmt(2)};
  p.FragmentFunc.Block = fragment;
  p.VertexFunc.Block = vertex;
  // 0 is met first and its body leads to 2; the second call to 0, in the nested block, adds
  // nothing.
  EXPECT_EQ(p.ReferredFuncIndicesInFragmentShader(), (std::vector<int>{0, 2}));
  // 3 has an empty body, so 2 follows from the entry's own second call.
  EXPECT_EQ(p.ReferredFuncIndicesInVertexShader(), (std::vector<int>{3, 2}));
  // An entry point that the source does not define reaches no function.
  p.VertexFunc.Block = nullptr;
  EXPECT_TRUE(p.ReferredFuncIndicesInVertexShader().empty());
}

}  // namespace
}  // namespace veskel::shaderir
