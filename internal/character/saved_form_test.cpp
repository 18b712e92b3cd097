// The saved form of a character against python3-msgpack's bytes.
#include <gtest/gtest.h>

#include <string>

#include "base/testing.h"
#include "internal/character/character.h"
#include "internal/character/testing/sheets.h"
#include "internal/data/map.h"
#include "internal/easymsgpack/reader.h"
#include "internal/easymsgpack/writer.h"

namespace character {
namespace {

// The first character of testdata/written.msgpack.
Character Walking(assets::Store& store) {
  // The character is caught in the middle of things, so that the counters of its step and its fade
  // are part of what is written.
  Character c = NewEvent(store, 7, 2, 5);
  data::Page page;
  page.Image = "hero_16_16";
  page.ImageType = "character";
  page.Frame = 1;
  page.Dir = data::DirLeft;
  page.Through = true;
  page.Speed = data::Speed5;
  page.Opacity = 200;
  page.Tint = {255, 0, -51, 0};
  c.UpdateWithPage(&page);
  // The order of the calls from here on shows in the bytes: an Update advances the running step
  // and fade, so moving one changes what is compared with the file.
  c.Move(data::DirDown);
  c.Update();
  EXPECT_TRUE(c.SetSpeed(data::Speed7));
  // A fade over 4 updates that gets one of them, which leaves the opacity on its way from 200 to
  // 100.
  c.ChangeOpacity(100, 4);
  c.Update();
  return c;
}

TEST(CharacterSavedFormTest, WritesWhatPythonPacks) {
  testing::Sheets sheets;
  assets::Store& store = sheets.store;
  const Character walking = Walking(store);
  easymsgpack::Writer writer;
  // The file holds both characters in one array, so the header's count has to match the two
  // encoded after it.
  writer.WriteArrayHeader(2);
  ASSERT_TRUE(walking.EncodeMsgpack(writer));
  ASSERT_TRUE(NewPlayer(store, 0, 0).EncodeMsgpack(writer));
  EXPECT_EQ(writer.bytes(), base::ReadTestFile("testdata/written.msgpack"));

  easymsgpack::Writer one;
  ASSERT_TRUE(walking.EncodeMsgpack(one));
  // Event 1 at (0, 0) shares neither its id nor its place with the walking character, so what
  // agrees afterwards came from the bytes.
  Character read = NewEvent(store, 1, 0, 0);
  easymsgpack::Reader reader(one.bytes());
  ASSERT_TRUE(read.DecodeMsgpack(reader));
  easymsgpack::Writer again;
  ASSERT_TRUE(read.EncodeMsgpack(again));
  // Comparing the second writing covers the whole saved form at once, without naming its fields.
  EXPECT_EQ(again.bytes(), one.bytes());
  // Position gives the tile the step leads to: down from (2, 5) is (2, 6).
  EXPECT_EQ(read.Position(), (Point{2, 6}));
}

TEST(CharacterSavedFormTest, PassesOverUnknownKeysAndStripsTheSizeSuffix) {
  testing::Sheets sheets;
  assets::Store& store = sheets.store;
  const std::string bytes = base::ReadTestFile("testdata/extra_keys.msgpack");
  easymsgpack::Reader reader(bytes);
  // DecodeMsgpack reads a single character, so the array header around it is taken off first.
  ASSERT_EQ(*reader.ReadArrayLen(), 1);
  Character c = NewEvent(store, 1, 0, 0);
  // Set before the read to a value that can be recognised, since the saved form leaves the tint
  // out and the end of the test looks for it.
  c.ChangeTint(0.5, 0, 0, 0, 0, "");
  ASSERT_TRUE(c.DecodeMsgpack(reader));
  // The values of unknown keys have to be consumed along with the keys, or whatever is read next
  // would start in the middle of this record.
  EXPECT_EQ(reader.remaining(), 0u);
  const Character::Saved& s = c.State();
  EXPECT_EQ(s.EventID, 12);
  EXPECT_EQ(s.Speed, data::Speed2);
  EXPECT_EQ(s.ImageName, "hero");
  EXPECT_EQ(s.ImageType, "character");
  EXPECT_EQ(s.Dir, data::DirRight);
  EXPECT_TRUE(s.DirFix && s.Stepping && s.Walking);
  EXPECT_EQ(s.SteppingCount, 12);
  EXPECT_EQ(s.SteppingDir, -1);
  EXPECT_EQ(s.Frame, 2);
  // Beyond the largest signed 32-bit number, 2147483647, so the coordinate has to stay 64 bits
  // wide all the way through.
  EXPECT_EQ(s.X, 4000000000);
  EXPECT_EQ(s.Y, -3);
  EXPECT_EQ(s.MoveCount, 9);
  EXPECT_EQ(s.MoveDir, data::DirDownRight);
  EXPECT_FALSE(s.Visible);
  EXPECT_EQ(s.Opacity, 200);
  EXPECT_EQ(s.OrigOpacity, 255);
  EXPECT_EQ(s.TargetOpacity, 0);
  EXPECT_EQ(s.OpacityCount, 5);
  EXPECT_EQ(s.OpacityMaxCount, 8);
  EXPECT_EQ(c.Tint().Current()[0], 0.5) << "no \"tint\": kept";
  // The step goes down and right, which adds 1 to both coordinates: 4000000000 becomes 4000000001
  // and -3 becomes -2.
  EXPECT_EQ(c.Position(), (Point{4000000001, -2}));
}

TEST(CharacterSavedFormTest, AFailedReadNamesTheCharacterAndChangesNothing) {
  assets::Store store;
  easymsgpack::Writer writer;
  writer.WriteMapHeader(2);
  // The good value comes first: by the time "y" fails on a string, 9 has been read, and it would
  // show in the position if the read wrote straight into the character.
  writer.WriteString("x");
  writer.WriteInt(9);
  writer.WriteString("y");
  writer.WriteString("three");
  Character c = NewEvent(store, 1, 5, 6);
  easymsgpack::Reader reader(writer.bytes());
  base::Result<> read = c.DecodeMsgpack(reader);
  ASSERT_FALSE(read);
  // A position of 0 from rfind means that the message starts with this text; the reader's own
  // words after it are left open.
  EXPECT_EQ(read.error().Message().rfind("character: Character.DecodeMsgpack failed: ", 0), 0u)
      << read.error().Message();
  EXPECT_EQ(c.Position(), (Point{5, 6}));
}

// A saved character's sheet is measured at its first draw: one the game
// does not have (an update renamed it), one without size information, or an
// unknown image type is refused at the read, naming the image.
TEST(CharacterSavedFormTest, ASheetThatCannotBeMeasuredIsRefusedNamingTheImage) {
  testing::Sheets sheets;
  struct Case {
    std::string type, name;
    std::string error;  // after "character: Character.DecodeMsgpack failed: imageName: "; empty: read
  };
  // The third case is read despite its type, as an empty name ends the sheet check before the type
  // is looked at. The first is found because its size suffix is stripped beforehand.
  const Case cases[] = {
      {"character", "hero_16_16", ""},
      {"icon", "key", ""},
      {"portrait", "", ""},
      {"character", "nobody", "character: the game has no image characters/nobody"},
      {"icon", "lock", "character: the game has no image icons/lock"},
      {"character", "bare", "character: image bare doesn't have size information"},
      {"portrait", "hero", "character: the image hero has the unknown image type \"portrait\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type + " " + c.name);
    easymsgpack::Writer writer;
    writer.WriteMapHeader(3);
    writer.WriteString("imageType");
    writer.WriteString(c.type);
    writer.WriteString("imageName");
    writer.WriteString(c.name);
    // The coordinate tells the outcomes apart: an accepted form moves the character from (5, 6) to
    // (9, 6), the missing "y" keeping its 6.
    writer.WriteString("x");
    writer.WriteInt(9);
    Character read = NewEvent(sheets.store, 1, 5, 6);
    easymsgpack::Reader reader(writer.bytes());
    base::Result<> result = read.DecodeMsgpack(reader);
    if (c.error.empty()) {
      ASSERT_TRUE(result) << result.error().Message();
      EXPECT_EQ(read.Position(), (Point{9, 6}));
      continue;
    }
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().Message(), "character: Character.DecodeMsgpack failed: imageName: " + c.error);
    EXPECT_EQ(read.Position(), (Point{5, 6})) << "a refused form changes nothing";
  }
}

}  // namespace
}  // namespace character
