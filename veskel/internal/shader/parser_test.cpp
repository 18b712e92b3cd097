#include <gtest/gtest.h>

#include <string>

#include "veskel/internal/shader/parser.h"

namespace veskel::shader {
namespace {

TEST(ParserTest, Smoke) {
  auto f = ParseFile("package main\n\nfunc Fragment(p vec4) vec4 {\n\treturn p\n}\n");
  ASSERT_TRUE(f.has_value()) << f.error().Message();
}

}  // namespace
}  // namespace veskel::shader
