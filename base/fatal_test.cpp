#include "base/fatal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/chan.h"

// Functions with external linkage, so that their names are in the stack.
namespace base::fatal_test {

[[gnu::noinline]] void RaiseBrokenInvariant(int width) {
  Fatalf("packing: width (%d) must be equal or more than 0", width);
}

[[gnu::noinline]] void StackHere(int skip, std::string* stack) { *stack = CurrentStack(skip); }

}  // namespace base::fatal_test

namespace base {
namespace {

using fatal_test::RaiseBrokenInvariant;
using fatal_test::StackHere;

// Natively frames carry function names; the Windows build shows module
// offsets only. `innermost`: the function is the first frame.
void ExpectFrameOf(const std::string& stack, const std::string& function, bool innermost) {
  ASSERT_FALSE(stack.empty());
#if defined(_WIN32)
  (void)function;
  (void)innermost;
  EXPECT_NE(stack.find(".exe+0x"), std::string::npos) << stack;
#else
  const std::string frames = innermost ? stack.substr(0, stack.find('\n')) : stack;
  EXPECT_NE(frames.find(function), std::string::npos) << stack;
#endif
}

TEST(FatalTest, PanicCarriesMessageAndStackFromTheCaller) {
  try {
    RaiseBrokenInvariant(-1);
    FAIL() << "Fatalf returned";
  } catch (const Panic& panic) {
    EXPECT_EQ(panic.message(), "packing: width (-1) must be equal or more than 0");
    EXPECT_STREQ(panic.what(), "packing: width (-1) must be equal or more than 0");
    // The stack starts where Fatal was called, not inside the fatal path.
    ExpectFrameOf(panic.stack(), "RaiseBrokenInvariant", true);
  }
}

TEST(FatalTest, CurrentStackSkipsFrames) {
  std::string full;
  std::string skipped;
  StackHere(0, &full);
  StackHere(1, &skipped);
  ExpectFrameOf(full, "StackHere", true);
  // One frame a line; skipping one drops the innermost. (The frame of
  // this test differs in its return address: two calls.)
  const auto lines = [](const std::string& text) {
    std::vector<std::string> result;
    for (std::size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) {
      result.push_back(text.substr(at, text.find('\n', at) - at));
    }
    return result;
  };
  const std::vector<std::string> full_lines = lines(full);
  const std::vector<std::string> skipped_lines = lines(skipped);
  ASSERT_EQ(full_lines.size(), skipped_lines.size() + 1);
  EXPECT_TRUE(std::equal(full_lines.begin() + 2, full_lines.end(), skipped_lines.begin() + 1));
}

TEST(FatalTest, PanicCrossesThreadsAsExceptionPtr) {
  Chan<std::exception_ptr> faults(1);
  std::thread worker([&] {
    try {
      RaiseBrokenInvariant(-5);
    } catch (...) {
      faults.Send(std::current_exception());
    }
  });
  const std::optional<std::exception_ptr> fault = faults.Recv();
  worker.join();
  ASSERT_TRUE(fault.has_value());

  const FaultReport report = DescribeFault(*fault);
  EXPECT_EQ(report.Message, "packing: width (-5) must be equal or more than 0");
  ExpectFrameOf(report.Stack, "RaiseBrokenInvariant", false);

  try {
    std::rethrow_exception(*fault);
  } catch (const Panic& panic) {
    EXPECT_EQ(panic.message(), report.Message);
    EXPECT_EQ(panic.stack(), report.Stack);
  }
}

TEST(FatalTest, DescribeFaultOfOtherExceptions) {
  const FaultReport standard = DescribeFault(std::make_exception_ptr(std::runtime_error("io: gone")));
  EXPECT_EQ(standard.Message, "io: gone");
  EXPECT_EQ(standard.Stack, "");
  EXPECT_EQ(DescribeFault(std::make_exception_ptr(42)).Message, "unknown fault");
  EXPECT_EQ(DescribeFault(nullptr).Message, "unknown fault");
}

}  // namespace
}  // namespace base
