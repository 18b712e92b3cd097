// Reads testdata/all_commands.msgpack (one command of every name, packed by
// python3-msgpack from testdata/all_commands.py): every command must read,
// and written again and read back must give an equal command.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "internal/data/character_screen_args.h"
#include "internal/data/command.h"
#include "internal/data/picture_animation_args.h"
#include "internal/data/sound_share_character_args.h"
#include "internal/data/tween_args.h"
#include "internal/easymsgpack/codec.h"

namespace data {
namespace {


// Looks under PLAYER_SOURCE_DIR when that is set, otherwise under the working directory. A file
// that does not open is reported with its path, but the function still returns, with empty
// content.
std::string ReadTestdata(const std::string& name) {
  const char* root = std::getenv("PLAYER_SOURCE_DIR");
  const std::string path = root != nullptr ? std::string(root) + "/internal/data/testdata/" + name : "testdata/" + name;
  std::ifstream file(path, std::ios::binary);
  EXPECT_TRUE(file) << "cannot open " << path;
  std::stringstream content;
  content << file.rdbuf();
  return content.str();
}

// gtest makes a new fixture for each test, so every test reads the file again and has its own
// commands.
class AllCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base::Result<> read = easymsgpack::Unmarshal(ReadTestdata("all_commands.msgpack"), commands_);
    // A fatal failure here keeps gtest from running the test body, so no test works on a list that
    // was only partly read.
    ASSERT_TRUE(read) << read.error().Message();
  }

  // Searches the top list only, not the commands nested in a route, and gives the first match. The
  // pointer is into commands_ and lives no longer than the fixture. The tests use it at once, so a
  // name they ask for must be in the file.
  const Command* Find(CommandName name) const {
    for (const auto& command : commands_) {
      if (!command.IsNull && command.Name == name) return &command;
    }
    return nullptr;
  }

  CommandList commands_;
};

TEST_F(AllCommandsTest, EveryNameReadsAndWritesBackEqual) {
  std::set<CommandName> names;
  for (const auto& command : commands_) {
    ASSERT_FALSE(command.IsNull);
    names.insert(command.Name);
    const std::string_view text = CommandNameText(command.Name);
    // Checked both ways: a name without args must have none, and any other name must have some.
    EXPECT_EQ(command.Args == nullptr, CommandHasNoArgs(command.Name)) << text;

    base::Result<std::string> written = easymsgpack::Marshal(command);
    ASSERT_TRUE(written) << text << ": " << written.error().Message();
    Command again;
    base::Result<> read = easymsgpack::Unmarshal(*written, again);
    ASSERT_TRUE(read) << text << ": " << read.error().Message();
    // Compares the commands, not their bytes, so the writer may pack a value differently from the
    // file.
    EXPECT_TRUE(again == command) << text;
  }
  // A set counts a repeated name once, so a second command of one name cannot hide that another is
  // absent.
  EXPECT_EQ(names.size(), 103u);
}

TEST_F(AllCommandsTest, FileValuesOfEachSourceArrive) {
  // The same table cell is expected in the picture's image, the BGM's name and the share's
  // overlay. The other sources are a number, 2 in the changed image, and a plain string, "shot" in
  // the share.
  const TableValueArgs cell{ValueTypeVariable, "images", 70000, "file"};

  const auto* picture = Find(CommandNameShowPicture)->Args->As<CommandArgsShowPicture>();
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->Image, FileValue(cell));
  EXPECT_EQ(picture->Shader.Name, "wave");
  EXPECT_EQ(picture->RenderMode, "nine_patch_scale");
  EXPECT_EQ(picture->OriginX, -1.0);
  EXPECT_EQ(picture->Angle, -90);

  const auto* image = Find(CommandNameChangePictureImage)->Args->As<CommandArgsChangePictureImage>();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->Image, FileValue(int64_t{2}));
  EXPECT_EQ(image->ID, 7);

  const auto* bgm = Find(CommandNamePlayBGM)->Args->As<CommandArgsPlayBGM>();
  ASSERT_NE(bgm, nullptr);
  EXPECT_EQ(bgm->Name, FileValue(cell));
  EXPECT_EQ(bgm->PlayType, "start");

  const auto* share = Find(CommandNameShare)->Args->As<CommandArgsShare>();
  ASSERT_NE(share, nullptr);
  EXPECT_EQ(share->TextID.String(), "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0");
  EXPECT_EQ(share->Image, FileValue(std::string("shot")));
  EXPECT_EQ(share->ImageOverlay, FileValue(cell));

  const auto* text = Find(CommandNameShowTextPicture)->Args->As<CommandArgsShowTextPicture>();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->TextID.String(), "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0");
  EXPECT_EQ(text->MessageStyleIDValueType, ValueTypeLocalVariable);
  EXPECT_EQ(text->X, 300);
  EXPECT_TRUE(text->UsesMessageStyle);
}

TEST_F(AllCommandsTest, NestedRouteCommandsCarryTheirRecords) {
  const auto* route = Find(CommandNameSetRoute)->Args->As<CommandArgsSetRoute>();
  ASSERT_NE(route, nullptr);
  ASSERT_EQ(route->Commands.size(), 4u);
  // The null command keeps its place in the route, so the inner route is still at index 3.
  EXPECT_TRUE(route->Commands[2].IsNull);
  const auto* speed = route->Commands[1].Args->As<CommandArgsSetCharacterProperty>();
  ASSERT_NE(speed, nullptr);
  // Comparing the whole variant also checks which alternative was read: a Speed, not a bool or
  // nothing.
  EXPECT_EQ(speed->Value, (std::variant<std::monostate, Speed, bool>(Speed4)));
  const auto* inner = route->Commands[3].Args->As<CommandArgsSetRoute>();
  ASSERT_NE(inner, nullptr);
  ASSERT_EQ(inner->Commands.size(), 1u);
  EXPECT_EQ(inner->Commands[0].Args->As<CommandArgsRotateCharacter>()->Angle, 270);
}

TEST_F(AllCommandsTest, EraseKeepsItsIdsAsRead) {
  // The ID stays a msgpack value instead of becoming a list of integers, so the expected array
  // spells out each element's type.
  const auto* erase = Find(CommandNameErasePicture)->Args->As<CommandArgsErasePicture>();
  ASSERT_NE(erase, nullptr);
  // python3-msgpack packs 3 as a positive fixint and 70000 as a uint 32.
  EXPECT_EQ(erase->ID, (easymsgpack::Value(easymsgpack::Value::Array{int8_t{3}, uint32_t{70000}})));
  EXPECT_EQ(erase->SelectType, "multi");
}

}  // namespace
}  // namespace data
