/*
 * Feeds hand-written msgpack bytes to a Decoder and checks the values it returns, the failure it
 * keeps and how far the input was consumed. Each case gives its input as hex text; DecoderFixture
 * turns that into bytes, a Reader over them and a Decoder over the Reader, and successive calls
 * read one value after another. Since a failure makes later reads return zero values, Error() is
 * checked along with the values. Pair plays the part of a hand-written record reader, reached
 * through DecodeInterface.
 */
#include "internal/easymsgpack/decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/easymsgpack/hex_test_util.h"

namespace easymsgpack {
namespace {

using testutil::FromHex;

// A decoder over its own copy of the input.
class DecoderFixture {
 public:
  // Members are initialised in declaration order: bytes_ must stay ahead of reader_, which reads
  // it, and reader_ ahead of dec_, which keeps a pointer to it.
  explicit DecoderFixture(std::string_view hex) : bytes_(FromHex(hex)), reader_(bytes_), dec_(reader_) {}
  Decoder& dec() { return dec_; }
  // The same Reader that dec_ advances, so its offset and remaining count show what the Decoder
  // consumed.
  Reader& reader() { return reader_; }

 private:
  std::string bytes_;
  Reader reader_;
  Decoder dec_;
};

TEST(DecoderTest, ReadsEveryIntegerFormForIntAndInt64) {
  struct Case {
    const char* hex;
    int64_t value;
  };
  // Multi-byte forms are big-endian: cd 01 00 is 1 * 256 + 0 = 256. Signed forms are two's
  // complement: d0 df is 223 - 256 = -33.
  const Case cases[] = {
      {"05", 5},
      {"ff", -1},
      {"cc 80", 128},
      {"cd 01 00", 256},
      {"ce 00 01 00 00", 65536},
      {"cf 00 00 00 00 00 00 00 07", 7},
      {"d0 df", -33},
      {"d1 80 00", -32768},
      {"d2 80 00 00 00", -2147483648},
      {"d3 00 00 00 00 00 00 00 00", 0},
      {"d3 ff ff ff ff ff ff ff fe", -2},
      {"c0", 0},
  };
  // Each value needs two fixtures, because the first read consumes the input.
  for (const Case& c : cases) {
    DecoderFixture int64_input(c.hex);
    EXPECT_EQ(int64_input.dec().DecodeInt64(), c.value) << c.hex;
    EXPECT_FALSE(int64_input.dec().Error()) << c.hex;
    DecoderFixture int_input(c.hex);
    EXPECT_EQ(int_input.dec().DecodeInt(), c.value) << c.hex;
    EXPECT_FALSE(int_input.dec().Error()) << c.hex;
  }
}

TEST(DecoderTest, IntegerRanges) {
  // A uint 64 above the int64 range wraps, as a 64-bit signed value.
  DecoderFixture wraps("cf ff ff ff ff ff ff ff ff");
  EXPECT_EQ(wraps.dec().DecodeInt64(), -1);
  EXPECT_FALSE(wraps.dec().Error());
  DecoderFixture wraps_int("cf 80 00 00 00 00 00 00 05");
  // The input is 2^63 + 5, which wraps to -2^63 + 5. The lowest int64 is spelled as
  // -9223372036854775807 - 1 because its magnitude does not fit a signed 64-bit literal.
  EXPECT_EQ(wraps_int.dec().DecodeInt(), -9223372036854775807 - 1 + 5);
  EXPECT_FALSE(wraps_int.dec().Error());
  // An int is 64 bits: values just past the int32 range read whole, in any
  // form, and are not cut.
  DecoderFixture past_int32("ce 80 00 00 00 d3 ff ff ff ff 7f ff ff ff cf 00 00 00 01 00 00 00 00");
  // Cut to 32 bits, these three values would come out as -2147483648, 2147483647 and 0.
  EXPECT_EQ(past_int32.dec().DecodeInt(), 2147483648);
  EXPECT_EQ(past_int32.dec().DecodeInt(), -2147483649);
  EXPECT_EQ(past_int32.dec().DecodeInt(), 4294967296);
  EXPECT_FALSE(past_int32.dec().Error());
}

TEST(DecoderTest, NilRules) {
  // One nil for each of the six calls below, so an empty remainder at the end shows that every
  // call, SkipCodeIfNil included, consumed its nil.
  DecoderFixture input("c0 c0 c0 c0 c0 c0");
  EXPECT_EQ(input.dec().DecodeMapLen(), -1);
  EXPECT_EQ(input.dec().DecodeArrayLen(), -1);
  EXPECT_EQ(input.dec().DecodeString(), "");
  EXPECT_EQ(input.dec().DecodeInt(), 0);
  EXPECT_EQ(input.dec().DecodeInt64(), 0);
  EXPECT_TRUE(input.dec().SkipCodeIfNil());
  EXPECT_FALSE(input.dec().Error());
  EXPECT_EQ(input.reader().remaining(), 0u);
}

TEST(DecoderTest, ConversionsThatTheReaderAccepts) {
  // An integer read as a float; binary read as text.
  DecoderFixture input("cd 01 00 d0 fe c4 03 61 62 63 ca 3f c0 00 00");
  EXPECT_EQ(input.dec().DecodeFloat64(), 256.0);
  EXPECT_EQ(input.dec().DecodeFloat64(), -2.0);
  EXPECT_EQ(input.dec().DecodeString(), "abc");
  EXPECT_EQ(input.dec().DecodeFloat64(), 1.5);
  EXPECT_FALSE(input.dec().Error());
}

TEST(DecoderTest, TheFirstFailureSticks) {
  // A failed DecodeString; the later reads would succeed on their own.
  DecoderFixture input("05 07 a1 61");
  EXPECT_EQ(input.dec().DecodeString(), "");
  ASSERT_TRUE(input.dec().Error());
  // Taken before the later reads, so that the comparison at the end shows that none of them
  // replaced the failure.
  const std::string first = input.dec().Error()->Message();
  EXPECT_EQ(first, "msgpack: expected a string, found positive fixint (0x05) at offset 0");
  EXPECT_EQ(input.dec().DecodeInt(), 0);
  // After a failure the length is 0, not the -1 of a nil map; a key loop runs no turns in either
  // case.
  EXPECT_EQ(input.dec().DecodeMapLen(), 0);
  EXPECT_FALSE(input.dec().DecodeBool());
  EXPECT_FALSE(input.dec().SkipCodeIfNil());
  input.dec().Skip();
  EXPECT_EQ(input.dec().Error()->Message(), first);
  // Nothing after the failure touched the input.
  EXPECT_EQ(input.reader().offset(), 0u);
}

TEST(DecoderTest, SkipCodeIfNilLeavesOtherValuesInPlace) {
  DecoderFixture input("2a");
  EXPECT_FALSE(input.dec().SkipCodeIfNil());
  EXPECT_EQ(input.dec().DecodeInt(), 42);
  // At the end of the input looking fails, and the failure is kept.
  EXPECT_FALSE(input.dec().SkipCodeIfNil());
  EXPECT_TRUE(input.dec().Error());
}

TEST(DecoderTest, SkipPassesOverNestedValues) {
  // {"a": [1, {"b": bin(2)}], "c": ext 1} then 9
  DecoderFixture input("82 a1 61 92 01 81 a1 62 c4 02 00 00 a1 63 d4 01 00 09");
  // One call must pass all 17 bytes of the map, the two payload bytes of the binary value and the
  // ext's type and data bytes included, to land on the 09.
  input.dec().Skip();
  EXPECT_EQ(input.dec().DecodeInt(), 9);
  EXPECT_FALSE(input.dec().Error());
}

// A record reader in the usual hand-written form: keys in any order, an unknown key refused, and
// read failures reported once after the loop.
struct Pair {
  std::string key;
  int value = 0;
  base::Result<> DecodeMsgpack(Reader& reader) {
    Decoder dec(reader);
    const int n = dec.DecodeMapLen();
    for (int i = 0; i < n; ++i) {
      const std::string_view k = dec.DecodeStringView();
      if (k == "k") {
        key = dec.DecodeString();
      } else if (k == "v") {
        value = dec.DecodeInt();
      } else if (dec.Error()) {
        // A failed read returns an empty key, which matches no name. Testing for the failure
        // before the unknown-key branch keeps the real cause from being reported as an invalid
        // key.
        break;
      } else {
        return base::Fail("fixture: Pair.DecodeMsgpack failed: invalid key: %s", k);
      }
    }
    if (dec.Error()) return base::Fail("fixture: Pair.DecodeMsgpack failed: %w", *dec.Error());
    return {};
  }
};

TEST(DecoderTest, InterfaceRecordsAndTheirFailures) {
  // {"v": 7, "k": "x"}: the keys come in the opposite order to the members.
  DecoderFixture good("82 a1 76 07 a1 6b a1 78");
  Pair pair;
  good.dec().DecodeInterface(&pair);
  EXPECT_FALSE(good.dec().Error());
  EXPECT_EQ(pair.key, "x");
  EXPECT_EQ(pair.value, 7);

  DecoderFixture unknown("81 a1 7a 01");
  unknown.dec().DecodeInterface(&pair);
  ASSERT_TRUE(unknown.dec().Error());
  EXPECT_EQ(unknown.dec().Error()->Message(), "fixture: Pair.DecodeMsgpack failed: invalid key: z");

  // {"v": "x"}: the map header is at offset 0 and the key takes 1 and 2, so the refused value is
  // at offset 3. Pair adds its prefix and DecodeInterface keeps the message as it is.
  DecoderFixture bad_value("81 a1 76 a1 78");
  bad_value.dec().DecodeInterface(&pair);
  ASSERT_TRUE(bad_value.dec().Error());
  EXPECT_EQ(bad_value.dec().Error()->Message(),
            "fixture: Pair.DecodeMsgpack failed: msgpack: expected an integer, found fixstr (0xa1) at offset 3");
}

TEST(DecoderTest, AnyFillsGenericDestinations) {
  DecoderFixture input("92 01 02 81 a1 61 c3");
  std::vector<int> list;
  std::map<std::string, bool> flags;
  input.dec().DecodeAny(&list);
  input.dec().DecodeAny(&flags);
  EXPECT_FALSE(input.dec().Error());
  EXPECT_EQ(list, (std::vector<int>{1, 2}));
  EXPECT_EQ(flags, (std::map<std::string, bool>{{"a", true}}));
}

TEST(DecoderTest, ANilMapReadsNoKeys) {
  DecoderFixture input("c0");
  // Reading does not reset the record first: with no keys to read, the members keep what they
  // held.
  Pair pair{"kept", 3};
  input.dec().DecodeInterface(&pair);
  EXPECT_FALSE(input.dec().Error());
  EXPECT_EQ(pair.key, "kept");
}

}  // namespace
}  // namespace easymsgpack
