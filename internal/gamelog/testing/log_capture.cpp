/*
 * Points the process-wide log at a temporary file and reads it back line by line with the time
 * prefix cut off. A newer capture takes the log over from an older one, so captures should not
 * overlap.
 */
#include "internal/gamelog/testing/log_capture.h"

#include <gtest/gtest.h>

#include <fstream>

#include "internal/gamelog/gamelog.h"

namespace gamelog::testing {
namespace {

// "2006/01/02 15:04:05 " before each entry's text.
constexpr size_t TimeWidth = 20;

std::filesystem::path PathForThisTest() {
  // This is null when no test is running, so a capture must be created inside one.
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(test->test_suite_name()) + "_" + test->name();
  for (char& c : name) {
    // Parameterized tests have slashes in their names, which would otherwise be read as folders.
    if (c == '/') c = '_';
  }
  return std::filesystem::temp_directory_path() / ("log_capture_" + name + ".log");
}

}  // namespace

LogCapture::LogCapture() : path_(PathForThisTest()) { EXPECT_TRUE(gamelog::Open(path_.string()).has_value()); }

LogCapture::~LogCapture() {
  gamelog::Close();
  std::filesystem::remove(path_);
}

std::vector<std::string> LogCapture::Lines() {
  gamelog::Close();
  std::ifstream in(path_);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line.size() > TimeWidth ? line.substr(TimeWidth) : line);
  return lines;
}

}  // namespace gamelog::testing
