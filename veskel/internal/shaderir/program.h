// The compiled form of a custom shader: a resolved program in which every
// name has become an index and every expression carries its operator or
// constant. The shader front end builds it, the HLSL and GLSL generators
// print it, and the engine's shader objects and the drivers read its
// uniform list. After compilation a Program is only read; the image layers
// hand it down to the drivers as std::shared_ptr<const Program>.
//
//   for (size_t i = 0; i < program.Uniforms.size(); i++)
//     int floats = program.Uniforms[i].FloatNum();  // -1: not a float uniform
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace veskel::shaderir {

enum class BasicType : int {
  None = 0,
  Bool = 1,
  Int = 2,
  Float = 3,
  Vec2 = 4,
  Vec3 = 5,
  Vec4 = 6,
  Mat2 = 7,
  Mat3 = 8,
  Mat4 = 9,
  Array = 10,
  Struct = 11,
};

struct Type {
  BasicType Main = BasicType::None;
  // For Array exactly one entry, the element type; for Struct the member
  // types in order; empty otherwise.
  std::vector<Type> Sub;
  // For Array the element count; 0 otherwise.
  int Length = 0;

  // The type as messages print it: "vec2", "float[3]", "struct{float,vec2}".
  std::string String() const;
  // How many float32 values a uniform of this type occupies; -1 for a type
  // that holds no floats (bool, int, struct), so that such a uniform never
  // passes a length check.
  int FloatNum() const;
  // Same Main and Length, and Sub entries equal one by one.
  bool Equal(const Type& other) const;
  bool IsMatrix() const { return Main == BasicType::Mat2 || Main == BasicType::Mat3 || Main == BasicType::Mat4; }
  bool IsVector() const { return Main == BasicType::Vec2 || Main == BasicType::Vec3 || Main == BasicType::Vec4; }
};

enum class StmtType : int {
  ExprStmt = 0,
  BlockStmt = 1,
  Assign = 2,
  Init = 3,
  If = 4,
  For = 5,
  Continue = 6,
  Break = 7,
  Return = 8,
  Discard = 9,
};

enum class ExprType : int {
  Blank = 0,
  NumberExpr = 1,
  UniformVariable = 2,
  TextureVariable = 3,
  LocalVariable = 4,
  StructMember = 5,
  BuiltinFuncExpr = 6,
  SwizzlingExpr = 7,
  FunctionExpr = 8,
  Unary = 9,
  Binary = 10,
  Selection = 11,
  Call = 12,
  FieldSelector = 13,
  Index = 14,
};

// How a number constant is to be written.
enum class ConstType : int {
  ConstTypeNone = 0,  // not fixed: written as a floating number or a boolean
  ConstTypeBool = 1,
  ConstTypeInt = 2,
  ConstTypeFloat = 3,
};

enum class Op : int {
  Add = 0,
  Sub = 1,
  NotOp = 2,
  ComponentWiseMul = 3,
  MatrixMul = 4,
  Div = 5,
  ModOp = 6,
  LeftShift = 7,
  RightShift = 8,
  LessThanOp = 9,
  LessThanEqualOp = 10,
  GreaterThanOp = 11,
  GreaterThanEqualOp = 12,
  EqualOp = 13,
  NotEqualOp = 14,
  And = 15,
  Xor = 16,
  Or = 17,
  AndAnd = 18,
  OrOr = 19,
};

// A built-in function, named as the source writes it ("texture2D", "mix").
using BuiltinFunc = std::string;

// An exact constant: a boolean, an unbounded integer or an exactly kept
// real number. Its representation belongs to the compiler's exact
// arithmetic, which defines this class; here it is only held.
class Constant;
using ConstantPtr = std::shared_ptr<const Constant>;

struct Block;
// Blocks are shared by reference: a statement or a function points at its
// body, and queries identify a block by its address.
using BlockPtr = std::shared_ptr<Block>;

struct Expr {
  ExprType Type = ExprType::Blank;
  std::vector<Expr> Exprs;
  ConstantPtr Const;
  shaderir::ConstType ConstType = shaderir::ConstType::ConstTypeNone;
  shaderir::BuiltinFunc BuiltinFunc;
  std::string Swizzling;
  // Uniform, texture, variable, member or function number, by kind.
  int Index = 0;
  shaderir::Op Op = shaderir::Op::Add;
};

struct Stmt {
  StmtType Type = StmtType::ExprStmt;
  std::vector<Expr> Exprs;
  std::vector<BlockPtr> Blocks;
  shaderir::Type ForVarType;
  int ForVarIndex = 0;
  ConstantPtr ForInit;
  ConstantPtr ForEnd;
  Op ForOp = Op::LessThanOp;
  ConstantPtr ForDelta;
  int InitIndex = 0;
};

struct Block {
  // Types of the variables this block declares, parameters excluded.
  std::vector<Type> LocalVars;
  // Variable index of the block's first local.
  int LocalVarIndexOffset = 0;
  std::vector<Stmt> Stmts;
};

struct Func {
  int Index = 0;
  std::vector<Type> InParams;
  std::vector<Type> OutParams;
  // Always None from this system's front end: results go through OutParams.
  Type Return;
  BlockPtr Block;
};

// An entry point's body; Block is null when the source does not define it.
struct EntryFunc {
  BlockPtr Block;
};

struct Program {
  // Engine uniforms (names beginning with "__") first, then the game's, each
  // group in declaration order.
  std::vector<std::string> UniformNames;
  // The uniform types, parallel to UniformNames.
  std::vector<Type> Uniforms;
  int TextureNum = 0;
  std::vector<Type> Attributes;
  std::vector<Type> Varyings;
  // Ordinary functions in declaration order; entry i has Index i.
  std::vector<Func> Funcs;
  EntryFunc VertexFunc;
  EntryFunc FragmentFunc;

  // The type of variable `idx` as seen inside `block`, where `top` is the
  // outermost block of the function holding `block`.
  Type LocalVariableType(const Block* top, const Block* block, int idx) const;
  // Index of every function reachable from the entry's block, each once, in
  // the order first met.
  std::vector<int> ReferredFuncIndicesInVertexShader() const;
  std::vector<int> ReferredFuncIndicesInFragmentShader() const;
};

// Whether `s` is a usable component selector: 1 to 4 letters all from one of
// "xyzw", "rgba" or "strq".
bool IsValidSwizzling(std::string_view s);

// The operator for a source operator token ("+", "*", "<="); "*" gives
// MatrixMul when either operand is a matrix. False for any other token,
// "&^" and assignment forms included.
bool OpFromToken(std::string_view token, const Type& lhs, const Type& rhs, Op* op);

// True when `name` is one of the 49 built-in functions.
bool ParseBuiltinFunc(std::string_view name, BuiltinFunc* func);

}  // namespace veskel::shaderir
