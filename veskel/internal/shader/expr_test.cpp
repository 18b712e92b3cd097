/*
 * Checks how single expressions are lowered, through the whole compiler. Each case is wrapped in a
 * function t, compiled together with the shared helper functions, and compared with t's lines in
 * the dump or with the first error message. Lower builds the source and cuts out that text, and
 * Check runs a table of cases through it. The expected strings use dump notation and fixed
 * numbers: locals count parameters first, then the result, then temporaries. Adding or reordering
 * helper functions or uniforms would shift the F and u numbers in them.
 */
#include <gtest/gtest.h>

#include <string>

#include "veskel/internal/shader/testing.h"

namespace veskel::shader {
namespace {

// Functions every case can call: h has two results, k takes them.
constexpr const char* kPrelude = R"(package main

var Time float

func h() (float, vec2) {
	return 1.0, vec2(0)
}

func k(x float, y vec2) float {
	return x
}

func f(x float) float {
	return x
}

func g(i int) int {
	return i
}

)";

// Follows t in the source to supply the entry point. The four helpers come before t and take F0 to
// F3, which makes t F4.
constexpr const char* kFragment = R"(
func Fragment(position vec4, texCoord vec2, color vec4) vec4 {
	return color
}
)";

// Compiles "func t(params) result { return expr }" and gives t's statements
// without the final return, one a line, or the first error message without
// its position.
std::string Lower(const std::string& params, const std::string& result, const std::string& expr) {
  std::string src = std::string(kPrelude) + "func t(" + params + ") " + result + " {\n\treturn " + expr + "\n}\n" + kFragment;
  std::string out = testing::CompileGame(src);
  if (out.starts_with("error: ")) {
    // Keeps the first line after the 7 characters of "error: ", as there may be more messages. The
    // next line then cuts at the first colon followed by a space, so colons without a space inside
    // the position don't end it early.
    std::string first = out.substr(7, out.find('\n') == std::string::npos ? std::string::npos : out.find('\n') - 7);
    return "error: " + first.substr(first.find(": ") + 2);
  }
  std::string body;
  bool in_t = false;
  for (const std::string& line : testing::Lines(out)) {
    // Each header line decides anew whether the following lines belong to t, so the section after
    // it switches collection off.
    if (line.starts_with("func ") || line == "vertex" || line == "fragment") in_t = line.starts_with("func F4 ");
    // Statements of t's body have four spaces, while its block header has only two and is skipped.
    // The plain return ends a successful body and would add the same text to every expectation.
    if (!in_t || !line.starts_with("    ") || line == "    return") continue;
    if (!body.empty()) body += "; ";
    body += line.substr(4);
  }
  return body;
}

// The params and result strings are pasted into the function's signature as they stand. For a
// success, want holds the statements joined by "; ", including the assignment to the result local.
struct Case {
  const char* params;
  const char* result;
  const char* expr;
  const char* want;
};

// Uses EXPECT_EQ, so a mismatch doesn't stop the rest of the table. The message rebuilds the
// function so that the failing case can be found.
void Check(const Case* begin, const Case* end) {
  for (const Case* c = begin; c != end; c++) {
    EXPECT_EQ(Lower(c->params, c->result, c->expr), c->want) << "func t(" << c->params << ") " << c->result
                                                             << " { return " << c->expr << " }";
  }
}

// Integer division truncates toward zero, so -7 / 2 is -3. The operators | and + have equal
// precedence and group from the left: (16 | 1) + 7 is 24. In 1e400 / 1e399 both operands lie
// beyond the range of a double, yet the quotient must be exactly 10. The last case has variables
// instead of constants, so its error comes from the choice of operator and not from folding.
TEST(ExprTest, ConstantFolding) {
  const Case cases[] = {
      {"", "int", "7 / 2", "l0 = 3:i"},
      {"", "int", "-7 / 2", "l0 = -3:i"},
      {"", "float", "7.0 / 2", "l0 = 3.5"},
      {"", "int", "5 % 2", "l0 = 1:i"},
      {"", "float", "5.0 % 2", "error: invalid operation: operator % not defined on untyped float"},
      {"", "int", "7 % 2.0", "error: invalid operation: operator % not defined on untyped float"},
      {"", "int", "1 &^ 3", "l0 = 0:i"},
      {"", "int", "0x10 | 0b1 + 0o7", "l0 = 24:i"},
      {"", "bool", "1 < 2", "l0 = true"},
      {"", "bool", "true && false", "l0 = false"},
      {"", "bool", "!true", "l0 = false"},
      {"", "float", "1e400 / 1e399", "l0 = 10"},
      {"", "int", "1 / 0", "error: invalid operation: division by zero"},
      {"", "int", "1 << 2", "error: invalid operation: operator << not defined on untyped int and untyped int"},
      {"", "bool", "true + 1", "error: invalid operation: operator + not defined on untyped bool and untyped int"},
      {"", "bool", "-true", "error: invalid operation: operator - not defined on untyped bool"},
      {"", "float", "1e999999999", "error: constant too large: 1e999999999"},
      {"i int", "int", "i &^ i", "error: unexpected operator: &^"},
  };
  Check(std::begin(cases), std::end(cases));
}

// With one parameter the operand is l0 and the result l1; with two the result is l2. The matrix
// cases come in mirrored pairs because order matters: m / 2.0 is accepted and 2.0 / m isn't. The
// same holds for constants beside an int, where 1.0 turns into 1:i but 1.5 is refused in
// arithmetic and left as a float in a comparison.
TEST(ExprTest, BinaryTyping) {
  const Case cases[] = {
      {"v vec4", "vec4", "v * 2.0", "l1 = (* l0 2)"},
      {"v vec4", "vec4", "2.0 * v", "l1 = (* 2 l0)"},
      {"v vec4", "vec4", "v * 2", "l1 = (* l0 2)"},
      {"m mat4", "mat4", "2.0 * m", "l1 = (x* 2 l0)"},
      {"m mat4", "mat4", "m * 2.0", "l1 = (x* l0 2)"},
      {"m mat4", "mat4", "m / 2.0", "l1 = (/ l0 2)"},
      {"m mat4", "mat4", "2.0 / m", "error: types don't match: float / mat4"},
      {"m mat4", "mat4", "2 + m", "error: types don't match: int + mat4"},
      {"m mat4", "mat4", "m / m", "error: invalid operation: operator / not defined on mat4"},
      {"v vec4, m mat4", "vec4", "v * m", "l2 = (x* l0 l1)"},
      {"v vec4, m mat4", "vec4", "m * v", "l2 = (x* l1 l0)"},
      {"v vec2, m mat4", "vec2", "v * m", "error: invalid expression: vec2 * mat4"},
      {"i int", "int", "i + 1.0", "l1 = (+ l0 1:i)"},
      // Whole constants compared with an int become ints; others stay.
      {"i int", "bool", "i < 0", "l1 = (< l0 0:i)"},
      {"i int", "bool", "3.0 >= i", "l1 = (>= 3:i l0)"},
      {"i int", "bool", "i < 0.5", "l1 = (< l0 0.5)"},
      {"x float", "bool", "x < 0", "l1 = (< l0 0)"},
      {"i int", "int", "i + 1.5", "error: constant 1.5 truncated to integer"},
      {"i int, x float", "int", "i + x", "error: types don't match: int + float"},
      {"x float", "float", "x % 2.0", "error: invalid operation: operator % not defined on float"},
      {"i int", "int", "i % 2", "l1 = (% l0 2:i)"},
      {"x float, v vec3", "vec3", "x * v", "l2 = (* l0 l1)"},
      {"a vec2, b vec3", "bool", "a == b", "l2 = (== l0 l1)"},
      {"x float", "float", "-x", "l1 = (- l0)"},
      {"x float", "float", "^x", "error: unexpected operator: ^"},
      {"", "float", "f + 1.0", "error: f is not a value"},
  };
  Check(std::begin(cases), std::end(cases));
}

// Time is u8 because the eight engine uniforms take u0 to u7. The long texture number has twenty
// digits, more than 64 bits can hold, so it also exercises the overflow guard in TextureNumber.
// The parameter named sin shows that locals are looked up before builtins. Unsupported forms such
// as a slice end in the default branch of ParseExpr.
TEST(ExprTest, IndexSelectorAndIdentifiers) {
  const Case cases[] = {
      {"v vec4", "vec3", "v.xyz", "l1 = (. l0 xyz)"},
      {"v vec4", "float", "v.x", "l1 = (. l0 x)"},
      {"v vec4", "vec4", "v.xyzwx", "error: unexpected swizzling: xyzwx"},
      {"v vec4", "vec2", "v.xq", "l1 = (. l0 xq)"},
      {"m mat3", "vec3", "m[1]", "l1 = ([] l0 1:i)"},
      {"a [4]vec2", "vec2", "a[2]", "l1 = ([] l0 2:i)"},
      {"x float", "float", "x[0]", "error: index operator cannot be applied to the type float"},
      {"v vec4", "float", "v[1.5]", "error: constant 1.5 truncated to integer"},
      {"uv vec2", "vec4", "texture2D(__t2, uv)", "l1 = (call texture2D t2 l0)"},
      {"", "float", "__t", "error: unexpected identifier: __t"},
      {"", "float", "__tx", "error: unexpected identifier: __tx"},
      {"", "vec4", "texture2D(__t99999999999999999999, vec2(0))",
       "error: texture number out of range: __t99999999999999999999"},
      {"", "float", "_", "error: cannot use _ as value"},
      {"", "float", "\"a\"", "error: literal not implemented: BasicLit(STRING \"a\")"},
      {"", "float", "'a'", "error: literal not implemented: BasicLit(CHAR 'a')"},
      {"sin float", "float", "sin", "l1 = l0"},
      {"", "float", "Time", "l0 = u8"},
      {"", "float", "*Time", "error: expression not implemented: StarExpr(*Time)"},
      {"a [4]float", "float", "a[1:2]", "error: expression not implemented: SliceExpr(a[1:2])"},
  };
  Check(std::begin(cases), std::end(cases));
}

// There are no parameters, so l0 is the result and l1 the local that holds the literal. The
// elements are stored one by one before l1 is copied to l0. A keyed element arrives as a node kind
// of its own, which ParseExpr doesn't lower.
TEST(ExprTest, CompositeLiterals) {
  const Case cases[] = {
      {"", "[3]float", "[...]float{1, 2, 3}", "([] l1 0:i) = 1; ([] l1 1:i) = 2; ([] l1 2:i) = 3; l0 = l1"},
      {"", "vec3", "vec3{1, 2, 3}", "([] l1 0:i) = 1; ([] l1 1:i) = 2; ([] l1 2:i) = 3; l0 = l1"},
      {"", "[2]float", "[2]float{0: 1}", "error: expression not implemented: KeyValueExpr(0: 1)"},
      {"", "[2]float", "[2]float{h()}", "error: multiple-value context is not available at a composite literal"},
  };
  Check(std::begin(cases), std::end(cases));
}

// A call to a user function is a statement whose trailing operands receive its results: f(2.0)
// stores into l1, which is then copied to l0. In k(h()) the two results of h go to l1 and l2, are
// passed on to k, and k's own result lands in l3. Builtin calls stay inside the expression. A
// conversion folds when the value fits, so int(2.0) is 2:i, while int(2.5) remains a call.
TEST(ExprTest, Calls) {
  const Case cases[] = {
      {"a [4]float", "int", "len(a)", "l1 = 4:i"},
      {"a [4]float", "int", "cap(a)", "l1 = 4:i"},
      {"a [4]float", "int", "len(a, a)", "error: number of len's arguments must be 1 but 2"},
      {"v vec4", "int", "len(v)", "error: len takes an array but vec4"},
      {"", "int", "int(2.0)", "l0 = 2:i"},
      {"", "int", "int(2.5)", "l0 = (call int 2.5)"},
      {"x float", "int", "int(x)", "l1 = (call int l0)"},
      {"", "float", "float(2)", "l0 = 2:f"},
      {"i int", "float", "float(i)", "l1 = (call float l0)"},
      {"y, x float", "float", "atan(y, x)", "error: number of atan's arguments must be 1 but 2"},
      {"y float", "float", "atan2(y)", "error: number of atan2's arguments must be 2 but 1"},
      {"", "float", "sin(1)", "l0 = (call sin 1:f)"},
      {"i int", "int", "abs(i)", "l1 = (call abs l0)"},
      {"v vec3", "vec3", "step(0.5, v)", "l1 = (call step 0.5 l0)"},
      {"v vec3", "vec3", "smoothstep(0.0, 1.0, v)", "l1 = (call smoothstep 0 1 l0)"},
      {"a, b vec3", "float", "dot(a, b)", "l2 = (call dot l0 l1)"},
      {"a, b vec3", "vec3", "cross(a, b)", "l2 = (call cross l0 l1)"},
      {"", "vec4", "vec4()", "l0 = (call vec4)"},
      {"", "float", "sin()", "error: not enough arguments in call to sin"},
      {"", "float", "f(1, 2)", "error: too many arguments in call to f"},
      {"", "float", "f()", "error: not enough arguments in call to f"},
      {"v vec2", "float", "f(v)", "error: cannot use type vec2 as type float in argument"},
      {"", "float", "f(2.0)", "(call F2 2 l1); l0 = l1"},
      {"", "int", "g(1.5)", "error: constant 1.5 truncated to integer"},
      {"", "int", "g(2.0)", "(call F3 2:i l1); l0 = l1"},
      {"", "float", "k(h())", "(call F0 l1 l2); (call F1 l1 l2 l3); l0 = l3"},
      {"", "float", "k(h(), 1.0)", "error: single-value context and multiple-value context cannot be mixed: k"},
      {"", "float", "Time(1.0)", "error: function callee must be a funciton name but Time"},
      {"", "float", "(f)(1.0)", "(call F2 1 l1); l0 = l1"},
  };
  Check(std::begin(cases), std::end(cases));
}

}  // namespace
}  // namespace veskel::shader
