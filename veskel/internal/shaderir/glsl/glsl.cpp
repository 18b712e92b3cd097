/*
 * Writes a shader program as a vertex and a fragment source, by giving the HLSL printer the names,
 * operators and call forms of one GLSL dialect. Compile runs a single GLSLPrinter over both stages
 * and asks for the struct declarations last, because the printer numbers structs as it meets them.
 * Until then each source holds a placeholder, which Finish replaces with the same declarations.
 * Within a source the order is prelude, structs, uniforms and other globals, function prototypes,
 * function bodies, then main, so names are declared before they are used.
 */
#include "veskel/internal/shaderir/glsl/glsl.h"

#include <algorithm>
#include <vector>

#include "base/format.h"
#include "veskel/internal/shaderir/hlsl/printer.h"

namespace veskel::shaderir::glsl {
namespace {

using hlsl::Lines;

// The remainder takes the sign of x when the division truncates: 7 - 2*(7/2) = 1. As a function it
// evaluates each operand once, which a pasted expression would not.
constexpr const char* kModInt = "int modInt(int x, int y) {\n\treturn x - y*(x/y);\n}";

// The HLSL printer with GLSL's names, operators and calls.
class GLSLPrinter : public hlsl::Printer {
 public:
  GLSLPrinter(const Program& program, GLSLVersion version) : Printer(program, "glsl"), version_(version) {}

  std::string BasicTypeString(BasicType t) const override {
    switch (t) {
      case BasicType::Vec2: return "vec2";
      case BasicType::Vec3: return "vec3";
      case BasicType::Vec4: return "vec4";
      case BasicType::Mat2: return "mat2";
      case BasicType::Mat3: return "mat3";
      case BasicType::Mat4: return "mat4";
      default: return Printer::BasicTypeString(t);
    }
  }

  std::string VarInit(const Type& t) override {
    // Relies on the order of BasicType: whatever lies from Float to Mat4 is zeroed by a
    // constructor, as in "vec3(0)". Int and Bool fall through to the base printer's "0" and
    // "false".
    if (t.Main >= BasicType::Float && t.Main <= BasicType::Mat4) return BasicTypeString(t.Main) + "(0)";
    return Printer::VarInit(t);
  }

  std::string BuiltinFuncString(const BuiltinFunc& f) const override {
    // Names without a GLSL spelling of their own pass through unchanged, "vec4" for example.
    // GLSL's atan with two arguments does the work of atan2.
    if (f == "dfdx") return "dFdx";
    if (f == "dfdy") return "dFdy";
    if (f == "atan2") return "atan";
    if (f == "texture2D") return version_ == GLSLVersion::GLSLVersionES300 ? "texture" : "texture2D";
    return f;
  }

  // In GLSL "*" between matrices and vectors is already the linear algebra product.
  std::string OpString(Op op) const override { return op == Op::MatrixMul ? "*" : Printer::OpString(op); }

  GLSLVersion version() const { return version_; }
  bool ES300() const { return version_ == GLSLVersion::GLSLVersionES300; }

 protected:
  std::string VertexPositionName() const override { return "gl_Position"; }
  std::string FragmentPositionName() const override { return "gl_FragCoord"; }
  // The two stages are linked by this name, so it must match the "V<k>" declarations in
  // VertexLines and FragmentLines.
  std::string VaryingName(int k) const override { return base::Sprintf("V%d", k); }
  // ES 3.00 has no gl_FragColor; "fragColor" must match the output that FragmentLines declares.
  std::string FragmentColorName() const override { return ES300() ? "fragColor" : "gl_FragColor"; }

  std::string BinaryText(Op op, const std::string& lhs, const std::string& rhs) const override {
    // GLSL 1.x has no integer remainder operator.
    if (op == Op::ModOp && !ES300()) return "modInt((" + lhs + "), (" + rhs + "))";
    // Both operands are always wrapped, so the shape of the expression tree survives whatever the
    // precedence of the operators: "(l0) % (3)".
    return "(" + lhs + ") " + OpString(op) + " (" + rhs + ")";
  }

  std::string CallText(const Block* top, const Expr& callee, const std::vector<std::string>& args) override {
    return ExprText(top, callee) + "(" + hlsl::Join(args, ", ") + ")";
  }

  std::string ReturnLine(const std::string& indent, const Block* top, const Stmt& s) override {
    if (s.Exprs.size() == 1) return indent + "return " + ExprText(top, s.Exprs[0]) + ";";
    return indent + "return;";
  }

 private:
  GLSLVersion version_;
};

// Keeps the rule of one line per element. Text ending in a newline yields a last empty element,
// and empty text yields one empty element.
void AppendSplit(const std::string& text, Lines* lines) {
  size_t pos = 0;
  for (size_t at; (at = text.find('\n', pos)) != std::string::npos; pos = at + 1) lines->push_back(text.substr(pos, at - pos));
  lines->push_back(text.substr(pos));
}

// With a vertex entry, a source gets just the functions its own stage reaches, in index order.
// Without one, the reachable list is ignored and all functions are written in the program's order,
// in the fragment source too.
void AppendFunctions(GLSLPrinter& p, const Program& program, const std::vector<int>& reachable, Lines* lines) {
  std::vector<const Func*> funcs;
  if (program.VertexFunc.Block) {
    for (const Func& f : program.Funcs) {
      for (int i : reachable) {
        // Matches on the function's own Index, not on its position in Funcs. The break keeps a
        // function from being listed twice if the reachable list repeats an index.
        if (i == f.Index) {
          funcs.push_back(&f);
          break;
        }
      }
    }
    std::stable_sort(funcs.begin(), funcs.end(), [](const Func* a, const Func* b) { return a->Index < b->Index; });
  } else {
    for (const Func& f : program.Funcs) funcs.push_back(&f);
  }
  if (funcs.empty()) return;
  lines->push_back("");
  // Prototypes come first because GLSL needs a function declared before it is called, and index
  // order says nothing about who calls whom.
  for (const Func* f : funcs) lines->push_back(p.Function(*f, true)[0]);
  for (const Func* f : funcs) {
    if (!lines->back().empty()) lines->push_back("");
    Lines def = p.Function(*f, false);
    lines->insert(lines->end(), def.begin(), def.end());
  }
}

void AppendUniformsAndTextures(GLSLPrinter& p, const Program& program, Lines* lines) {
  for (size_t i = 0; i < program.Uniforms.size(); i++) {
    // The number is the position in Uniforms, the name by which the driver finds the uniform. Both
    // stages declare the full list, used or not.
    lines->push_back("uniform " + p.VarDecl(program.Uniforms[i], base::Sprintf("U%d", static_cast<int64_t>(i))) + ";");
  }
  for (int i = 0; i < program.TextureNum; i++) lines->push_back(base::Sprintf("uniform sampler2D T%d;", i));
}

// Reads the last element of every uniform array longer than one, so that
// the platform compiler keeps the whole array and its location stays valid.
std::vector<std::string> TouchTerms(const Program& program) {
  std::vector<std::string> terms;
  for (size_t i = 0; i < program.Uniforms.size(); i++) {
    const Type& u = program.Uniforms[i];
    if (u.Main != BasicType::Array || u.Length <= 1 || u.Sub.empty()) continue;
    // float() needs a scalar, so a vector element is narrowed to one component and a matrix
    // element to one cell: a vec2 array U1 of length 4 gives "float(U1[3].x)".
    std::string tail;
    if (u.Sub[0].IsVector()) tail = ".x";
    if (u.Sub[0].IsMatrix()) tail = "[0][0]";
    terms.push_back(base::Sprintf("float(U%d[%d]%s)", static_cast<int64_t>(i), u.Length - 1, tail));
  }
  return terms;
}

Lines VertexLines(GLSLPrinter& p, const Program& program) {
  Lines lines;
  AppendSplit(VertexPrelude(p.version()), &lines);
  lines.push_back("");
  lines.push_back(hlsl::kStructsPlaceholder);
  // The blank line is added only when declarations follow it, which avoids two in a row.
  if (!program.Uniforms.empty() || program.TextureNum > 0 || !program.Attributes.empty() || !program.Varyings.empty()) {
    lines.push_back("");
    AppendUniformsAndTextures(p, program, &lines);
    const char* attribute = p.ES300() ? "in" : "attribute";
    const char* varying = p.ES300() ? "out" : "varying";
    for (size_t i = 0; i < program.Attributes.size(); i++) {
      lines.push_back(std::string(attribute) + " " + p.VarDecl(program.Attributes[i], base::Sprintf("A%d", static_cast<int64_t>(i))) + ";");
    }
    for (size_t k = 0; k < program.Varyings.size(); k++) {
      lines.push_back(std::string(varying) + " " + p.VarDecl(program.Varyings[k], base::Sprintf("V%d", static_cast<int64_t>(k))) + ";");
    }
  }
  AppendFunctions(p, program, program.ReferredFuncIndicesInVertexShader(), &lines);
  // A missing or empty entry block produces no main, and no touchUniforms either.
  const Block* block = program.VertexFunc.Block.get();
  if (block != nullptr && !block->Stmts.empty()) {
    const std::vector<std::string> terms = TouchTerms(program);
    if (!terms.empty()) {
      lines.insert(lines.end(), {"", "float touchUniforms() {", "\treturn " + hlsl::Join(terms, " + ") + ";", "}"});
    }
    lines.push_back("");
    lines.push_back("void main(void) {");
    // The result is dropped; the call itself is what makes the array elements count as used.
    if (!terms.empty()) lines.push_back("\ttouchUniforms();");
    Lines body = p.BlockLines(block, block, 0);
    lines.insert(lines.end(), body.begin(), body.end());
    lines.push_back("}");
  }
  return lines;
}

Lines FragmentLines(GLSLPrinter& p, const Program& program) {
  Lines lines;
  AppendSplit(FragmentPrelude(p.version()), &lines);
  lines.push_back("");
  lines.push_back(hlsl::kStructsPlaceholder);
  if (!program.Uniforms.empty() || program.TextureNum > 0 || !program.Varyings.empty()) {
    lines.push_back("");
    AppendUniformsAndTextures(p, program, &lines);
    const char* varying = p.ES300() ? "in" : "varying";
    for (size_t k = 0; k < program.Varyings.size(); k++) {
      lines.push_back(std::string(varying) + " " + p.VarDecl(program.Varyings[k], base::Sprintf("V%d", static_cast<int64_t>(k))) + ";");
    }
  }
  // Stands outside the condition above, since ES 3.00 needs the output even when the program has
  // no uniforms, textures or varyings.
  if (p.ES300()) lines.push_back("out vec4 fragColor;");
  AppendFunctions(p, program, program.ReferredFuncIndicesInFragmentShader(), &lines);
  const Block* block = program.FragmentFunc.Block.get();
  if (block != nullptr && !block->Stmts.empty()) {
    lines.push_back("");
    lines.push_back("void main(void) {");
    Lines body = p.BlockLines(block, block, 0);
    lines.insert(lines.end(), body.begin(), body.end());
    lines.push_back("}");
  }
  return lines;
}

}  // namespace

std::string VertexPrelude(GLSLVersion version) {
  // "#version" has to open the source, so nothing may be put before this text. ES 3.00 has "%" on
  // integers and does without modInt.
  return version == GLSLVersion::GLSLVersionES300 ? "#version 300 es" : kModInt;
}

std::string FragmentPrelude(GLSLVersion version) {
  std::string prefix;
  // The extension supplies dFdx and dFdy in ES 1.00, and its directive must precede any other
  // code.
  if (version == GLSLVersion::GLSLVersionES100) prefix = "#extension GL_OES_standard_derivatives : enable\n\n";
  if (version == GLSLVersion::GLSLVersionES300) prefix = "#version 300 es\n\n";
  // ES gives fragment floats no default precision, so one is set; elsewhere the qualifiers are
  // defined away.
  std::string text = prefix +
                     "#if defined(GL_ES)\nprecision highp float;\n#else\n#define lowp\n#define mediump\n#define highp\n#endif";
  if (version != GLSLVersion::GLSLVersionES300) text += std::string("\n\n") + kModInt;
  return text;
}

Output Compile(const Program& program, GLSLVersion version) {
  GLSLPrinter p(program, version);
  // The vertex source must be printed first and StructDeclarations called after both: printing is
  // what assigns the struct numbers, and a struct met only in the fragment stage would otherwise
  // be missed.
  const std::string vertex = hlsl::Join(VertexLines(p, program));
  const std::string fragment = hlsl::Join(FragmentLines(p, program));
  const std::string structs = p.StructDeclarations();
  return {hlsl::Finish(vertex, structs), hlsl::Finish(fragment, structs)};
}

}  // namespace veskel::shaderir::glsl
