/*
 * Turns a parsed shader into a shaderir::Program. CompileSource parses the text and hands the tree
 * to Compile, where a Compiler first reads constants and uniforms, then registers the signatures
 * of the helper functions, and last lowers the function bodies. A body is lowered by ParseFunc
 * through ParseBlock, which opens a Scope linked to its outer one; local variables are numbered
 * along that chain. Errors gather in errs_, and some let the work go on, so a result is only
 * returned once the list is known to be empty.
 */
#include <algorithm>
#include <utility>

#include "base/fatal.h"
#include "base/format.h"
#include "veskel/internal/shader/compiler.h"
#include "veskel/internal/shader/parser.h"
#include "veskel/internal/shader/shader.h"

namespace veskel::shader {

using shaderir::Constant;

// --- Helpers -----------------------------------------------------------------

Expr NumberExpr(ConstantPtr value, ConstType ctyp) {
  Expr e;
  e.Type = ExprType::NumberExpr;
  e.Const = std::move(value);
  e.ConstType = ctyp;
  return e;
}

Expr LocalVariable(int index) {
  Expr e;
  e.Type = ExprType::LocalVariable;
  e.Index = index;
  return e;
}

Type BasicOf(BasicType main) { return Type{.Main = main}; }

// Kinds other than Bool and Float fall to int.
Type TypeOfConstant(const Constant& c) {
  switch (c.kind()) {
    case Constant::Kind::Bool: return BasicOf(BasicType::Bool);
    case Constant::Kind::Float: return BasicOf(BasicType::Float);
    default: return BasicOf(BasicType::Int);
  }
}

// A null constant gives false, so callers need no check of their own. The test is for wholeness:
// 2.0 passes, 2.5 does not.
bool CanTruncateToInteger(const ConstantPtr& c) { return c && c->IsWhole(); }

// A NumberExpr without a value does not count, so Const may be dereferenced wherever this returned
// true.
bool IsNumber(const Expr& e) { return e.Type == ExprType::NumberExpr && e.Const; }

// Types must be equal, except that a constant number may go to any bool, int or float target.
// Vectors, matrices and arrays get no such leniency. Whether a number fits an int is not tested
// here; callers run ForceToInt before.
bool CanAssign(const Expr& value, const Type& target, const Type& value_type) {
  if (target.Equal(value_type)) return true;
  return IsNumber(value) &&
         (target.Main == BasicType::Bool || target.Main == BasicType::Int || target.Main == BasicType::Float);
}

Type ToDefaultType(const ConstantPtr& c) {
  if (!c) return Type{};
  return TypeOfConstant(*c);
}

// --- Scopes ------------------------------------------------------------------

int Scope::TotalLocalVariableNum() const {
  // Counts this scope and its outer ones, not its siblings, so two blocks side by side reuse the
  // same numbers. A block with 2 variables inside a body with 3 gives 5.
  int n = 0;
  for (const Scope* s = this; s != nullptr; s = s->outer) n += static_cast<int>(s->vars.size());
  return n;
}

// Searches from the innermost scope outwards, so an inner variable hides an outer one of the same
// name. Callers must sort out empty and blank names first, as those end in base::Fatal.
bool Scope::FindLocalVariable(std::string_view name, bool mark_used, int* index, Type* type) {
  if (name.empty() || name == "_") base::Fatal("shader: variable name must be non-empty and non-underscore");
  const std::string key(name);
  for (Scope* s = this; s != nullptr; s = s->outer) {
    auto it = s->var_positions.find(key);
    if (it == s->var_positions.end()) continue;
    // The stored position counts within one scope, while the index handed out counts through the
    // whole chain: position 1 in a scope whose outer scopes hold 3 variables is index 4.
    const int i = it->second;
    *index = (s->outer != nullptr ? s->outer->TotalLocalVariableNum() : 0) + i;
    *type = s->vars[static_cast<size_t>(i)].typ;
    // The mark is removed in the scope that declares the variable, under its position there. A
    // lookup with mark_used false leaves it to be reported as unused.
    if (mark_used) s->unused_vars.erase(i);
    return true;
  }
  return false;
}

// The result points into the consts of the scope where the name was found and must not outlive
// that scope; null means no scope of the chain has it.
const NamedConstant* Scope::FindConstant(std::string_view name) const {
  if (name.empty() || name == "_") base::Fatal("shader: constant name must be non-empty and non-underscore");
  const std::string key(name);
  for (const Scope* s = this; s != nullptr; s = s->outer) {
    auto it = s->const_positions.find(key);
    if (it != s->const_positions.end()) return &s->consts[static_cast<size_t>(it->second)];
  }
  return nullptr;
}

int Scope::AddVariable(Variable v) {
  // The number must be taken before the push, when the total is exactly the index the new variable
  // will get.
  int index = TotalLocalVariableNum();
  PushVar(std::move(v));
  return index;
}

void Scope::PushVar(Variable v) {
  // The position is the size before the push, and the name is copied before v is moved from.
  // emplace keeps the first entry when a name repeats, as happens with unnamed parameters and
  // temporaries.
  var_positions.emplace(v.name, static_cast<int>(vars.size()));
  vars.push_back(std::move(v));
}

void Scope::PushConst(NamedConstant c) {
  const_positions.emplace(c.name, static_cast<int>(consts.size()));
  consts.push_back(std::move(c));
}

// --- Compile -----------------------------------------------------------------

void Compiler::AddError(Pos pos, std::string text) {
  // A parameter list is read twice (to register the function, then to
  // compile it): the same message at the same place is kept once.
  std::string message = pos.String() + ": " + text;
  // The set only filters repeats; errs_ keeps the order in which messages were first reported.
  if (reported_.insert(message).second) errs_.push_back(std::move(message));
}

// Call this once per Compiler: it fills the members as it goes and moves the program out at the
// end.
base::Result<shaderir::Program> Compiler::Compile(const File& file, int texture_num) {
  const auto failed = [&]() -> base::Result<shaderir::Program> {
    std::string text;
    for (size_t i = 0; i < errs_.size(); i++) {
      if (i > 0) text += "\n";
      text += errs_[i];
    }
    return base::Fail(base::Error::New(text));
  };
  // Declarations other than functions go first, wherever they stand in the source, so that a
  // signature or body can use a constant written below it, for instance as an array length.
  for (const NodePtr& decl : file.decls) {
    if (decl->kind == NodeKind::FuncDecl) continue;
    std::vector<Stmt> stmts;
    if (!ParseDecl(global_, *decl, &stmts)) return failed();
  }
  // Engine uniforms ("__") first, each group in declaration order.
  std::vector<size_t> order(ir_.UniformNames.size());
  // Positions are sorted instead of the names, so that names and types are rearranged alike.
  // Uniforms Time, __a, Scale, __b end up as __a, __b, Time, Scale.
  for (size_t i = 0; i < order.size(); i++) order[i] = i;
  std::stable_partition(order.begin(), order.end(), [&](size_t i) { return ir_.UniformNames[i].starts_with("__"); });
  std::vector<std::string> names;
  std::vector<Type> types;
  for (size_t i : order) {
    names.push_back(ir_.UniformNames[i]);
    types.push_back(ir_.Uniforms[i]);
  }
  ir_.UniformNames = std::move(names);
  ir_.Uniforms = std::move(types);
  // The index must be built after the reordering, since it records the final places.
  for (size_t i = 0; i < ir_.UniformNames.size(); i++) uniform_index_.emplace(ir_.UniformNames[i], static_cast<int>(i));

  // All helper signatures are registered before any body is lowered, which lets a function call
  // one declared further down. The entry points are left out, so FindFunction does not find them.
  for (const NodePtr& decl : file.decls) {
    if (decl->kind != NodeKind::FuncDecl) continue;
    const std::string& name = decl->y->text;
    if (name == vertex_entry_ || name == fragment_entry_) continue;
    if (FindFunction(name) >= 0) {
      AddError(decl->pos, base::Sprintf("redeclared function: %s", name));
      return failed();
    }
    std::vector<Variable> in, out;
    // A bad type here has no return value to tell of it; the recorded message makes the
    // compilation fail later.
    ParseFuncParams(global_, *decl, &in, &out);
    Function f;
    f.name = name;
    f.ir.Index = static_cast<int>(funcs_.size());
    for (const Variable& v : in) f.ir.InParams.push_back(v.typ);
    for (const Variable& v : out) f.ir.OutParams.push_back(v.typ);
    // An empty block holds the place until the last pass replaces the whole entry with the lowered
    // function.
    f.ir.Block = std::make_shared<shaderir::Block>();
    func_index_.emplace(name, static_cast<int>(funcs_.size()));
    funcs_.push_back(std::move(f));
  }

  for (const NodePtr& decl : file.decls) {
    if (decl->kind != NodeKind::FuncDecl) continue;
    Function f;
    if (!ParseFunc(*decl, &f)) return failed();
    // An entry point hands over only its block. Its parameters and results have already gone into
    // Attributes and Varyings inside ParseFunc.
    if (f.name == vertex_entry_) {
      ir_.VertexFunc.Block = f.ir.Block;
    } else if (f.name == fragment_entry_) {
      ir_.FragmentFunc.Block = f.ir.Block;
    } else {
      // Calls lowered so far refer to the function by the number it got at registration. ParseFunc
      // does not set Index, so it is restored before the entry is overwritten.
      int index = FindFunction(f.name);
      f.ir.Index = index;
      funcs_[static_cast<size_t>(index)] = std::move(f);
    }
  }
  // Catches errors that did not stop a pass, such as an import, an unexposed uniform or varyings
  // that do not match.
  if (!errs_.empty()) return failed();
  for (const Function& f : funcs_) ir_.Funcs.push_back(f.ir);
  ir_.TextureNum = texture_num;
  return std::move(ir_);
}

// Gives the place in funcs_, or -1 for a name that is not registered.
int Compiler::FindFunction(std::string_view name) const {
  auto it = func_index_.find(std::string(name));
  return it == func_index_.end() ? -1 : it->second;
}

int Compiler::FindUniformVariable(std::string_view name) const {
  auto it = uniform_index_.find(std::string(name));
  return it == uniform_index_.end() ? -1 : it->second;
}

// Answers only for a direct call of a registered function by its plain name; for built-ins,
// conversions and other expressions it returns false and leaves types untouched.
bool Compiler::FunctionReturnTypes(const Node& expr, std::vector<Type>* types) {
  if (expr.kind != NodeKind::CallExpr || expr.x->kind != NodeKind::Ident) return false;
  int index = FindFunction(expr.x->text);
  if (index < 0) return false;
  const shaderir::Func& f = funcs_[static_cast<size_t>(index)].ir;
  *types = f.OutParams;
  if (f.Return.Main != BasicType::None) types->push_back(f.Return);
  return true;
}

// --- Declarations --------------------------------------------------------------

bool Compiler::ParseDecl(Scope& scope, const Node& decl, std::vector<Stmt>* stmts) {
  // A false result stops the compilation. True does not mean free of errors: some are recorded
  // while the remaining declarations are still read.
  if (decl.kind != NodeKind::GenDecl) return false;
  switch (decl.tok) {
    case Tok::IMPORT:
      AddError(decl.pos, "import is forbidden");
      return true;
    case Tok::CONST:
      for (const NodePtr& spec : decl.list) {
        if (!ParseConstant(scope, *spec)) return false;
      }
      return true;
    case Tok::TYPE:
      for (const NodePtr& spec : decl.list) {
        Type t;
        if (!ParseType(scope, *spec->y, &t)) return false;
        scope.types.push_back(TypeName{spec->x->text, std::move(t)});
      }
      return true;
    default: break;
  }
  for (const NodePtr& spec : decl.list) {
    std::vector<Variable> vars;
    std::vector<Expr> inits;
    std::vector<Stmt> init_stmts;
    if (!ParseVariable(scope, *spec, &vars, &inits, &init_stmts)) return false;
    // Variables of the global scope are uniforms. They are added to the program's uniform lists
    // and take no local variable number.
    if (&scope == &global_) {
      if (!init_stmts.empty()) {
        // Temporaries at the top level would shift every function's
        // variable numbering; a uniform's initial value has no effect anyway.
        AddError(spec->list.front()->pos,
                 base::Sprintf("initial value of uniform %s must be a constant or a plain expression", vars.front().name));
        return false;
      }
      for (size_t i = 0; i < vars.size(); i++) {
        const Variable& v = vars[i];
        const Pos pos = spec->list[std::min(i, spec->list.size() - 1)]->pos;
        // A name must begin with two underscores or an ASCII capital letter, so the blank name is
        // refused as well. The loop continues after an error, and the other names are still
        // checked.
        if (!v.name.starts_with("__") && !(v.name[0] >= 'A' && v.name[0] <= 'Z')) {
          AddError(pos, base::Sprintf("global variables must be exposed: %s", v.name));
        }
        // The drivers pack uniforms as 32-bit floats only.
        if (v.typ.FloatNum() <= 0) {
          AddError(pos, base::Sprintf("uniform %s must be of a float type (float, vector, matrix or array of them): %s",
                                      v.name, v.typ.String()));
        }
        ir_.UniformNames.push_back(v.name);
        ir_.Uniforms.push_back(v.typ);
      }
      continue;
    }
    // Statements that compute the initial values go before the assignments that read them.
    stmts->insert(stmts->end(), init_stmts.begin(), init_stmts.end());
    // Read only after ParseVariable, which may have added temporaries to this scope. With 2
    // variables present, `var a, b = f()` first puts the results of f in locals 2 and 3; base is
    // then 4, and the assignments copy 2 to 4 and 3 to 5.
    int base = scope.TotalLocalVariableNum();
    for (Variable& v : vars) {
      bool blank = v.name == "_";
      scope.PushVar(std::move(v));
      // A blank variable keeps its number but is not tracked as unused. The key is the position
      // within this scope, as FindLocalVariable expects when it erases the mark.
      if (!blank) scope.unused_vars[static_cast<int>(scope.vars.size()) - 1] = decl.pos;
    }
    for (size_t i = 0; i < inits.size() && i < vars.size(); i++) {
      Stmt s;
      s.Type = StmtType::Assign;
      s.Exprs = {LocalVariable(base + static_cast<int>(i)), inits[i]};
      stmts->push_back(std::move(s));
    }
  }
  return true;
}

// Works out names, types and initial values of one spec, in three shapes: a value for each name,
// one call shared by all names, or no values. The variables are only returned, and the caller adds
// them to the scope afterwards, so an initial value cannot see the variable it initialises.
bool Compiler::ParseVariable(Scope& scope, const Node& spec, std::vector<Variable>* vars, std::vector<Expr>* inits,
                             std::vector<Stmt>* stmts) {
  const Pos pos = spec.list.front()->pos;
  const auto& names = spec.list;
  const auto& values = spec.list2;
  if (names.size() != values.size() && values.size() > 1) {
    AddError(pos, "the numbers of lhs and rhs don't match");
    return false;
  }
  // Stays at None without a written type, which is the sign below that the type must be inferred
  // from the value.
  Type declared;
  if (spec.x && !ParseType(scope, *spec.x, &declared)) return false;
  std::vector<Type> shared_types;
  Lowered shared;
  std::unordered_set<std::string> earlier;
  for (size_t i = 0; i < names.size(); i++) {
    const std::string& name = names[i]->text;
    Type t = declared;
    if (values.size() == names.size()) {
      Lowered value = ParseExpr(scope, *values[i], true);
      if (!value.ok) return false;
      if (value.exprs.empty()) {
        AddError(pos, "the numbers of lhs and rhs don't match");
        return false;
      }
      // Values without types are names of functions, built-ins or textures, which cannot be stored
      // in a variable.
      if (value.types.empty()) {
        AddError(pos, base::Sprintf("%s is not a value", NodeText(*values[i])));
        return false;
      }
      std::vector<Type> types = value.types;
      if (t.Main == BasicType::None) {
        std::vector<Type> ret;
        // For a call of a declared function the signature decides, so a call with two results
        // beside a single name is noticed by the count below.
        if (FunctionReturnTypes(*values[i], &ret)) types = ret;
        if (types.empty()) {
          AddError(pos, "the numbers of lhs and rhs don't match");
          return false;
        }
        if (types.size() > 1) AddError(pos, "the numbers of lhs and rhs don't match");
        t = types.front();
        // An untyped named constant declares a variable of its default type.
        if (t.Main == BasicType::None && IsNumber(value.exprs.front())) t = ToDefaultType(value.exprs.front().Const);
      }
      if (IsNumber(value.exprs.front())) {
        // An int variable cannot hold a fraction: refused rather than cut.
        if (t.Main == BasicType::Int && !ForceToInt(pos, &value.exprs.front())) return false;
        // Marks the number as float to match the variable, so `var x float = 1` does not carry an
        // integer constant.
        if (t.Main == BasicType::Float) value.exprs.front().ConstType = ConstType::ConstTypeFloat;
      }
      for (const Type& vt : types) {
        if (!CanAssign(value.exprs.front(), t, vt)) {
          AddError(pos, base::Sprintf("cannot use type %s as type %s in variable declaration", vt.String(), t.String()));
        }
      }
      inits->insert(inits->end(), value.exprs.begin(), value.exprs.end());
      stmts->insert(stmts->end(), value.stmts.begin(), value.stmts.end());
    } else if (values.size() == 1) {
      // The call is lowered once, at the first name, and its results are shared out by position.
      // Lowering it again for the other names would repeat the call's statements.
      if (i == 0) {
        shared = ParseExpr(scope, *values[0], true);
        if (!shared.ok) return false;
        stmts->insert(stmts->end(), shared.stmts.begin(), shared.stmts.end());
        shared_types = shared.types;
        std::vector<Type> ret;
        if (t.Main == BasicType::None && FunctionReturnTypes(*values[0], &ret)) shared_types = ret;
        if (shared_types.size() != names.size() || shared.exprs.size() != names.size()) {
          AddError(pos, "the numbers of lhs and rhs don't match");
          return false;
        }
      }
      if (t.Main == BasicType::None) t = shared_types[i];
      if (!CanAssign(shared.exprs[i], t, shared_types[i])) {
        AddError(pos, base::Sprintf("cannot use type %s as type %s in variable declaration", shared_types[i].String(),
                                    t.String()));
      }
      inits->push_back(shared.exprs[i]);
    }
    if (name != "_") {
      // The names of this spec are not in the scope yet, so HasVar cannot see them; the set finds
      // repeats such as `var a, a int`.
      if (scope.HasVar(name) || !earlier.insert(name).second) {
        AddError(pos, base::Sprintf("duplicated local variable name: %s", name));
        return false;
      }
      if (scope.HasConst(name)) {
        AddError(pos, base::Sprintf("duplicated local constant/variable name: %s", name));
        return false;
      }
    }
    vars->push_back(Variable{name, t});
  }
  return true;
}

// Evaluates the constants of one spec and stores them in the scope. No statements come out of it:
// later uses take the stored value.
bool Compiler::ParseConstant(Scope& scope, const Node& spec) {
  const Pos pos = spec.list.front()->pos;
  Type declared;
  if (spec.x && !ParseType(scope, *spec.x, &declared)) return false;
  if (spec.list2.size() > spec.list.size()) {
    AddError(pos, "extra init expr");
    return false;
  }
  for (size_t i = 0; i < spec.list.size(); i++) {
    const std::string& name = spec.list[i]->text;
    if (scope.HasConst(name)) {
      AddError(pos, base::Sprintf("duplicated local constant name: %s", name));
      return false;
    }
    if (scope.HasVar(name)) {
      AddError(pos, base::Sprintf("duplicated local constant/variable name: %s", name));
      return false;
    }
    // Fewer values than names is found here, at the first name without one, so that the message
    // can name it.
    if (i >= spec.list2.size()) {
      AddError(pos, base::Sprintf("missing init expr for const declaration: %s", name));
      return false;
    }
    Lowered value = ParseExpr(scope, *spec.list2[i], false);
    if (!value.ok) return false;
    // An expression that needs statements, such as a call of a declared function, has a value only
    // at run time.
    if (!value.stmts.empty()) {
      AddError(pos, base::Sprintf("invalid constant expression: %s", name));
      return false;
    }
    if (value.exprs.size() != 1 || value.types.size() != 1) {
      AddError(pos, base::Sprintf("invalid constant expression: %s", name));
      return false;
    }
    Expr& e = value.exprs.front();
    if (!IsNumber(e)) {
      AddError(pos, base::Sprintf("constant expression must be a number but not: %s", name));
      return false;
    }
    // The value is kept as it was computed, its kind and constant type
    // included: `const c int = 2` beside a float or a vector is written as a
    // floating number, beside an int it becomes an int there. Only a value
    // that no int can hold is refused for an int constant.
    if (declared.Main == BasicType::Int && !CanTruncateToInteger(e.Const)) {
      AddError(pos, base::Sprintf("constant %s truncated to integer", e.Const->String()));
      return false;
    }
    // A blank constant is still evaluated and checked, but not stored, so it cannot clash with a
    // later one.
    if (name == "_") continue;
    // Stored inside the loop, so a repeated name in the same spec is found by HasConst on the next
    // turn.
    scope.PushConst(NamedConstant{name, declared, e.ConstType, e.Const});
  }
  return true;
}

// Flattens the fields into one Variable per name, so `a, b vec2` gives two. At the first bad type
// it returns with the lists partly filled; the recorded error is the only sign, and it keeps the
// program from being returned.
void Compiler::ParseFuncParams(Scope& scope, const Node& decl, std::vector<Variable>* in, std::vector<Variable>* out) {
  const Node& type = *decl.init;
  for (const NodePtr& field : type.list) {
    Type t;
    if (!ParseType(scope, *field->x, &t)) return;
    // A parameter without a name still takes its place, unreachable by name.
    if (field->list.empty()) in->push_back(Variable{"", t});
    for (const NodePtr& name : field->list) in->push_back(Variable{name->text, t});
  }
  for (const NodePtr& field : type.list2) {
    Type t;
    if (!ParseType(scope, *field->x, &t)) return;
    if (field->list.empty()) out->push_back(Variable{"", t});
    for (const NodePtr& name : field->list) out->push_back(Variable{name->text, t});
  }
}

// Looks through nested blocks as well and stops at the first return found at any depth.
bool HasReturn(const shaderir::Block& block) {
  for (const Stmt& s : block.Stmts) {
    if (s.Type == StmtType::Return) return true;
    for (const auto& b : s.Blocks) {
      if (b && HasReturn(*b)) return true;
    }
  }
  return false;
}

// Lowers one function with a body. For an entry point it also records or compares the attributes
// and varyings. f is filled only on success and carries no Index.
bool Compiler::ParseFunc(const Node& decl, Function* f) {
  const std::string& name = decl.y->text;
  if (name == "init") {
    AddError(decl.pos, "init function is not implemented");
    return false;
  }
  if (!decl.body) {
    AddError(decl.pos, "function must have a body");
    return false;
  }
  std::vector<Variable> in, out;
  ParseFuncParams(global_, decl, &in, &out);
  std::vector<Type> varyings;
  bool entry = false;
  if (name == vertex_entry_) {
    entry = true;
    // The vertex entry point's parameters become the attributes. Its first result is the position
    // and the others are varyings: results (vec4, vec2, float) leave vec2 and float.
    for (const Variable& v : in) ir_.Attributes.push_back(v.typ);
    if (out.empty() || out.front().typ.Main != BasicType::Vec4) {
      AddError(decl.pos, "vertex entry point must have at least one returning vec4 value for a position");
      return false;
    }
    for (size_t i = 1; i < out.size(); i++) varyings.push_back(out[i].typ);
  } else if (name == fragment_entry_) {
    entry = true;
    if (in.empty() || in.front().typ.Main != BasicType::Vec4) {
      AddError(decl.pos, "fragment entry point must have at least one vec4 parameter for a position");
      return false;
    }
    if (out.size() != 1 || out.front().typ.Main != BasicType::Vec4) {
      AddError(decl.pos, "fragment entry point must have one returning vec4 value for a color");
      return false;
    }
    // The first parameter receives the position, so the varyings start at the second, mirroring
    // the results of the vertex entry point.
    for (size_t i = 1; i < in.size(); i++) varyings.push_back(in[i].typ);
  }
  if (entry) {
    // The entry point that comes first in the source sets the varyings and the other is compared
    // with them, so either order works.
    if (!varying_parsed_) {
      ir_.Varyings.insert(ir_.Varyings.end(), varyings.begin(), varyings.end());
    } else if (varyings.size() != ir_.Varyings.size()) {
      AddError(decl.pos,
               "the number of vertex entry point's returning values and the number of framgent entry point's params "
               "must be the same");
    } else {
      for (size_t i = 0; i < varyings.size(); i++) {
        if (varyings[i].Main != ir_.Varyings[i].Main) {
          AddError(decl.pos, "vertex entry point's returning value types and framgent entry point's param types must match");
        }
      }
    }
    varying_parsed_ = true;
  }
  std::vector<const Node*> stmts;
  // These pointers are borrowed; the nodes stay owned by the declaration for the length of the
  // ParseBlock call.
  for (const NodePtr& s : decl.body->list) stmts.push_back(s.get());
  bool ok = true;
  std::unique_ptr<Scope> body = ParseBlock(global_, name, stmts, in, out, true, &ok);
  if (!ok) return false;
  // A function without results may simply run to its end.
  if (!out.empty() && !HasReturn(*body->ir)) {
    AddError(decl.pos, base::Sprintf("function %s must have a return statement but not", name));
    return false;
  }
  f->name = name;
  for (const Variable& v : in) f->ir.InParams.push_back(v.typ);
  for (const Variable& v : out) f->ir.OutParams.push_back(v.typ);
  // The block is shared, so it outlives the Scope, which is destroyed on return.
  f->ir.Block = body->ir;
  return true;
}

// Opens a scope inside outer and lowers the statements into its block. It serves function bodies
// and nested blocks; a body is recognised by outer being the global scope. The scope is returned
// even when ok is false, with the block then incomplete.
std::unique_ptr<Scope> Compiler::ParseBlock(Scope& outer, std::string_view fname, const std::vector<const Node*>& stmts,
                                            const std::vector<Variable>& in, const std::vector<Variable>& out,
                                            bool check_unused, bool* ok) {
  auto scope = std::make_unique<Scope>();
  scope->outer = &outer;
  const bool body = &outer == &global_;
  size_t params = 0;
  if (body) {
    // Parameters take the first numbers and results the next ones. With two parameters and one
    // result these are 0, 1 and 2, and the first local of the body is 3.
    for (const Variable& v : in) scope->PushVar(v);
    for (const Variable& v : out) scope->PushVar(v);
    params = scope->vars.size();
  }
  scope->ir->LocalVarIndexOffset = outer.TotalLocalVariableNum() + static_cast<int>(params);
  // Go requires results to be named either all or not at all, so the first one speaks for the
  // rest. Named results can be read before they are assigned, hence an Init statement for each at
  // the top of the body.
  if (body && !out.empty() && !out.front().name.empty()) {
    for (size_t i = 0; i < out.size(); i++) {
      Stmt s;
      s.Type = StmtType::Init;
      s.InitIndex = static_cast<int>(in.size() + i);
      scope->ir->Stmts.push_back(std::move(s));
    }
  }
  *ok = true;
  for (const Node* node : stmts) {
    std::vector<Stmt> lowered;
    if (!ParseStmt(*scope, fname, *node, in, out, &lowered)) {
      *ok = false;
      break;
    }
    for (Stmt& s : lowered) scope->ir->Stmts.push_back(std::move(s));
  }
  // Checked only when all statements were lowered: after an early stop, variables used further
  // down would be reported wrongly. Parameters are not reported, since PushVar alone does not
  // enter them in unused_vars.
  if (*ok && check_unused && !scope->unused_vars.empty()) {
    for (const auto& [index, pos] : scope->unused_vars) {
      AddError(pos, base::Sprintf("local variable %s is not used", scope->vars[static_cast<size_t>(index)].name));
    }
    *ok = false;
  }
  // Done after the statements, because lowering them adds variables and temporaries. Parameters
  // and results are skipped, being listed in the signature. A loop counter gets an empty type but
  // keeps its entry, so the numbers behind it do not shift.
  for (size_t i = params; i < scope->vars.size(); i++) {
    scope->ir->LocalVars.push_back(scope->vars[i].for_loop_counter ? Type{} : scope->vars[i].typ);
  }
  return scope;
}

// --- Types ---------------------------------------------------------------------

bool Compiler::ParseType(Scope& scope, const Node& node, Type* type, bool allow_ellipsis) {
  // Writes *type only on success; on failure the error has been recorded and the caller just
  // returns.
  switch (node.kind) {
    case NodeKind::Ident: {
      static const std::pair<std::string_view, BasicType> kNames[] = {
          {"bool", BasicType::Bool}, {"int", BasicType::Int},   {"float", BasicType::Float},
          {"vec2", BasicType::Vec2}, {"vec3", BasicType::Vec3}, {"vec4", BasicType::Vec4},
          {"mat2", BasicType::Mat2}, {"mat3", BasicType::Mat3}, {"mat4", BasicType::Mat4},
      };
      for (const auto& [name, main] : kNames) {
        if (node.text == name) {
          *type = BasicOf(main);
          return true;
        }
      }
      AddError(node.pos, base::Sprintf("unexpected type: %s", node.text));
      return false;
    }
    case NodeKind::StructType:
      AddError(node.pos, "struct is not implemented");
      return false;
    case NodeKind::ArrayType: {
      int64_t length = 0;
      if (!node.x) {
        AddError(node.pos, "array length must be specified");
        return false;
      }
      if (node.x->kind == NodeKind::Ellipsis && !node.x->x) {
        if (!allow_ellipsis) {
          AddError(node.pos, "invalid use of [...] array (outside a composite literal)");
          return false;
        }
        // A length of -1 marks an array whose size is still to come from its composite literal.
        length = -1;
      } else {
        // The length may be any expression that lowers to a constant number, such as `N+1` with a
        // named constant N.
        Lowered len = ParseExpr(scope, *node.x, true);
        if (!len.ok) return false;
        if (len.exprs.size() != 1) {
          AddError(node.pos, "invalid length of array");
          return false;
        }
        if (!IsNumber(len.exprs.front())) {
          AddError(node.pos, "length of array must be a constant number");
          return false;
        }
        auto value = len.exprs.front().Const->Int64Value();
        if (!value) {
          AddError(node.pos, "length of array must be an integer");
          return false;
        }
        length = *value;
        // Both limits are tested on the 64-bit value, before it is narrowed to int for the Type.
        if (length <= 0) {
          AddError(node.pos, base::Sprintf("length of array must be positive: %d", length));
          return false;
        }
        if (length > kMaxArrayLength) {
          AddError(node.pos, base::Sprintf("length of array must be at most %d: %d", kMaxArrayLength, length));
          return false;
        }
      }
      Type element;
      // allow_ellipsis is not passed on, so `[...]` is accepted only at the outermost level.
      if (!ParseType(scope, *node.y, &element)) return false;
      if (element.Main == BasicType::Array) {
        AddError(node.pos, "array of array is forbidden");
        return false;
      }
      *type = Type{.Main = BasicType::Array, .Sub = {std::move(element)}, .Length = static_cast<int>(length)};
      return true;
    }
    default:
      AddError(node.pos, base::Sprintf("unepxected type: %s", Dump(node)));
      return false;
  }
}

// --- Entry points ----------------------------------------------------------------

base::Result<shaderir::Program> Compile(const File& file, std::string_view vertex_entry,
                                        std::string_view fragment_entry, int texture_num) {
  // A new Compiler for each call means that no names, errors or uniforms carry over from one
  // shader to the next.
  Compiler compiler(vertex_entry, fragment_entry);
  return compiler.Compile(file, texture_num);
}

base::Result<shaderir::Program> CompileSource(std::string_view src, std::string_view vertex_entry,
                                              std::string_view fragment_entry, int texture_num) {
  auto file = ParseFile(src);
  // A syntax error is returned as the parser gave it, and no lowering is tried.
  if (!file) return std::unexpected(file.error());
  return Compile(*file, vertex_entry, fragment_entry, texture_num);
}

}  // namespace veskel::shader
