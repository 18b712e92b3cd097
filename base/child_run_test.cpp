// The child-run harness: how a run's process ended and everything it
// printed reach the test's report, whatever the way it ended.
#include "base/child_run.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace base {
namespace {

// The failures that `f` reports, in place of the test's own.
std::vector<std::string> FailuresOf(const std::function<void()>& f) {
  testing::TestPartResultArray results;
  {
    testing::ScopedFakeTestPartResultReporter reporter(
        testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
    f();
  }
  std::vector<std::string> messages;
  for (int i = 0; i < results.size(); ++i) messages.push_back(results.GetTestPartResult(i).message());
  return messages;
}

struct ChildRunCase {
  const char* name;
  void (*run)();
  std::chrono::milliseconds limit;
  // Texts of the one failure; none: the run passes.
  std::vector<std::string> report;
};

TEST(ChildRunTest, TheReportShowsHowTheRunEndedAndWhatItPrinted) {
  const std::vector<ChildRunCase> cases = {
      {"ends well", [] { std::printf("nothing wrong\n"); }, ChildRunLimit, {}},
      {"exits with a status",
       [] {
         std::printf("to standard output\n");
         std::fprintf(stderr, "to standard error\n");
         std::exit(3);
       },
       ChildRunLimit,
       {"child run 1 of ChildRunTest.TheReportShowsHowTheRunEndedAndWhatItPrinted ended with exit status 3",
        "to standard output\n", "to standard error\n"}},
      {"aborts",
       [] {
         std::fprintf(stderr, "about to abort\n");
         std::abort();
       },
       ChildRunLimit,
       {"child run 2 of ChildRunTest.TheReportShowsHowTheRunEndedAndWhatItPrinted ended with ", "about to abort\n"}},
      {"hangs",
       [] {
         std::fprintf(stderr, "about to hang\n");
         std::fflush(stderr);
         std::this_thread::sleep_for(std::chrono::minutes(10));
       },
       std::chrono::seconds(3),
       {"child run 3 of ChildRunTest.TheReportShowsHowTheRunEndedAndWhatItPrinted did not end within 3000 ms and "
        "was stopped"}},
  };
  for (const ChildRunCase& c : cases) {
    const std::vector<std::string> failures = FailuresOf([&] { ExpectChildRun(c.run, __FILE__, __LINE__, c.limit); });
    if (c.report.empty()) {
      EXPECT_TRUE(failures.empty()) << c.name << ": " << (failures.empty() ? "" : failures[0]);
      continue;
    }
    // Not an assertion: in the runs' processes the earlier cases report
    // nothing and the test goes on to its run.
    EXPECT_EQ(failures.size(), 1u) << c.name;
    if (failures.size() != 1) continue;
    for (const std::string& text : c.report) {
      EXPECT_NE(failures[0].find(text), std::string::npos) << c.name << ": no \"" << text << "\" in\n" << failures[0];
    }
  }
}

// The test takes another path in the run's process and never gets there.
TEST(ChildRunTest, ATestThatEndsBeforeItsRunFails) {
  const std::vector<std::string> failures = FailuresOf([] {
    if (std::getenv("PLAYER_CHILD_RUN") == nullptr) ExpectChildRun([] {}, __FILE__, __LINE__);
  });
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].find("ended with exit status 1"), std::string::npos) << failures[0];
  EXPECT_NE(failures[0].find("base: ChildRunTest.ATestThatEndsBeforeItsRunFails ended before its child run 0"),
            std::string::npos)
      << failures[0];
}

}  // namespace
}  // namespace base
