// Replays the saved inputs of the command fuzz target (testdata/fuzz/) and
// the cross-check command list through the same checks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "internal/data/decode_fuzz_checks.h"

namespace data {
namespace {

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream content;
  content << file.rdbuf();
  return content.str();
}

TEST(DecodeFuzzRegressionTest, SavedInputsPassTheChecks) {
  EXPECT_EQ(fuzzing::CheckDecoding(ReadFile("testdata/commands.msgpack")), "");
  if (!std::filesystem::exists("testdata/fuzz")) return;
  for (const auto& entry : std::filesystem::directory_iterator("testdata/fuzz")) {
    if (!entry.is_regular_file()) continue;
    EXPECT_EQ(fuzzing::CheckDecoding(ReadFile(entry.path())), "") << entry.path();
  }
}

}  // namespace
}  // namespace data
