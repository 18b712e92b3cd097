/*
 * Turns a shader program's tree into lines of HLSL text by recursive descent. Function prints a
 * head and hands the body to BlockLines, which declares the block's variables and passes
 * statements to StmtLines; that recurses into nested blocks and calls ExprText for expressions.
 * The block passed down as `top` decides how a variable index becomes a name. Struct types are
 * numbered as they are first met during printing, so StructDeclarations has to run after the rest
 * of the text is printed, and Finish then puts its result in place of the placeholder.
 */
#include "veskel/internal/shaderir/hlsl/printer.h"

#include <cstdint>

#include "base/fatal.h"
#include "base/format.h"

namespace veskel::shaderir::hlsl {
namespace {

// `n` must not be negative: the cast would turn -1 into a huge length and the string constructor
// would throw.
std::string Tabs(int n) { return std::string(static_cast<size_t>(n), '\t'); }

int Num(ExprType t) { return static_cast<int>(t); }

}  // namespace

// The wanted type picks the form. A whole 3 prints as "3.0" for a float or untyped constant but as
// "3" for an int. A bool prints only when untyped. Mismatches, such as 0.5 wanted as an int or a
// bool wanted as a float, give the marker.
std::string NumberLiteral(ConstType type, const Constant& value) {
  const bool number = value.kind() != Constant::Kind::Bool;
  if (type == ConstType::ConstTypeNone && !number) return value.BoolValue() ? "true" : "false";
  if ((type == ConstType::ConstTypeNone || type == ConstType::ConstTypeFloat) && number) {
    // The exact integer, so that wholes beyond int64 still print exactly.
    if (value.IsWhole()) return value.ToInt()->String() + ".0";
    // Exponent form with ten digits after the point, so 0.25 becomes "2.5000000000e-01".
    return base::Sprintf("%.10e", value.Float64Value());
  }
  if (type == ConstType::ConstTypeInt && number && value.IsWhole()) return value.ToInt()->String();
  return "?(unexpected literal: " + value.String() + ")";
}

std::string Join(const Lines& lines, const char* sep) {
  std::string out;
  for (size_t i = 0; i < lines.size(); i++) {
    if (i > 0) out += sep;
    out += lines[i];
  }
  return out;
}

std::string Finish(const std::string& text, const std::string& structs) {
  std::string replaced;
  const std::string placeholder = kStructsPlaceholder;
  // The search runs over `text`, not over the result, so a placeholder inside `structs` would not
  // be expanded again and the loop is sure to end.
  for (size_t pos = 0;;) {
    size_t at = text.find(placeholder, pos);
    if (at == std::string::npos) {
      replaced.append(text, pos);
      break;
    }
    replaced.append(text, pos, at - pos);
    replaced += structs;
    pos = at + placeholder.size();
  }
  std::string collapsed;
  collapsed.reserve(replaced.size());
  // Counts consecutive line feeds and drops the third and later ones: "a\n\n\n\nb" becomes
  // "a\n\nb". Any other character, even a tab on an otherwise blank line, resets the count.
  size_t feeds = 0;
  for (char c : replaced) {
    feeds = c == '\n' ? feeds + 1 : 0;
    if (feeds <= 2) collapsed += c;
  }
  const char* space = " \t\n\r\v\f";
  size_t begin = collapsed.find_first_not_of(space);
  // Text with nothing but white space, or none at all, still yields a single line feed.
  if (begin == std::string::npos) return "\n";
  size_t end = collapsed.find_last_not_of(space);
  return collapsed.substr(begin, end - begin + 1) + "\n";
}

// The program is held by reference, so it must outlive the printer.
Printer::Printer(const Program& program, std::string tool) : program_(program), tool_(std::move(tool)) {}

// Array and Struct have no one-word spelling, so they give markers here; TypeString and Typ deal
// with well-formed ones before asking for a basic name.
std::string Printer::BasicTypeString(BasicType t) const {
  switch (t) {
    case BasicType::None: return "?(none)";
    case BasicType::Bool: return "bool";
    case BasicType::Int: return "int";
    case BasicType::Float: return "float";
    case BasicType::Vec2: return "float2";
    case BasicType::Vec3: return "float3";
    case BasicType::Vec4: return "float4";
    case BasicType::Mat2: return "float2x2";
    case BasicType::Mat3: return "float3x3";
    case BasicType::Mat4: return "float4x4";
    case BasicType::Array: return "?(array)";
    case BasicType::Struct: return "?(struct)";
  }
  return base::Sprintf("?(unknown type: %d)", static_cast<int>(t));
}

// An array takes its text from its element type and puts the length in the suffix, because the
// length goes after the variable's name. An array without exactly one element type falls through
// to the "?(array)" marker. A struct stops the program, also as an array's element, since the
// recursion reaches the same check.
std::pair<std::string, std::string> Printer::TypeString(const Type& t) {
  if (t.Main == BasicType::Array && t.Sub.size() == 1) {
    auto [text, suffix] = TypeString(t.Sub[0]);
    return {text + suffix, base::Sprintf("[%d]", t.Length)};
  }
  if (t.Main == BasicType::Struct) base::Fatal(tool_ + ": a struct is not implemented");
  return {BasicTypeString(t.Main), ""};
}

// None and Struct must be caught before TypeString, which would give a marker for the first and
// stop the program on the second.
std::pair<std::string, std::string> Printer::Typ(const Type& t) {
  if (t.Main == BasicType::None) return {"void", ""};
  if (t.Main == BasicType::Struct) return {StructName(t), ""};
  return TypeString(t);
}

// The suffix goes after the name: a Vec2 array of length 4 named U1 gives "float2 U1[4]". Naming a
// struct here also registers it for StructDeclarations.
std::string Printer::VarDecl(const Type& t, const std::string& name) {
  if (t.Main == BasicType::None) return "?(none)";
  if (t.Main == BasicType::Struct) return StructName(t) + " " + name;
  auto [text, suffix] = TypeString(t);
  return text + " " + name + suffix;
}

// Types are told apart by their String() text, so two structs with equal text share one name. The
// first request for a type registers it; later ones return the stored name.
std::string Printer::StructName(const Type& t) {
  if (t.Main != BasicType::Struct) base::Fatal(tool_ + ": the given type at structName must be a struct");
  const std::string key = t.String();
  auto it = struct_names_.find(key);
  if (it != struct_names_.end()) return it->second;
  // The number is the position the type is about to take in struct_types_. StructDeclarations
  // rebuilds the name from that position, so entries must never be removed or reordered.
  std::string name = base::Sprintf("S%d", static_cast<int64_t>(struct_types_.size()));
  struct_names_.emplace(key, name);
  struct_types_.push_back(t);
  return name;
}

std::string Printer::StructDeclarations() {
  Lines lines;
  // Declaring a member may name a further struct type: walk by index.
  for (size_t n = 0; n < struct_types_.size(); n++) {
    lines.push_back(base::Sprintf("struct S%d {", static_cast<int64_t>(n)));
    // The copy is needed: VarDecl below can append to struct_types_, and a reallocation would
    // leave a reference to this entry's members dangling.
    const std::vector<Type> members = struct_types_[n].Sub;
    for (size_t k = 0; k < members.size(); k++) {
      lines.push_back("\t" + VarDecl(members[k], base::Sprintf("M%d", static_cast<int64_t>(k))) + ";");
    }
    lines.push_back("};");
  }
  return Join(lines);
}

// One "0.0" serves the float, vector and matrix types because HLSL spreads a scalar over all
// components on assignment. Arrays have no single zero value, so InitVariable asks for the
// element's value instead; an array passed here stops the program.
std::string Printer::VarInit(const Type& t) {
  switch (t.Main) {
    case BasicType::None: return "?(none)";
    case BasicType::Bool: return "false";
    case BasicType::Int: return "0";
    case BasicType::Float: case BasicType::Vec2: case BasicType::Vec3: case BasicType::Vec4:
    case BasicType::Mat2: case BasicType::Mat3: case BasicType::Mat4:
      return "0.0";
    case BasicType::Struct: base::Fatal("not implemented");
    default: break;
  }
  auto [text, suffix] = TypeString(t);
  base::Fatal("?(unexpected type: " + text + suffix + ")");
}

// Maps the program's function names to HLSL ones and passes unlisted names through unchanged. The
// texture2D marker shows up only when CallText does not rewrite the call as a Sample call.
std::string Printer::BuiltinFuncString(const BuiltinFunc& f) const {
  static const std::map<std::string, std::string, std::less<>> renamed = {
      {"mix", "lerp"},       {"fract", "frac"},     {"inversesqrt", "rsqrt"}, {"dfdx", "ddx"},
      {"dfdy", "ddy"},       {"vec2", "float2"},    {"vec3", "float3"},       {"vec4", "float4"},
      {"mat2", "float2x2"},  {"mat3", "float3x3"},  {"mat4", "float4x4"},     {"texture2D", "?(texture2D)"},
  };
  auto it = renamed.find(f);
  return it == renamed.end() ? f : it->second;
}

// MatrixMul has no entry because BinaryText prints it as a call before asking for an operator;
// here it would give the marker.
std::string Printer::OpString(Op op) const {
  switch (op) {
    case Op::Add: return "+";
    case Op::Sub: return "-";
    case Op::NotOp: return "!";
    case Op::ComponentWiseMul: return "*";
    case Op::Div: return "/";
    case Op::ModOp: return "%";
    case Op::LeftShift: return "<<";
    case Op::RightShift: return ">>";
    case Op::LessThanOp: return "<";
    case Op::LessThanEqualOp: return "<=";
    case Op::GreaterThanOp: return ">";
    case Op::GreaterThanEqualOp: return ">=";
    case Op::EqualOp: return "==";
    case Op::NotEqualOp: return "!=";
    case Op::And: return "&";
    case Op::Xor: return "^";
    case Op::Or: return "|";
    case Op::AndAnd: return "&&";
    case Op::OrOr: return "||";
    default: break;
  }
  return base::Sprintf("?(unexpected operator: %d)", static_cast<int>(op));
}

// In an entry block the low indices stand for fixed variables and the real locals follow. With two
// attributes and one varying, vertex indices 0 and 1 are A0 and A1, 2 is the position, 3 is
// varying 0 and 4 is l0. In the fragment entry, 0 is the position, 1 is varying 0, 2 is the colour
// and 3 is l0. Entries are recognised by block address, so callers must pass the program's own
// block and not a copy.
std::string Printer::LocalVariableName(const Block* top, int index) {
  const int na = static_cast<int>(program_.Attributes.size());
  const int nv = static_cast<int>(program_.Varyings.size());
  if (top != nullptr && top == program_.VertexFunc.Block.get()) {
    if (index < na) return base::Sprintf("A%d", index);
    if (index == na) return VertexPositionName();
    if (index <= na + nv) return VaryingName(index - na - 1);
    return base::Sprintf("l%d", index - na - nv - 1);
  }
  if (top != nullptr && top == program_.FragmentFunc.Block.get()) {
    if (index == 0) return FragmentPositionName();
    if (index <= nv) return VaryingName(index - 1);
    if (index == nv + 1) return FragmentColorName();
    return base::Sprintf("l%d", index - nv - 2);
  }
  return base::Sprintf("l%d", index);
}

// With `decl` the variable is declared and zeroed; without it an existing variable is only reset.
// A variable of type None yields no lines.
Lines Printer::InitVariable(const Block* top, const Block* block, int index, bool decl, int level) {
  const std::string indent = Tabs(level + 1);
  const std::string name = LocalVariableName(top, index);
  const Type t = program_.LocalVariableType(top, block, index);
  Lines lines;
  if (t.Main == BasicType::None) return lines;
  // An array is zeroed element by element. A float array l0 of length 2 gives "float l0[2];",
  // "l0[0] = 0.0;" and "l0[1] = 0.0;".
  if (t.Main == BasicType::Array) {
    if (decl) lines.push_back(indent + VarDecl(t, name) + ";");
    const std::string zero = VarInit(t.Sub.at(0));
    for (int i = 0; i < t.Length; i++) lines.push_back(base::Sprintf("%s%s[%d] = %s;", indent, name, i, zero));
    return lines;
  }
  lines.push_back(indent + (decl ? VarDecl(t, name) : name) + " = " + VarInit(t) + ";");
  return lines;
}

std::string Printer::BinaryText(Op op, const std::string& lhs, const std::string& rhs) const {
  // The operands are swapped on purpose. HLSL matrix constructors fill rows where GLSL ones fill
  // columns, so a matrix built from the same values is the transpose, and reversing the product
  // makes up for it.
  if (op == Op::MatrixMul) return "mul(" + rhs + ", " + lhs + ")";
  // Both operands are bracketed so that the tree's grouping holds whatever the operators'
  // precedence.
  return "(" + lhs + ") " + OpString(op) + " (" + rhs + ")";
}

// The tests compare the program's own function name, not the renamed one in `name`, so they still
// match when a subclass changes the spelling.
std::string Printer::CallText(const Block* top, const Expr& callee, const std::vector<std::string>& args) {
  const std::string name = ExprText(top, callee);
  if (callee.Type == ExprType::BuiltinFuncExpr) {
    const std::string& f = callee.BuiltinFunc;
    // A matrix made from one argument becomes a call such as float2x2FromScalar(x), so the final
    // text needs a function of that name.
    if (args.size() == 1 && (f == "mat2" || f == "mat3" || f == "mat4")) return name + "FromScalar(" + args[0] + ")";
    // HLSL constructors want a value for each component, so a single argument is written as a
    // cast: vec3(x) becomes "(float3)(x)".
    if (args.size() == 1 && (f == "vec2" || f == "vec3" || f == "vec4")) return "(" + name + ")(" + args[0] + ")";
    // The texture becomes the object of the call: texture2D with T0 and l0 gives "T0.Sample(samp,
    // l0)". The sampler name is fixed, so the final text has to declare `samp`.
    if (f == "texture2D" && !args.empty()) {
      return args[0] + ".Sample(samp, " + Join({args.begin() + 1, args.end()}, ", ") + ")";
    }
  }
  return name + "(" + Join(args, ", ") + ")";
}

std::string Printer::ExprText(const Block* top, const Expr& e) {
  // A missing operand prints a marker carrying the number of ExprType::Blank instead of reading
  // past the end of Exprs.
  auto sub = [&](size_t i) -> std::string {
    if (i >= e.Exprs.size()) return base::Sprintf("?(unexpected expr: %d)", Num(ExprType::Blank));
    return ExprText(top, e.Exprs[i]);
  };
  switch (e.Type) {
    case ExprType::NumberExpr:
      return e.Const ? NumberLiteral(e.ConstType, *e.Const) : "?(unexpected literal: )";
    case ExprType::UniformVariable: return base::Sprintf("U%d", e.Index);
    case ExprType::TextureVariable: return base::Sprintf("T%d", e.Index);
    case ExprType::LocalVariable: return LocalVariableName(top, e.Index);
    case ExprType::StructMember: return base::Sprintf("M%d", e.Index);
    case ExprType::BuiltinFuncExpr: return BuiltinFuncString(e.BuiltinFunc);
    case ExprType::SwizzlingExpr:
      if (IsValidSwizzling(e.Swizzling)) return e.Swizzling;
      return "?(unexpected swizzling: " + e.Swizzling + ")";
    case ExprType::FunctionExpr: return base::Sprintf("F%d", e.Index);
    case ExprType::Unary: {
      std::string op = e.Op == Op::Add || e.Op == Op::Sub || e.Op == Op::NotOp
                           ? OpString(e.Op)
                           : base::Sprintf("?(unexpected op: %d)", static_cast<int>(e.Op));
      return op + "(" + sub(0) + ")";
    }
    case ExprType::Binary: return BinaryText(e.Op, sub(0), sub(1));
    case ExprType::Selection: return "(" + sub(0) + ") ? (" + sub(1) + ") : (" + sub(2) + ")";
    case ExprType::Call: {
      // A call without even a callee leaves the switch and ends in the marker at the bottom.
      if (e.Exprs.empty()) break;
      std::vector<std::string> args;
      for (size_t i = 1; i < e.Exprs.size(); i++) args.push_back(ExprText(top, e.Exprs[i]));
      return CallText(top, e.Exprs[0], args);
    }
    case ExprType::FieldSelector: return "(" + sub(0) + ")." + sub(1);
    case ExprType::Index: return "(" + sub(0) + ")[" + sub(1) + "]";
    default: break;
  }
  return base::Sprintf("?(unexpected expr: %d)", Num(e.Type));
}

std::string Printer::ReturnLine(const std::string& indent, const Block* top, const Stmt& s) {
  // In an entry block, expressions attached to the return statement are ignored, because the
  // result has already been written to the output variable.
  if (top != nullptr && top == program_.VertexFunc.Block.get()) return indent + "return varyings;";
  if (top != nullptr && top == program_.FragmentFunc.Block.get()) return indent + "return psOut;";
  if (s.Exprs.size() == 1) return indent + "return " + ExprText(top, s.Exprs[0]) + ";";
  return indent + "return;";
}

// Prints only the loop's head and opening brace; StmtLines adds the body and the closing brace.
// The loop variable's type sets how its constants are written: counting from 0 to below 10 by 2
// gives "for (int l0 = 0; l0 < 10; l0 += 2) {", while a float variable gets "0.0", "10.0" and
// "2.0".
std::string Printer::ForLine(const std::string& indent, const Block* top, const Stmt& s) {
  ConstType kind = ConstType::ConstTypeNone;
  if (s.ForVarType.Main == BasicType::Int) kind = ConstType::ConstTypeInt;
  if (s.ForVarType.Main == BasicType::Float) kind = ConstType::ConstTypeFloat;
  auto literal = [&](const ConstantPtr& c) { return c ? NumberLiteral(kind, *c) : "?(unexpected literal: )"; };
  const std::string name = LocalVariableName(top, s.ForVarIndex);
  // The range test relies on the comparison operators lying next to each other in the Op enum,
  // from LessThanOp to NotEqualOp.
  const std::string cmp = s.ForOp >= Op::LessThanOp && s.ForOp <= Op::NotEqualOp
                              ? OpString(s.ForOp)
                              : base::Sprintf("?(unexpected op: %d)", static_cast<int>(s.ForOp));
  std::string step;
  // A missing delta counts as zero, and a zero delta becomes a marker, since such a loop would not
  // advance.
  const double delta = s.ForDelta ? s.ForDelta->Float64Value() : 0;
  if (delta == 1) {
    step = name + "++";
  } else if (delta == -1) {
    step = name + "--";
  } else if (delta == 0) {
    step = "?(unexpected delta: " + (s.ForDelta ? s.ForDelta->String() : std::string("0")) + ")";
  } else if (delta > 0) {
    step = name + " += " + literal(s.ForDelta);
  } else {
    // A negative delta is negated and subtracted, so -2 on an int prints as "l0 -= 2".
    auto minus = Constant::Unary("-", *s.ForDelta);
    step = name + " -= " + (minus ? literal(*minus) : "?(unexpected literal: " + s.ForDelta->String() + ")");
  }
  auto [text, suffix] = TypeString(s.ForVarType);
  return indent + "for (" + text + " " + name + suffix + " = " + literal(s.ForInit) + "; " + name + " " + cmp + " " +
         literal(s.ForEnd) + "; " + step + ") {";
}

Lines Printer::StmtLines(const Block* top, const Block* block, const Stmt& s, int level) {
  const std::string indent = Tabs(level + 1);
  // Bodies are printed one level deeper. A missing block adds nothing, which leaves an empty pair
  // of braces.
  auto nested = [&](size_t i, Lines* out) {
    if (i < s.Blocks.size()) {
      Lines inner = BlockLines(top, s.Blocks[i].get(), level + 1);
      out->insert(out->end(), inner.begin(), inner.end());
    }
  };
  auto expr = [&](size_t i) {
    return i < s.Exprs.size() ? ExprText(top, s.Exprs[i]) : base::Sprintf("?(unexpected expr: %d)", 0);
  };
  Lines lines;
  switch (s.Type) {
    case StmtType::ExprStmt: lines.push_back(indent + expr(0) + ";"); break;
    case StmtType::BlockStmt:
      lines.push_back(indent + "{");
      nested(0, &lines);
      lines.push_back(indent + "}");
      break;
    case StmtType::Assign: {
      const std::string target = expr(0), value = expr(1);
      // Whole-array assignment to a local is spelled out per element: length 2 gives "l0[0] =
      // l1[0];" and "l0[1] = l1[1];". The type is looked up only when the target is a plain local
      // variable; other targets get a single assignment.
      if (!s.Exprs.empty() && s.Exprs[0].Type == ExprType::LocalVariable) {
        const Type t = program_.LocalVariableType(top, block, s.Exprs[0].Index);
        if (t.Main == BasicType::Array) {
          for (int i = 0; i < t.Length; i++) {
            lines.push_back(base::Sprintf("%s%s[%d] = %s[%d];", indent, target, i, value, i));
          }
          break;
        }
      }
      lines.push_back(indent + target + " = " + value + ";");
      break;
    }
    // Passes false for `decl` because BlockLines has already declared the variable; a second
    // declaration would clash with it or hide it.
    case StmtType::Init: return InitVariable(top, block, s.InitIndex, false, level);
    case StmtType::If:
      lines.push_back(indent + "if (" + expr(0) + ") {");
      nested(0, &lines);
      if (s.Blocks.size() > 1 && s.Blocks[1]) {
        lines.push_back(indent + "} else {");
        nested(1, &lines);
      }
      lines.push_back(indent + "}");
      break;
    case StmtType::For:
      lines.push_back(ForLine(indent, top, s));
      nested(0, &lines);
      lines.push_back(indent + "}");
      break;
    case StmtType::Continue: lines.push_back(indent + "continue;"); break;
    case StmtType::Break: lines.push_back(indent + "break;"); break;
    case StmtType::Return: lines.push_back(ReturnLine(indent, top, s)); break;
    case StmtType::Discard: lines.push_back(indent + "discard;"); break;
    default: lines.push_back(base::Sprintf("%s?(unexpected stmt: %d)", indent, static_cast<int>(s.Type)));
  }
  return lines;
}

// All variables of the block are declared and zeroed before its first statement, so statements can
// rely on them existing. Their indices start at the block's LocalVarIndexOffset, and a null block
// prints nothing.
Lines Printer::BlockLines(const Block* top, const Block* block, int level) {
  Lines lines;
  if (block == nullptr) return lines;
  for (size_t i = 0; i < block->LocalVars.size(); i++) {
    Lines init = InitVariable(top, block, block->LocalVarIndexOffset + static_cast<int>(i), true, level);
    lines.insert(lines.end(), init.begin(), init.end());
  }
  for (const Stmt& s : block->Stmts) {
    Lines more = StmtLines(top, block, s, level);
    lines.insert(lines.end(), more.begin(), more.end());
  }
  return lines;
}

// Parameters take l0, l1 and so on, in-parameters first, with the count running on into the
// out-parameters: a Vec2 in and a Float out give "in float2 l0, out float l1". Body variables
// share this numbering, so the block's offset must lie past the parameters or names would collide.
Lines Printer::Function(const Func& f, bool prototype) {
  std::vector<std::string> params;
  int j = 0;
  for (const Type& t : f.InParams) params.push_back("in " + VarDecl(t, base::Sprintf("l%d", j++)));
  for (const Type& t : f.OutParams) params.push_back("out " + VarDecl(t, base::Sprintf("l%d", j++)));
  auto [text, suffix] = Typ(f.Return);
  const std::string head =
      base::Sprintf("%s%s F%d(%s)", text, suffix, f.Index, params.empty() ? std::string("void") : Join(params, ", "));
  // The prototype and the definition use the same head, which keeps the two signatures identical.
  if (prototype) return {head + ";"};
  Lines lines = {head + " {"};
  // The function's own block serves as `top`, so its variables get plain l names and its returns
  // carry their expression.
  Lines body = BlockLines(f.Block.get(), f.Block.get(), 0);
  lines.insert(lines.end(), body.begin(), body.end());
  lines.push_back("}");
  return lines;
}

}  // namespace veskel::shaderir::hlsl
