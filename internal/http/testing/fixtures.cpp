/*
 * Implements a manual clock, whose mutex guards the time and the list of waits together, and a
 * randomly named folder in the system's temporary directory.
 */
#include "internal/http/testing/fixtures.h"

#include <filesystem>
#include <random>

namespace http::testing {

int64_t ManualClock::NowNanoseconds() {
  std::lock_guard lock(mutex_);
  return now_;
}

// A cancelled context still gets its wait recorded and the time moved; only the result tells.
bool ManualClock::Sleep(const Context& ctx, std::chrono::nanoseconds duration) {
  std::lock_guard lock(mutex_);
  waits_.push_back(duration);
  now_ += duration.count();
  return !ctx.Cancelled();
}

void ManualClock::Advance(std::chrono::nanoseconds duration) {
  std::lock_guard lock(mutex_);
  now_ += duration.count();
}

std::vector<std::chrono::nanoseconds> ManualClock::Waits() const {
  std::lock_guard lock(mutex_);
  return waits_;
}

TempFolder::TempFolder() {
  std::random_device rd;
  path_ = (std::filesystem::temp_directory_path() / ("http-test-" + std::to_string(rd()))).string();
  std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
  // With an error_code a failed removal does not throw, which in a destructor would end the
  // program.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace http::testing
