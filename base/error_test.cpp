#include "base/error.h"

#include <gtest/gtest.h>

#include <string>

namespace base {
namespace {

TEST(ErrorTest, IdentityNotTextDecidesIs) {
  const Error eof = Error::New("data: end of file");
  const Error same_text = Error::New("data: end of file");
  const Error copy = eof;
  EXPECT_EQ(eof.Message(), "data: end of file");
  EXPECT_EQ(eof.String(), "data: end of file");
  EXPECT_FALSE(eof.Unwrap().has_value());
  EXPECT_TRUE(eof.Is(eof));
  EXPECT_TRUE(copy.Is(eof));
  EXPECT_FALSE(same_text.Is(eof));
}

TEST(ErrorTest, WrapKeepsTheCause) {
  const Error cause = Error::New("io: closed");
  const Error error = Error::Wrap("data: read failed", cause);
  EXPECT_EQ(error.Message(), "data: read failed");
  ASSERT_TRUE(error.Unwrap().has_value());
  EXPECT_TRUE(error.Unwrap()->Is(cause));
  EXPECT_TRUE(error.Is(cause));
  EXPECT_FALSE(cause.Is(error));
}

TEST(ErrorTest, ErrorfWrapsTheFirstPercentW) {
  const Error root = Error::New("io: closed");
  const Error middle = Errorf("data: read %q: %w", "a.png", root);
  const Error top = Errorf("game: load failed: %w", middle);
  EXPECT_EQ(middle.Message(), "data: read \"a.png\": io: closed");
  EXPECT_EQ(top.Message(), "game: load failed: data: read \"a.png\": io: closed");
  ASSERT_TRUE(top.Unwrap().has_value());
  EXPECT_TRUE(top.Unwrap()->Is(middle));
  EXPECT_TRUE(top.Is(root));  // Is walks the whole chain

  const Error other = Error::New("other");
  const Error both = Errorf("%w and %w", root, other);
  EXPECT_EQ(both.Message(), "io: closed and other");
  EXPECT_TRUE(both.Is(root));
  EXPECT_FALSE(both.Is(other));
}

TEST(ErrorTest, ErrorfWithoutPercentWWrapsNothing) {
  const Error root = Error::New("io: closed");
  const Error printed = Errorf("data: %v", root);
  EXPECT_EQ(printed.Message(), "data: io: closed");
  EXPECT_FALSE(printed.Unwrap().has_value());
  EXPECT_FALSE(printed.Is(root));

  const Error not_an_error = Errorf("data: %w", 3);
  EXPECT_EQ(not_an_error.Message(), "data: %!w(int=3)");
  EXPECT_FALSE(not_an_error.Unwrap().has_value());
}

Result<int> ParseDigit(char c) {
  if (c < '0' || c > '9') return Fail("data: not a digit: %q", std::string(1, c));
  return c - '0';
}

Result<> Check(bool ok, const Error& cause) {
  if (!ok) return Fail(Errorf("check: %w", cause));
  return {};
}

TEST(ErrorTest, FailMakesTheFailureOfAResult) {
  ASSERT_TRUE(ParseDigit('7').has_value());
  EXPECT_EQ(*ParseDigit('7'), 7);
  const Result<int> bad = ParseDigit('x');
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error().Message(), "data: not a digit: \"x\"");

  const Error cause = Error::New("cause");
  EXPECT_TRUE(Check(true, cause).has_value());
  const Result<> failed = Check(false, cause);
  ASSERT_FALSE(failed.has_value());
  EXPECT_TRUE(failed.error().Is(cause));
}

}  // namespace
}  // namespace base
