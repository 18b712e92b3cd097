#include "base/error.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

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

// Errors share their node: a copy, an assignment or a wrap keeps it alive
// after the error it came from is gone, and an overwritten error lets its
// old node go (the sanitizer run's leak check sees a node that stays).
TEST(ErrorTest, CopiesAndWrapsKeepTheNodeAlive) {
  std::optional<Error> wrapped;
  std::optional<Error> copy;
  {
    Error cause = Error::New("io: closed");
    copy = cause;
    wrapped = Error::Wrap("data: read failed", cause);
  }
  EXPECT_EQ(copy->Message(), "io: closed");
  ASSERT_TRUE(wrapped->Unwrap().has_value());
  EXPECT_EQ(wrapped->Unwrap()->Message(), "io: closed");
  EXPECT_TRUE(wrapped->Is(*copy));

  Error assigned = Error::New("other");
  const Error other = assigned;
  assigned = *copy;
  EXPECT_TRUE(assigned.Is(*copy));
  EXPECT_FALSE(assigned.Is(other));
  const Error& self = assigned;
  assigned = self;
  EXPECT_EQ(assigned.Message(), "io: closed");

  Error moved = std::move(assigned);
  EXPECT_TRUE(moved.Is(*copy));
  assigned = std::move(moved);  // a moved-from error takes a new value
  EXPECT_EQ(assigned.Message(), "io: closed");
  copy.reset();
  wrapped.reset();
  EXPECT_EQ(assigned.Message(), "io: closed");
}

// The last error of a long chain frees it without one stack frame a link.
TEST(ErrorTest, ALongChainIsFreedWithoutDeepRecursion) {
  const Error root = Error::New("root");
  std::optional<Error> chain = root;
  for (int i = 0; i < 300000; ++i) chain = Error::Wrap("link", std::move(*chain));
  EXPECT_TRUE(chain->Is(root));
  chain.reset();
  EXPECT_EQ(root.Message(), "root");
}

// Copies made and dropped on several threads at once count right: the
// node outlives them all (the ThreadSanitizer run checks the counting).
TEST(ErrorTest, CopiesOnSeveralThreadsShareOneNode) {
  const Error shared = Errorf("game: %w", Error::New("io: closed"));
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&shared] {
      for (int i = 0; i < 20000; ++i) {
        Error copy = shared;
        std::optional<Error> cause = copy.Unwrap();
        Error again = *cause;
        again = copy;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(shared.Message(), "game: io: closed");
  ASSERT_TRUE(shared.Unwrap().has_value());
  EXPECT_EQ(shared.Unwrap()->Message(), "io: closed");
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
