// Test support: the log's entries written while a capture lives, read back
// without their times.
//
//   gamelog::testing::LogCapture log;
//   DoSomething();
//   EXPECT_EQ(log.Lines(), std::vector<std::string>{"what was logged"});
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace gamelog::testing {

class LogCapture {
 public:
  // Opens the log in a file of its own, named after the running test.
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // The texts of the entries so far; the log is closed (later entries go
  // to the standard error).
  std::vector<std::string> Lines();

 private:
  std::filesystem::path path_;
};

}  // namespace gamelog::testing
