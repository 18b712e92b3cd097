// Replays every saved input of the decoder fuzz target (testdata/fuzz/):
// crashes found once and the seed corpus.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "internal/easymsgpack/fuzz_checks.h"

namespace easymsgpack {
namespace {

TEST(FuzzRegressionTest, SavedInputsPassTheChecks) {
  int replayed = 0;
  for (const auto& entry : std::filesystem::directory_iterator("testdata/fuzz")) {
    if (!entry.is_regular_file()) continue;
    std::ifstream file(entry.path(), std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    EXPECT_EQ(fuzzing::CheckDecoding(content.str()), "") << entry.path();
    ++replayed;
  }
  EXPECT_GT(replayed, 0) << "no saved inputs in testdata/fuzz";
}

}  // namespace
}  // namespace easymsgpack
