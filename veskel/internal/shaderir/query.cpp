/*
 * Answers questions about a compiled shader program by walking its tree, and leaves the program
 * unchanged. Variable numbers are flat within a function: parameters or the entry point's fixed
 * variables come first, then the locals of the enclosing blocks from the outermost inwards.
 * Reachable functions are found by a depth-first walk whose state lives in a walker made anew for
 * each query. The token and name lookups search fixed tables and write their output only on
 * success.
 */
#include <algorithm>
#include <array>
#include <map>
#include <set>

#include "base/fatal.h"
#include "veskel/internal/shaderir/program.h"

namespace veskel::shaderir {
namespace {

// The size is written out, so a surplus name fails to compile, while a missing one would leave an
// empty last entry that matches an empty name.
constexpr std::array<std::string_view, 49> kBuiltins = {
    "len", "cap", "bool", "int", "float", "vec2", "vec3", "vec4", "mat2", "mat3", "mat4", "sin", "cos",
    "tan", "asin", "acos", "atan", "atan2", "pow", "exp", "log", "exp2", "log2", "sqrt", "inversesqrt",
    "abs", "sign", "floor", "ceil", "fract", "mod", "min", "max", "clamp", "mix", "step", "smoothstep",
    "length", "distance", "dot", "cross", "normalize", "faceforward", "reflect", "transpose", "texture2D",
    "dfdx", "dfdy", "fwidth",
};

// The locals of `block` visible from `target` inside it, appended to *out;
// false when `target` is not inside `block`.
bool VisibleLocals(const Block* block, const Block* target, std::vector<Type>* out) {
  if (block == target) {
    out->insert(out->end(), block->LocalVars.begin(), block->LocalVars.end());
    return true;
  }
  for (const Stmt& stmt : block->Stmts) {
    for (const BlockPtr& child : stmt.Blocks) {
      // Collected apart, because this block's own locals must go in front of the child's, and only
      // once the target is found.
      std::vector<Type> inner;
      if (!VisibleLocals(child.get(), target, &inner)) continue;
      // The gap between the offsets is the number of this block's locals declared before the
      // child: offsets 4 and 5 make just the first one visible. Later locals must stay out, since
      // the child's variables reuse their numbers.
      size_t n = static_cast<size_t>(std::max(0, child->LocalVarIndexOffset - block->LocalVarIndexOffset));
      n = std::min(n, block->LocalVars.size());
      out->insert(out->end(), block->LocalVars.begin(), block->LocalVars.begin() + static_cast<ptrdiff_t>(n));
      out->insert(out->end(), inner.begin(), inner.end());
      return true;
    }
  }
  return false;
}

// Lists function numbers in the order first met. The visited set and the result grow during a walk
// and the map points into the program's Funcs, so an instance serves one query on an unchanging
// program.
class FuncWalker {
 public:
  explicit FuncWalker(const Program& p) {
    for (const Func& f : p.Funcs) funcs_[f.Index] = &f;
  }
  std::vector<int> Walk(const Block* block) {
    if (block != nullptr) WalkBlock(*block);
    return order_;
  }

 private:
  void WalkBlock(const Block& block) {
    for (const Stmt& stmt : block.Stmts) {
      // Expressions go before nested blocks; this fixes the order of the result.
      for (const Expr& e : stmt.Exprs) WalkExpr(e);
      for (const BlockPtr& b : stmt.Blocks) {
        if (b) WalkBlock(*b);
      }
    }
  }
  void WalkExpr(const Expr& e) {
    // The function is marked before its body is walked, which is what ends the walk for a function
    // that calls itself.
    if (e.Type == ExprType::FunctionExpr && visited_.insert(e.Index).second) {
      order_.push_back(e.Index);
      // A number with no matching function stays in the result but leads no further.
      auto it = funcs_.find(e.Index);
      if (it != funcs_.end() && it->second->Block) WalkBlock(*it->second->Block);
    }
    for (const Expr& sub : e.Exprs) WalkExpr(sub);
  }

  std::map<int, const Func*> funcs_;
  std::set<int> visited_;
  std::vector<int> order_;
};

}  // namespace

bool Type::Equal(const Type& other) const {
  // Equal Sub sizes are needed before the loop, which indexes both lists together.
  if (Main != other.Main || Length != other.Length || Sub.size() != other.Sub.size()) return false;
  for (size_t i = 0; i < Sub.size(); i++) {
    if (!Sub[i].Equal(other.Sub[i])) return false;
  }
  return true;
}

bool IsValidSwizzling(std::string_view s) {
  // The empty case must be turned away first, as s[0] is read below.
  if (s.empty() || s.size() > 4) return false;
  std::string_view set;
  for (std::string_view candidate : {"xyzw", "rgba", "strq"}) {
    if (candidate.find(s[0]) != std::string_view::npos) {
      set = candidate;
      break;
    }
  }
  if (set.empty()) return false;
  return std::all_of(s.begin(), s.end(), [&](char c) { return set.find(c) != std::string_view::npos; });
}

bool OpFromToken(std::string_view token, const Type& lhs, const Type& rhs, Op* op) {
  static const std::map<std::string_view, Op> kOps = {
      {"+", Op::Add}, {"-", Op::Sub}, {"!", Op::NotOp}, {"/", Op::Div}, {"%", Op::ModOp},
      {"<<", Op::LeftShift}, {">>", Op::RightShift}, {"<", Op::LessThanOp}, {"<=", Op::LessThanEqualOp},
      {">", Op::GreaterThanOp}, {">=", Op::GreaterThanEqualOp}, {"==", Op::EqualOp}, {"!=", Op::NotEqualOp},
      {"&", Op::And}, {"^", Op::Xor}, {"|", Op::Or}, {"&&", Op::AndAnd}, {"||", Op::OrOr},
  };
  // Kept out of the table because its operator depends on the operand types.
  if (token == "*") {
    *op = lhs.IsMatrix() || rhs.IsMatrix() ? Op::MatrixMul : Op::ComponentWiseMul;
    return true;
  }
  auto it = kOps.find(token);
  if (it == kOps.end()) return false;
  *op = it->second;
  return true;
}

bool ParseBuiltinFunc(std::string_view name, BuiltinFunc* func) {
  if (std::find(kBuiltins.begin(), kBuiltins.end(), name) == kBuiltins.end()) return false;
  *func = std::string(name);
  return true;
}

Type Program::LocalVariableType(const Block* top, const Block* block, int idx) const {
  const int na = static_cast<int>(Attributes.size());
  const int nv = static_cast<int>(Varyings.size());
  std::vector<Type> visible;
  // With 3 attributes and 2 varyings, 0 to 2 are attributes, 3 is the fixed vec4, 4 and 5 are
  // varyings, and 6 becomes local 0.
  if (VertexFunc.Block && top == VertexFunc.Block.get()) {
    if (idx < na) return Attributes.at(static_cast<size_t>(idx));
    if (idx == na) return Type{.Main = BasicType::Vec4};
    if (idx <= na + nv) return Varyings.at(static_cast<size_t>(idx - na - 1));
    idx -= na + nv + 1;
  } else if (FragmentFunc.Block && top == FragmentFunc.Block.get()) {
    // With 2 varyings, 0 is a vec4, 1 and 2 are varyings, 3 is another vec4, and 4 becomes local
    // 0.
    if (idx == 0) return Type{.Main = BasicType::Vec4};
    if (idx <= nv) return Varyings.at(static_cast<size_t>(idx - 1));
    if (idx == nv + 1) return Type{.Main = BasicType::Vec4};
    idx -= nv + 2;
  } else {
    for (const Func& f : Funcs) {
      // The function is recognised by the address of its body, so top must be the program's own
      // block and not a copy.
      if (f.Block.get() != top) continue;
      visible.insert(visible.end(), f.InParams.begin(), f.InParams.end());
      visible.insert(visible.end(), f.OutParams.begin(), f.OutParams.end());
      break;
    }
  }
  // The result is not needed: if block is not inside top no locals are added, and the range check
  // below stops a local's number.
  VisibleLocals(top, block, &visible);
  if (idx < 0 || static_cast<size_t>(idx) >= visible.size()) {
    base::Fatalf("shaderir: no variable %d in the block", idx);
  }
  return visible[static_cast<size_t>(idx)];
}

std::vector<int> Program::ReferredFuncIndicesInVertexShader() const {
  return FuncWalker(*this).Walk(VertexFunc.Block.get());
}

std::vector<int> Program::ReferredFuncIndicesInFragmentShader() const {
  return FuncWalker(*this).Walk(FragmentFunc.Block.get());
}

}  // namespace veskel::shaderir
