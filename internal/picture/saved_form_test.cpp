// The saved form of the pictures and of the values snapshot, against the
// bytes python3-msgpack packs (testdata/saved_forms.py).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/messagesyntax/messagesyntax.h"
#include "internal/picture/picture.h"
#include "internal/picture/pictures_test_util.h"
#include "internal/picture/snapshot.h"

namespace picture {
namespace {

class SavedFormTest : public PicturesTest {
 protected:
  // Puts a shader source into the archive as shaders/water.go, for the picture in Fill whose
  // shader is named "water".
  assets::Archive ExtraAssets() override {
    assets::Archive extra;
    extra["shaders/water.go"] = assets::Bytes(IdentityShaderSource.begin(), IdentityShaderSource.end());
    return extra;
  }
  // The bytes are copied into a string because the writer ends with the call. A failed encoding is
  // reported but does not stop the test, so a comparison after it can fail as well.
  std::string Encoded(const Pictures& pictures) {
    easymsgpack::Writer writer;
    EXPECT_TRUE(pictures.EncodeMsgpack(writer));
    return std::string(writer.bytes());
  }
  base::Result<> Decode(Pictures& pictures, std::string_view bytes) {
    easymsgpack::Reader reader(bytes);
    return pictures.DecodeMsgpack(reader);
  }
  // The collection of testdata/written.msgpack.
  void Fill() {
    // The two escapes read variable 2 and local 1, set just below, so the text picture's snapshot
    // has values to capture when it is added. The ASSERTs here leave only this function: after a
    // failure the calling test runs on with a partly filled collection.
    SetTexts({{4, "\\v[2] and \\lv[1]", ""}});
    values_.variables = {{2, 40}};
    values_.locals = {{1, -5}};
    Placement one = At(10, -20);
    one.ScaleX = 0.5;
    one.ScaleY = 2;
    one.Angle = 0.25;
    one.Opacity = 0.75;
    one.OriginX = -1;
    one.OriginY = 1;
    one.CoordinateType = "screen";
    one.AnchorX = 0.5;
    one.AnchorY = 0.25;
    one.BlendType = "add";
    one.Touchable = true;
    ImageOptions strip = Image("strip_8_8", "bottom");
    strip.Z = 3;
    strip.AnimationSpeed = data::Speed3;
    // The ids used are 1, 3 and 4, so slot 2 stays empty between pictures in the written form. The
    // highest id, 4, gives the limit of 5 that is checked after reading.
    ASSERT_TRUE(pictures_.Add(1, one, strip));
    ASSERT_TRUE(pictures_.Move(1, 5, 0, 10, "easeIn"));
    ASSERT_TRUE(pictures_.Tint(1, 0.5, -0.25, 0, 1, 20, ""));
    TextOptions text;
    text.TextID = TextIDOf(4);
    text.InterpreterID = 7;
    ASSERT_TRUE(pictures_.AddText(3, At(4, 6), text, values_, game_));
    ImageOptions patch = Image("sign", "top");
    patch.Shader.Name = "water";
    patch.RenderMode = "nine_patch_scale";
    patch.Width = 30;
    patch.Height = 12;
    ASSERT_TRUE(pictures_.Add(4, At(0, 0), patch));
    // The form is taken two updates after the move and the tint were started, not from a fresh
    // collection. Another number of ticks would change the state that is compared with the stored
    // bytes.
    Tick();
    Tick();
  }
};

TEST_F(SavedFormTest, TheCollectionWritesEverySlotInItsOrderAndReadsBackTheSame) {
  veskel::glframe::Frame frame;
  Fill();
  const std::string written = base::ReadTestFile("testdata/written.msgpack");
  // The comparison stands inside EXPECT_TRUE so that a mismatch prints the message and not two
  // strings of raw bytes.
  EXPECT_TRUE(Encoded(pictures_) == written) << "the written form differs from testdata/written.msgpack";
  // The form after a read has an expected file of its own: saving what was read need not give the
  // first bytes again.
  const std::string readBack = base::ReadTestFile("testdata/read_back.msgpack");
  Pictures read({&store_, &shaders_, &texts_, &tinted_});
  ASSERT_TRUE(Decode(read, written));
  EXPECT_TRUE(Encoded(read) == readBack) << "the form read back differs";
  EXPECT_EQ(read.IDLimit(), 5);
  EXPECT_EQ(read.PictureSize(1), (std::pair<int64_t, int64_t>{24, 8})) << "the image is loaded at once";
  // A form without the key, or with nil, keeps the list.
  ASSERT_TRUE(Decode(read, "\x81\xa5other\x01"));
  ASSERT_TRUE(Decode(read, "\x81\xa8pictures\xc0"));
  EXPECT_TRUE(Encoded(read) == readBack) << "the list changed";
}

TEST_F(SavedFormTest, OlderAndDamagedFormsAreReadOrRefusedAsTheCasesSay) {
  veskel::glframe::Frame frame;
  const std::string cases = base::ReadTestFile("testdata/read_cases.msgpack");
  easymsgpack::Reader reader(cases);
  const int64_t count = *reader.ReadArrayLen();
  // Each case is an array of three: the form to decode, whether it is accepted, and the outcome.
  // For an accepted form the outcome is the bytes of encoding it again, for a refused one the
  // beginning of the error message.
  ASSERT_EQ(count, 7);
  Fill();
  const std::string before = Encoded(pictures_);
  for (int64_t i = 0; i < count; ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(*reader.ReadArrayLen(), 3);
    const std::string form(*reader.ReadString());
    const bool readsBack = *reader.ReadBool();
    const std::string outcome(*reader.ReadString());
    Pictures read({&store_, &shaders_, &texts_, &tinted_});
    // Each case starts from a new collection filled with the same pictures, so that no case sees
    // what an earlier one left, and a refusal has contents it could damage.
    ASSERT_TRUE(Decode(read, before));
    // The baseline is encoded from `read` and not taken from `before`, as a form that was read may
    // be written differently.
    const std::string readBackBefore = Encoded(read);
    base::Result<> result = Decode(read, form);
    if (readsBack) {
      ASSERT_TRUE(result) << result.error().Message();
      EXPECT_TRUE(Encoded(read) == outcome) << "the form read back differs";
    } else {
      ASSERT_FALSE(result);
      EXPECT_TRUE(result.error().Message().starts_with(outcome)) << result.error().Message();
      EXPECT_TRUE(Encoded(read) == readBackBefore) << "a refused form leaves the collection";
    }
  }
}

// A game update may rename or remove a picture's image: the saved game
// naming it is refused, naming the image, and the collection stays.
TEST_F(SavedFormTest, ASavedPictureWhoseImageTheGameLacksIsRefusedNamingIt) {
  veskel::glframe::Frame frame;
  ASSERT_TRUE(pictures_.Add(2, At(1, 1), Image("sign", "top")));
  std::string form = Encoded(pictures_);
  // \xa4 is the MessagePack header of a four-byte string, so the search finds a whole string and
  // not letters inside a longer one. The new name has four letters too: header and length stay
  // valid, and only the image's name is wrong.
  const size_t at = form.find("\xa4sign");
  ASSERT_NE(at, std::string::npos);
  form.replace(at, 5, "\xa4gone");
  Pictures read({&store_, &shaders_, &texts_, &tinted_});
  const std::string empty = Encoded(read);
  base::Result<> result = Decode(read, form);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().Message(),
            "pictures: Pictures.DecodeMsgpack failed: picture: the image of imageName=gone: "
            "assets: GetLocalizedImage() image not found: pictures/gone");
  EXPECT_TRUE(Encoded(read) == empty) << "a refused form leaves the collection";
}

TEST_F(SavedFormTest, ASnapshotAsksTheLiveValuesOnceAndOnlyOfItsOwnInterpreter) {
  LiveValues live;
  live.variables = {{3, 30}};
  live.args = {{1, 11}};
  live.argStrings = {{2, "two"}};
  live.items = {{5, TextIDOf(8)}};
  GameStateValuesSnapshot snapshot;
  // The roles refer to `live` itself, so the changes made to it below reach whatever the snapshot
  // has not captured.
  const messagesyntax::GameStateValues original = live;
  snapshot.SetOriginal(&original, 7);
  EXPECT_EQ(snapshot.VariableValue(3), 30);
  EXPECT_EQ(snapshot.ArgNumberVariableValue(7, 1), 11);
  EXPECT_EQ(*snapshot.ItemValueString(5), TextIDOf(8));
  live.variables[3] = 31;
  live.items[5] = TextIDOf(9);
  live.argStrings[2] = "deux";
  EXPECT_EQ(snapshot.VariableValue(3), 30);
  EXPECT_EQ(*snapshot.ItemValueString(5), TextIDOf(9)) << "item names are never captured";
  EXPECT_EQ(snapshot.ArgStringVariableValue(7, 2), "deux") << "text arguments are never captured";
  // The second read of variable 3 was answered from the captured map, without asking again,
  // although the live value is 31 by then.
  EXPECT_EQ(live.reads[3], 1);
  EXPECT_EQ(snapshot.Captured().GlobalNumbers, (std::map<int64_t, int64_t>{{3, 30}}));
  EXPECT_FALSE(snapshot.Captured().LocalNumbers);
  // Argument 1 is already captured for interpreter 7, yet interpreter 8 is refused: the id is
  // checked before the captured map is looked at.
  EXPECT_EQ(snapshot.ArgNumberVariableValue(8, 1).error().String(),
            "picture: unexpected interpreter ID at ArgNumberVariableValue")
            << "a saved text picture may ask for another interpreter's values";
  EXPECT_EQ(snapshot.LocalNumberVariableValue(0, 1).error().String(),
            "picture: unexpected interpreter ID at LocalNumberVariableValue");
  EXPECT_EQ(snapshot.ArgLocalizedStringVariableValue(1, 1).error().String(),
            "picture: unexpected interpreter ID at ArgLocalizedStringVariableValue");
  EXPECT_EQ(snapshot.ArgStringVariableValue(1, 1).error().String(),
            "picture: unexpected interpreter ID at ArgStringVariableValue");
}

TEST_F(SavedFormTest, ASnapshotPassesOnWhatTheLiveValuesRefuseAndCapturesNothingOfIt) {
  LiveValues live;
  GameStateValuesSnapshot snapshot;
  const messagesyntax::GameStateValues original = live;
  snapshot.SetOriginal(&original, 7);
  // The messages wanted below end in 1000, so they hold only while the limit has that value.
  const int64_t refused = LiveValues::Limit;
  struct Case {
    std::string_view name;
    std::function<base::Result<>()> read;
    std::string want;
  };
  // The reads give results of different types (number, string, text id). This keeps only success
  // or the error, so that one table can hold them all.
  const auto failure = [](auto result) -> base::Result<> {
    if (result) return {};
    return std::unexpected(result.error());
  };
  const std::vector<Case> cases = {
      {"variable", [&] { return failure(snapshot.VariableValue(refused)); }, "live: variable 1000"},
      {"argument", [&] { return failure(snapshot.ArgNumberVariableValue(7, refused)); },
       "live: interpreter variable 1000"},
      {"text argument", [&] { return failure(snapshot.ArgStringVariableValue(7, refused)); },
       "live: interpreter variable 1000"},
      {"text id argument", [&] { return failure(snapshot.ArgLocalizedStringVariableValue(7, refused)); },
       "live: interpreter variable 1000"},
      {"local", [&] { return failure(snapshot.LocalNumberVariableValue(7, refused)); },
       "live: interpreter variable 1000"},
  };
  for (const Case& c : cases) {
    base::Result<> read = c.read();
    ASSERT_FALSE(read) << c.name;
    EXPECT_EQ(read.error().Message(), c.want) << c.name;
  }
  // After the refusals each map must still be none, not an empty map, as Saved's comparison tells
  // the two apart.
  EXPECT_EQ(snapshot.Captured(), GameStateValuesSnapshot::Saved{}) << "nothing refused is kept";
  // A value the live values answer later is captured then.
  EXPECT_EQ(snapshot.VariableValue(4), 0);
  // Variable 4 was never set and reads as 0. That is an answer like any other, so the 0 is
  // captured.
  EXPECT_EQ(snapshot.Captured().GlobalNumbers, (std::map<int64_t, int64_t>{{4, 0}}));
}

}  // namespace
}  // namespace picture
