// Replays the saved inputs of the saved-form fuzz target (testdata/fuzz/)
// through the same checks; the seeds there must load.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/testing.h"
#include "internal/commanditerator/saved_form_fuzz_checks.h"

namespace commanditerator {
namespace {

TEST(SavedFormFuzzRegressionTest, SavedInputsPassTheChecks) {
  for (const char* seed : {"range_loop", "table_loop", "ended"}) {
    CommandIterator it;
    const std::string bytes = base::ReadTestFile(std::string("testdata/fuzz/") + seed);
    easymsgpack::Reader reader(bytes);
    base::Result<> read = it.DecodeMsgpack(reader);
    EXPECT_TRUE(read) << seed << ": " << read.error().String();
  }
  for (const auto& entry : std::filesystem::directory_iterator("testdata/fuzz")) {
    if (!entry.is_regular_file()) continue;
    EXPECT_EQ(fuzzing::CheckSavedForm(base::ReadTestFile(entry.path())), "") << entry.path();
  }
}

}  // namespace
}  // namespace commanditerator
