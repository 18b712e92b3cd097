/*
 * Lowers the statements of a function body from the syntax tree to shaderir statements. ParseStmt
 * picks the method by the kind of node; these lower expressions with ParseExpr, check types and
 * append the result to the caller's list, while nested bodies go through ParseBlock with a scope
 * of their own. Variables are known by index, counted from the outermost scope inwards, so the
 * order in which variables are pushed and blocks opened decides what an index means. A false
 * result means that an error stopped the statement, and the list may then hold part of its code.
 */
#include <algorithm>
#include <utility>

#include "base/format.h"
#include "veskel/internal/shader/compiler.h"

namespace veskel::shader {

using shaderir::Constant;
using shaderir::Op;

namespace {

// Given for loops whose parts do not reduce to the constant start, end and step that a For
// statement stores.
constexpr std::string_view kForFormat =
    "for-statement must follow this format: for (varname) := (constant); (varname) (op) (constant); (varname) (op) "
    "(constant) { ...";

// The target is Exprs[0] and the value Exprs[1]; ParseFor relies on this order when it takes the
// lowered init and post statements apart.
Stmt AssignStmt(Expr target, Expr value) {
  Stmt s;
  s.Type = StmtType::Assign;
  s.Exprs.push_back(std::move(target));
  s.Exprs.push_back(std::move(value));
  return s;
}

Stmt BlockStmt(shaderir::BlockPtr block) {
  Stmt s;
  s.Type = StmtType::BlockStmt;
  s.Blocks.push_back(std::move(block));
  return s;
}

// Mostly used for the statements an expression depends on: they have to be in the list before the
// statement that uses its value.
void Append(std::vector<Stmt>* to, const std::vector<Stmt>& from) { to->insert(to->end(), from.begin(), from.end()); }

// The pointers do not own the nodes, so the tree must outlive the list. ParseBlock takes such a
// list so that callers can also pass a mix of nodes that is no block in the source, as ParseIf
// does.
std::vector<const Node*> Pointers(const std::vector<NodePtr>& list) {
  std::vector<const Node*> out;
  for (const NodePtr& n : list) out.push_back(n.get());
  return out;
}

}  // namespace

// Looks through selectors and indexing to the variable at the root: for u[1].x the field leads to
// the index, the index to u, and a uniform u forbids the whole.
bool Compiler::IsAssignmentForbidden(std::string_view fname, const Expr& target, const std::vector<Variable>& in) const {
  switch (target.Type) {
    case ExprType::UniformVariable: return true;
    case ExprType::LocalVariable:
      // The inputs hold the first indices. In an entry point with two inputs, 0 and 1 cannot be
      // assigned but 2 can; in other functions parameters are ordinary variables.
      return (fname == vertex_entry_ || fname == fragment_entry_) && target.Index < static_cast<int>(in.size());
    case ExprType::FieldSelector: case ExprType::Index:
      return !target.Exprs.empty() && IsAssignmentForbidden(fname, target.Exprs.front(), in);
    default: return false;
  }
}

// Lowers one statement and appends it to stmts. The inputs are passed along to tell which targets
// are read-only, the outputs so that a return at any depth can be checked.
bool Compiler::ParseStmt(Scope& scope, std::string_view fname, const Node& node, const std::vector<Variable>& in,
                         const std::vector<Variable>& out, std::vector<Stmt>* stmts) {
  switch (node.kind) {
    case NodeKind::AssignStmt:
      switch (node.tok) {
        case Tok::DEFINE: case Tok::ASSIGN:
          // One value may face several targets, as in a, b = f(); whether it really yields enough
          // is checked in Assign. Two targets with three values are refused here.
          if (node.list.size() != node.list2.size() && node.list2.size() != 1) {
            AddError(node.pos, "single-value context and multiple-value context cannot be mixed");
            return false;
          }
          return Assign(scope, fname, node, in, node.tok == Tok::DEFINE, stmts);
        case Tok::ADD_ASSIGN: case Tok::SUB_ASSIGN: case Tok::MUL_ASSIGN: case Tok::QUO_ASSIGN: case Tok::REM_ASSIGN:
          return CompoundAssign(scope, fname, node, in, stmts);
        default:
          // Recorded, but the block goes on so that later messages appear too.
          AddError(node.pos, base::Sprintf("unexpected token: %s", TokString(node.tok)));
          return true;
      }
    case NodeKind::IncDecStmt: {
      Lowered x = ParseExpr(scope, *node.x, true);
      if (!x.ok) return false;
      if (x.exprs.size() != 1 || x.types.size() != 1) {
        AddError(node.pos, base::Sprintf("%s is not a value", NodeText(*node.x)));
        return false;
      }
      if (IsAssignmentForbidden(fname, x.exprs.front(), in)) {
        AddError(node.pos, "a uniform variable cannot be assigned");
        return false;
      }
      // A name that stands for a constant is lowered to a number as well, so it is refused like a
      // literal.
      if (IsNumber(x.exprs.front())) {
        AddError(node.pos, base::Sprintf("cannot assign to %s", NodeText(*node.x)));
        return false;
      }
      Append(stmts, x.stmts);
      // x++ becomes x = x + 1. The operand is copied into the sum first, because the target then
      // takes the expression by move.
      Expr bin{.Type = ExprType::Binary, .Op = node.tok == Tok::INC ? Op::Add : Op::Sub};
      bin.Exprs.push_back(x.exprs.front());
      bin.Exprs.push_back(NumberExpr(Constant::Int(1), ConstType::ConstTypeInt));
      stmts->push_back(AssignStmt(std::move(x.exprs.front()), std::move(bin)));
      return true;
    }
    case NodeKind::BlockStmt: {
      bool ok = true;
      auto block = ParseBlock(scope, fname, Pointers(node.list), in, out, true, &ok);
      if (!ok) return false;
      stmts->push_back(BlockStmt(block->ir));
      return true;
    }
    case NodeKind::ExprStmt: {
      if (node.x->kind != NodeKind::CallExpr) {
        AddError(node.x->pos, "the statement is evaluated but not used");
        return false;
      }
      Lowered call = ParseExpr(scope, *node.x, true);
      if (!call.ok) return false;
      // A Call left among the expressions is a result that nobody takes, so it is refused.
      // Otherwise the expressions are dropped and only the statements of the call are kept.
      for (const Expr& e : call.exprs) {
        if (e.Type == ExprType::Call) {
          AddError(node.x->pos, "the statement is evaluated but not used");
          return false;
        }
      }
      Append(stmts, call.stmts);
      return true;
    }
    case NodeKind::IfStmt: return ParseIf(scope, fname, node, in, out, stmts);
    case NodeKind::ForStmt: return ParseFor(scope, fname, node, in, out, stmts);
    case NodeKind::BranchStmt:
      if (node.tok == Tok::BREAK || node.tok == Tok::CONTINUE) {
        Stmt s;
        s.Type = node.tok == Tok::BREAK ? StmtType::Break : StmtType::Continue;
        stmts->push_back(std::move(s));
        return true;
      }
      AddError(node.pos, base::Sprintf("invalid token: %s", TokString(node.tok)));
      return false;
    case NodeKind::DeclStmt: return ParseDecl(scope, *node.x, stmts);
    case NodeKind::ReturnStmt: return ParseReturn(scope, node, in.size(), out, stmts);
    default:
      AddError(node.pos, base::Sprintf("unexpected statement: %s", Dump(node)));
      return false;
  }
}

// Works in two ways: with equal counts each value goes to its own target, otherwise one value is
// spread over all targets. In both, ":=" first declares the name and then lowers the target like a
// plain "=", which finds the variable just pushed.
bool Compiler::Assign(Scope& scope, std::string_view fname, const Node& node, const std::vector<Variable>& in,
                      bool define, std::vector<Stmt>* stmts) {
  const Pos pos = node.pos;
  const auto& targets = node.list;
  const auto& values = node.list2;
  // Cleared by declare at the first name other than "_", and looked at only for ":=".
  bool all_blank = true;
  // Declares target j with type t (":=" only).
  const auto declare = [&](size_t j, Type t, const Expr* value) {
    const Node& target = *targets[j];
    if (target.kind != NodeKind::Ident) {
      AddError(pos, base::Sprintf("non-name %s on left side of :=", NodeText(target)));
      return false;
    }
    const std::string& name = target.text;
    if (name != "_") {
      all_blank = false;
      // Stricter than Go: after x := 1, the statement x, y := 2, 3 is refused although y is new.
      if (scope.HasVar(name)) {
        AddError(pos, base::Sprintf("duplicated local variable name: %s", name));
        return false;
      }
    }
    // A constant that has no type yet gives the variable its default type.
    if (t.Main == BasicType::None && value != nullptr && IsNumber(*value)) t = ToDefaultType(value->Const);
    if (t.Main == BasicType::None) {
      // With a, b := f() there is one value for two targets, so j = 1 is brought down to 0 and the
      // message names f().
      AddError(pos, base::Sprintf("%s is not a value", NodeText(*values[std::min(j, values.size() - 1)])));
      return false;
    }
    // "_" takes a slot too, so it uses up an index, but only real names are noted as unused. The
    // key is the position in vars, which is why the push comes first.
    scope.PushVar(Variable{name, t});
    if (name != "_") scope.unused_vars[static_cast<int>(scope.vars.size()) - 1] = target.pos;
    return true;
  };
  // Checks target j against its value and gives the target, or a Blank.
  const auto lower_target = [&](size_t j, Expr* value, const Type& value_type, Expr* out) {
    Lowered target = ParseExpr(scope, *targets[j], false);
    if (!target.ok) return false;
    if (target.exprs.size() != 1) {
      AddError(pos, "single-value context and multiple-value context cannot be mixed");
      return false;
    }
    // Whatever the target itself needs, such as the computing of an index, has to run before the
    // assignment.
    Append(stmts, target.stmts);
    Expr& t = target.exprs.front();
    if (t.Type == ExprType::Blank) {
      *out = t;
      return true;
    }
    if (IsAssignmentForbidden(fname, t, in)) {
      AddError(pos, "a uniform variable cannot be assigned");
      return false;
    }
    if (target.types.empty() || IsNumber(t)) {
      AddError(pos, base::Sprintf("cannot assign to %s", NodeText(*targets[j])));
      return false;
    }
    if (IsNumber(*value) && t.Type == ExprType::LocalVariable) {
      // The constant takes the kind of the variable it is assigned to.
      std::vector<Scope*> chain;
      // Putting each scope in front leaves the outermost first, the order in which indices are
      // counted.
      for (Scope* s = &scope; s != nullptr; s = s->outer) chain.insert(chain.begin(), s);
      const Variable* found = nullptr;
      for (Scope* s : chain) {
        // The enclosing scopes take the lower indices. With three variables outside and two in
        // this scope, first is 3, and index 4 gives k = 1, the second variable here.
        int first = s->outer != nullptr ? s->outer->TotalLocalVariableNum() : 0;
        int k = t.Index - first;
        if (k >= 0 && k < static_cast<int>(s->vars.size())) {
          found = &s->vars[static_cast<size_t>(k)];
          break;
        }
      }
      if (found == nullptr) {
        AddError(pos, base::Sprintf("unexpected local variable index: %d", t.Index));
        return false;
      }
      // An int variable cannot hold a fraction: refused rather than cut.
      if (found->typ.Main == BasicType::Int && !ForceToInt(pos, value)) return false;
      // Only the mark changes: the constant 1 keeps its integer value but counts as a float from
      // here on.
      if (found->typ.Main == BasicType::Float) value->ConstType = ConstType::ConstTypeFloat;
    }
    for (const Type& tt : target.types) {
      if (!CanAssign(*value, tt, value_type)) {
        AddError(pos, base::Sprintf("cannot use type %s as type %s in variable declaration", value_type.String(),
                                    tt.String()));
        return false;
      }
    }
    *out = std::move(t);
    return true;
  };

  // Equal counts: the first loop lowers the values, the second declares and checks the targets,
  // and only then are the assignments written.
  if (targets.size() == values.size()) {
    // Every value is computed before any target changes, as Go assigns.
    std::vector<Lowered> lowered;
    std::vector<Type> types;
    for (size_t j = 0; j < values.size(); j++) {
      Lowered value = ParseExpr(scope, *values[j], true);
      if (!value.ok) return false;
      Append(stmts, value.stmts);
      std::vector<Type> vt = value.types;
      std::vector<Type> ret;
      // For a function call the types it returns replace those of the lowered expression, so a
      // call with several results is caught below even if it stands among other values.
      if (FunctionReturnTypes(*values[j], &ret)) vt = ret;
      if (value.exprs.size() > 1 || vt.size() > 1) {
        AddError(pos, "single-value context and multiple-value context cannot be mixed");
        return false;
      }
      if (value.exprs.empty() || vt.empty()) {
        AddError(pos, base::Sprintf("%s is not a value", NodeText(*values[j])));
        return false;
      }
      types.push_back(vt.front());
      lowered.push_back(std::move(value));
    }
    struct Pair {
      Expr target, value;
      Type type;
    };
    std::vector<Pair> pairs;
    // Declaring starts only after all values are lowered, so on the right of ":=" a name cannot
    // mean the variable being declared.
    for (size_t j = 0; j < values.size(); j++) {
      Expr& value = lowered[j].exprs.front();
      if (define && !declare(j, types[j], &value)) return false;
      Expr target;
      if (!lower_target(j, &value, types[j], &target)) return false;
      // Nothing is assigned to "_", but the statements of its value are already in the list and
      // still run.
      if (target.Type == ExprType::Blank) continue;
      Type t = types[j].Main == BasicType::None ? ToDefaultType(value.Const) : types[j];
      pairs.push_back(Pair{std::move(target), value, std::move(t)});
    }
    // With a single value there is no other target that could change what it reads, so no
    // temporary is needed.
    if (values.size() == 1) {
      for (Pair& p : pairs) stmts->push_back(AssignStmt(std::move(p.target), std::move(p.value)));
    } else {
      // Through temporaries: all values first, then the targets.
      std::vector<Stmt> finals;
      // a, b = b, a becomes t0 = b, t1 = a, a = t0, b = t1. Without the temporaries the second
      // assignment would read the new a. Their empty name cannot be written in a source, so they
      // never clash with a variable.
      for (Pair& p : pairs) {
        int tmp = scope.AddVariable(Variable{"", p.type});
        stmts->push_back(AssignStmt(LocalVariable(tmp), std::move(p.value)));
        finals.push_back(AssignStmt(std::move(p.target), LocalVariable(tmp)));
      }
      Append(stmts, finals);
    }
  } else {
    Lowered value = ParseExpr(scope, *values.front(), true);
    if (!value.ok) return false;
    // Both lists are indexed by j below, so each must be exactly as long as the targets.
    if (value.exprs.size() != targets.size() || value.types.size() != targets.size()) {
      AddError(pos, "single-value context and multiple-value context cannot be mixed");
      return false;
    }
    Append(stmts, value.stmts);
    for (size_t j = 0; j < targets.size(); j++) {
      if (define && !declare(j, value.types[j], &value.exprs[j])) return false;
      Expr target;
      if (!lower_target(j, &value.exprs[j], value.types[j], &target)) return false;
      if (target.Type == ExprType::Blank) continue;
      stmts->push_back(AssignStmt(std::move(target), value.exprs[j]));
    }
  }
  // Reached by _ := 1 or _, _ := f(), which declare nothing.
  if (define && all_blank) {
    AddError(pos, "no new variables on left side of :=");
    return false;
  }
  return true;
}

// Lowers x op= y to x = x op y. Most of the work is deciding whether the two types fit the
// operator and turning a constant y into the kind that x needs.
bool Compiler::CompoundAssign(Scope& scope, std::string_view fname, const Node& node, const std::vector<Variable>& in,
                              std::vector<Stmt>* stmts) {
  const Pos pos = node.pos;
  if (node.list.size() != 1 || node.list2.size() != 1) {
    AddError(pos, base::Sprintf("assignment operation %s requires single-valued expressions", TokString(node.tok)));
    return false;
  }
  // The right side is lowered before the target, and the statements of both are appended in that
  // same order at the end, once all checks have passed.
  Lowered y = ParseExpr(scope, *node.list2.front(), true);
  if (!y.ok) return false;
  Lowered x = ParseExpr(scope, *node.list.front(), true);
  if (!x.ok) return false;
  // The first expression and type of each side are taken below, so neither list may be empty.
  for (const auto& [side, n] : {std::pair{&y, node.list2.front().get()}, std::pair{&x, node.list.front().get()}}) {
    if (side->exprs.empty() || side->types.empty()) {
      AddError(pos, base::Sprintf("%s is not a value", NodeText(*n)));
      return false;
    }
  }
  Expr& xe = x.exprs.front();
  Expr& ye = y.exprs.front();
  if (IsAssignmentForbidden(fname, xe, in)) {
    AddError(pos, "a uniform variable cannot be assigned");
    return false;
  }
  if (IsNumber(xe) || xe.Type == ExprType::Blank) {
    AddError(pos, base::Sprintf("cannot assign to %s", NodeText(*node.list.front())));
    return false;
  }
  const Type& xt = x.types.front();
  const Type& yt = y.types.front();
  Op op;
  switch (node.tok) {
    case Tok::ADD_ASSIGN: op = Op::Add; break;
    case Tok::SUB_ASSIGN: op = Op::Sub; break;
    // A matrix on either side makes this a matrix product; otherwise, as with two vectors, the
    // components are multiplied one by one.
    case Tok::MUL_ASSIGN: op = xt.IsMatrix() || yt.IsMatrix() ? Op::MatrixMul : Op::ComponentWiseMul; break;
    case Tok::QUO_ASSIGN: op = Op::Div; break;
    // Only %= is left, since ParseStmt sends just the five operators here.
    default: op = Op::ModOp; break;
  }
  const BasicType l = xt.Main;
  const BasicType r = yt.Main;
  const ConstType before = ye.ConstType;
  const bool y_const = IsNumber(ye);
  const auto mismatch = [&] {
    AddError(pos, base::Sprintf("invalid operation: mismatched types %s and %s", xt.String(), yt.String()));
    return false;
  };
  // True for an integer constant not yet fixed as int, which may still become a float: f += 2 is
  // accepted for a float f. Worked out before ForceToInt gets to change the constant.
  const bool int_constant = y_const && ye.Const->kind() == Constant::Kind::Int && before != ConstType::ConstTypeInt;
  const auto to_float = [&] {
    ye.Const = ye.Const->ToFloat();
    ye.ConstType = ConstType::ConstTypeFloat;
  };
  if (y_const && r == BasicType::Int && !ForceToInt(pos, &ye)) return false;
  if (l != r) {
    if (l == BasicType::Int) {
      if (!y_const) return mismatch();
      // i += 2.0 can pass, as the constant is a whole number; i += 1.5 is refused.
      if (!ForceToInt(pos, &ye)) return false;
    } else if (l == BasicType::Float) {
      if (!int_constant) return mismatch();
      to_float();
    } else if (xt.IsVector() || xt.IsMatrix()) {
      // A float may divide or multiply a matrix and combine with a vector. A vector may also be
      // multiplied by a matrix of its own size: vec3 *= mat3 fits, vec3 *= mat4 does not. A matrix
      // times a vector is a mismatch, because the product is a vector and could not be stored back
      // in the matrix.
      bool ok = (r == BasicType::Float && (op == Op::MatrixMul || op == Op::Div)) ||
                (xt.IsVector() && r == BasicType::Float) ||
                (op == Op::MatrixMul && xt.IsVector() &&
                 ((l == BasicType::Vec2 && r == BasicType::Mat2) || (l == BasicType::Vec3 && r == BasicType::Mat3) ||
                  (l == BasicType::Vec4 && r == BasicType::Mat4)));
      // For a vector v, v *= 2 goes on as if 2.0 had been written.
      if (!ok && int_constant) {
        to_float();
        ok = true;
      }
      if (!ok) return mismatch();
    } else {
      return mismatch();
    }
  } else if (op == Op::Div && yt.IsMatrix()) {
    // Both sides have the same matrix type here; dividing a matrix by a float went through the
    // branch above.
    AddError(pos, base::Sprintf("invalid operation: operator / not defined on %s", yt.String()));
    return false;
  }
  // Looking at the left side is enough: if it is Int, the checks above let through only an Int or
  // a constant forced to one. For a float f, f %= 2 gets as far as this and is refused.
  if (op == Op::ModOp && l != BasicType::Int) {
    AddError(pos, base::Sprintf("invalid operation: operator %% not defined on %s", xt.String()));
    return false;
  }
  Append(stmts, y.stmts);
  Append(stmts, x.stmts);
  Expr bin{.Type = ExprType::Binary, .Op = op};
  // Copied, not moved, because the same expression is also the target below.
  bin.Exprs.push_back(xe);
  bin.Exprs.push_back(std::move(ye));
  stmts->push_back(AssignStmt(std::move(xe), std::move(bin)));
  return true;
}

// Lowers an if to one If statement with the condition in Exprs[0], the body in Blocks[0] and, when
// there is an else, its block in Blocks[1].
bool Compiler::ParseIf(Scope& scope, std::string_view fname, const Node& node, const std::vector<Variable>& in,
                       const std::vector<Variable>& out, std::vector<Stmt>* stmts) {
  // if x := f(); c {...} is lowered as { x := f(); if c {...} }, so x is visible in the condition
  // and in both branches but not afterwards. The block holds this same node again; strip_init_
  // marks it so that the second visit skips the init instead of wrapping it forever.
  if (node.init && !strip_init_.contains(&node)) {
    strip_init_.insert(&node);
    bool ok = true;
    auto block = ParseBlock(scope, fname, {node.init.get(), &node}, in, out, true, &ok);
    // Taken out on failure too, so the mark lasts no longer than the visit it was set for.
    strip_init_.erase(&node);
    if (!ok) return false;
    stmts->push_back(BlockStmt(block->ir));
    return true;
  }
  Lowered cond = ParseExpr(scope, *node.x, true);
  if (!cond.ok) return false;
  if (cond.types.size() != 1 || cond.exprs.size() != 1 || cond.types.front().Main != BasicType::Bool) {
    std::string types;
    for (size_t i = 0; i < cond.types.size(); i++) {
      if (i > 0) types += ", ";
      types += cond.types[i].String();
    }
    AddError(node.pos, base::Sprintf("if-condition must be bool but: %s", types));
    return false;
  }
  // What the condition needs runs before the If, outside both branches.
  Append(stmts, cond.stmts);
  Stmt s;
  s.Type = StmtType::If;
  s.Exprs.push_back(std::move(cond.exprs.front()));
  bool ok = true;
  auto then = ParseBlock(scope, fname, Pointers(node.body->list), in, out, true, &ok);
  if (!ok) return false;
  s.Blocks.push_back(then->ir);
  if (node.els) {
    // An else-if becomes a block holding just the inner if, so the statements that its condition
    // needs run only when the outer condition is false.
    std::vector<const Node*> list =
        node.els->kind == NodeKind::BlockStmt ? Pointers(node.els->list) : std::vector<const Node*>{node.els.get()};
    auto els = ParseBlock(scope, fname, list, in, out, true, &ok);
    if (!ok) return false;
    s.Blocks.push_back(els->ir);
  }
  stmts->push_back(std::move(s));
  return true;
}

// Reduces a loop to constants: for i := 0; i < 4; i++ gives ForInit 0, ForOp less-than, ForEnd 4
// and ForDelta 1. Each part is lowered in the ordinary way and the result is then matched against
// the one shape allowed.
bool Compiler::ParseFor(Scope& scope, std::string_view fname, const Node& node, const std::vector<Variable>& in,
                        const std::vector<Variable>& out, std::vector<Stmt>* stmts) {
  const auto format = [&] {
    AddError(node.pos, std::string(kForFormat));
    return false;
  };
  if (!node.init || !node.x || !node.post) return format();
  bool ok = true;
  // This scope holds the counter for the condition, the post statement and the body. Its own
  // statements are only read, not emitted, since the For statement carries the start value.
  std::unique_ptr<Scope> pseudo = ParseBlock(scope, fname, {node.init.get()}, in, out, false, &ok);
  if (!ok) return false;
  const auto& init = pseudo->ir->Stmts;
  // The number of variables so far is the index that the next one gets, so it must be the
  // counter's. An init that assigns to an older variable has a lower index and is refused.
  const int counter = scope.TotalLocalVariableNum();
  if (init.size() != 1 || init[0].Type != StmtType::Assign || init[0].Exprs[0].Type != ExprType::LocalVariable ||
      !IsNumber(init[0].Exprs[1]) || pseudo->vars.empty() || init[0].Exprs[0].Index != counter ||
      (pseudo->vars[0].typ.Main != BasicType::Int && pseudo->vars[0].typ.Main != BasicType::Float)) {
    return format();
  }
  Stmt loop;
  loop.Type = StmtType::For;
  loop.ForVarIndex = counter;
  loop.ForVarType = pseudo->vars[0].typ;
  loop.ForInit = init[0].Exprs[1].Const;

  Lowered cond = ParseExpr(*pseudo, *node.x, true);
  if (!cond.ok) return false;
  if (cond.exprs.size() != 1) return format();
  if (cond.types.size() != 1 || cond.types.front().Main != BasicType::Bool) {
    AddError(node.pos, "for-statement's condition must be bool");
    return false;
  }
  const Expr& c = cond.exprs.front();
  // A condition that needs statements of its own is refused, because the For statement has no
  // place to run them on each round.
  if (!cond.stmts.empty() || c.Type != ExprType::Binary) return format();
  // Relies on the comparison operators standing together in Op, from LessThanOp to NotEqualOp.
  if (c.Op < Op::LessThanOp || c.Op > Op::NotEqualOp) {
    AddError(node.pos, "for-statement's condition must have one of these operators: <, <=, >, >=, ==, !=");
    return false;
  }
  // The counter has to be on the left: i < 4 passes, 4 > i does not.
  if (c.Exprs[0].Type != ExprType::LocalVariable || c.Exprs[0].Index != counter || !IsNumber(c.Exprs[1])) {
    return format();
  }
  loop.ForOp = c.Op;
  loop.ForEnd = c.Exprs[1].Const;

  std::vector<Stmt> post;
  // Lowered into a list of its own, only to be inspected. i++ and i += 1 both arrive as i = i + 1,
  // so one check covers them.
  if (!ParseStmt(*pseudo, fname, *node.post, in, out, &post)) return false;
  if (post.size() != 1 || post[0].Type != StmtType::Assign || post[0].Exprs[0].Type != ExprType::LocalVariable ||
      post[0].Exprs[0].Index != counter || post[0].Exprs[1].Type != ExprType::Binary) {
    return format();
  }
  const Expr& step = post[0].Exprs[1];
  if (step.Exprs[0].Type != ExprType::LocalVariable || step.Exprs[0].Index != counter || !IsNumber(step.Exprs[1])) {
    return format();
  }
  if (step.Op == Op::Add) {
    loop.ForDelta = step.Exprs[1].Const;
  } else if (step.Op == Op::Sub) {
    // A step down is stored as a negative delta: i -= 2 gives -2.
    auto negated = Constant::Unary("-", *step.Exprs[1].Const);
    if (!negated) return format();
    loop.ForDelta = *negated;
  } else {
    AddError(node.pos, "for-statement's post statement must have one of these operators: +=, -=, ++, --");
    return false;
  }

  auto body = ParseBlock(*pseudo, fname, Pointers(node.body->list), in, out, true, &ok);
  if (!ok) return false;
  // A body that is nothing but a single nested block is peeled down to the innermost one.
  shaderir::BlockPtr block = body->ir;
  while (block->Stmts.size() == 1 && block->Stmts[0].Type == StmtType::BlockStmt) block = block->Stmts[0].Blocks[0];
  loop.Blocks.push_back(block);
  // The counter moves to the enclosing scope so that its index stays taken: with three variables
  // before the loop it is 3, and the next one declared after it gets 4. This must wait until the
  // body is lowered, since a larger outer count would shift the indices of the loop's own scope.
  Variable moved = pseudo->vars[0];
  moved.for_loop_counter = true;
  scope.PushVar(std::move(moved));
  stmts->push_back(std::move(loop));
  return true;
}

// Lowers a return to one assignment for each value, into the output variables, followed by a
// Return without operands.
bool Compiler::ParseReturn(Scope& scope, const Node& node, size_t in_count, const std::vector<Variable>& out,
                           std::vector<Stmt>* stmts) {
  const size_t n = node.list.size();
  const size_t m = out.size();
  const auto count = [&](size_t got) {
    AddError(node.pos, base::Sprintf("the number of returning variables must be %d but %d", static_cast<int64_t>(m),
                                     static_cast<int64_t>(got)));
    return false;
  };
  // Besides equal counts, two forms pass: a single expression, which may be a call yielding all
  // the values, and a bare return when the outputs are named.
  if (n != m && n != 1 && !(n == 0 && !out.empty() && !out.front().name.empty())) return count(n);
  std::vector<std::pair<Expr, Type>> values;
  for (size_t i = 0; i < n; i++) {
    Lowered v = ParseExpr(scope, *node.list[i], true);
    if (!v.ok) return false;
    Append(stmts, v.stmts);
    // return g() may yield several values if the function does not have exactly one output; in
    // return g(), 1 each expression must give just one.
    if (v.exprs.size() > 1 && !(n == 1 && m != 1)) {
      AddError(node.list[i]->pos, "single-value context and multiple-value context cannot be mixed");
      return false;
    }
    if (v.types.size() != v.exprs.size()) {
      AddError(node.list[i]->pos, base::Sprintf("%s is not a value", NodeText(*node.list[i])));
      return false;
    }
    for (size_t j = 0; j < v.exprs.size(); j++) values.emplace_back(std::move(v.exprs[j]), std::move(v.types[j]));
  }
  // Settles the single expression let through above, including return 1 in a function without
  // outputs, where 1 is not 0.
  if (n == 1 && values.size() != m) return count(values.size());
  // A bare return skips this loop and leaves the named outputs as they are. With two inputs, the
  // first value goes to index 2 and the second to 3.
  for (size_t k = 0; k < values.size(); k++) {
    auto& [value, type] = values[k];
    const Type& want = out[k].typ;
    // A constant takes the type of an Int or Float output, so return 1 fits a float result. Other
    // values must already have exactly the wanted type.
    if (IsNumber(value)) {
      if (want.Main == BasicType::Int) {
        if (!ForceToInt(node.pos, &value)) return false;
        type = want;
      } else if (want.Main == BasicType::Float) {
        type = want;
      }
    }
    if (!type.Equal(want)) {
      AddError(node.pos,
               base::Sprintf("cannot use type %s as type %s in return argument", type.String(), want.String()));
      return false;
    }
    // Output k has the variable index right after the inputs.
    stmts->push_back(AssignStmt(LocalVariable(static_cast<int>(in_count + k)), std::move(value)));
  }
  Stmt ret;
  ret.Type = StmtType::Return;
  stmts->push_back(std::move(ret));
  return true;
}

}  // namespace veskel::shader
