/*
 * Checks how statements in a shader function are lowered, or which error refuses them, by
 * compiling small programs and comparing text dumps. LowerBody wraps a table row's body in a whole
 * program, compiles it through testing::CompileGame and cuts the dump down to one function, and
 * Check compares that with the row's wanted text. In the wanted text, lN is a variable slot,
 * numbered parameters first, then results, then locals. Each "{offset N, locals: ...}" opens a
 * block, where N is the number of slots already taken. Tests that need positions or several
 * messages call CompileGame directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "veskel/internal/shader/testing.h"

namespace veskel::shader {
namespace {

// Lowers `body` inside func t(params) result, with h() (float, vec2) and
// f(x float) float callable. Gives t's statements one a line without
// indentation, or "error: " and the first message without its position.
std::string LowerBody(const std::string& params, const std::string& result, const std::string& body) {
  // The order of the functions matters: h, f and t are dumped as F0, F1 and F2, and both the
  // filter below and the wanted texts such as "(call F0 l1 l2)" rely on those numbers. Fragment is
  // there because CompileGame names it as an entry point.
  std::string src = "package main\n\nvar Time float\n\nfunc h() (float, vec2) {\n\treturn 1.0, vec2(0)\n}\n\n"
                    "func f(x float) float {\n\treturn x\n}\n\nfunc t(" + params + ") " + result + " {\n" + body +
                    "\n}\n\nfunc Fragment(position vec4, texCoord vec2, color vec4) vec4 {\n\treturn color\n}\n";
  std::string out = testing::CompileGame(src);
  if (out.starts_with("error: ")) {
    // From "error: 4:2: msg" this takes "4:2: msg" and cuts after the first ": ", leaving "msg".
    // The colon inside the position has no space after it, so it does not match, and a later ": "
    // within the message survives.
    std::string first = testing::Lines(out.substr(7)).front();
    return "error: " + first.substr(first.find(": ") + 2);
  }
  std::string text;
  bool in_t = false;
  for (const std::string& line : testing::Lines(out)) {
    if (line.starts_with("func ") || line == "vertex" || line == "fragment") {
      // A header line switches copying on for t and off for whatever follows it. The space after
      // F2 keeps a function such as F20 from matching.
      in_t = line.starts_with("func F2 ");
      continue;
    }
    if (!in_t) continue;
    size_t start = line.find_first_not_of(' ');
    if (!text.empty()) text += "; ";
    text += line.substr(start);
  }
  return text;
}

struct StmtCase {
  const char* params;
  const char* result;
  const char* body;
  const char* want;
};

// EXPECT_EQ lets the remaining rows run after a mismatch, and the streamed source shows which row
// failed.
void Check(const std::vector<StmtCase>& cases) {
  for (const StmtCase& c : cases) {
    EXPECT_EQ(LowerBody(c.params, c.result, c.body), c.want) << "func t(" << c.params << ") " << c.result << " {\n"
                                                         << c.body << "\n}";
  }
}

// An accepted loop is reduced to type, start, limit and a signed step: i -= 2 is dumped as "+=
// -2", and i = i + 2 as "+= 2". The counter takes a slot that its block lists as "none", so with
// no parameters it is l0 and the body starts at offset 1. The refused rows each break one part of
// the required header form.
TEST(StmtTest, ForLoops) {
  Check({
      {"", "", "\tfor i := 0; i < 10; i++ {\n\t}", "{offset 0, locals: none}; for l0 int = 0; < 10; += 1; {offset 1, locals:}"},
      {"", "", "\tfor i := 10; i > 0; i -= 2 {\n\t}", "{offset 0, locals: none}; for l0 int = 10; > 0; += -2; {offset 1, locals:}"},
      {"", "", "\tfor i := 0.0; i < 1.0; i += 0.25 {\n\t}",
       "{offset 0, locals: none}; for l0 float = 0; < 1; += 0.25; {offset 1, locals:}"},
      {"", "", "\tfor i := 0; i != 8; i = i + 2 {\n\t}", "{offset 0, locals: none}; for l0 int = 0; != 8; += 2; {offset 1, locals:}"},
      {"n int", "", "\tfor i := 0; i < n; i++ {\n\t}", "error: for-statement must follow this format: for (varname) := (constant); (varname) (op) (constant); (varname) (op) (constant) { ..."},
      {"", "", "\tfor i := 0; 10 > i; i++ {\n\t}", "error: for-statement must follow this format: for (varname) := (constant); (varname) (op) (constant); (varname) (op) (constant) { ..."},
      {"", "", "\tfor {\n\t}", "error: for-statement must follow this format: for (varname) := (constant); (varname) (op) (constant); (varname) (op) (constant) { ..."},
      {"b bool", "", "\tfor b {\n\t}", "error: for-statement must follow this format: for (varname) := (constant); (varname) (op) (constant); (varname) (op) (constant) { ..."},
      {"", "", "\tvar i int\n\tfor i = 0; i < 10; i++ {\n\t}", "error: for-statement must follow this format: for (varname) := (constant); (varname) (op) (constant); (varname) (op) (constant) { ..."},
      {"", "", "\tfor i := 0; i < 10; i *= 2 {\n\t}", "error: for-statement's post statement must have one of these operators: +=, -=, ++, --"},
      {"b bool", "", "\tfor i := 0; i < 10 && b; i++ {\n\t}", "error: for-statement's condition must have one of these operators: <, <=, >, >=, ==, !="},
      {"", "", "\tfor i := 0; i; i++ {\n\t}", "error: for-statement's condition must be bool"},
      {"a [2]float", "", "\tfor i, x := range a {\n\t}", "error: unexpected statement: RangeStmt(for range {...})"},
  });
}

// In the first row l0 is the result, i is l1, and x inside the body is l2. Once the body has
// closed, j takes l2 again. A counter also keeps its name reserved in the enclosing block, so a
// later i := 1 is a duplicate, yet a second loop may declare i again and gets a slot of its own.
TEST(StmtTest, ForLoopBodyAndCounterScope) {
  Check({
      // The block directly inside the body is the body; the counter stays readable after the loop.
      {"", "int", "\tfor i := 0; i < 4; i++ {\n\t\t{\n\t\t\tx := 1.0\n\t\t\t_ = x\n\t\t}\n\t}\n\tj := i\n\treturn j",
       "{offset 1, locals: none int}; for l1 int = 0; < 4; += 1; {offset 2, locals: float}; l2 = 1:f; l2 = l1; l0 = l2; return"},
      {"", "", "\tfor i := 0; i < 4; i++ {\n\t}\n\ti := 1\n\t_ = i", "error: duplicated local variable name: i"},
      {"", "", "\tfor i := 0; i < 4; i++ {\n\t}\n\tfor i := 0; i < 2; i++ {\n\t}",
       "{offset 0, locals: none none}; for l0 int = 0; < 4; += 1; {offset 1, locals:}; for l1 int = 0; < 2; += 1; {offset 2, locals:}"},
  });
}

// An else-if has no form of its own: it becomes an else block holding a nested if. An init
// statement wraps the whole if in an extra block, so y gets slot l1 there and the branch inside
// starts at offset 2.
TEST(StmtTest, IfStatements) {
  Check({
      {"x float, g bool", "", "\tif x > 0.5 {\n\t} else if g {\n\t} else {\n\t}",
       "{offset 2, locals:}; if (> l0 0.5); {offset 2, locals:}; else; {offset 2, locals:}; if l1; {offset 2, locals:}; else; {offset 2, locals:}"},
      {"x float", "", "\tif x {\n\t}", "error: if-condition must be bool but: float"},
      {"", "", "\tif h() {\n\t}", "error: if-condition must be bool but: float, vec2"},
      {"x float", "", "\tif y := 2.0; y > x {\n\t}",
       "{offset 1, locals:}; block; {offset 1, locals: float}; l1 = 2:f; if (> l1 l0); {offset 2, locals:}"},
  });
}

// A single value is stored straight into its target, while several go through temporaries. In the
// swap, a is l0, b is l1, the result is l2 and the temporaries are l3 and l4: with a = 1 and b =
// 2, l3 gets 2 and l4 gets 1 before either variable is written. Constants take the target's type,
// so 2.0 stored in an int is "2:i" while 2.5 is refused. Assigning to the blank name emits nothing
// for a plain variable.
TEST(StmtTest, Assignments) {
  Check({
      {"", "int", "\tx := 1\n\treturn x", "{offset 1, locals: int}; l1 = 1:i; l0 = l1; return"},
      {"", "float", "\tx := 1.0\n\treturn x", "{offset 1, locals: float}; l1 = 1:f; l0 = l1; return"},
      {"", "", "\t_ := 1", "error: no new variables on left side of :="},
      {"", "", "\ta, b := 1, 2.0\n\t_, _ = a, b",
       "{offset 0, locals: int float int float}; l2 = 1:i; l3 = 2:f; l0 = l2; l1 = l3"},
      // Go's tuple assignment: every value is read before any target changes, so this swaps.
      {"a, b float", "float", "\ta, b = b, a\n\treturn a - b",
       "{offset 3, locals: float float}; l3 = l1; l4 = l0; l0 = l3; l1 = l4; l2 = (- l0 l1); return"},
      {"", "vec2", "\ta, b := h()\n\treturn b * a",
       "{offset 1, locals: float vec2 float vec2}; (call F0 l1 l2); l3 = l1; l4 = l2; l0 = (* l4 l3); return"},
      {"", "", "\ta := h()\n\t_ = a", "error: single-value context and multiple-value context cannot be mixed"},
      {"", "", "\ta, b, c := h()\n\t_, _, _ = a, b, c", "error: single-value context and multiple-value context cannot be mixed"},
      {"", "", "\ta, b := 1", "error: single-value context and multiple-value context cannot be mixed"},
      {"", "", "\tTime = 1.0", "error: a uniform variable cannot be assigned"},
      {"", "", "\tTime += 1.0", "error: a uniform variable cannot be assigned"},
      {"x float", "float", "\tx = 2.0\n\treturn x", "{offset 2, locals:}; l0 = 2:f; l1 = l0; return"},
      {"i int", "int", "\ti = 2.0\n\treturn i", "{offset 2, locals:}; l0 = 2:i; l1 = l0; return"},
      {"i int", "", "\ti = 2.5", "error: constant 2.5 truncated to integer"},
      {"", "", "\tvar i int = 2.5\n\t_ = i", "error: constant 2.5 truncated to integer"},
      {"x float", "", "\tx = vec2(1)", "error: cannot use type vec2 as type float in variable declaration"},
      {"v vec4", "", "\tv.x = 1.0", "{offset 1, locals:}; (. l0 x) = 1"},
      {"", "", "\tx := f", "error: f is not a value"},
  });
}

// The parameters of the entry point count as uniforms, both when one component is written and when
// the whole value is. In t, by contrast, parameters are ordinary variables that can be assigned.
TEST(StmtTest, EntryInputsCannotBeAssigned) {
  // The assignment is on the fourth line after one tab, hence the 4:2 expected below.
  const std::string src =
      "package main\n\nfunc Fragment(position vec4, texCoord vec2, color vec4) vec4 {\n\tposition.x = 1.0\n\treturn color\n}\n";
  auto out = testing::CompileGame(src);
  EXPECT_EQ(out, "error: 4:2: a uniform variable cannot be assigned");
  auto whole = testing::CompileGame(
      "package main\n\nfunc Fragment(position vec4, texCoord vec2, color vec4) vec4 {\n\tposition = color\n\treturn color\n}\n");
  EXPECT_EQ(whole, "error: 4:2: a uniform variable cannot be assigned");
}

// A compound assignment is dumped as a plain one that reads its own target. The constant in x += 1
// becomes a float, "1:f", but x++ adds "1:i" even to a float. A vector times a matrix uses the
// separate operator "x*".
TEST(StmtTest, CompoundAssignments) {
  Check({
      {"x float", "float", "\tx += 1\n\treturn x", "{offset 2, locals:}; l0 = (+ l0 1:f); l1 = l0; return"},
      {"x float, i int", "", "\tx += i", "error: invalid operation: mismatched types float and int"},
      {"x float", "", "\tx %= 2.0", "error: invalid operation: operator % not defined on float"},
      {"i int", "", "\ti += 1.5", "error: constant 1.5 truncated to integer"},
      {"i int", "int", "\ti *= 2.0\n\treturn i", "{offset 2, locals:}; l0 = (* l0 2:i); l1 = l0; return"},
      {"m mat2", "", "\tm /= m", "error: invalid operation: operator / not defined on mat2"},
      {"v vec2, m mat2", "vec2", "\tv *= m\n\treturn v", "{offset 3, locals:}; l0 = (x* l0 l1); l2 = l0; return"},
      {"v vec3", "vec3", "\tv *= 2\n\treturn v", "{offset 2, locals:}; l0 = (* l0 2:f); l1 = l0; return"},
      {"x float", "float", "\tx++\n\treturn x", "{offset 2, locals:}; l0 = (+ l0 1:i); l1 = l0; return"},
  });
  // Other operators are refused, and the block goes on: the later message appears too.
  const std::string src =
      "package main\n\nfunc f(i int) {\n\ti &= 1\n\ti <<= 2\n}\n\nfunc Fragment(position vec4, texCoord vec2, color vec4) vec4 {\n\treturn color\n}\n";
  // LowerBody would keep only the first of these two messages, so the full output is compared.
  EXPECT_EQ(testing::CompileGame(src), "error: 4:2: unexpected token: &=\n5:2: unexpected token: <<=");
}

// A call to a user function may stand alone, but its result still needs a slot, so f(1.0) gets the
// local l0 to write into. The builtin sin is refused as unused, while len(a) is accepted and emits
// nothing.
TEST(StmtTest, ExpressionAndBranchStatements) {
  Check({
      {"x float", "", "\tsin(x)", "error: the statement is evaluated but not used"},
      {"x float", "", "\tx + 1", "error: the statement is evaluated but not used"},
      {"a [2]float", "", "\tlen(a)", "{offset 1, locals:}"},
      {"", "", "\tf(1.0)", "{offset 0, locals: float}; (call F1 1 l0)"},
      {"", "", "L:\n\tgoto L", "error: unexpected statement: LabeledStmt(L: ...)"},
      {"", "", "\tgoto L", "error: invalid token: goto"},
      {"i int", "", "\tswitch i {\n\t}", "error: unexpected statement: SwitchStmt(switch {...})"},
      {"", "", "\tfor i := 0; i < 2; i++ {\n\t\tbreak\n\t\tcontinue\n\t}",
       "{offset 0, locals: none}; for l0 int = 0; < 2; += 1; {offset 1, locals:}; break; continue"},
  });
}

// Results live in slots after the parameters, and a return with values stores into them before the
// bare "return". With h() the call fills temporaries l2 and l3 first, which are then copied to l0
// and l1. A bare return is accepted for a named result, which is dumped with "init l0".
TEST(StmtTest, Returns) {
  Check({
      {"", "(r float)", "\treturn", "{offset 1, locals:}; init l0; return"},
      {"", "float", "\treturn", "error: the number of returning variables must be 1 but 0"},
      {"", "float", "\treturn 1, 2", "error: the number of returning variables must be 1 but 2"},
      {"", "float", "\treturn vec2(1.0, 1.0)", "error: cannot use type vec2 as type float in return argument"},
      {"", "float", "\treturn 1", "{offset 1, locals:}; l0 = 1; return"},
      {"", "int", "\treturn 2.0", "{offset 1, locals:}; l0 = 2:i; return"},
      {"", "int", "\treturn 2.5", "error: constant 2.5 truncated to integer"},
      {"", "(float, vec2)", "\treturn h()", "{offset 2, locals: float vec2}; (call F0 l2 l3); l0 = l2; l1 = l3; return"},
      {"", "(float, vec2)", "\treturn 1.0", "error: the number of returning variables must be 2 but 1"},
      {"", "", "\treturn 1.0", "error: the number of returning variables must be 0 but 1"},
      {"", "(float, float)", "\treturn h()", "error: cannot use type vec2 as type float in return argument"},
  });
}

}  // namespace
}  // namespace veskel::shader
