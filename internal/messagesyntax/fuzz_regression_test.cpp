// Replays the saved inputs of the parser's fuzz target (testdata/fuzz/)
// through the same checks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "internal/messagesyntax/fuzz_checks.h"

namespace messagesyntax {
namespace {

TEST(MessageSyntaxFuzzRegressionTest, SavedInputsPassTheChecks) {
  for (const auto& entry : std::filesystem::directory_iterator("testdata/fuzz")) {
    if (!entry.is_regular_file()) continue;
    std::ifstream file(entry.path(), std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    EXPECT_EQ(fuzzing::CheckParse(content.str()), "") << entry.path();
  }
}

}  // namespace
}  // namespace messagesyntax
