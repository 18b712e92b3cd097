/*
 * Lowers syntax tree expressions to shader IR and works out their types. ParseExpr picks a method
 * by node kind, and the methods call back into it for their operands. Each returns a Lowered: the
 * resulting expressions, their types, and the statements that must run before them, which every
 * caller has to carry along in evaluation order. Two constant operands are folded at once, while
 * other pairs get their operator and result type from OpFromToken and BinaryType. A failure is
 * reported once through AddError and then passed up as a Lowered whose ok is false.
 */
#include <utility>

#include "base/format.h"
#include "veskel/internal/shader/compiler.h"
#include "veskel/internal/shader/shader.h"

namespace veskel::shader {

using shaderir::Constant;
using shaderir::Op;

namespace {

// Relies on the comparison operators being contiguous in the Op enumeration, from LessThanOp to
// NotEqualOp.
bool IsComparison(Op op) { return op >= Op::LessThanOp && op <= Op::NotEqualOp; }

// The number of an identifier "__t" + decimal digits, or -1.
int TextureNumber(std::string_view name, bool* too_large) {
  *too_large = false;
  // The bare prefix "__t" has no digits and is therefore an ordinary identifier.
  if (name.size() <= 3 || !name.starts_with("__t")) return -1;
  int64_t n = 0;
  for (char c : name.substr(3)) {
    if (c < '0' || c > '9') return -1;
    // Accumulation stops once n passes INT32_MAX, so n can't overflow 64 bits however many digits
    // follow: the largest value reached is 2147483647 * 10 + 9. The loop still runs on, because a
    // later non-digit means that the name is no texture at all.
    if (n <= INT32_MAX) n = n * 10 + (c - '0');
  }
  if (n > INT32_MAX) {
    *too_large = true;
    // The flag lets the caller tell a number out of range from a name of another form, since both
    // return -1.
    return -1;
  }
  return static_cast<int>(n);
}

void AppendStmts(std::vector<Stmt>* to, const std::vector<Stmt>& from) { to->insert(to->end(), from.begin(), from.end()); }

// Pairs a vector with the square matrix of its dimension. The order of the arguments matters, so
// BinaryType tries both.
bool SameSize(const Type& vector, const Type& matrix) {
  return (vector.Main == BasicType::Vec2 && matrix.Main == BasicType::Mat2) ||
         (vector.Main == BasicType::Vec3 && matrix.Main == BasicType::Mat3) ||
         (vector.Main == BasicType::Vec4 && matrix.Main == BasicType::Mat4);
}

}  // namespace

bool Compiler::ForceToInt(Pos pos, Expr* e) {
  if (!CanTruncateToInteger(e->Const)) {
    AddError(pos, base::Sprintf("constant %s truncated to integer", e->Const ? e->Const->String() : "?"));
    return false;
  }
  e->Const = e->Const->ToInt();
  e->ConstType = ConstType::ConstTypeInt;
  return true;
}

// mark_used is handed down to the identifiers, where it reaches the local variable lookup.
// Selectors don't receive it: ParseSelector treats its operand as used in every case.
Lowered Compiler::ParseExpr(Scope& scope, const Node& node, bool mark_used) {
  switch (node.kind) {
    case NodeKind::Ident: return ParseIdent(scope, node, mark_used);
    case NodeKind::BasicLit: return ParseBasicLit(node);
    case NodeKind::ParenExpr: return ParseExpr(scope, *node.x, mark_used);
    case NodeKind::UnaryExpr: return ParseUnary(scope, node, mark_used);
    case NodeKind::BinaryExpr: return ParseBinary(scope, node, mark_used);
    case NodeKind::IndexExpr: return ParseIndex(scope, node, mark_used);
    case NodeKind::SelectorExpr: return ParseSelector(scope, node);
    case NodeKind::CompositeLit: return ParseCompositeLit(scope, node, mark_used);
    case NodeKind::CallExpr: return ParseCall(scope, node, mark_used);
    default:
      AddError(node.pos, base::Sprintf("expression not implemented: %s", Dump(node)));
      return Fail();
  }
}

// The order of the lookups is the shadowing rule: locals, constants, functions, uniforms,
// builtins, textures, then true and false. A parameter named sin thus hides the builtin.
// Functions, builtins and textures return an expression but no type, and callers recognise a
// non-value by that empty list.
Lowered Compiler::ParseIdent(Scope& scope, const Node& node, bool mark_used) {
  const std::string& name = node.text;
  Lowered r;
  if (name == "_") {
    // The blank identifier can't be read, so it is accepted only when the caller doesn't mark the
    // name as used. It then carries a default Type.
    if (mark_used) {
      AddError(node.pos, "cannot use _ as value");
      return Fail();
    }
    r.exprs.push_back(Expr{.Type = ExprType::Blank});
    r.types.push_back(Type{});
    return r;
  }
  int index = 0;
  Type type;
  if (scope.FindLocalVariable(name, mark_used, &index, &type)) {
    r.exprs.push_back(LocalVariable(index));
    r.types.push_back(type);
    return r;
  }
  if (const NamedConstant* c = scope.FindConstant(name)) {
    r.exprs.push_back(NumberExpr(c->value, c->ctyp));
    r.types.push_back(c->typ);
    return r;
  }
  if (int f = FindFunction(name); f >= 0) {
    r.exprs.push_back(Expr{.Type = ExprType::FunctionExpr, .Index = f});
    return r;
  }
  if (int u = FindUniformVariable(name); u >= 0) {
    r.exprs.push_back(Expr{.Type = ExprType::UniformVariable, .Index = u});
    r.types.push_back(ir_.Uniforms[static_cast<size_t>(u)]);
    return r;
  }
  shaderir::BuiltinFunc builtin;
  if (shaderir::ParseBuiltinFunc(name, &builtin)) {
    r.exprs.push_back(Expr{.Type = ExprType::BuiltinFuncExpr, .BuiltinFunc = builtin});
    return r;
  }
  bool too_large = false;
  if (int t = TextureNumber(name, &too_large); t >= 0) {
    r.exprs.push_back(Expr{.Type = ExprType::TextureVariable, .Index = t});
    return r;
  }
  // Checked before the general error below, so that a name such as __t99999999999999999999 gets
  // the more exact message.
  if (too_large) {
    AddError(node.pos, base::Sprintf("texture number out of range: %s", name));
    return Fail();
  }
  if (name == "true" || name == "false") {
    r.exprs.push_back(NumberExpr(Constant::Bool(name == "true")));
    r.types.push_back(BasicOf(BasicType::Bool));
    return r;
  }
  AddError(node.pos, base::Sprintf("unexpected identifier: %s", name));
  return Fail();
}

Lowered Compiler::ParseBasicLit(const Node& node) {
  if (node.tok != Tok::INT && node.tok != Tok::FLOAT) {
    AddError(node.pos, base::Sprintf("literal not implemented: %s", Dump(node)));
    return Fail();
  }
  auto value = Constant::FromLiteral(node.text, node.tok == Tok::FLOAT);
  if (!value) {
    AddError(node.pos, value.error().Message());
    return Fail();
  }
  Lowered r;
  r.exprs.push_back(NumberExpr(*value));
  r.types.push_back(BasicOf(node.tok == Tok::FLOAT ? BasicType::Float : BasicType::Int));
  return r;
}

// A constant operand is folded into a new constant whose type comes from the result. Otherwise x
// itself is reused, which keeps the operand's type and pending statements while its expression is
// wrapped.
Lowered Compiler::ParseUnary(Scope& scope, const Node& node, bool mark_used) {
  Lowered x = ParseExpr(scope, *node.x, mark_used);
  if (!x.ok) return x;
  if (x.exprs.size() != 1) {
    AddError(node.pos, base::Sprintf("multiple-value context is not available at a unary operator: %s", NodeText(*node.x)));
    return Fail();
  }
  const std::string_view op = TokString(node.tok);
  if (IsNumber(x.exprs.front())) {
    auto value = Constant::Unary(op, *x.exprs.front().Const);
    if (!value) {
      AddError(node.pos, value.error().Message());
      return Fail();
    }
    Lowered r;
    r.exprs.push_back(NumberExpr(*value));
    r.types.push_back(TypeOfConstant(**value));
    r.stmts = std::move(x.stmts);
    return r;
  }
  Op irop;
  switch (node.tok) {
    case Tok::ADD: irop = Op::Add; break;
    case Tok::SUB: irop = Op::Sub; break;
    case Tok::NOT: irop = Op::NotOp; break;
    default:
      AddError(node.pos, base::Sprintf("unexpected operator: %s", op));
      return Fail();
  }
  Expr e{.Type = ExprType::Unary, .Op = irop};
  e.Exprs.push_back(std::move(x.exprs.front()));
  x.exprs = {std::move(e)};
  return x;
}

// Lowers the left operand before the right, and each must give exactly one expression. The checks
// run in a fixed order: folding, presence of types, choice of operator, typing, then the extra
// rule for the remainder.
Lowered Compiler::ParseBinary(Scope& scope, const Node& node, bool mark_used) {
  Lowered lhs = ParseExpr(scope, *node.x, mark_used);
  if (!lhs.ok) return lhs;
  if (lhs.exprs.size() != 1) {
    AddError(node.pos, base::Sprintf("multiple-value context is not available at a binary operator: %s", NodeText(*node.x)));
    return Fail();
  }
  Lowered rhs = ParseExpr(scope, *node.y, mark_used);
  if (!rhs.ok) return rhs;
  if (rhs.exprs.size() != 1) {
    AddError(node.pos, base::Sprintf("multiple-value context is not available at a binary operator: %s", NodeText(*node.y)));
    return Fail();
  }
  // Folding comes first because BinaryType treats at most one side as a constant.
  if (IsNumber(lhs.exprs.front()) && IsNumber(rhs.exprs.front())) return FoldBinary(node, std::move(lhs), std::move(rhs));
  const std::string_view token = TokString(node.tok);
  // An operand such as a function name has no type, and types.front() below would be invalid on
  // the empty list. For f + 1.0 the message names f.
  for (const auto* side : {&lhs, &rhs}) {
    if (side->types.empty()) {
      AddError(node.pos, base::Sprintf("%s is not a value", NodeText(side == &lhs ? *node.x : *node.y)));
      return Fail();
    }
  }
  Op op;
  // The token alone isn't enough: "*" becomes a different operator when a matrix is involved, so
  // the operand types are passed too.
  if (!shaderir::OpFromToken(token, lhs.types.front(), rhs.types.front(), &op)) {
    AddError(node.pos, base::Sprintf("unexpected operator: %s", token));
    return Fail();
  }
  Type result;
  if (!BinaryType(node, op, &lhs.exprs.front(), lhs.types.front(), &rhs.exprs.front(), rhs.types.front(), &result)) {
    return Fail();
  }
  // Must follow BinaryType, which tags a whole constant beside an int. In i % 2 the 2 is tagged
  // int by then and passes, while a float variable fails even when the other side is whole.
  if (op == Op::ModOp) {
    const Type& lt = lhs.types.front();
    const Type& rt = rhs.types.front();
    for (const auto& [e, t] : {std::pair{&lhs.exprs.front(), &lt}, std::pair{&rhs.exprs.front(), &rt}}) {
      bool passes = t->Main == BasicType::Int ||
                    (IsNumber(*e) && e->ConstType != ConstType::ConstTypeNone && e->Const->IsWhole());
      if (!passes) {
        AddError(node.pos, base::Sprintf("invalid operation: operator %% not defined on %s",
                                         (lt.Main == BasicType::Int ? rt : lt).String()));
        return Fail();
      }
    }
  }
  Lowered r;
  Expr e{.Type = ExprType::Binary, .Op = op};
  e.Exprs.push_back(std::move(lhs.exprs.front()));
  e.Exprs.push_back(std::move(rhs.exprs.front()));
  r.exprs.push_back(std::move(e));
  r.types.push_back(std::move(result));
  // The left operand's statements go before the right's, so calls with results in temporaries run
  // in source order.
  r.stmts = std::move(lhs.stmts);
  AppendStmts(&r.stmts, rhs.stmts);
  return r;
}

// Works out the result type of a pair that isn't two constants, and may retag a constant operand
// in place, which is why the expressions are passed as pointers. On false an error has already
// been added.
bool Compiler::BinaryType(const Node& node, Op op, Expr* lhs, const Type& lt, Expr* rhs, const Type& rt, Type* result) {
  const std::string_view token = TokString(node.tok);
  const auto mismatch = [&] {
    AddError(node.pos, base::Sprintf("types don't match: %s %s %s", lt.String(), token, rt.String()));
    return false;
  };
  if (IsComparison(op) || op == Op::AndAnd || op == Op::OrOr) {
    // A whole untyped constant compared with an int is written as an int:
    // GLSL 1.10 does not convert between int and float, so "i < 0.0" fails.
    const auto int_side = [](Expr* c, const Type& other) {
      if (IsNumber(*c) && other.Main == BasicType::Int && c->ConstType == ConstType::ConstTypeNone &&
          CanTruncateToInteger(c->Const)) {
        c->ConstType = ConstType::ConstTypeInt;
      }
    };
    // Only comparisons retag their constants; && and || leave both sides alone. In i < 0 the
    // constant becomes 0:i, while in i < 0.5 it stays a float.
    if (IsComparison(op)) {
      int_side(lhs, rt);
      int_side(rhs, lt);
    }
    *result = BasicOf(BasicType::Bool);
    return true;
  }
  // A constant beside an int must be whole: i + 1.0 becomes (+ l0 1:i), and i + 1.5 is an error.
  // Only the tag changes here, not the stored value.
  const auto fix_int = [&](Expr* c) {
    if (!CanTruncateToInteger(c->Const)) {
      AddError(node.pos, base::Sprintf("constant %s truncated to integer", c->Const->String()));
      return false;
    }
    c->ConstType = ConstType::ConstTypeInt;
    *result = BasicOf(BasicType::Int);
    return true;
  };
  // The constant takes on the type of the other side. An untagged 2 may scale a vector, but a
  // constant already tagged int may not. With a matrix on the right only the product is allowed,
  // so 2.0 / m is a mismatch.
  if (IsNumber(*lhs)) {
    *result = rt;
    if (rt.Main == BasicType::Int) return fix_int(lhs);
    if (rt.IsVector() && lhs->ConstType == ConstType::ConstTypeInt) return mismatch();
    if (rt.IsMatrix() && (op != Op::MatrixMul || lhs->ConstType == ConstType::ConstTypeInt)) return mismatch();
    return true;
  }
  if (IsNumber(*rhs)) {
    *result = lt;
    if (lt.Main == BasicType::Int) return fix_int(rhs);
    if (lt.IsVector() && rhs->ConstType == ConstType::ConstTypeInt) return mismatch();
    // With the matrix on the left division is allowed too: m / 2.0 passes where 2.0 / m doesn't.
    if (lt.IsMatrix() && ((op != Op::MatrixMul && op != Op::Div) || rhs->ConstType == ConstType::ConstTypeInt)) {
      return mismatch();
    }
    return true;
  }
  // Equal types give that same type, except that one matrix can't be divided by another.
  if (lt.Equal(rt)) {
    if (op == Op::Div && rt.IsMatrix()) {
      AddError(node.pos, base::Sprintf("invalid operation: operator %s not defined on %s", token, rt.String()));
      return false;
    }
    *result = lt;
    return true;
  }
  // A float variable combines with any vector, but with a matrix on its right only in a product.
  // The mirrored case below also accepts matrix / float.
  if (lt.Main == BasicType::Float) {
    if (rt.IsVector() || (rt.IsMatrix() && op == Op::MatrixMul)) {
      *result = rt;
      return true;
    }
    return mismatch();
  }
  if (rt.Main == BasicType::Float) {
    if (lt.IsVector() || (lt.IsMatrix() && (op == Op::MatrixMul || op == Op::Div))) {
      *result = lt;
      return true;
    }
    return mismatch();
  }
  // Vector and matrix of matching size multiply in either order and give the vector type. A vec2
  // with a mat4 falls through to the error.
  if (op == Op::MatrixMul && (SameSize(lt, rt) || SameSize(rt, lt))) {
    *result = lt.IsVector() ? lt : rt;
    return true;
  }
  AddError(node.pos, base::Sprintf("invalid expression: %s %s %s", lt.String(), token, rt.String()));
  return false;
}

// Computes the result on the constants themselves, so no operator reaches the IR. Statements
// pending from either operand are still kept, left before right.
Lowered Compiler::FoldBinary(const Node& node, Lowered lhs, Lowered rhs) {
  Expr& l = lhs.exprs.front();
  Expr& r = rhs.exprs.front();
  const std::string_view op = TokString(node.tok);
  base::Result<ConstantPtr> value = base::Fail("");
  switch (node.tok) {
    case Tok::EQL: case Tok::NEQ: case Tok::LSS: case Tok::LEQ: case Tok::GTR: case Tok::GEQ:
      value = Constant::Compare(op, *l.Const, *r.Const);
      break;
    case Tok::REM: {
      const auto is_int = [](const Expr& e) { return e.Const->kind() == Constant::Kind::Int; };
      // The remainder needs two untyped integer constants, or one tagged int beside a whole value.
      // So 5 % 2 gives 1, but 5.0 % 2 is refused although 5.0 is whole, and the message names the
      // kind of the side that isn't an integer.
      bool available = (is_int(l) && is_int(r) && l.ConstType == ConstType::ConstTypeNone &&
                        r.ConstType == ConstType::ConstTypeNone) ||
                       (l.ConstType == ConstType::ConstTypeInt && CanTruncateToInteger(r.Const)) ||
                       (r.ConstType == ConstType::ConstTypeInt && CanTruncateToInteger(l.Const));
      if (!available) {
        const Expr& named = is_int(l) ? r : l;
        AddError(node.pos, base::Sprintf("invalid operation: operator %% not defined on untyped %s", named.Const->KindName()));
        return Fail();
      }
      // Both sides become integer constants before the operation, since the check above lets
      // through a whole constant of another kind.
      if (!ForceToInt(node.pos, &l) || !ForceToInt(node.pos, &r)) return Fail();
      value = Constant::Binary(op, *l.Const, *r.Const);
      break;
    }
    default: value = Constant::Binary(op, *l.Const, *r.Const); break;
  }
  if (!value) {
    AddError(node.pos, value.error().Message());
    return Fail();
  }
  Lowered result;
  result.exprs.push_back(NumberExpr(*value));
  // The type is read from the computed value, not from the operands: 1 < 2 gives a bool.
  result.types.push_back(TypeOfConstant(**value));
  result.stmts = std::move(lhs.stmts);
  AppendStmts(&result.stmts, rhs.stmts);
  return result;
}

// The index is lowered before the indexed operand, and their statements are joined in that same
// order at the end.
Lowered Compiler::ParseIndex(Scope& scope, const Node& node, bool mark_used) {
  Lowered index = ParseExpr(scope, *node.y, mark_used);
  if (!index.ok) return index;
  Lowered x = ParseExpr(scope, *node.x, mark_used);
  if (!x.ok) return x;
  if (index.exprs.size() != 1 || x.exprs.size() != 1) {
    AddError(node.pos, "multiple-value context is not available at an index expression");
    return Fail();
  }
  Expr& i = index.exprs.front();
  // A constant index must be whole and is tagged int, so a[2] prints its index as 2:i and v[1.5]
  // is an error.
  if (IsNumber(i)) {
    if (!CanTruncateToInteger(i.Const)) {
      AddError(node.pos, base::Sprintf("constant %s truncated to integer", i.Const->String()));
      return Fail();
    }
    i.ConstType = ConstType::ConstTypeInt;
  }
  if (x.types.empty() || index.types.empty()) {
    AddError(node.pos, base::Sprintf("%s is not a value", NodeText(x.types.empty() ? *node.x : *node.y)));
    return Fail();
  }
  // Indexing a vector gives a float, a matrix a vector of its own dimension, and an array its
  // element type.
  const Type& t = x.types.front();
  Type result;
  switch (t.Main) {
    case BasicType::Vec2: case BasicType::Vec3: case BasicType::Vec4: result = BasicOf(BasicType::Float); break;
    case BasicType::Mat2: result = BasicOf(BasicType::Vec2); break;
    case BasicType::Mat3: result = BasicOf(BasicType::Vec3); break;
    case BasicType::Mat4: result = BasicOf(BasicType::Vec4); break;
    case BasicType::Array: result = t.Sub.front(); break;
    default:
      AddError(node.pos, base::Sprintf("index operator cannot be applied to the type %s", t.String()));
      return Fail();
  }
  Lowered r;
  Expr e{.Type = ExprType::Index};
  e.Exprs.push_back(std::move(x.exprs.front()));
  e.Exprs.push_back(std::move(i));
  r.exprs.push_back(std::move(e));
  r.types.push_back(std::move(result));
  r.stmts = std::move(index.stmts);
  AppendStmts(&r.stmts, x.stmts);
  return r;
}

Lowered Compiler::ParseSelector(Scope& scope, const Node& node) {
  Lowered x = ParseExpr(scope, *node.x, true);
  if (!x.ok) return x;
  if (x.exprs.size() != 1) {
    AddError(node.pos, base::Sprintf("multiple-value context is not available at a selector: %s", NodeText(*node.x)));
    return Fail();
  }
  const std::string& sel = node.y->text;
  // The result type depends on the number of letters alone: v.x is a float and v.xyz a vec3. The
  // length check below keeps the index within this table.
  static constexpr BasicType kBySize[] = {BasicType::Float, BasicType::Vec2, BasicType::Vec3, BasicType::Vec4};
  if (sel.empty() || sel.size() > 4) {
    AddError(node.pos, base::Sprintf("unexpected swizzling: %s", sel));
    return Fail();
  }
  Expr e{.Type = ExprType::FieldSelector};
  e.Exprs.push_back(std::move(x.exprs.front()));
  e.Exprs.push_back(Expr{.Type = ExprType::SwizzlingExpr, .Swizzling = sel});
  Lowered r;
  r.exprs.push_back(std::move(e));
  r.types.push_back(BasicOf(kBySize[sel.size() - 1]));
  r.stmts = std::move(x.stmts);
  return r;
}

// A literal has no expression form of its own. It becomes a nameless local, filled by one
// assignment for each element, and the result is a read of that local. In a function without
// parameters that returns vec3{1, 2, 3}, the result is l0 and the literal is built in l1.
Lowered Compiler::ParseCompositeLit(Scope& scope, const Node& node, bool mark_used) {
  if (!node.x) {
    AddError(node.pos, base::Sprintf("expression not implemented: %s", Dump(node)));
    return Fail();
  }
  Type t;
  if (!ParseType(scope, *node.x, &t, true)) return Fail();
  // A length of -1 stands for one to be taken from the elements, so [...]float{1, 2, 3} gets
  // length 3. It has to be settled before the local is added, because the type is stored with the
  // variable.
  if (t.Main == BasicType::Array && t.Length == -1) {
    if (node.list.empty() || node.list.size() > static_cast<size_t>(kMaxArrayLength)) {
      AddError(node.pos, base::Sprintf("length of array must be between 1 and %d: %d", kMaxArrayLength,
                                       static_cast<int64_t>(node.list.size())));
      return Fail();
    }
    t.Length = static_cast<int>(node.list.size());
  }
  int index = scope.AddVariable(Variable{"", t});
  Lowered r;
  for (size_t i = 0; i < node.list.size(); i++) {
    Lowered elem = ParseExpr(scope, *node.list[i], mark_used);
    if (!elem.ok) return elem;
    if (elem.exprs.size() != 1) {
      AddError(node.list[i]->pos, "multiple-value context is not available at a composite literal");
      return Fail();
    }
    // Statements that compute the element must come before the assignment that stores it.
    AppendStmts(&r.stmts, elem.stmts);
    Expr target{.Type = ExprType::Index};
    target.Exprs.push_back(LocalVariable(index));
    target.Exprs.push_back(NumberExpr(Constant::Int(static_cast<int64_t>(i)), ConstType::ConstTypeInt));
    Stmt s;
    s.Type = StmtType::Assign;
    s.Exprs.push_back(std::move(target));
    s.Exprs.push_back(std::move(elem.exprs.front()));
    r.stmts.push_back(std::move(s));
  }
  r.exprs.push_back(LocalVariable(index));
  r.types.push_back(std::move(t));
  return r;
}

}  // namespace veskel::shader
