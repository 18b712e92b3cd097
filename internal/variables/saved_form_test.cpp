#include <gtest/gtest.h>

#include "internal/easymsgpack/hex_test_util.h"
#include "internal/variables/variables.h"

namespace variables {
namespace {

using easymsgpack::testutil::FromHex;
using easymsgpack::testutil::ToHex;

std::string Saved(const Variables& v) {
  easymsgpack::Writer writer;
  EXPECT_TRUE(v.EncodeMsgpack(writer));
  return writer.Take();
}

base::Result<Variables> Load(const std::string& bytes) {
  Variables v;
  easymsgpack::Reader reader(bytes);
  if (base::Result<> read = v.DecodeMsgpack(reader); !read) return base::Fail(read.error());
  return v;
}

// A state with every table in use: switch 1 on, self switch 2 of event 3 on,
// variables 0 = 1 and 1 = -2, list 0 = [{k: 300}], list 1 empty.
Variables Sample() {
  Variables v;
  EXPECT_TRUE(v.SetSwitchValue(1, true));
  EXPECT_TRUE(v.SetSelfSwitchValue(1, 2, 3, 2, true));
  EXPECT_TRUE(v.SetVariableValue(0, 1));
  EXPECT_TRUE(v.SetVariableValue(1, -2));
  EXPECT_TRUE(v.ListPushBack(0, {{"k", 300}}));
  EXPECT_TRUE(v.ListInsert(1, 0, {}));
  EXPECT_TRUE(v.ListPopBack(1));
  return v;
}

const char SampleHex[] =
    "84 a8 73 77 69 74 63 68 65 73 92 c2 c3 "
    "ac 73 65 6c 66 53 77 69 74 63 68 65 73 81 a5 31 5f 32 5f 33 9a c2 c2 c3 c2 c2 c2 c2 c2 c2 c2 "
    "a9 76 61 72 69 61 62 6c 65 73 92 d3 00 00 00 00 00 00 00 01 d3 ff ff ff ff ff ff ff fe "
    "a5 6c 69 73 74 73 92 91 81 a1 6b d3 00 00 00 00 00 00 01 2c 90";

TEST(VariablesSavedFormTest, WritesTheExactBytes) { EXPECT_EQ(ToHex(Saved(Sample())), SampleHex); }

TEST(VariablesSavedFormTest, ReadsBackWhatItWrote) {
  base::Result<Variables> loaded = Load(FromHex(SampleHex));
  ASSERT_TRUE(loaded) << loaded.error().Message();
  EXPECT_EQ(*loaded, Sample());
  EXPECT_EQ(ToHex(Saved(*loaded)), SampleHex);
}

TEST(VariablesSavedFormTest, ReadsAnyKeyOrderIntegerWidthAndUnknownKeys) {
  // "innerVariables" of older versions and an unknown key with a nested
  // value are skipped; integers in short forms; keys reordered.
  const std::string bytes = FromHex(
      "86 ae 69 6e 6e 65 72 56 61 72 69 61 62 6c 65 73 81 a1 78 92 01 02 "
      "a9 76 61 72 69 61 62 6c 65 73 92 01 fe "
      "a3 6e 65 77 93 c0 c3 a0 "
      "a5 6c 69 73 74 73 92 91 81 a1 6b cd 01 2c 90 "
      "ac 73 65 6c 66 53 77 69 74 63 68 65 73 81 a5 31 5f 32 5f 33 9a c2 c2 c3 c2 c2 c2 c2 c2 c2 c2 "
      "a8 73 77 69 74 63 68 65 73 92 c2 c3");
  base::Result<Variables> loaded = Load(bytes);
  ASSERT_TRUE(loaded) << loaded.error().Message();
  EXPECT_EQ(ToHex(Saved(*loaded)), SampleHex);
}

TEST(VariablesSavedFormTest, NilKeepsAnOptionalTableFailsARequiredOneAndNilEntriesStayNil) {
  Variables v = Sample();
  const std::string nils = FromHex(
      "84 a8 73 77 69 74 63 68 65 73 92 c2 c3 ac 73 65 6c 66 53 77 69 74 63 68 65 73 c0 "
      "a9 76 61 72 69 61 62 6c 65 73 92 01 fe a5 6c 69 73 74 73 c0");
  easymsgpack::Reader reader(nils);
  ASSERT_TRUE(v.DecodeMsgpack(reader));
  EXPECT_EQ(v, Sample());

  // The switches and the number variables, which every save holds, are
  // lost as nil: the read fails and changes nothing.
  struct Lost {
    const char* hex;
    const char* entry;
  };
  const Lost lost[] = {
      {"82 a8 73 77 69 74 63 68 65 73 c0 a9 76 61 72 69 61 62 6c 65 73 90", "switches"},
      {"82 a8 73 77 69 74 63 68 65 73 90 a9 76 61 72 69 61 62 6c 65 73 c0", "variables"},
  };
  for (const Lost& l : lost) {
    const std::string bytes = FromHex(l.hex);
    easymsgpack::Reader damaged(bytes);
    base::Result<> read = v.DecodeMsgpack(damaged);
    ASSERT_FALSE(read) << l.hex;
    EXPECT_EQ(read.error().Message(), std::string("variables: Variables.DecodeMsgpack failed: the entry \"") + l.entry +
                                          "\" that every save holds is nil");
    EXPECT_EQ(v, Sample());
  }

  // A nil self-switch entry is an empty flag list (reads false, a write
  // makes it ten flags); nil lists and records are written back as nil.
  base::Result<Variables> loaded =
      Load(FromHex("84 a8 73 77 69 74 63 68 65 73 90 ac 73 65 6c 66 53 77 69 74 63 68 65 73 81 a5 31 5f 32 5f 33 c0 "
                   "a9 76 61 72 69 61 62 6c 65 73 90 a5 6c 69 73 74 73 92 c0 92 c0 80"));
  ASSERT_TRUE(loaded) << loaded.error().Message();
  EXPECT_EQ(ToHex(Saved(*loaded)),
            "84 a8 73 77 69 74 63 68 65 73 90 ac 73 65 6c 66 53 77 69 74 63 68 65 73 81 a5 31 5f 32 5f 33 90 "
            "a9 76 61 72 69 61 62 6c 65 73 90 a5 6c 69 73 74 73 92 c0 92 c0 80");
  EXPECT_EQ(loaded->SelfSwitchValue(1, 2, 3, 9).value(), false);
  EXPECT_EQ(loaded->ListSize(0), 0);
  EXPECT_EQ(loaded->ListGet(1, 0, "k"), std::nullopt);
  ASSERT_TRUE(loaded->ListSet(1, 0, "k", 1));  // the nil record becomes a record
  ASSERT_TRUE(loaded->SetSelfSwitchValue(1, 2, 3, 9, true));
  EXPECT_EQ(ToHex(Saved(*loaded)),
            "84 a8 73 77 69 74 63 68 65 73 90 ac 73 65 6c 66 53 77 69 74 63 68 65 73 81 a5 31 5f 32 5f 33 "
            "9a c2 c2 c2 c2 c2 c2 c2 c2 c2 c3 a9 76 61 72 69 61 62 6c 65 73 90 a5 6c 69 73 74 73 92 c0 "
            "92 81 a1 6b d3 00 00 00 00 00 00 00 01 80");
}

TEST(VariablesSavedFormTest, DamagedFormsFailWithTheReadersText) {
  const char* damaged[] = {
      "81 a8 73 77 69 74 63 68 65 73 91 01",                    // a number among the switches
      "81 a9 76 61 72 69 61 62 6c 65 73 91 a1 78",              // a text among the variables
      "81 a9 76 61 72 69 61 62 6c 65 73 9f 01",                 // an array cut short
      "82 a8 73 77 69 74 63 68 65 73 90",                       // a key without its pair
      "81 01 90",                                               // a key that is no text
      "81 a5 6c 69 73 74 73 91 91 81 a1 6b cb 3f f8 00 00 00 00 00 00",  // a float in a record
  };
  for (const char* hex : damaged) {
    base::Result<Variables> loaded = Load(FromHex(hex));
    ASSERT_FALSE(loaded) << hex;
    EXPECT_TRUE(loaded.error().Message().starts_with("variables: Variables.DecodeMsgpack failed: ")) << hex;
  }
}

// A read that fails part-way (here in the last table) leaves the state as
// it was.
TEST(VariablesSavedFormTest, AFailedReadChangesNothing) {
  Variables v = Sample();
  const std::string damaged = FromHex(
      "82 a8 73 77 69 74 63 68 65 73 91 c2 "
      "a9 76 61 72 69 61 62 6c 65 73 92 01 a1 78");
  easymsgpack::Reader reader(damaged);
  ASSERT_FALSE(v.DecodeMsgpack(reader));
  EXPECT_EQ(v, Sample());
}

}  // namespace
}  // namespace variables
