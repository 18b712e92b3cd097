/*
 * Compiles small game sources and compares either the error messages with their positions or the
 * text dump of the program. Each case goes through testing::CompileGame, whose string starts with
 * "error: " on failure and holds the dump otherwise. Messages splits a failure into its lines,
 * while Fragment wraps a few statements in a fixed entry point and keeps only the first message or
 * the fragment part of the dump. The expected dumps depend on the numbering of locals: parameters
 * come first, then results, then the variables of the body.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "veskel/internal/shader/testing.h"

namespace veskel::shader {
namespace {

// A valid fragment entry for sources that test something else. It is appended after the text under
// test, so the expected positions do not move.
constexpr const char* kFragMain = "\nfunc Fragment(position vec4, texCoord vec2, color vec4) vec4 {\n\treturn color\n}\n";

// An empty list means that the source compiled. Otherwise the 7 characters of "error: " are
// dropped and each remaining line is one message.
std::vector<std::string> Messages(const std::string& game) {
  std::string out = testing::CompileGame(game);
  if (!out.starts_with("error: ")) return {};
  return testing::Lines(out.substr(7));
}

// The dump of the fragment entry, or "error: " and the first message
// without its position.
std::string Fragment(const std::string& decls, const std::string& body) {
  // The three parameters take l0 to l2 and the result l3, so the first variable in a body is l4.
  // The appended return of color shows up in a dump as l3 = l2. The declared h gives the cases a
  // call with two values.
  std::string src = "package main\n\nvar Time float\n\nfunc h() (float, vec2) {\n\treturn 1.0, vec2(0)\n}\n" + decls +
                    "\nfunc Fragment(position vec4, texCoord vec2, color vec4) vec4 {\n" + body + "\n\treturn color\n}\n";
  std::string out = testing::CompileGame(src);
  if (out.starts_with("error: ")) {
    // A message reads like "4:2: text". The colon inside the position has no blank after it, so
    // the first ": " ends the position, and the expected strings need not know how many lines the
    // wrapper adds.
    std::string first = testing::Lines(out.substr(7)).front();
    return "error: " + first.substr(first.find(": ") + 2);
  }
  // The 9 skipped characters are "fragment" and its newline, which leaves the block's header and
  // statements.
  return out.substr(out.find("fragment\n") + 9);
}

std::string Body(const std::string& body) { return Fragment("", body); }

// Counts lines from 1, as the messages do, and matches only at the start of a line. Returns -1 if
// no line fits.
int LineOf(const std::string& text, const std::string& needle) {
  auto lines = testing::Lines(text);
  for (size_t i = 0; i < lines.size(); i++) {
    if (lines[i].starts_with(needle)) return static_cast<int>(i) + 1;
  }
  return -1;
}

// All three messages come from one compile, so a bad declaration must not stop the ones after it
// from being checked.
TEST(CompileTest, MessagesKeepTheirOrderAndPositions) {
  const std::string src =
      "package main\n\nimport \"math\"\n\nvar speed float\n\nfunc f() float\n" + std::string(kFragMain);
  EXPECT_EQ(Messages(src), (std::vector<std::string>{"3:1: import is forbidden",
                                                     "5:5: global variables must be exposed: speed",
                                                     "7:1: function must have a body"}));
}

// The vertex entry stands in the suffix, so a disagreement with the game's Fragment is reported at
// a line past the end of the game's own text.
TEST(CompileTest, VaryingsMismatchIsPlacedInTheSuffix) {
  const std::string src = "package main\n\nfunc Fragment(position vec4) vec4 {\n\treturn position\n}\n";
  // That line shifts with the length of the game source, so it is looked up in the joined text
  // instead of being written as a number.
  const int line = LineOf(src + testing::Suffix(), "func __vertex");
  EXPECT_EQ(Messages(src), (std::vector<std::string>{
                               std::to_string(line) +
                               ":1: the number of vertex entry point's returning values and the number of framgent "
                               "entry point's params must be the same"}));
  // Here the number of parameters agrees and only texCoord differs, vec3 for vec2, which gets past
  // the count check to the one on types.
  const std::string vec3 = "package main\n\nfunc Fragment(position vec4, texCoord vec3, color vec4) vec4 {\n\treturn color\n}\n";
  EXPECT_EQ(Messages(vec3),
            (std::vector<std::string>{std::to_string(LineOf(vec3 + testing::Suffix(), "func __vertex")) +
                                      ":1: vertex entry point's returning value types and framgent entry point's "
                                      "param types must match"}));
}

TEST(CompileTest, FunctionDeclarations) {
  struct Case {
    std::string src;
    std::string want;
  };
  // Columns start at 1 and a tab counts as one, so a statement in a function body is at column 2.
  // Writing to x does not count as using it: the case with x = 1.0 expects the same message as the
  // one without. The texts are compared exactly, spelling included.
  const Case cases[] = {
      {"package main\n\nfunc Fragment(position vec4, texCoord vec2, color vec4) vec4 {\n\tif true {\n\t}\n}\n",
       "3:1: function Fragment must have a return statement but not"},
      {"package main\n\nfunc f() {\n}\n\nfunc f() {\n}\n" + std::string(kFragMain), "6:1: redeclared function: f"},
      {"package main\n\nfunc init() {\n}\n" + std::string(kFragMain), "3:1: init function is not implemented"},
      {"package main\n\nfunc Fragment(position vec2, texCoord vec2, color vec4) vec4 {\n\treturn color\n}\n",
       "3:1: fragment entry point must have at least one vec4 parameter for a position"},
      {"package main\n\nfunc Fragment(position vec4, texCoord vec2, color vec4) (vec4, vec4) {\n\treturn color, color\n}\n",
       "3:1: fragment entry point must have one returning vec4 value for a color"},
      {"package main\n\nfunc f() {\n\tvar x float\n}\n" + std::string(kFragMain), "4:2: local variable x is not used"},
      {"package main\n\nfunc f() {\n\tvar x float\n\tx = 1.0\n}\n" + std::string(kFragMain),
       "4:2: local variable x is not used"},
      {"package main\n\nfunc f() {\n\tx := 1.0\n}\n" + std::string(kFragMain), "4:2: local variable x is not used"},
      {"package main\n\ntype T struct {\n\tx float\n}\n" + std::string(kFragMain), "3:8: struct is not implemented"},
      {"package main\n\nvar V T\n" + std::string(kFragMain), "3:7: unexpected type: T"},
      {"package main\n\nvar V map[int]float\n" + std::string(kFragMain), "3:7: unepxected type: MapType(map[int]float)"},
  };
  // A bad parameter type cuts the list short; compilation goes on, and the
  // message appears once although the list is read twice.
  EXPECT_EQ(Messages("package main\n\nfunc f(x T) {\n}\n" + std::string(kFragMain)),
            (std::vector<std::string>{"3:10: unexpected type: T"}));
  // Only the first message is compared, since a source may give more. The assertion on an empty
  // list has to come first because front() needs an element.
  for (const Case& c : cases) {
    auto messages = Messages(c.src);
    ASSERT_FALSE(messages.empty()) << c.src;
    EXPECT_EQ(messages.front(), c.want) << c.src;
  }
  // Two fragment entries: no message, and the later body is the entry.
  std::string twice = "package main\n\nfunc Fragment(position vec4, texCoord vec2, color vec4) vec4 {\n\treturn color\n}\n"
                      "\nfunc Fragment(position vec4, texCoord vec2, color vec4) vec4 {\n\treturn position\n}\n";
  // The second body returns position, which is l0. Had the first body been kept, the line would be
  // l3 = l2.
  std::string out = testing::CompileGame(twice);
  EXPECT_NE(out.find("fragment\n  {offset 4, locals:}\n    l3 = l0\n"), std::string::npos) << out;
}

// The index of a uniform is not its place in the source: __time is declared second and gets u0,
// while Time is declared first and comes after __projectionMatrix as u9.
TEST(CompileTest, UniformsAndTheirOrder) {
  std::string out = testing::CompileGame("package main\n\nvar Time float\nvar __time float\n" + std::string(kFragMain));
  auto lines = testing::Lines(out);
  // The checks below read up to lines[9], so a shorter dump has to end the test here.
  ASSERT_GE(lines.size(), 10u) << out;
  EXPECT_EQ(lines[0], "uniform u0 __time float");
  EXPECT_EQ(lines[1], "uniform u1 __imageDstTextureSize vec2");
  EXPECT_EQ(lines[2], "uniform u2 __textureSizes vec2[4]");
  EXPECT_EQ(lines[8], "uniform u8 __projectionMatrix mat4");
  EXPECT_EQ(lines[9], "uniform u9 Time float");
  // Only float kinds can be packed by the drivers.
  EXPECT_EQ(Messages("package main\n\nvar Flag bool\nvar Count [2]int\n" + std::string(kFragMain)),
            (std::vector<std::string>{
                "3:5: uniform Flag must be of a float type (float, vector, matrix or array of them): bool",
                "4:5: uniform Count must be of a float type (float, vector, matrix or array of them): int[2]"}));
  // Initial values are checked and dropped; ones that need statements are refused.
  EXPECT_TRUE(Messages("package main\n\nvar Scale float = 2\n" + std::string(kFragMain)).empty());
  // A value of the wrong type is refused even though no initial value is kept.
  EXPECT_EQ(Messages("package main\n\nvar Scale float = vec2(1)\n" + std::string(kFragMain)),
            (std::vector<std::string>{"3:5: cannot use type vec2 as type float in variable declaration"}));
  // An array literal is lowered to statements, and a uniform has no place to run them.
  EXPECT_EQ(Messages("package main\n\nvar Weights [2]float = [2]float{1, 2}\n" + std::string(kFragMain)),
            (std::vector<std::string>{"3:5: initial value of uniform Weights must be a constant or a plain expression"}));
}

TEST(CompileTest, ArrayTypes) {
  // An empty second string means that the declaration must compile. A length has to be a constant
  // whole number from 1 to 4096, so 4097 is the first one too large.
  const std::pair<const char*, const char*> cases[] = {
      {"var a [4]float", ""},
      {"var a []float", "error: array length must be specified"},
      {"var a [2][2]float", "error: array of array is forbidden"},
      {"n := 2\n\tvar a [n]float", "error: length of array must be a constant number"},
      {"var a [1.5]float", "error: length of array must be an integer"},
      {"var a [0]float", "error: length of array must be positive: 0"},
      {"var a [-1]float", "error: length of array must be positive: -1"},
      {"var a [1 << 40]float", "error: invalid operation: operator << not defined on untyped int and untyped int"},
      {"var a [4097]float", "error: length of array must be at most 4096: 4097"},
      {"var a [...]float", "error: invalid use of [...] array (outside a composite literal)"},
  };
  for (const auto& [decl, want] : cases) {
    // The added read of a[0] keeps the valid case from failing with an unused variable.
    std::string got = Body(std::string("\t") + decl + "\n\t_ = a[0]");
    if (std::string(want).empty()) {
      EXPECT_FALSE(got.starts_with("error: ")) << decl << ": " << got;
    } else {
      EXPECT_EQ(got, want) << decl;
    }
  }
}

// With no parameters the result is l0. A named result can be read or returned before anything is
// assigned, so it needs the init. An unnamed one is written by the return itself, l0 = 1, and gets
// none.
TEST(CompileTest, NamedResultsStartAtZero) {
  std::string named = testing::CompileGame("package main\n\nfunc f() (r float) {\n\treturn\n}\n" + std::string(kFragMain));
  EXPECT_NE(named.find("func F0 () ( float)\n  {offset 1, locals:}\n    init l0\n    return\n"), std::string::npos)
      << named;
  std::string unnamed = testing::CompileGame("package main\n\nfunc f() float {\n\treturn 1\n}\n" + std::string(kFragMain));
  EXPECT_NE(unnamed.find("func F0 () ( float)\n  {offset 1, locals:}\n    l0 = 1\n    return\n"), std::string::npos)
      << unnamed;
}

TEST(CompileTest, Constants) {
  // The constant takes no local of its own: x is l4 and receives the value directly.
  EXPECT_EQ(Body("\tconst c = 2.5\n\tx := c\n\t_ = x"), "  {offset 4, locals: float}\n    l4 = 2.5:f\n    l3 = l2\n    return\n");
  EXPECT_EQ(Body("\tconst c, c = 1, 2"), "error: duplicated local constant name: c");
  EXPECT_EQ(Body("\tconst c = position"), "error: constant expression must be a number but not: c");
  EXPECT_EQ(Body("\tconst c = h()"), "error: invalid constant expression: c");
  // Unlike in Go, b does not repeat the expression of the constant before it.
  EXPECT_EQ(Body("\tconst (\n\t\ta = 1\n\t\tb\n\t)"), "error: missing init expr for const declaration: b");
  EXPECT_EQ(Body("\tconst i int = 2.5"), "error: constant 2.5 truncated to integer");
  // A typed constant keeps the value's own kind: beside a vector or a float
  // it is a floating number, beside an int an int.
  const std::pair<const char*, const char*> typed[] = {
      {"\tconst c int = 2\n\tv := color * c\n\t_ = v", "    l4 = (* l2 2)\n"},
      {"\tconst c int = 2\n\tf := color.x * c\n\t_ = f", "    l4 = (* (. l2 x) 2)\n"},
      {"\tconst c int = 2\n\ti := 3\n\tj := i * c\n\t_ = j", "    l5 = (* l4 2:i)\n"},
      {"\tconst c float = 2\n\tv := color * c\n\t_ = v", "    l4 = (* l2 2)\n"},
  };
  // Only the one line is searched for, so the rest of the dump may vary. In the third body i takes
  // l4, which moves j to l5.
  for (const auto& [body, line] : typed) {
    const std::string dump = Body(body);
    EXPECT_NE(dump.find(line), std::string::npos) << body << "\n" << dump;
  }
}

}  // namespace
}  // namespace veskel::shader

namespace veskel::shader {
namespace {

// A call with two values fits only where two are expected: h() can fill a and b, but not three
// names, an operand, an index or a selector. Constants and variables of one scope share their
// names, so either one after the other is a duplicate. Also, := refuses a name the scope already
// has, where Go would reuse x and declare only y.
TEST(CompileTest, MultipleValuesAndDeclarationMessages) {
  const std::pair<const char*, const char*> cases[] = {
      {"\tx := -h()\n\t_ = x", "error: multiple-value context is not available at a unary operator: CallExpr(h())"},
      {"\tx := h() + 1.0\n\t_ = x", "error: multiple-value context is not available at a binary operator: CallExpr(h())"},
      {"\tx := position[h()]\n\t_ = x", "error: multiple-value context is not available at an index expression"},
      {"\tx := h().x\n\t_ = x", "error: multiple-value context is not available at a selector: CallExpr(h())"},
      {"\tvar a, b = 1.0", "error: the numbers of lhs and rhs don't match"},
      {"\tvar a, b, c = 1.0, 2.0", "error: the numbers of lhs and rhs don't match"},
      {"\tvar a, b, c = h()", "error: the numbers of lhs and rhs don't match"},
      {"\tvar a float = vec2(1)\n\t_ = a", "error: cannot use type vec2 as type float in variable declaration"},
      {"\tvar a, a float", "error: duplicated local variable name: a"},
      {"\tconst a = 1\n\tvar a float", "error: duplicated local constant/variable name: a"},
      {"\tvar a float\n\tconst a = 1", "error: duplicated local constant/variable name: a"},
      {"\tvar a, b = h()\n\t_, _ = a, b", ""},
      {"\tvar t T", "error: unexpected type: T"},
      {"\tx := vec2(1)\n\tx, y := 1.0, 2.0", "error: duplicated local variable name: x"},
  };
  for (const auto& [body, want] : cases) {
    std::string got = Body(body);
    if (std::string(want).empty()) {
      EXPECT_FALSE(got.starts_with("error: ")) << body << ": " << got;
    } else {
      EXPECT_EQ(got, want) << body;
    }
  }
}

TEST(CompileTest, EveryCompileMessageHasItsPosition) {
  // Positions count lines through the whole text and columns in bytes.
  const std::string src =
      "package main\n\nfunc Fragment(position vec4, texCoord vec2, color vec4) vec4 {\n\té := 1.0\n\treturn color\n}\n";
  EXPECT_EQ(testing::CompileGame(src), "error: 4:2: local variable é is not used");
  const std::string call =
      "package main\n\nfunc Fragment(position vec4, texCoord vec2, color vec4) vec4 {\n\treturn  imageSrc0At(1, 2)\n}\n";
  // The tab is column 1, return takes 2 to 7 and the two blanks 8 and 9, so the call starts at 10.
  // The error is placed at the call and not at the statement.
  EXPECT_EQ(testing::CompileGame(call), "error: 4:10: too many arguments in call to imageSrc0At");
}

}  // namespace
}  // namespace veskel::shader
