// The printing scheme the shader code generators share: types, zero values,
// number literals, variable set-up, statements, expressions and functions of
// a shaderir::Program, written as HLSL. The GLSL generator derives from it
// and overrides only the hooks where its language differs.
//
// A construct that cannot be printed becomes a marker beginning "?(" that
// the platform compiler then rejects; inputs the front end never produces
// stop the program through base::Fatal.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "veskel/internal/shaderir/constant.h"
#include "veskel/internal/shaderir/program.h"

namespace veskel::shaderir::hlsl {

using Lines = std::vector<std::string>;

// The placeholder line that Finish replaces with the struct declarations.
inline constexpr const char* kStructsPlaceholder = "{{.Structs}}";

// `value` printed as a number of kind `type`: "3", "3.0", "1.0000000000e-01",
// "true", or "?(unexpected literal: ...)".
std::string NumberLiteral(ConstType type, const Constant& value);

// Replaces the placeholder with `structs`, collapses runs of blank lines to
// one, trims white space at both ends and ends the text with one "\n".
std::string Finish(const std::string& text, const std::string& structs);

// Joins lines with "\n".
std::string Join(const Lines& lines, const char* sep = "\n");

class Printer {
 public:
  // `tool` names the generator in the stop messages ("hlsl", "glsl").
  Printer(const Program& program, std::string tool);
  virtual ~Printer() = default;
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;

  // (text, suffix): 'float2' and "", or 'float2' and "[4]" for an array.
  std::pair<std::string, std::string> TypeString(const Type& t);
  // TypeString, but None is "void" and a struct is its name.
  std::pair<std::string, std::string> Typ(const Type& t);
  // 'float2 U1[4]'.
  std::string VarDecl(const Type& t, const std::string& name);
  std::string StructName(const Type& t);
  // The declarations of every struct named so far, for the placeholder.
  std::string StructDeclarations();

  std::string LocalVariableName(const Block* top, int index);
  Lines InitVariable(const Block* top, const Block* block, int index, bool decl, int level);
  Lines BlockLines(const Block* top, const Block* block, int level);
  std::string ExprText(const Block* top, const Expr& e);
  Lines Function(const Func& f, bool prototype);

  virtual std::string BasicTypeString(BasicType t) const;
  virtual std::string VarInit(const Type& t);
  virtual std::string BuiltinFuncString(const BuiltinFunc& f) const;
  virtual std::string OpString(Op op) const;

 protected:
  // The names of an entry's fixed variables.
  virtual std::string VertexPositionName() const { return "varyings.Position"; }
  virtual std::string FragmentPositionName() const { return "varyings.Position"; }
  virtual std::string VaryingName(int k) const { return "varyings.M" + std::to_string(k); }
  virtual std::string FragmentColorName() const { return "psOut"; }
  // A binary expression of already printed operands.
  virtual std::string BinaryText(Op op, const std::string& lhs, const std::string& rhs) const;
  // A call; `callee` is the call's first expression, `args` the rest printed.
  virtual std::string CallText(const Block* top, const Expr& callee, const std::vector<std::string>& args);
  // The return line: entry blocks return their output variable.
  virtual std::string ReturnLine(const std::string& indent, const Block* top, const Stmt& s);

  const Program& program_;

 private:
  Lines StmtLines(const Block* top, const Block* block, const Stmt& s, int level);
  std::string ForLine(const std::string& indent, const Block* top, const Stmt& s);

  std::string tool_;
  std::map<std::string, std::string> struct_names_;
  std::vector<Type> struct_types_;
};

}  // namespace veskel::shaderir::hlsl
