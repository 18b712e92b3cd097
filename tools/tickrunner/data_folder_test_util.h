// Tests only: a game's data folder of their own under the temporary folder
// (removed at the end), and what they read of a run's report.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

#include "internal/easymsgpack/reader.h"
#include "internal/easymsgpack/value.h"
#include "internal/gamestate/effect_commands_test_util.h"
#include "tools/tickrunner/tickrunner.h"

namespace tools::tickrunner::testutil {

class DataFolder {
 public:
  // "<temporary folder>/<prefix>-<random number>".
  explicit DataFolder(const std::string& prefix) {
    std::random_device rd;
    root_ = std::filesystem::temp_directory_path() / (prefix + "-" + std::to_string(rd()));
    std::filesystem::create_directories(root_);
  }
  ~DataFolder() { std::filesystem::remove_all(root_); }
  DataFolder(const DataFolder&) = delete;
  DataFolder& operator=(const DataFolder&) = delete;

  void Write(const std::string& name, std::string_view bytes) const {
    std::ofstream(root_ / name, std::ios::binary) << bytes;
  }
  // The folder, and a file in it.
  std::string Path() const { return root_.string(); }
  std::string Path(const std::string& name) const { return (root_ / name).string(); }

 private:
  std::filesystem::path root_;
};

// A saved game as a value (integer keys as their decimal texts).
inline easymsgpack::Value SavedValue(std::string_view bytes) {
  easymsgpack::Value value;
  easymsgpack::Reader reader(bytes);
  EXPECT_TRUE(gamestate::testutil::ReadLoose(reader, value));
  return value;
}

// A variable of the report; 0 for one it does not list.
inline int64_t VariableOf(const Report& report, int64_t id) {
  for (const auto& [at, value] : report.Variables) {
    if (at == id) return value;
  }
  return 0;
}

}  // namespace tools::tickrunner::testutil
