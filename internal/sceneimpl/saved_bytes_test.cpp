// The bytes of saved games over the sample game stay the ones stored games
// hold: the saves the play tests make, and every kept resume input that
// reads, read and written again, give the bytes in testdata/resaved (the
// writer's entries, their order and their forms). A mismatch writes the
// bytes made to the test's temporary folder, named in the failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "base/testing.h"
#include "internal/easymsgpack/hex_test_util.h"
#include "internal/easymsgpack/writer.h"
#include "internal/gamestate/game.h"
#include "internal/gamestate/services.h"
#include "internal/sceneimpl/testing/sample_scenes.h"

namespace sceneimpl {
namespace {

const std::filesystem::path ResumeInputs = "../gamestate/testdata/fuzz/resume";

class SavedBytesTest : public testing::SampleScenesTest {
 protected:
  // Compares `bytes` with the stored ones of `name`.
  void ExpectStored(const std::string& name, const std::string& bytes) {
    SCOPED_TRACE(name);
    const std::string stored = base::ReadTestFile(std::filesystem::path("testdata/resaved") / name);
    if (stored == bytes) return;
    const std::filesystem::path made = std::filesystem::path(::testing::TempDir()) / name;
    std::ofstream(made, std::ios::binary) << bytes;
    ADD_FAILURE() << "the bytes differ from the stored ones; the ones made are in " << made.string();
    EXPECT_EQ(easymsgpack::testutil::ToHex(bytes), easymsgpack::testutil::ToHex(stored));
  }
};

TEST_F(SavedBytesTest, SavesOfThePlayTestsKeepTheirBytes) {
  struct Case {
    const char* name;
    int64_t ticks;
    std::function<void(gamestate::Game&)> change;
  } cases[] = {
      {"new_game.msgpack", 0, {}},
      {"three_ticks.msgpack", 3, {}},
      {"changed_values.msgpack", 5,
       [](gamestate::Game& g) {
         ASSERT_TRUE(g.Services().Variables.SetVariableValue(1, 5));
         ASSERT_TRUE(g.Services().Variables.SetVariableValue(12, -70000));
       }},
      {"one_second.msgpack", 60, {}},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> saved = SavedProgress(c.ticks, c.change);
    ExpectStored(c.name, std::string(saved.begin(), saved.end()));
  }
}

TEST_F(SavedBytesTest, KeptResumeInputsReadAndWrittenAgainKeepTheirBytes) {
  std::vector<std::filesystem::path> inputs;
  for (const auto& entry : std::filesystem::directory_iterator(ResumeInputs)) inputs.push_back(entry.path());
  std::sort(inputs.begin(), inputs.end());
  ASSERT_FALSE(inputs.empty());
  for (const std::filesystem::path& input : inputs) {
    const std::string bytes = base::ReadTestFile(input);
    base::Result<std::unique_ptr<gamestate::Game>> resumed = gamestate::Game::Resume(
        std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), game.host);
    if (!resumed) {
      // An input that does not read has nothing to write; that it stays
      // unread is the replay tests' concern.
      continue;
    }
    easymsgpack::Writer writer;
    base::Result<> written = (*resumed)->EncodeMsgpack(writer);
    ASSERT_TRUE(written) << input << ": " << written.error().Message();
    ExpectStored(input.filename().string(), writer.bytes());
  }
}

}  // namespace
}  // namespace sceneimpl
