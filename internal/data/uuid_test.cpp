/*
 * Checks the three forms of a UUID, as text, raw bytes and MessagePack, against one fixed value
 * that kText and kBytes both spell. The MessagePack tests build their input with a Writer or from
 * literal bytes and read it back through DecodeMsgpack. Where a nil result is expected from a
 * decode, the target starts as some other value, so that a decode that wrote nothing could not
 * pass.
 */
#include "internal/data/uuid.h"

#include <gtest/gtest.h>

#include "internal/easymsgpack/codec.h"
#include "internal/easymsgpack/reader.h"
#include "internal/easymsgpack/writer.h"

namespace data {
namespace {

// Same value as kBytes, and the two change together: with the hyphens skipped, each pair of hex
// digits is one byte, so "0123abcd" is 01 23 ab cd.
constexpr std::string_view kText = "0123abcd-4567-89ef-0a1b-2c3d4e5f6a7b";
constexpr UUID::Bytes kBytes = {0x01, 0x23, 0xab, 0xcd, 0x45, 0x67, 0x89, 0xef,
                                0x0a, 0x1b, 0x2c, 0x3d, 0x4e, 0x5f, 0x6a, 0x7b};

std::string Encoded(const UUID& id) {
  easymsgpack::Writer writer;
  // EXPECT rather than ASSERT: ASSERT returns without a value, which does not compile in a
  // function that returns a string.
  EXPECT_TRUE(id.EncodeMsgpack(writer).has_value());
  return writer.Take();
}

TEST(UUIDText, ParsesEitherCaseAndWritesLowerCase) {
  for (std::string_view text : {kText, std::string_view("0123ABCD-4567-89EF-0A1B-2C3D4E5F6A7B")}) {
    SCOPED_TRACE(text);
    auto id = UUIDFromString(text);
    ASSERT_TRUE(id.has_value()) << id.error().Message();
    EXPECT_EQ(id->bytes(), kBytes);
    EXPECT_EQ(id->String(), kText);
    EXPECT_EQ(id->MarshalText(), kText);
  }
  EXPECT_EQ(UUID().String(), "00000000-0000-0000-0000-000000000000");
}

TEST(UUIDText, MalformedTextFails) {
  struct Case {
    std::string_view text;
    std::string_view error;
  };
  // The first three texts fail by length. The others are 36 characters long, so they get past the
  // length check and fail on their content; the moved hyphen is made up for by an extra digit at
  // the end.
  const Case cases[] = {
      {"", "data: invalid UUID length: 0"},
      {"0123abcd-4567-89ef-0a1b-2c3d4e5f6a7", "data: invalid UUID length: 35"},
      {"0123abcd-4567-89ef-0a1b-2c3d4e5f6a7b0", "data: invalid UUID length: 37"},
      {"0123abcd4567-89ef-0a1b-2c3d4e5f6a7b0", "data: invalid UUID format"},   // hyphen moved
      {"0123abcd-4567-89ef-0a1b-2c3d4e5f6a7g", "data: invalid UUID format"},   // not hex
      {"0123abcd-4567-89ef-0a1b-2c3d4e5f6a-b", "data: invalid UUID format"},   // hyphen as digit
      {"{123abcd-4567-89ef-0a1b-2c3d4e5f6a7}", "data: invalid UUID format"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto id = UUIDFromString(c.text);
    // error() needs a failed result, so the test stops here if the text was accepted.
    ASSERT_FALSE(id.has_value());
    EXPECT_EQ(id.error().Message(), c.error);
  }
}

TEST(UUIDText, UnmarshalTextKeepsValueOnFailure) {
  // Starting from a known value shows whether a failed parse wrote some of its bytes before giving
  // up.
  UUID id(kBytes);
  EXPECT_FALSE(id.UnmarshalText("not a uuid").has_value());
  EXPECT_EQ(id.bytes(), kBytes);
  ASSERT_TRUE(id.UnmarshalText("ffffffff-ffff-ffff-ffff-ffffffffffff").has_value());
  EXPECT_EQ(id.bytes()[0], 0xff);
  EXPECT_EQ(id.bytes()[15], 0xff);
}

TEST(UUIDBinary, TakesExactlySixteenBytes) {
  UUID id;
  ASSERT_TRUE(id.UnmarshalBinary(kBytes).has_value());
  EXPECT_EQ(id.MarshalBinary(), kBytes);

  // first(15) is one byte short and the whole array one byte long, so both sides of 16 are tried.
  // The id still holds kBytes from the read above, and each failure must leave it so.
  const std::array<std::uint8_t, 17> longer{};
  for (std::span<const std::uint8_t> bytes : {std::span<const std::uint8_t>(longer).first(15),
                                              std::span<const std::uint8_t>(longer)}) {
    auto result = id.UnmarshalBinary(bytes);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().Message(), base::Sprintf("invalid UUID (got %d bytes)", bytes.size()));
    EXPECT_EQ(id.bytes(), kBytes);
  }
}

TEST(UUIDMsgpack, WritesBinaryAndReadsItBack) {
  const std::string bytes = Encoded(UUID(kBytes));
  // One marker byte, one length byte and the 16 bytes of the value.
  ASSERT_EQ(bytes.size(), 18u);
  // The cast is needed where char is signed: 0xc4 would compare as a negative number. The length
  // 16 below fits either way.
  EXPECT_EQ(static_cast<std::uint8_t>(bytes[0]), 0xc4);  // bin 8
  EXPECT_EQ(bytes[1], 16);
  EXPECT_EQ(bytes.substr(2), std::string(kBytes.begin(), kBytes.end()));

  easymsgpack::Reader reader(bytes);
  UUID id;
  ASSERT_TRUE(id.DecodeMsgpack(reader).has_value());
  EXPECT_EQ(id, UUID(kBytes));
  EXPECT_EQ(reader.remaining(), 0u);
}

TEST(UUIDMsgpack, NilUUIDIsSixteenZeroBytes) {
  const std::string bytes = Encoded(UUID());
  EXPECT_EQ(bytes, std::string("\xc4\x10", 2) + std::string(16, '\0'));
  easymsgpack::Reader reader(bytes);
  UUID id(kBytes);
  ASSERT_TRUE(id.DecodeMsgpack(reader).has_value());
  EXPECT_TRUE(id.IsNil());
}

TEST(UUIDMsgpack, ReadsEveryByteStringForm) {
  struct Case {
    std::string name;
    std::string encoded;
    UUID want;
  };
  auto string = [](std::string_view text) {
    easymsgpack::Writer writer;
    writer.WriteString(text);
    return writer.Take();
  };
  auto binary = [](std::string_view bytes) {
    easymsgpack::Writer writer;
    writer.WriteBinary(bytes);
    return writer.Take();
  };
  // Length decides how the content is read, whether it came as a string or as binary: 36 bytes are
  // text, 16 are the value itself, and none give the nil UUID, as does MessagePack nil.
  const Case cases[] = {
      {"text in a string", string("0123ABCD-4567-89ef-0A1B-2c3d4e5f6a7b"), UUID(kBytes)},
      {"text in binary", binary(kText), UUID(kBytes)},
      {"16 bytes in a string", string(std::string(kBytes.begin(), kBytes.end())), UUID(kBytes)},
      {"empty string", string(""), UUID()},
      {"empty binary", binary(""), UUID()},
      {"nil", std::string("\xc0", 1), UUID()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    easymsgpack::Reader reader(c.encoded);
    // First byte 9, the rest zero: neither nil nor kBytes, so each case has to overwrite it.
    UUID id(UUID::Bytes{9});
    auto result = id.DecodeMsgpack(reader);
    ASSERT_TRUE(result.has_value()) << result.error().Message();
    EXPECT_EQ(id, c.want);
  }
}

// A UUID member of a record reads as the UUID's own reader reads the value,
// by its fast path (16 bytes of bin 8) or not: the same UUID, or the same
// failure inside the record's.
TEST(UUIDMsgpack, AMemberOfARecordReadsAsTheUUIDItself) {
  // A type local to a test cannot be named at namespace scope, so its field list is a static
  // member and not a free MsgpackFields overload.
  struct Holder {
    UUID ID;
    static constexpr auto MsgpackFields() {
      return easymsgpack::Record<Holder>("Holder", easymsgpack::Field("id", &Holder::ID));
    }
  };
  const std::string sixteen(kBytes.begin(), kBytes.end());
  // The explicit length 3 matters: without it the string would end at the zero byte.
  const std::string bin16 = std::string("\xc5\x00\x10", 3) + sixteen;
  // In order: 16 bytes of bin 8, 15 bytes, a header for 16 with only 15 following, bin 16, the nil
  // UUID, MessagePack nil and a four-letter string. "\xa4" stands apart from "abcd" because the
  // hex escape would otherwise swallow the letters.
  const std::string values[] = {
      std::string("\xc4\x10", 2) + sixteen, std::string("\xc4\x0f", 2) + sixteen.substr(1),
      std::string("\xc4\x10", 2) + sixteen.substr(1), bin16, Encoded(UUID()), std::string("\xc0", 1),
      std::string("\xa4") + "abcd",
  };
  for (const std::string& value : values) {
    // The value at the end of the record's bytes, and with a byte after it.
    for (const std::string& tail : {std::string(), std::string("\xc0", 1)}) {
      // The tail can change the outcome: the value that is one byte short fails alone, but with
      // 0xc0 after it there are 16 bytes and it reads as a UUID ending in c0.
      SCOPED_TRACE(::testing::PrintToString(value + tail));
      const std::string bytes = value + tail;
      easymsgpack::Reader reader(bytes);
      UUID want(UUID::Bytes{9});
      // The direct read sets the expected outcome. For MessagePack nil it is written by hand
      // instead: success, with a nil UUID.
      const base::Result<> direct = value == "\xc0" ? base::Result<>() : want.DecodeMsgpack(reader);
      if (value == "\xc0") want = UUID();
      // A map of one entry (0x81) whose key is the two-letter string "id" (0xa2), followed by the
      // value.
      const std::string record = std::string("\x81\xa2id", 4) + bytes;
      Holder holder{UUID(UUID::Bytes{9})};
      const base::Result<> read = easymsgpack::Unmarshal(record, holder);
      ASSERT_EQ(read.has_value(), direct.has_value());
      if (!read) {
        // "Holder.id: " is 11 characters long. After a failure only this prefix is compared, not
        // the member.
        EXPECT_EQ(read.error().Message().substr(0, 11), "Holder.id: ");
        continue;
      }
      EXPECT_EQ(holder.ID, want);
    }
  }
}

TEST(UUIDMsgpack, RejectsOtherLengthsAndBadText) {
  struct Case {
    std::string name;
    std::string encoded;
    std::string error;
  };
  easymsgpack::Writer twenty;
  twenty.WriteBinary(std::string(20, 'a'));
  easymsgpack::Writer badText;
  badText.WriteString("0123abcd-4567-89ef-0a1b-2c3d4e5f6a7z");
  const Case cases[] = {
      {"20 bytes", twenty.Take(), "data: binary length must be 36 or 16; got 20"},
      {"36 bytes that are no UUID", badText.Take(), "data: invalid UUID format"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    easymsgpack::Reader reader(c.encoded);
    UUID id;
    auto result = id.DecodeMsgpack(reader);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().Message(), c.error);
  }

  // An integer is no byte string at all; just the failure is checked here, not its text.
  easymsgpack::Writer integer;
  integer.WriteInt(7);
  const std::string bytes = integer.Take();
  easymsgpack::Reader reader(bytes);
  UUID id;
  EXPECT_FALSE(id.DecodeMsgpack(reader).has_value());
}

}  // namespace
}  // namespace data
