/*
 * Checks ParseFile from source text to result: the wording, order and byte positions of errors,
 * how many are kept, how semicolons and literals are read, and where nesting is refused. Most
 * checks go through Errors, which turns a parse into one string, so accepted and refused sources
 * are compared in the same way. Only the test of semicolons and literals looks into the tree
 * itself.
 */
#include <gtest/gtest.h>

#include <string>

#include "veskel/internal/shader/parser.h"
#include "veskel/internal/shader/testing.h"

namespace veskel::shader {
namespace {

// Gives "ok" for a source that parses, else the whole message with one error a line, so callers
// can cut out the first line or count them all.
std::string Errors(const std::string& src) {
  auto f = ParseFile(src);
  return f ? "ok" : f.error().Message();
}

// In the first case the quote is byte 9, "é" takes bytes 10 and 11, and '@' is byte 14, though it
// is only the 13th character.
TEST(ParserTest, ErrorsArePositionedInBytes) {
  const std::pair<std::string, std::string> cases[] = {
      // The column counts bytes: "é" takes two.
      {"package main\nvar x = \"é\" @\n", "2:14: illegal character U+0040 '@'"},
      {"package main\nfunc f() {\n\tx := \n}\n", "4:1: expected operand, found '}'"},
      {"package main\nfunc f() {\n\tx := f(1\n}\n", "3:10: missing ',' before newline in argument list"},
      {"package main\nvar s = \"abc\n", "2:9: string literal not terminated"},
      {"package main\n/* open", "2:1: comment not terminated"},
      {"package main\nconst x = 0x\n", "2:11: hexadecimal literal has no digits"},
      {"package main\nconst x = 1__0\n", "2:13: '_' must separate successive digits"},
      {"package main\nconst x = 09\n", "2:12: invalid digit '9' in octal literal"},
      {"package main\nconst x = 0x1.8\n", "2:11: hexadecimal mantissa requires a 'p' exponent"},
      {"package main\nconst x = '\\q'\n", "2:13: unknown escape sequence"},
      {"package main\nconst x\n", "2:7: missing constant value"},
      {"package main\nfunc f()\n{\n}\n", "3:1: unexpected semicolon or newline before {"},
      {"package main\nfunc f() {\n\tif x := 1 {\n\t}\n}\n",
       "3:5: expected boolean expression, found assignment (missing parentheses around composite literal?)"},
      {"package main\nfunc f() {\n\tx, 1 := 2, 3\n}\n", "3:5: expected identifier on left side of :="},
      {"package main\nfunc f() {\n\tx := []float + 1\n}\n", "3:7: expected expression"},
      {"main\n", "1:1: expected 'package', found main"},
      {"package main\nfunc f[T any]() {\n}\n", "2:7: type parameters are not supported"},
  };
  for (const auto& [src, want] : cases) {
    std::string got = Errors(src);
    // Only the first error is compared, since a broken source may bring further ones. With a
    // single line find gives npos, and substr then keeps the whole text.
    EXPECT_EQ(got.substr(0, got.find('\n')), want) << src;
  }
}

TEST(ParserTest, ReportsEveryLineWithAnError) {
  EXPECT_EQ(Errors("package main\nvar a = 1 +\nvar b = )\nvar c = 2\nvar d = ]\n"),
            "3:1: expected operand, found 'var'\n4:1: expected ';', found 'var'\n5:9: expected operand, found ']'");
  // Past ten errors the parser stops: the list stays bounded.
  std::string many = "package main\n";
  for (int i = 0; i < 30; i++) many += "var x = 1 @\n";
  EXPECT_EQ(testing::Lines(Errors(many)).size(), 10u);
}

TEST(ParserTest, SemicolonsAndLiterals) {
  const char* src = R"(package main

import "math"

const (
	a = 0x_1F + 0o17 + 017 + 0b1 + 1_000 + 'x'
	b = 1e3 + .5 + 1. + 0x1p-2 + 0X1.8P+1 + 1i
	c = "s\n\x41\u00e9" + `raw
string`
)

func f(a, b float, c int) (r float, ok bool) {
	x := a +
		b
	if x > 1 { return x, true }
	for i := 0; i < 4; i++ {
		x += float(i) /* a comment
		across lines */
	}
	return
}
)";
  EXPECT_EQ(Errors(src), "ok");
  auto file = ParseFile(src);
  ASSERT_TRUE(file.has_value());
  // The file was checked with ASSERT first because it is dereferenced from here on.
  EXPECT_EQ(file->package, "main");
  // The import, the const group and the function: a group in parentheses counts as one
  // declaration.
  ASSERT_EQ(file->decls.size(), 3u);
  const Node& f = *file->decls[2];
  ASSERT_EQ(f.kind, NodeKind::FuncDecl);
  EXPECT_EQ(f.pos.String(), "12:1");
  // Parameter groups: a, b share float.
  ASSERT_EQ(f.init->list.size(), 2u);
  EXPECT_EQ(f.init->list[0]->list.size(), 2u);
  // The results r and ok.
  EXPECT_EQ(f.init->list2.size(), 2u);
  // The comment spanning lines ends the statement like a newline.
  const Node& loop = *f.body->list[2];
  ASSERT_EQ(loop.kind, NodeKind::ForStmt);
  EXPECT_EQ(loop.body->list.size(), 1u);
}

// After a plain type name in a header, '{' is taken as the start of the body, so T{} needs
// parentheses. [2]float cannot be mistaken for an operand, so its literal may stand bare.
TEST(ParserTest, CompositeLiteralsInHeadersNeedParentheses) {
  EXPECT_EQ(Errors("package main\nfunc f() {\n\tfor _, x := range [2]float{1, 2} {\n\t\t_ = x\n\t}\n}\n"), "ok");
  EXPECT_NE(Errors("package main\nfunc f() {\n\tif v == T{} {\n\t}\n}\n"), "ok");
  EXPECT_EQ(Errors("package main\nfunc f() {\n\tif v == (T{}) {\n\t}\n}\n"), "ok");
}

TEST(ParserTest, DeepNestingIsRefusedWithoutCrashing) {
  // The first depth is one past the limit; the second is large enough to overflow the stack if
  // recursion were not cut off.
  for (int depth : {kMaxNestingDepth + 1, 100000}) {
    const std::string parens = "package main\nvar x = " + std::string(depth, '(') + "1" + std::string(depth, ')') + "\n";
    EXPECT_NE(Errors(parens).find("exceeded max nesting depth"), std::string::npos) << depth;
    const std::string blocks = "package main\nfunc f() " + std::string(depth, '{') + std::string(depth, '}') + "\n";
    EXPECT_NE(Errors(blocks).find("exceeded max nesting depth"), std::string::npos) << depth;
    // Flat in the text, but '+' groups to the left, so each "+1" puts the tree one level deeper.
    std::string chain = "package main\nvar x = 1";
    for (int i = 0; i < depth; i++) chain += "+1";
    EXPECT_NE(Errors(chain + "\n").find("exceeded max nesting depth"), std::string::npos) << depth;
    std::string unary = "package main\nvar x = " + std::string(depth, '!') + "true\n";
    EXPECT_NE(Errors(unary).find("exceeded max nesting depth"), std::string::npos) << depth;
  }
  // Within the limit, a long flat expression parses.
  std::string flat = "package main\nvar x = 1";
  // 190 operators, which leaves ten levels for whatever else is counted.
  for (int i = 0; i < kMaxNestingDepth - 10; i++) flat += "+1";
  EXPECT_EQ(Errors(flat + "\n"), "ok");
}

}  // namespace
}  // namespace veskel::shader
