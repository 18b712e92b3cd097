// Replays the saved inputs of the command fuzz target (testdata/fuzz/) and
// the cross-check command list through the same checks.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/testing.h"
#include "internal/data/decode_fuzz_checks.h"

namespace data {
namespace {

TEST(DecodeFuzzRegressionTest, SavedInputsPassTheChecks) {
  EXPECT_EQ(fuzzing::CheckDecoding(base::ReadTestFile("testdata/commands.msgpack")), "");
  if (!std::filesystem::exists("testdata/fuzz")) return;
  for (const auto& entry : std::filesystem::directory_iterator("testdata/fuzz")) {
    if (!entry.is_regular_file()) continue;
    EXPECT_EQ(fuzzing::CheckDecoding(base::ReadTestFile(entry.path())), "") << entry.path();
  }
}

}  // namespace
}  // namespace data
