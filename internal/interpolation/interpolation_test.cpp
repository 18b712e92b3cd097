/*
 * Tests the course a tweened number takes from one value to another, and the MessagePack form it
 * is saved in. The first group drives a value through Set, Update and Current and checks the
 * curves, the exact end and the stop on an unknown kind. The second group encodes values, compares
 * them with fixture bytes and decodes them again, including input that must be refused. Running
 * and Decode supply the values that both groups compare.
 */
#include "internal/interpolation/interpolation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/fatal.h"
#include "base/testing.h"
#include "internal/easymsgpack/reader.h"
#include "internal/easymsgpack/writer.h"

namespace interpolation {
namespace {

// Builds a course already under way: Set takes its start from the fresh value's `from`, then
// `updates` ticks pass. Count holds the ticks left, so Running(0, 10, 4, "easeIn", 1) has a Count
// of 3.
I Running(double from, double to, int64_t count, std::string_view kind, int updates) {
  I value = New(from);
  value.Set(to, count, kind);
  for (int k = 0; k < updates; ++k) value.Update();
  return value;
}

struct CourseCase {
  std::string_view kind;
  int updates;
  double expected;
};

// 0 to 100 over 10 ticks, read after `updates` ticks.
TEST(TweenTest, CurvesAlongTheCourse) {
  // With t = updates / 10, easeIn follows t^2 (0.9 gives 81) and easeOut 1 - (1 - t)^3 (0.1 gives
  // 1 - 0.729, so 27.1). easeInEaseOut is 2t^2 up to the middle and its mirror image after it (0.9
  // gives 1 - 2 * 0.01, so 98). The empty kind runs as linear.
  const CourseCase cases[] = {
      {"easeIn", 1, 1},          {"easeIn", 9, 81},          {"easeOut", 1, 27.1},
      {"easeOut", 9, 99.9},      {"easeInEaseOut", 1, 2},    {"easeInEaseOut", 5, 50},
      {"easeInEaseOut", 9, 98},  {"linear", 3, 30},          {"", 3, 30},
      {"easeIn", 0, 0},          {"easeOut", 0, 0},          {"easeInEaseOut", 0, 0},
  };
  for (const CourseCase& c : cases) {
    const I value = Running(0, 100, 10, c.kind, c.updates);
    EXPECT_NEAR(value.Current(), c.expected, 1e-9) << "kind '" << c.kind << "' after " << c.updates;
    EXPECT_TRUE(value.IsChanging()) << c.kind;
  }
  for (std::string_view kind : {"linear", "easeIn", "easeOut", "easeInEaseOut"}) {
    I value = Running(0, 100, 10, kind, 10);
    EXPECT_EQ(value.Current(), 100) << kind;  // exactly the end value
    EXPECT_FALSE(value.IsChanging()) << kind;
    // A tick after the end must leave Count at 0 rather than take it below.
    value.Update();
    EXPECT_EQ(value.Count(), 0) << kind;
    EXPECT_EQ(value.Current(), 100) << kind;
  }
}

TEST(TweenTest, SetStartsFromWhereTheValueIs) {
  I value = New(4);
  // A course of 0 ticks is over as soon as it is set, so the value is at 9 without an Update.
  value.Set(9, 0, "easeIn");
  EXPECT_EQ(value.Current(), 9);
  EXPECT_FALSE(value.IsChanging());

  // Halfway through 0 -> 10, a new course to 20 over 5 ticks starts at 5.
  value = Running(0, 10, 10, "linear", 5);
  value.Set(20, 5, "");
  EXPECT_EQ(value.Current(), 5);
  EXPECT_EQ(value.TweenType(), "linear");
  value.Update();
  // One of 5 ticks covers a fifth of the way from 5 to 20: 5 + 15 / 5 = 8.
  EXPECT_DOUBLE_EQ(value.Current(), 8);
}

TEST(TweenTest, ShiftMovesTheWholeCourse) {
  I value = Running(0, 10, 10, "easeOut", 3);
  const double before = value.Current();
  // Both ends move, so 0 -> 10 becomes 5 -> 15 and the ticks left stay as they were; the 7
  // remaining ones end at exactly 15.
  value.Shift(5);
  EXPECT_DOUBLE_EQ(value.Current(), before + 5);
  for (int k = 0; k < 7; ++k) value.Update();
  EXPECT_EQ(value.Current(), 15);
  EXPECT_EQ(value.Dst(), 15);
}

TEST(TweenTest, AtRest) {
  I value = New(7);
  value.Update();
  EXPECT_EQ(value, New(7));
  EXPECT_EQ(value.Current(), 7);
  // The kind stays empty until the first Set, which turns an empty kind into "linear".
  EXPECT_TRUE(value.TweenType().empty());
}

TEST(TweenTest, UnknownKindStopsOnlyWhileItMatters) {
  I value = New(1);
  value.Set(6, 0, "bounce");
  EXPECT_EQ(value.Current(), 6);  // maxCount 0: the kind is not looked at

  // Set accepts the unknown kind; the stop comes when Current has to pick a curve.
  value.Set(8, 4, "bounce");
  try {
    (void)value.Current();
    FAIL() << "no stop";
  } catch (const base::Panic& panic) {
    EXPECT_EQ(panic.message(), "interpolation: unsupported tweenType bounce");
  }
}

base::Result<I> Decode(std::string_view bytes, I value = New(0)) {
  easymsgpack::Reader reader(bytes);
  if (base::Result<> read = value.DecodeMsgpack(reader); !read) return base::Fail(read.error());
  return value;
}

// The bytes of testdata/written.msgpack come from python3-msgpack.
TEST(TweenSavedFormTest, WritesWhatPythonPacks) {
  // 69700 of 70000 ticks leave a Count of 300, so the saved numbers go beyond one byte (300) and
  // beyond two (70000), next to a negative and a very large double.
  I tail = Running(-2.5, 1e300, 70000, "easeInEaseOut", 0);
  for (int k = 0; k < 69700; ++k) tail.Update();
  const std::vector<I> values = {Running(0, 100, 10, "easeIn", 3), New(3), tail};
  easymsgpack::Writer writer;
  writer.WriteArrayHeader(values.size());
  for (const I& value : values) ASSERT_TRUE(value.EncodeMsgpack(writer));
  EXPECT_EQ(writer.bytes(), base::ReadTestFile("testdata/written.msgpack"));

  // Read back, every value is the same course; a value never set gets its kind.
  for (const I& value : values) {
    easymsgpack::Writer one;
    ASSERT_TRUE(value.EncodeMsgpack(one));
    base::Result<I> read = Decode(one.bytes());
    ASSERT_TRUE(read) << read.error().String();
    EXPECT_EQ(read->Src(), value.Src());
    EXPECT_EQ(read->Dst(), value.Dst());
    EXPECT_EQ(read->Count(), value.Count());
    EXPECT_EQ(read->MaxCount(), value.MaxCount());
    EXPECT_EQ(read->Current(), value.Current());
    EXPECT_EQ(read->TweenType(), value.TweenType().empty() ? "linear" : value.TweenType());
  }
}

TEST(TweenSavedFormTest, PassesOverUnknownKeys) {
  const std::string bytes = base::ReadTestFile("testdata/extra_keys.msgpack");
  easymsgpack::Reader reader(bytes);
  ASSERT_EQ(*reader.ReadArrayLen(), 2);

  I first = New(0);
  // Both maps come from one reader, so the first decode must consume its unknown keys completely
  // or the second would start in the middle of an entry.
  ASSERT_TRUE(first.DecodeMsgpack(reader));
  EXPECT_EQ(first.Src(), 1);
  EXPECT_EQ(first.Dst(), 9);
  EXPECT_EQ(first.Count(), 4);
  EXPECT_EQ(first.MaxCount(), 8);
  EXPECT_EQ(first.TweenType(), "easeOut");

  I second = New(0);
  ASSERT_TRUE(second.DecodeMsgpack(reader));
  EXPECT_EQ(second.Src(), -10);
  EXPECT_EQ(second.Dst(), 10);
  EXPECT_EQ(second.Count(), 2);
  EXPECT_EQ(second.MaxCount(), 5);
  EXPECT_EQ(second.TweenType(), "linear");
  EXPECT_EQ(second.Current(), 2);  // 10 + (-10 - 10) * 2/5
  EXPECT_EQ(reader.remaining(), 0u);
}

TEST(TweenSavedFormTest, MissingKeysKeepTheirFields) {
  easymsgpack::Writer writer;
  writer.WriteMapHeader(1);
  writer.WriteString("dst");
  writer.WriteFloat64(2);
  // Decoding starts from a course with a Count of 3, and the map holds "dst" alone, so the other
  // fields must come through untouched.
  base::Result<I> read = Decode(writer.bytes(), Running(0, 10, 4, "easeIn", 1));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->Src(), 0);
  EXPECT_EQ(read->Dst(), 2);
  EXPECT_EQ(read->Count(), 3);
  EXPECT_EQ(read->TweenType(), "easeIn");
}

TEST(TweenSavedFormTest, BadValuesFailAndChangeNothing) {
  // "count" is valid and comes before the bad "src", so a decoder that stored fields as it read
  // them would leave 3 where `before` has 1.
  easymsgpack::Writer wrongType;
  wrongType.WriteMapHeader(2);
  wrongType.WriteString("count");
  wrongType.WriteInt(3);
  wrongType.WriteString("src");
  wrongType.WriteString("one");
  easymsgpack::Writer good;
  ASSERT_TRUE(Running(0, 10, 4, "easeIn", 1).EncodeMsgpack(good));
  const std::string truncated = good.bytes().substr(0, good.bytes().size() - 3);

  // The last input is a lone string where a map is expected.
  for (const std::string& bytes : {wrongType.bytes(), truncated, std::string("\xa3src", 4)}) {
    const I before = Running(5, 6, 2, "linear", 1);
    I value = before;
    easymsgpack::Reader reader(bytes);
    base::Result<> read = value.DecodeMsgpack(reader);
    ASSERT_FALSE(read);
    // rfind with position 0 matches at the start alone, so this checks the prefix and leaves the
    // reader's own wording open.
    EXPECT_EQ(read.error().String().rfind("interpolation: I.DecodeMsgpack failed: msgpack: ", 0), 0u)
        << read.error().String();
    EXPECT_EQ(value, before);
  }
}

// A saved course under way with a tween type the player does not know would
// stop the game at its first draw: refused at the read. A finished one never
// reads its type and is kept, as the game writes such courses itself.
TEST(TweenSavedFormTest, AnUnknownTweenTypeIsRefusedOnlyForACourseUnderWay) {
  easymsgpack::Writer underWay;
  I running = New(1);
  running.Set(8, 4, "bounce");
  // Encoding does not look at the kind, so a course that cannot be drawn can still be written.
  ASSERT_TRUE(running.EncodeMsgpack(underWay));
  const I before = Running(5, 6, 2, "linear", 1);
  I value = before;
  easymsgpack::Reader reader(underWay.bytes());
  base::Result<> read = value.DecodeMsgpack(reader);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().Message(), "interpolation: I.DecodeMsgpack failed: unsupported tweenType bounce");
  EXPECT_EQ(value, before);

  easymsgpack::Writer finished;
  I still = New(1);
  still.Set(6, 0, "bounce");
  ASSERT_TRUE(still.EncodeMsgpack(finished));
  base::Result<I> kept = Decode(finished.bytes());
  ASSERT_TRUE(kept) << kept.error().Message();
  EXPECT_EQ(kept->Current(), 6);
}

}  // namespace
}  // namespace interpolation
