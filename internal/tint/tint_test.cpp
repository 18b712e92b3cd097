/*
 * Checks the tint by its effect on sample colours, by its values tick by tick, and by its saved
 * bytes. The colour checks use helpers that build a settled tint, apply it to a matrix and
 * multiply a pixel through that matrix by hand. The saved-form tests take bytes from testdata or
 * write them in place, and compare tints to show what a read changed or left alone.
 */
#include "internal/tint/tint.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "base/testing.h"
#include "internal/easymsgpack/reader.h"
#include "internal/easymsgpack/writer.h"
#include "veskel/colorm.h"

namespace tint {
namespace {

using Color = std::array<double, 4>;  // straight r, g, b, a

// Column 4 holds the constant shift and columns 0 to 3 the factors of the input channels. Nothing
// is clamped, so a result may exceed 1.
Color Transform(const veskel::ColorM& cm, const Color& in) {
  Color out{};
  for (int i = 0; i < 4; ++i) {
    out[i] = cm.Element(i, 4);
    for (int j = 0; j < 4; ++j) out[i] += cm.Element(i, j) * in[j];
  }
  return out;
}

void ExpectColor(const Color& got, const Color& want, const std::string& what) {
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], 1e-5) << what << " channel " << i;
}

// A count of 0 puts the channels at their targets without any Update, which the colour checks rely
// on.
Tint Settled(double r, double g, double b, double y) {
  Tint tint;
  tint.Set(r, g, b, y, 0, "");
  return tint;
}

Color Tinted(const Tint& tint, const Color& in) {
  veskel::ColorM cm;
  tint.Apply(cm);
  return Transform(cm, in);
}

TEST(TintTest, MatricesOfSingleChannels) {
  const Color pixel = {0.8, 0.4, 0.2, 0.5};
  const Color black = {0, 0, 0, 1};

  veskel::ColorM redOff;
  Settled(-1, 0, 0, 0).Apply(redOff);
  EXPECT_EQ(redOff.Element(0, 0), 0);
  ExpectColor(Transform(redOff, pixel), {0, 0.4, 0.2, 0.5}, "red -1");

  veskel::ColorM redHalf;
  Settled(0.5, 0, 0, 0).Apply(redHalf);
  EXPECT_NEAR(redHalf.Element(0, 4), 0.5, 1e-7);
  ExpectColor(Transform(redHalf, black), {0.5, 0, 0, 1}, "red 0.5 on black");
  ExpectColor(Transform(redHalf, pixel), {1.3, 0.4, 0.2, 0.5}, "red 0.5");

  // Gray 1 leaves no saturation and keeps gray pixels as they are.
  const Color gray = Tinted(Settled(0, 0, 0, 1), pixel);
  EXPECT_NEAR(gray[0], gray[1], 1e-5);
  EXPECT_NEAR(gray[1], gray[2], 1e-5);
  EXPECT_NEAR(gray[3], 0.5, 1e-6);
  ExpectColor(Tinted(Settled(0, 0, 0, 1), {0.3, 0.3, 0.3, 1}), {0.3, 0.3, 0.3, 1}, "gray of gray");
  // Gray 0.5 lies halfway between the colour and its gray.
  const Color half = Tinted(Settled(0, 0, 0, 0.5), pixel);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(half[i], (pixel[i] + gray[i]) / 2, 1e-4) << i;  // float32 matrices
}

TEST(TintTest, DesaturatesThenDarkensThenLifts) {
  const Color pixel = {0.8, 0.4, 0.2, 1};
  const Color gray = Tinted(Settled(0, 0, 0, 1), pixel);
  // Each channel shows one step: red is 0.5 times the gray, green is the gray plus 0.25, blue is
  // the gray alone. Were the desaturation last, the darkening and the lift would spread over all
  // three channels.
  ExpectColor(Tinted(Settled(-0.5, 0.25, 0, 1), pixel), {gray[0] * 0.5, gray[1] + 0.25, gray[2], 1}, "all three");
}

TEST(TintTest, ZeroLeavesTheMatrixAlone) {
  veskel::ColorM cm;
  cm.Scale(0.5, 1, 1, 1);
  const std::string before = cm.String();

  Tint tint;
  EXPECT_TRUE(tint.Zero());
  tint.Set(1, 1, 1, 1, 10, "linear");  // set, not yet updated: still zero
  EXPECT_TRUE(tint.Zero());
  tint.Apply(cm);
  EXPECT_EQ(cm.String(), before);
  tint.Update();
  EXPECT_FALSE(tint.Zero());
}

TEST(TintTest, ChangesOverTicksInStep) {
  Tint tint;
  tint.Set(-1, 0.5, 0.25, 1, 30, "easeOut");
  for (int k = 0; k < 29; ++k) tint.Update();
  EXPECT_TRUE(tint.IsChanging());
  tint.Update();
  EXPECT_FALSE(tint.IsChanging());
  EXPECT_EQ(tint.Current(), (std::array<double, 4>{-1, 0.5, 0.25, 1}));

  // Halfway through a linear change back to 0, a new change starts there.
  tint.Set(0, 0, 0, 0, 10, "");
  for (int k = 0; k < 5; ++k) tint.Update();
  tint.Set(1, 1, 1, 1, 4, "");
  // Five of ten steps from -1 to 0 give -0.5 for red, and the new Set keeps that value until the
  // next Update.
  EXPECT_EQ(tint.Current(), (std::array<double, 4>{-0.5, 0.25, 0.125, 0.5}));
  tint.Update();
  // The way from -0.5 to 1 is 1.5, a quarter of it is 0.375, and -0.5 + 0.375 is -0.125; these
  // binary fractions make the exact comparison possible.
  EXPECT_EQ(tint.Current()[0], -0.125);
}

// The bytes of testdata/written.msgpack come from python3-msgpack.
TEST(TintSavedFormTest, WritesWhatPythonPacks) {
  Tint running;
  running.Set(-1, 0.5, 0.25, 1, 30, "easeIn");
  // Ten of 30 ticks leave the course midway, so the bytes must carry its progress and not only its
  // end.
  for (int k = 0; k < 10; ++k) running.Update();
  easymsgpack::Writer writer;
  writer.WriteArrayHeader(2);
  ASSERT_TRUE(running.EncodeMsgpack(writer));
  ASSERT_TRUE(Tint().EncodeMsgpack(writer));
  EXPECT_EQ(writer.bytes(), base::ReadTestFile("testdata/written.msgpack"));

  easymsgpack::Writer one;
  ASSERT_TRUE(running.EncodeMsgpack(one));
  Tint read;
  easymsgpack::Reader reader(one.bytes());
  ASSERT_TRUE(read.DecodeMsgpack(reader));
  EXPECT_EQ(read, running);
}

TEST(TintSavedFormTest, PassesOverUnknownKeysAndKeepsMissingChannels) {
  const std::string bytes = base::ReadTestFile("testdata/extra_keys.msgpack");
  easymsgpack::Reader reader(bytes);
  ASSERT_EQ(*reader.ReadArrayLen(), 1);
  // Green and blue start at nonzero values, so a read that reset missing channels would show.
  Tint tint = Settled(0, 0.75, 0.5, 0);
  ASSERT_TRUE(tint.DecodeMsgpack(reader));
  EXPECT_EQ(reader.remaining(), 0u);
  EXPECT_EQ(tint.Red().Dst(), 0.5);
  EXPECT_EQ(tint.Red().Count(), 1);
  EXPECT_EQ(tint.Red().Current(), 0.25);
  EXPECT_EQ(tint.Gray().MaxCount(), 4);
  EXPECT_EQ(tint.Current(), (std::array<double, 4>{0.25, 0.75, 0.5, 1}));  // green, blue as they were
}

TEST(TintSavedFormTest, BadChannelFailsAndChangesNothing) {
  easymsgpack::Writer writer;
  writer.WriteMapHeader(2);
  writer.WriteString("green");
  // Green comes first with an empty map, so the failure arises at the second entry, where src is a
  // boolean.
  writer.WriteMapHeader(0);
  writer.WriteString("blue");
  writer.WriteMapHeader(1);
  writer.WriteString("src");
  writer.WriteBool(true);
  const Tint before = Settled(0.5, 0, 0, 0);
  Tint tint = before;
  easymsgpack::Reader reader(writer.bytes());
  base::Result<> read = tint.DecodeMsgpack(reader);
  ASSERT_FALSE(read);
  // Searching back from position 0 can match only at the start, so this checks the prefix and
  // leaves the rest of the message open.
  EXPECT_EQ(read.error().String().rfind("gamestate: Tint.DecodeMsgpack failed: interpolation: I.DecodeMsgpack failed: "
                                        "msgpack: ",
                                        0),
            0u)
      << read.error().String();
  EXPECT_EQ(tint, before);
}

}  // namespace
}  // namespace tint
