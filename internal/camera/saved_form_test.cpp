// The saved form of the camera against python3-msgpack's bytes.
#include <gtest/gtest.h>

#include <string>

#include "base/testing.h"
#include "internal/camera/camera.h"
#include "internal/camera/testing_game.h"
#include "internal/easymsgpack/reader.h"
#include "internal/easymsgpack/writer.h"

namespace camera {
namespace {

// No Update runs between FocusMap and the encoding, so the first map holds the glide as FocusMap
// set it up; the second holds a camera left as constructed.
TEST(CameraSavedFormTest, WritesWhatPythonPacks) {
  testing::ScriptedGame game;
  game.Add(character::NewPlayer(game.store, 5, 5));
  Camera gliding;
  gliding.Update(game, 640, 480, 320, 240);
  ASSERT_TRUE(gliding.FocusMap(game, 200, 150, "time", 4, "easeIn", 0.25, 0.75));
  easymsgpack::Writer writer;
  // The header promises two elements, so exactly two cameras must follow in the same writer for
  // the bytes to form one value.
  writer.WriteArrayHeader(2);
  ASSERT_TRUE(gliding.EncodeMsgpack(writer));
  ASSERT_TRUE(Camera().EncodeMsgpack(writer));
  EXPECT_EQ(writer.bytes(), base::ReadTestFile("testdata/written.msgpack"));
}

TEST(CameraSavedFormTest, ReadsKeysInAnyOrderAndRefusesUnknownOnes) {
  // One reader walks both elements of the array: the first DecodeMsgpack has to use up its whole
  // map, or the second camera would start reading in the wrong place.
  const std::string bytes = base::ReadTestFile("testdata/read_back.msgpack");
  easymsgpack::Reader reader(bytes);
  ASSERT_EQ(*reader.ReadArrayLen(), 2);
  Camera read;
  ASSERT_TRUE(read.DecodeMsgpack(reader));
  const Camera::Saved& s = read.Fields();
  EXPECT_EQ(s.TargetType, TargetTypeAnimationNode);
  EXPECT_EQ(s.TargetID, 12);
  EXPECT_EQ(s.TargetX, 8);
  EXPECT_EQ(s.TargetY, 9);
  EXPECT_EQ(s.X, -2.5);
  EXPECT_EQ(s.Y, 40);
  EXPECT_EQ(s.CenterX, 1);
  EXPECT_EQ(s.CenterY, 0.5);
  EXPECT_TRUE(read.IsMoving());
  EXPECT_NEAR(s.Progress.Current(), 0.3, 1e-12);

  Camera refused;
  base::Result<> result = refused.DecodeMsgpack(reader);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().Message(), "gamestate: Camera.DecodeMsgpack failed: invalid key: zoom");
  EXPECT_EQ(refused.Fields().TargetType, TargetTypeCharacter) << "a failed read changes nothing";
}

TEST(CameraSavedFormTest, AFailedValueNamesTheCamera) {
  easymsgpack::Writer writer;
  writer.WriteMapHeader(1);
  writer.WriteString("x");
  writer.WriteString("left");
  Camera camera;
  easymsgpack::Reader reader(writer.bytes());
  base::Result<> result = camera.DecodeMsgpack(reader);
  ASSERT_FALSE(result);
  // rfind with start position 0 can match only at the beginning, so this tests the prefix and
  // leaves the reader's own wording after it free.
  EXPECT_EQ(result.error().Message().rfind("gamestate: Camera.DecodeMsgpack failed: ", 0), 0u)
      << result.error().Message();
}

}  // namespace
}  // namespace camera
