/*
 * Lowers call expressions of the shader source to the intermediate form. ParseCall lowers the
 * arguments and then the callee, and the kind of the callee expression decides between
 * ParseBuiltinCall and ParseFunctionCall. A built-in becomes a constant or a Call expression that
 * can be used in place, while a call of a declared function becomes a statement that writes its
 * results to new local variables, which then stand for the call's value. Statements needed by the
 * arguments travel along in Lowered and are placed ahead of the call. Errors are recorded with
 * AddError and end the lowering with Fail().
 */
#include <utility>

#include "base/format.h"
#include "veskel/internal/shader/compiler.h"

namespace veskel::shader {

using shaderir::Constant;

Lowered Compiler::ParseCall(Scope& scope, const Node& node, bool mark_used) {
  Lowered args;
  // Whether each argument value has a type (names of functions, built-ins
  // and textures have none).
  std::vector<bool> typed;
  for (const NodePtr& arg : node.list) {
    Lowered a = ParseExpr(scope, *arg, mark_used);
    if (!a.ok) return a;
    // A call with several results may only be the sole argument. With g returning two values,
    // `f(g())` passes both to f, while `f(g(), 1)` is refused.
    if (a.exprs.size() > 1 && node.list.size() > 1) {
      AddError(node.pos,
               base::Sprintf("single-value context and multiple-value context cannot be mixed: %s", NodeText(*node.x)));
      return Fail();
    }
    // Types are either given for all values of an argument or treated as missing for all of them.
    bool has_types = a.types.size() == a.exprs.size();
    for (size_t i = 0; i < a.exprs.size(); i++) {
      args.exprs.push_back(std::move(a.exprs[i]));
      // The empty Type is a placeholder that keeps args.types in step with args.exprs, so one
      // index serves exprs, types and typed.
      args.types.push_back(has_types ? a.types[i] : Type{});
      typed.push_back(has_types);
    }
    // Statements are joined in argument order, so temporaries filled by a nested call are written
    // before the outer call reads them.
    args.stmts.insert(args.stmts.end(), a.stmts.begin(), a.stmts.end());
  }
  if (node.flag) {
    AddError(node.pos, base::Sprintf("expression not implemented: %s", Dump(node)));
    return Fail();
  }
  Lowered callee = ParseExpr(scope, *node.x, mark_used);
  if (!callee.ok) return callee;
  if (callee.exprs.size() != 1) {
    AddError(node.pos, base::Sprintf("multiple-value context is not available at a callee: %s", NodeText(*node.x)));
    return Fail();
  }
  switch (callee.exprs.front().Type) {
    case ExprType::BuiltinFuncExpr: return ParseBuiltinCall(node, std::move(args), std::move(typed), std::move(callee));
    case ExprType::FunctionExpr:
      return ParseFunctionCall(scope, node, std::move(args), std::move(typed), std::move(callee));
    default:
      AddError(node.pos, base::Sprintf("function callee must be a funciton name but %s", NodeText(*node.x)));
      return Fail();
  }
}

Lowered Compiler::ParseBuiltinCall(const Node& node, Lowered args, std::vector<bool> typed, Lowered callee) {
  const std::string name = callee.exprs.front().BuiltinFunc;
  Lowered r;
  r.stmts = std::move(args.stmts);
  r.stmts.insert(r.stmts.end(), callee.stmts.begin(), callee.stmts.end());
  const size_t n = args.exprs.size();
  // Compares the number of argument values, after a multi-value argument has been spread, and
  // reports a mismatch itself; the caller only has to return Fail().
  const auto count = [&](size_t want) {
    if (n == want) return true;
    AddError(node.pos, base::Sprintf("number of %s's arguments must be %d but %d", name, static_cast<int64_t>(want),
                                     static_cast<int64_t>(n)));
    return false;
  };
  // The type of argument i, which must exist and have a type.
  const auto arg_type = [&](size_t i, Type* t) {
    // The range check must come before typed[i] and args.types[i] are read, since a call may have
    // no arguments at all. Index i counts from 0, but the message counts from 1.
    if (i >= n) {
      AddError(node.pos, base::Sprintf("not enough arguments in call to %s", name));
      return false;
    }
    if (!typed[i]) {
      AddError(node.pos, base::Sprintf("argument %d of %s is not a value", static_cast<int64_t>(i + 1), name));
      return false;
    }
    *t = args.types[i];
    return true;
  };
  // Finishes a folded call: the argument expressions are dropped and the number takes their place.
  // It moves r out, so its result must be returned at once.
  const auto constant = [&](ConstantPtr value, ConstType ctyp, BasicType type) {
    r.exprs.push_back(NumberExpr(std::move(value), ctyp));
    r.types.push_back(BasicOf(type));
    return std::move(r);
  };
  // The length is part of the array's type, so the call folds to an int constant: for an array of
  // 4 floats both give 4.
  if (name == "len" || name == "cap") {
    if (!count(1)) return Fail();
    Type t;
    if (!arg_type(0, &t)) return Fail();
    if (t.Main != BasicType::Array) {
      AddError(node.pos, base::Sprintf("%s takes an array but %s", name, t.String()));
      return Fail();
    }
    return constant(Constant::Int(t.Length), ConstType::ConstTypeInt, BasicType::Int);
  }
  // A whole constant is folded, so `int(2.0)` becomes the constant 2. `int(2.5)` fails the test
  // and goes on to become an ordinary Call of type int.
  if (name == "int" && n > 0 && IsNumber(args.exprs[0]) && CanTruncateToInteger(args.exprs[0].Const)) {
    return constant(args.exprs[0].Const->ToInt(), ConstType::ConstTypeInt, BasicType::Int);
  }
  if (name == "atan" && !count(1)) return Fail();
  if (name == "atan2" && !count(2)) return Fail();
  if (name == "float" && n > 0 && IsNumber(args.exprs[0])) {
    ConstantPtr f = args.exprs[0].Const->ToFloat();
    if (!f) {
      AddError(node.pos, base::Sprintf("cannot convert %s to float", args.exprs[0].Const->String()));
      return Fail();
    }
    return constant(std::move(f), ConstType::ConstTypeFloat, BasicType::Float);
  }
  // Built-ins whose result type does not depend on their arguments, such as dot, which gives a
  // float for vectors of any size.
  static const std::pair<std::string_view, BasicType> kFixed[] = {
      {"bool", BasicType::Bool},   {"vec2", BasicType::Vec2},  {"vec3", BasicType::Vec3},
      {"vec4", BasicType::Vec4},   {"mat2", BasicType::Mat2},  {"mat3", BasicType::Mat3},
      {"mat4", BasicType::Mat4},   {"dot", BasicType::Float},  {"length", BasicType::Float},
      {"distance", BasicType::Float}, {"cross", BasicType::Vec3}, {"texture2D", BasicType::Vec4},
  };
  Type result;
  bool fixed = false;
  for (const auto& [fname, type] : kFixed) {
    if (name == fname) {
      result = BasicOf(type);
      fixed = true;
    }
  }
  if (name == "int" || name == "float") {
    Type unused;
    if (!arg_type(0, &unused)) return Fail();
    result = BasicOf(name == "int" ? BasicType::Int : BasicType::Float);
  } else if (name == "step") {
    // The result follows the second argument, because the edge may be a float beside a vector:
    // `step(0.5, v)` with a vec3 v is a vec3.
    if (!arg_type(1, &result)) return Fail();
  } else if (name == "smoothstep") {
    // As with step, the edges come first, so the third argument decides the type.
    if (!arg_type(2, &result)) return Fail();
  } else if (!fixed) {
    if (!arg_type(0, &result)) return Fail();
    Expr& first = args.exprs[0];
    // An untyped number as the first argument is taken as a float, so in `sin(1)` both the
    // argument and the result are float.
    if (IsNumber(first) && first.ConstType == ConstType::ConstTypeNone) {
      first.ConstType = ConstType::ConstTypeFloat;
      result = BasicOf(BasicType::Float);
    }
  }
  Expr call{.Type = ExprType::Call};
  // Exprs holds the callee first and the arguments after it, in source order.
  call.Exprs.push_back(std::move(callee.exprs.front()));
  for (Expr& a : args.exprs) call.Exprs.push_back(std::move(a));
  r.exprs.push_back(std::move(call));
  r.types.push_back(std::move(result));
  return r;
}

Lowered Compiler::ParseFunctionCall(Scope& scope, const Node& node, Lowered args, std::vector<bool> typed,
                                    Lowered callee) {
  // The callee's Index is its place in funcs_, where Compile registers signatures before it lowers
  // bodies. The types are therefore known even when the called function stands later in the
  // source.
  const Function& f = funcs_[static_cast<size_t>(callee.exprs.front().Index)];
  const std::vector<Type> in = f.ir.InParams;
  const std::vector<Type> out = f.ir.OutParams;
  const std::string callee_text = NodeText(*node.x);
  if (args.exprs.size() > in.size()) {
    AddError(node.pos, base::Sprintf("too many arguments in call to %s", callee_text));
    return Fail();
  }
  if (args.exprs.size() < in.size()) {
    AddError(node.pos, base::Sprintf("not enough arguments in call to %s", callee_text));
    return Fail();
  }
  for (size_t i = 0; i < in.size(); i++) {
    Expr& a = args.exprs[i];
    if (!typed[i]) {
      AddError(node.pos, base::Sprintf("argument %d of %s is not a value", static_cast<int64_t>(i + 1), callee_text));
      return Fail();
    }
    // A number passed to an int parameter is converted in place before the assignment check,
    // because CanAssign would accept a number for an int whatever its fraction.
    if (IsNumber(a) && in[i].Main == BasicType::Int && !ForceToInt(node.pos, &a)) return Fail();
    if (!CanAssign(a, in[i], args.types[i])) {
      AddError(node.pos,
               base::Sprintf("cannot use type %s as type %s in argument", args.types[i].String(), in[i].String()));
      return Fail();
    }
  }
  Lowered r;
  r.stmts = std::move(args.stmts);
  r.stmts.insert(r.stmts.end(), callee.stmts.begin(), callee.stmts.end());
  Expr call{.Type = ExprType::Call};
  call.Exprs.push_back(std::move(callee.exprs.front()));
  for (Expr& a : args.exprs) call.Exprs.push_back(std::move(a));
  // Results are returned through extra trailing arguments. If the scope chain holds 3 variables
  // and f has two results, `f(a)` becomes a Call of f, a, local 3 and local 4, and the caller
  // receives locals 3 and 4 as the values. A function without results leaves r.exprs empty. The
  // variables have an empty name, so source code cannot refer to them.
  for (const Type& t : out) {
    int index = scope.AddVariable(Variable{"", t});
    call.Exprs.push_back(LocalVariable(index));
    r.exprs.push_back(LocalVariable(index));
    r.types.push_back(t);
  }
  Stmt s;
  s.Type = StmtType::ExprStmt;
  s.Exprs.push_back(std::move(call));
  r.stmts.push_back(std::move(s));
  return r;
}

}  // namespace veskel::shader
