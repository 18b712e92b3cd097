// Replays the saved inputs of the saved-form fuzz target (testdata/fuzz/) and
// the cross-check files through the same checks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/testing.h"
#include "internal/easymsgpack/reader.h"
#include "internal/gamestate/saved_forms_fuzz_checks.h"

namespace gamestate {
namespace {

TEST(SavedFormsFuzzRegressionTest, SavedInputsPassTheChecks) {
  // Each form of the cross-check files on its own.
  for (const char* path : {"testdata/encoder_saved_forms.msgpack", "testdata/python_saved_forms.msgpack"}) {
    const std::string bytes = base::ReadTestFile(path);
    easymsgpack::Reader reader(bytes);
    const int64_t n = reader.ReadArrayLen().value_or(0);
    ASSERT_GT(n, 0) << path;
    for (int64_t i = 0; i < n; ++i) {
      ASSERT_EQ(reader.ReadArrayLen().value_or(0), 2);
      ASSERT_TRUE(reader.Skip());
      const std::string form(reader.ReadRaw().value_or(""));
      EXPECT_EQ(fuzzing::CheckSavedForms(form), "") << path << " entry " << i;
    }
  }
  if (!std::filesystem::exists("testdata/fuzz")) return;
  for (const auto& entry : std::filesystem::directory_iterator("testdata/fuzz")) {
    if (!entry.is_regular_file()) continue;
    EXPECT_EQ(fuzzing::CheckSavedForms(base::ReadTestFile(entry.path())), "") << entry.path();
  }
}

}  // namespace
}  // namespace gamestate
