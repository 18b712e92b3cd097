// The compile state and the lowering of declarations, expressions, calls and
// statements into a shaderir::Program.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "veskel/internal/shader/ast.h"
#include "veskel/internal/shaderir/constant.h"
#include "veskel/internal/shaderir/program.h"

namespace veskel::shader {

using shaderir::BasicType;
using shaderir::ConstantPtr;
using shaderir::ConstType;
using shaderir::Expr;
using shaderir::ExprType;
using shaderir::Stmt;
using shaderir::StmtType;
using shaderir::Type;

struct Variable {
  std::string name;
  Type typ;
  bool for_loop_counter = false;
};

// A constant belongs to its scope and gets no slot among the locals: after const c = 2.5, x := c
// is lowered to a plain assignment of 2.5.
struct NamedConstant {
  std::string name;
  Type typ;
  ConstType ctyp = ConstType::ConstTypeNone;
  ConstantPtr value;
};

struct TypeName {
  std::string name;
  Type ir;
};

// A scope: the top-level one, a function body or a nested block.
struct Scope {
  std::vector<TypeName> types;
  std::vector<Variable> vars;
  // Variables (by position in vars) not read yet, with their declaration.
  std::map<int, Pos> unused_vars;
  std::vector<NamedConstant> consts;
  // Not owned: the enclosing scope has to outlive this one. Null where nothing encloses it.
  Scope* outer = nullptr;
  // Each new scope starts with a block of its own, but copying a Scope copies only the pointer,
  // and both copies would then fill the same block.
  shaderir::BlockPtr ir = std::make_shared<shaderir::Block>();

  // The first position of each name in vars and consts: lookups stay cheap
  // however many names a source declares.
  std::unordered_map<std::string, int> var_positions;
  std::unordered_map<std::string, int> const_positions;

  int TotalLocalVariableNum() const;
  // mark_used tells a read from a write. A variable that is only assigned stays in unused_vars and
  // is reported.
  bool FindLocalVariable(std::string_view name, bool mark_used, int* index, Type* type);
  const NamedConstant* FindConstant(std::string_view name) const;
  // Appends a variable and returns its index.
  int AddVariable(Variable v);
  // Names have to be entered in vars and var_positions together, and likewise for the constants.
  // One added to the vector alone would be missed by HasVar or HasConst.
  void PushVar(Variable v);
  void PushConst(NamedConstant c);
  // Both checks look at this scope only and ignore outer, so they find duplicates without refusing
  // a name that shadows an outer one.
  bool HasVar(const std::string& name) const { return var_positions.contains(name); }
  bool HasConst(const std::string& name) const { return const_positions.contains(name); }
};

struct Function {
  std::string name;
  shaderir::Func ir;
};

// What lowering one expression gives.
struct Lowered {
  std::vector<Expr> exprs;
  // Parallel to exprs where a type exists; names of functions, built-ins and
  // textures give none.
  std::vector<Type> types;
  // Statements that have to run before exprs can be read, as for an array literal, whose elements
  // are stored one by one.
  std::vector<Stmt> stmts;
  bool ok = true;
};

class Compiler {
 public:
  // The entry names are copied into strings, so the views need not outlive the constructor.
  Compiler(std::string_view vertex_entry, std::string_view fragment_entry)
      : vertex_entry_(vertex_entry), fragment_entry_(fragment_entry) {}

  // An error can carry several messages, one per line, because checking goes on after a bad
  // declaration.
  base::Result<shaderir::Program> Compile(const File& file, int texture_num);

 private:
  void AddError(Pos pos, std::string text);
  // Gives an empty result with ok false and records no message, so the reason has to be reported
  // through AddError.
  Lowered Fail() {
    Lowered l;
    l.ok = false;
    return l;
  }

  // Declarations and types.
  bool ParseDecl(Scope& scope, const Node& decl, std::vector<Stmt>* stmts);
  bool ParseVariable(Scope& scope, const Node& spec, std::vector<Variable>* vars, std::vector<Expr>* inits,
                     std::vector<Stmt>* stmts);
  bool ParseConstant(Scope& scope, const Node& spec);
  // Returns nothing, so a caller cannot tell a list cut short by a bad type from a complete one
  // except through the recorded errors.
  void ParseFuncParams(Scope& scope, const Node& decl, std::vector<Variable>* in, std::vector<Variable>* out);
  bool ParseFunc(const Node& decl, Function* f);
  // Parameters and results are numbered ahead of the block's own variables: with three in and one
  // out, the first local is 4.
  std::unique_ptr<Scope> ParseBlock(Scope& outer, std::string_view fname, const std::vector<const Node*>& stmts,
                                    const std::vector<Variable>& in, const std::vector<Variable>& out,
                                    bool check_unused, bool* ok);
  // By default [...] is refused. Only a composite literal has elements from which the length can
  // be counted.
  bool ParseType(Scope& scope, const Node& node, Type* type, bool allow_ellipsis = false);
  bool FunctionReturnTypes(const Node& expr, std::vector<Type>* types);
  int FindFunction(std::string_view name) const;
  int FindUniformVariable(std::string_view name) const;

  // Expressions.
  Lowered ParseExpr(Scope& scope, const Node& node, bool mark_used);
  Lowered ParseIdent(Scope& scope, const Node& node, bool mark_used);
  Lowered ParseBasicLit(const Node& node);
  Lowered ParseUnary(Scope& scope, const Node& node, bool mark_used);
  Lowered ParseBinary(Scope& scope, const Node& node, bool mark_used);
  Lowered FoldBinary(const Node& node, Lowered lhs, Lowered rhs);
  // The operands come by pointer and can be changed, since a constant takes its kind from the
  // other side: the same 2 is a floating number beside a vector and an int beside an int.
  bool BinaryType(const Node& node, shaderir::Op op, Expr* lhs, const Type& lt, Expr* rhs, const Type& rt,
                  Type* result);
  Lowered ParseIndex(Scope& scope, const Node& node, bool mark_used);
  Lowered ParseSelector(Scope& scope, const Node& node);
  Lowered ParseCompositeLit(Scope& scope, const Node& node, bool mark_used);
  Lowered ParseCall(Scope& scope, const Node& node, bool mark_used);
  Lowered ParseBuiltinCall(const Node& node, Lowered args, std::vector<bool> typed, Lowered callee);
  Lowered ParseFunctionCall(Scope& scope, const Node& node, Lowered args, std::vector<bool> typed, Lowered callee);
  bool ForceToInt(Pos pos, Expr* e);

  // Statements.
  bool ParseStmt(Scope& scope, std::string_view fname, const Node& node, const std::vector<Variable>& in,
                 const std::vector<Variable>& out, std::vector<Stmt>* stmts);
  // With define set this is :=, which adds variables to the scope and refuses a name already
  // declared there.
  bool Assign(Scope& scope, std::string_view fname, const Node& node, const std::vector<Variable>& in,
              bool define, std::vector<Stmt>* stmts);
  bool CompoundAssign(Scope& scope, std::string_view fname, const Node& node, const std::vector<Variable>& in,
                      std::vector<Stmt>* stmts);
  bool ParseIf(Scope& scope, std::string_view fname, const Node& node, const std::vector<Variable>& in,
               const std::vector<Variable>& out, std::vector<Stmt>* stmts);
  bool ParseFor(Scope& scope, std::string_view fname, const Node& node, const std::vector<Variable>& in,
                const std::vector<Variable>& out, std::vector<Stmt>* stmts);
  bool ParseReturn(Scope& scope, const Node& node, size_t in_count, const std::vector<Variable>& out,
                   std::vector<Stmt>* stmts);
  // Being const, it cannot call AddError, so the message is left to the caller.
  bool IsAssignmentForbidden(std::string_view fname, const Expr& target, const std::vector<Variable>& in) const;

  std::string vertex_entry_, fragment_entry_;
  shaderir::Program ir_;
  std::vector<Function> funcs_;
  std::unordered_map<std::string, int> func_index_;
  // Has to follow the final order of the uniforms, which differs from the order of declaration.
  std::unordered_map<std::string, int> uniform_index_;
  Scope global_;
  bool varying_parsed_ = false;
  std::vector<std::string> errs_;
  // Texts already recorded. Parameter lists are read twice, and without this a bad type in one
  // would be reported twice.
  std::unordered_set<std::string> reported_;
  // If statements to be lowered without their init statement.
  std::set<const Node*> strip_init_;
};

// Helpers shared by the lowering files.
Expr NumberExpr(ConstantPtr value, ConstType ctyp = ConstType::ConstTypeNone);
Expr LocalVariable(int index);
Type BasicOf(BasicType main);
Type TypeOfConstant(const shaderir::Constant& c);
// False for a value like 2.5, which is why const i int = 2.5 is an error and is not rounded.
bool CanTruncateToInteger(const ConstantPtr& c);
// Takes the value as well as its type because an untyped constant can fit where its default type
// would not: 2 may initialise a float, while vec2(1) may not.
bool CanAssign(const Expr& value, const Type& target, const Type& value_type);
// The type an untyped constant takes when it declares a variable.
Type ToDefaultType(const ConstantPtr& c);
bool IsNumber(const Expr& e);

}  // namespace veskel::shader
