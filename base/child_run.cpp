#include "base/child_run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "base/child_process.h"
#include "base/fatal.h"
#include "base/format.h"

namespace base {
namespace {

// Names, in a child run's process, which of the test's calls it runs.
constexpr const char* ChildRunVariable = "PLAYER_CHILD_RUN";

// In a child run's process every test that ends has not reached its call:
// the call ends the process.
class UnreachedChildRun final : public testing::EmptyTestEventListener {
  void OnTestEnd(const testing::TestInfo& test) override {
    std::fprintf(stderr, "base: %s.%s ended before its child run %s\n", test.test_suite_name(), test.name(),
                 std::getenv(ChildRunVariable));
    std::fflush(stderr);
    std::_Exit(1);
  }
};

// Set up before the tests run, so that a test that never reaches its call
// is seen too.
const bool unreachedWatched = [] {
  if (std::getenv(ChildRunVariable) == nullptr) return false;
  testing::UnitTest::GetInstance()->listeners().Append(new UnreachedChildRun);
  return true;
}();

}  // namespace

void ExpectChildRun(const std::function<void()>& run, const char* file, int line, std::chrono::milliseconds limit) {
  // The calls of the running test so far.
  static const testing::TestInfo* test = nullptr;
  static int calls = 0;
  const testing::TestInfo* current = testing::UnitTest::GetInstance()->current_test_info();
  if (current == nullptr) Fatal("base: ExpectChildRun outside a test");
  if (current != test) {
    test = current;
    calls = 0;
  }
  const int call = calls++;
  const std::string name = std::string(current->test_suite_name()) + "." + current->name();

  if (unreachedWatched) {
    if (std::atoi(std::getenv(ChildRunVariable)) != call) return;
    run();
    std::exit(0);
  }

  // A start that fails is tried again, twice at most: Wine now and then
  // fails one with an internal error when its new process dies while Wine
  // itself sets it up, before any of the test's code runs (seen under load).
  constexpr int starts = 3;
  Result<std::unique_ptr<ChildProcess>> child = Fail("not started");
  std::string refusals;
  for (int attempt = 0; attempt < starts; ++attempt) {
    child = ChildProcess::Start(ChildProcess::ThisProgram(), {"--gtest_filter=" + name},
                                {.Environment = {{ChildRunVariable, std::to_string(call)}}, .CaptureOutput = true});
    if (child) break;
    refusals += (refusals.empty() ? "" : "; ") + child.error().Message();
  }
  if (!child) {
    ADD_FAILURE_AT(file, line) << "child run " << call << " of " << name << " not started in " << starts
                               << " tries: " << refusals;
    return;
  }
  std::optional<ExitStatus> status = (*child)->WaitFor(limit);
  std::string how;
  if (!status) {
    (*child)->Kill();
    how = Sprintf("did not end within %d ms and was stopped (%s)", limit.count(), (*child)->Wait().String());
  } else if (status->Success()) {
    return;
  } else {
    how = "ended with " + status->String();
  }
  ADD_FAILURE_AT(file, line) << "child run " << call << " of " << name << " " << how << "; it printed:\n"
                             << (*child)->Output();
}

}  // namespace base
