/*
 * Turns a compiled program into text by walking its tables and then its block tree. DumpProgram
 * writes the uniforms, texture count, attributes and varyings, then each function and the entry
 * points that have a block. DumpBlock and DumpStmt call each other to follow nested blocks, and
 * ExprText calls itself to follow nested expressions. The text is built by appending to one
 * string, with the depth argument setting the indentation. The golden files and the expression
 * tests compare this text exactly, so a change in spacing or order changes their expected results.
 */
#include "veskel/internal/shader/dump.h"

#include "base/format.h"
#include "veskel/internal/shaderir/constant.h"

namespace veskel::shader {
namespace {

using shaderir::Expr;
using shaderir::ExprType;
using shaderir::Stmt;
using shaderir::StmtType;

constexpr const char* kOps[] = {"+", "-", "!", "*", "x*", "/", "%", "<<", ">>", "<", "<=", ">", ">=", "==", "!=",
                                "&", "^", "|", "&&", "||"};
// Indexed by the numeric value of ConstType. The first entry belongs to a constant without a fixed
// type, which is printed with no suffix.
constexpr const char* kConstTypes[] = {"", "b", "i", "f"};

// A null constant prints as "?" instead of being dereferenced.
std::string ConstText(const shaderir::ConstantPtr& c) { return c ? c->String() : "?"; }

// Prefix form keeps the nesting explicit without precedence rules: i + 1.0 with i in local 0 comes
// out as (+ l0 1:i).
std::string ExprText(const Expr& e) {
  // Puts a space before each operand, so the callers add only the opening text and the closing
  // bracket.
  const auto subs = [&] {
    std::string s;
    for (const Expr& sub : e.Exprs) s += " " + ExprText(sub);
    return s;
  };
  switch (e.Type) {
    case ExprType::Blank: return "_";
    case ExprType::NumberExpr: {
      std::string kind = kConstTypes[static_cast<int>(e.ConstType)];
      return ConstText(e.Const) + (kind.empty() ? "" : ":" + kind);
    }
    case ExprType::UniformVariable: return base::Sprintf("u%d", e.Index);
    case ExprType::TextureVariable: return base::Sprintf("t%d", e.Index);
    case ExprType::LocalVariable: return base::Sprintf("l%d", e.Index);
    case ExprType::StructMember: return base::Sprintf("m%d", e.Index);
    case ExprType::BuiltinFuncExpr: return e.BuiltinFunc;
    case ExprType::SwizzlingExpr: return e.Swizzling;
    case ExprType::FunctionExpr: return base::Sprintf("F%d", e.Index);
    case ExprType::Unary: case ExprType::Binary:
      return std::string("(") + kOps[static_cast<int>(e.Op)] + subs() + ")";
    case ExprType::Selection: return "(?" + subs() + ")";
    case ExprType::Call: return "(call" + subs() + ")";
    case ExprType::FieldSelector: return "(." + subs() + ")";
    case ExprType::Index: return "([]" + subs() + ")";
  }
  // Reached when the type matches none of the cases above.
  return "?";
}

void DumpBlock(const shaderir::Block& block, int depth, std::string* out);

// Writes the statement's own line, then its nested blocks one level deeper. The at() calls throw
// if a statement lacks an operand its type needs.
void DumpStmt(const Stmt& s, int depth, std::string* out) {
  const std::string indent(static_cast<size_t>(depth) * 2, ' ');
  switch (s.Type) {
    case StmtType::ExprStmt: *out += indent + ExprText(s.Exprs.at(0)) + "\n"; break;
    case StmtType::BlockStmt: *out += indent + "block\n"; break;
    case StmtType::Assign: *out += indent + ExprText(s.Exprs.at(0)) + " = " + ExprText(s.Exprs.at(1)) + "\n"; break;
    case StmtType::Init: *out += indent + base::Sprintf("init l%d\n", s.InitIndex); break;
    case StmtType::If: *out += indent + "if " + ExprText(s.Exprs.at(0)) + "\n"; break;
    case StmtType::For:
      *out += indent + base::Sprintf("for l%d %s = %s; %s %s; += %s\n", s.ForVarIndex, s.ForVarType.String(),
                                     ConstText(s.ForInit), kOps[static_cast<int>(s.ForOp)], ConstText(s.ForEnd),
                                     ConstText(s.ForDelta));
      break;
    case StmtType::Continue: *out += indent + "continue\n"; break;
    case StmtType::Break: *out += indent + "break\n"; break;
    case StmtType::Return: *out += indent + "return\n"; break;
    case StmtType::Discard: *out += indent + "discard\n"; break;
  }
  // The first block follows the statement's line directly and each later one gets an "else" line
  // first, so an If with two blocks reads as if, block, else, block.
  for (size_t i = 0; i < s.Blocks.size(); i++) {
    if (i > 0) *out += indent + "else\n";
    DumpBlock(*s.Blocks[i], depth + 1, out);
  }
}

// The header line sits at depth and the statements at depth + 1. A function body starts at depth
// 1, so its header has two spaces and its statements four, which the expression tests use to tell
// them apart.
void DumpBlock(const shaderir::Block& block, int depth, std::string* out) {
  std::string locals;
  for (const auto& t : block.LocalVars) locals += " " + t.String();
  *out += std::string(static_cast<size_t>(depth) * 2, ' ') + base::Sprintf("{offset %d, locals:%s}\n",
                                                                             block.LocalVarIndexOffset, locals);
  for (const Stmt& s : block.Stmts) DumpStmt(s, depth + 1, out);
}

// Each type brings its own leading space, so an empty list leaves the label before it with nothing
// after it.
std::string Types(const std::vector<shaderir::Type>& types) {
  std::string s;
  for (const auto& t : types) s += " " + t.String();
  return s;
}

}  // namespace

std::string DumpProgram(const shaderir::Program& p) {
  std::string out;
  // The names set the count, so Uniforms must have at least as many entries as UniformNames.
  for (size_t i = 0; i < p.UniformNames.size(); i++) {
    out += base::Sprintf("uniform u%d %s %s\n", static_cast<int64_t>(i), p.UniformNames[i], p.Uniforms[i].String());
  }
  out += base::Sprintf("textures %d\n", p.TextureNum);
  out += "attributes" + Types(p.Attributes) + "\n";
  out += "varyings" + Types(p.Varyings) + "\n";
  for (const auto& f : p.Funcs) {
    out += base::Sprintf("func F%d (%s) (%s)\n", f.Index, Types(f.InParams), Types(f.OutParams));
    // A function without a block is listed by its signature alone.
    if (f.Block) DumpBlock(*f.Block, 1, &out);
  }
  if (p.VertexFunc.Block) {
    out += "vertex\n";
    DumpBlock(*p.VertexFunc.Block, 1, &out);
  }
  if (p.FragmentFunc.Block) {
    out += "fragment\n";
    DumpBlock(*p.FragmentFunc.Block, 1, &out);
  }
  return out;
}

}  // namespace veskel::shader
