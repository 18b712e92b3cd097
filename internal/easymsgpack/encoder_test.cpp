/*
 * Checks the exact bytes that an Encoder hands to its Writer, compared as hex text. Most cases go
 * through Encode, which runs a few calls on a new Encoder, flushes it and returns the output. The
 * cases for self-writing records and for failures hold the Writer themselves, because they change
 * a record before Flush or look at what was written before an error. PanicText covers wrongly
 * nested closes, which stop at the close itself and need no Flush.
 */
#include "internal/easymsgpack/encoder.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "internal/easymsgpack/hex_test_util.h"
#include "base/fatal.h"

namespace easymsgpack {
namespace {

using testutil::ToHex;

// The Writer gets its bytes only from Flush, so the result must be read after it. A failed Flush
// fails the test but still returns the partial output.
std::string Encode(const std::function<void(Encoder&)>& build) {
  Writer writer;
  Encoder enc = NewEncoder(writer);
  build(enc);
  base::Result<> flushed = enc.Flush();
  EXPECT_TRUE(flushed) << flushed.error().Message();
  return ToHex(writer.bytes());
}

struct IntCase {
  int64_t value;
  std::string int_form;    // EncodeInt: shortest, unsigned forms for >= 0
  std::string int64_form;  // EncodeInt64: always nine bytes
};

TEST(EncoderTest, IntegerForms) {
  // The values sit on both sides of each change of width: 127 is the last to fit in one byte and
  // 128 needs cc; -32 is the last negative in one byte and -33 needs d0.
  const IntCase cases[] = {
      {0, "00", "d3 00 00 00 00 00 00 00 00"},
      {127, "7f", "d3 00 00 00 00 00 00 00 7f"},
      {128, "cc 80", "d3 00 00 00 00 00 00 00 80"},
      {255, "cc ff", "d3 00 00 00 00 00 00 00 ff"},
      {256, "cd 01 00", "d3 00 00 00 00 00 00 01 00"},
      {65535, "cd ff ff", "d3 00 00 00 00 00 00 ff ff"},
      {65536, "ce 00 01 00 00", "d3 00 00 00 00 00 01 00 00"},
      {4294967295, "ce ff ff ff ff", "d3 00 00 00 00 ff ff ff ff"},
      {4294967296, "cf 00 00 00 01 00 00 00 00", "d3 00 00 00 01 00 00 00 00"},
      {std::numeric_limits<int64_t>::max(), "cf 7f ff ff ff ff ff ff ff", "d3 7f ff ff ff ff ff ff ff"},
      {-1, "ff", "d3 ff ff ff ff ff ff ff ff"},
      {-32, "e0", "d3 ff ff ff ff ff ff ff e0"},
      {-33, "d0 df", "d3 ff ff ff ff ff ff ff df"},
      {-128, "d0 80", "d3 ff ff ff ff ff ff ff 80"},
      {-129, "d1 ff 7f", "d3 ff ff ff ff ff ff ff 7f"},
      {-32768, "d1 80 00", "d3 ff ff ff ff ff ff 80 00"},
      {-32769, "d2 ff ff 7f ff", "d3 ff ff ff ff ff ff 7f ff"},
      {-2147483648, "d2 80 00 00 00", "d3 ff ff ff ff 80 00 00 00"},
      {-2147483649, "d3 ff ff ff ff 7f ff ff ff", "d3 ff ff ff ff 7f ff ff ff"},
      {std::numeric_limits<int64_t>::min(), "d3 80 00 00 00 00 00 00 00", "d3 80 00 00 00 00 00 00 00"},
  };
  for (const IntCase& c : cases) {
    EXPECT_EQ(Encode([&](Encoder& e) { e.EncodeInt(c.value); }), c.int_form) << "EncodeInt(" << c.value << ")";
    EXPECT_EQ(Encode([&](Encoder& e) { e.EncodeInt64(c.value); }), c.int64_form) << "EncodeInt64(" << c.value << ")";
  }
}

TEST(EncoderTest, ScalarForms) {
  EXPECT_EQ(Encode([](Encoder& e) { e.EncodeNil(); }), "c0");
  EXPECT_EQ(Encode([](Encoder& e) { e.EncodeBool(false); }), "c2");
  EXPECT_EQ(Encode([](Encoder& e) { e.EncodeBool(true); }), "c3");
  EXPECT_EQ(Encode([](Encoder& e) { e.EncodeFloat64(1.5); }), "cb 3f f8 00 00 00 00 00 00");
  // A whole number is still a float 64.
  EXPECT_EQ(Encode([](Encoder& e) { e.EncodeFloat64(2); }), "cb 40 00 00 00 00 00 00 00");
  EXPECT_EQ(Encode([](Encoder& e) { e.EncodeString(""); }), "a0");
  EXPECT_EQ(Encode([](Encoder& e) { e.EncodeString("ab"); }), "a2 61 62");
  // 31 bytes is the most that the one-byte string header can hold, so 32 takes d9 with the length
  // byte 20 (hex). Eight characters of hex text are the first three bytes.
  EXPECT_EQ(Encode([](Encoder& e) { e.EncodeString(std::string(32, 'x')); }).substr(0, 8), "d9 20 78");
}

TEST(EncoderTest, ContainerLengthsAreFixedAtClose) {
  // {"a": {"b": 1, "c": [1, 2, 3]}, "d": [], "e": {}}
  EXPECT_EQ(Encode([](Encoder& e) {
              // The outer map receives six items (three keys, a map, an array, a map), so its
              // header is 6 / 2 = 3 pairs, 83. The inner map receives four, giving 82; the numbers
              // 1, 2, 3 count only in their array, 93.
              e.BeginMap();
              e.EncodeString("a");
              e.BeginMap();
              e.EncodeString("b");
              e.EncodeInt(1);
              e.EncodeString("c");
              e.BeginArray();
              e.EncodeInt(1);
              e.EncodeInt(2);
              e.EncodeInt(3);
              e.EndArray();
              e.EndMap();
              e.EncodeString("d");
              e.BeginArray();
              e.EndArray();
              e.EncodeString("e");
              e.BeginMap();
              e.EndMap();
              e.EndMap();
            }),
            "83 a1 61 82 a1 62 01 a1 63 93 01 02 03 a1 64 90 a1 65 80");
  EXPECT_EQ(Encode([](Encoder& e) {
              e.BeginMap();
              e.EndMap();
            }),
            "80");
}

TEST(EncoderTest, LongContainersTakeWiderHeaders) {
  std::string array = Encode([](Encoder& e) {
    e.BeginArray();
    // 15 elements still fit the one-byte header; the 16th forces dc with a two-byte length, 00 10.
    for (int i = 0; i < 16; ++i) e.EncodeNil();
    e.EndArray();
  });
  EXPECT_EQ(array.substr(0, 8), "dc 00 10");
  std::string map = Encode([](Encoder& e) {
    e.BeginMap();
    // Each turn adds two items, so 140000 items become 70000 pairs. That is above 65535, hence df
    // with the four-byte length 00 01 11 70.
    for (int i = 0; i < 70000; ++i) {
      e.EncodeInt(i);
      e.EncodeNil();
    }
    e.EndMap();
  });
  EXPECT_EQ(map.substr(0, 14), "df 00 01 11 70");
}

struct Note {
  std::string text;
  base::Result<> EncodeMsgpack(Writer& writer) const {
    writer.WriteString(text);
    return {};
  }
};

// Fails after it has already written something, to show what is left in the output in that case.
struct Broken {
  base::Result<> EncodeMsgpack(Writer& writer) const {
    writer.WriteNil();  // partial output that Flush must not keep beyond the failure point
    return base::Fail("fixture: Broken.EncodeMsgpack failed");
  }
};

TEST(EncoderTest, InterfaceRecordsAreWrittenAtFlush) {
  Writer writer;
  Encoder enc = NewEncoder(writer);
  Note note{"before"};
  enc.BeginArray();
  enc.EncodeInterface(&note);
  // Null is written as nil straight into the buffer and still counts as an element, hence the
  // header 92. The cast gives the template a record type to deduce, which a bare nullptr would
  // not.
  enc.EncodeInterface(static_cast<const Note*>(nullptr));
  enc.EndArray();
  // Changed after EncodeInterface but before Flush: the output holds "after", since the Encoder
  // kept only the address.
  note.text = "after";
  ASSERT_TRUE(enc.Flush());
  EXPECT_EQ(ToHex(writer.bytes()), "92 a5 61 66 74 65 72 c0");
}

TEST(EncoderTest, AnyWritesGenericForms) {
  const std::vector<int> empty;
  const std::vector<int>* null_list = nullptr;
  std::unique_ptr<std::string> null_text;
  // An empty list and a null pointer to a list must stay distinct: 90 is an array of no elements,
  // c0 is nil.
  EXPECT_EQ(Encode([&](Encoder& e) { e.EncodeAny(empty); }), "90");
  EXPECT_EQ(Encode([&](Encoder& e) { e.EncodeAny(null_list); }), "c0");
  EXPECT_EQ(Encode([&](Encoder& e) { e.EncodeAny(null_text); }), "c0");
  EXPECT_EQ(Encode([&](Encoder& e) { e.EncodeAny(nullptr); }), "c0");
  // A temporary will do here because EncodeAny writes the value at once, unlike EncodeInterface,
  // which needs the record until Flush. 300 is 0x012c, so it takes cd 01 2c.
  EXPECT_EQ(Encode([&](Encoder& e) { e.EncodeAny(std::vector<int>{1, 300}); }), "92 01 cd 01 2c");
}

TEST(EncoderTest, FlushStopsAtTheFirstFailure) {
  Writer writer;
  Encoder enc = NewEncoder(writer);
  Broken broken;
  enc.BeginArray();
  enc.EncodeInt(1);
  enc.EncodeInterface(&broken);
  enc.EncodeInt(2);
  enc.EndArray();
  base::Result<> flushed = enc.Flush();
  ASSERT_FALSE(flushed);
  EXPECT_EQ(flushed.error().Message(), "fixture: Broken.EncodeMsgpack failed");
  // The header says three because the array was closed before Flush. 01 was buffered ahead of the
  // record, c0 is the nil that Broken wrote directly to the Writer before failing, and the 2 after
  // it is not written.
  EXPECT_EQ(ToHex(writer.bytes()), "93 01 c0");

  // The generic writer's failures show at Flush as well.
  Writer any_writer;
  Encoder any = NewEncoder(any_writer);
  any.EncodeInt(7);
  // This failure happens at the call, while writing to the Encoder's own buffer. The buffer is cut
  // back to where the value began, so neither the array header nor Broken's nil reaches the
  // output, only the 07 before them.
  any.EncodeAny(std::vector<Broken>(1));
  any.EncodeInt(8);
  flushed = any.Flush();
  ASSERT_FALSE(flushed);
  EXPECT_EQ(flushed.error().Message(), "index 0: fixture: Broken.EncodeMsgpack failed");
  EXPECT_EQ(ToHex(any_writer.bytes()), "07");
}

// Catches the base::Panic raised by a wrong close and returns its message. The fallback text
// matches no expected message, so a close that goes through fails its case.
std::string PanicText(const std::function<void(Encoder&)>& build) {
  Writer writer;
  Encoder enc = NewEncoder(writer);
  try {
    build(enc);
  } catch (const base::Panic& panic) {
    return panic.message();
  }
  return "no panic";
}

TEST(EncoderTest, UnbalancedClosesStopTheProgram) {
  struct Case {
    const char* name;
    std::function<void(Encoder&)> build;
    const char* message;
  };
  // With nothing open, End stops before it looks at the kind, so EndArray gives the same BeginMap
  // message as EndMap.
  const Case cases[] = {
      {"EndMap at depth 0", [](Encoder& e) { e.EndMap(); },
       "msgpack: e.indent must be more than 0; forgot to call BeginMap?"},
      {"EndArray at depth 0", [](Encoder& e) { e.EndArray(); },
       "msgpack: e.indent must be more than 0; forgot to call BeginMap?"},
      {"one EndMap too many",
       [](Encoder& e) {
         e.BeginMap();
         e.EndMap();
         e.EndMap();
       },
       "msgpack: e.indent must be more than 0; forgot to call BeginMap?"},
      {"EndMap closing an array",
       [](Encoder& e) {
         // With a container open, the message names the kind being closed, not the one that is
         // open.
         e.BeginArray();
         e.EndMap();
       },
       "msgpack: invalid indent: forgot to call BeginMap?"},
      {"EndArray closing a map",
       [](Encoder& e) {
         // The inner map is already closed when EndArray runs, so the mismatch is with the outer
         // map: the check concerns the innermost container still open.
         e.BeginMap();
         e.EncodeString("k");
         e.BeginMap();
         e.EndMap();
         e.EndArray();
       },
       "msgpack: invalid indent: forgot to call BeginArray?"},
  };
  for (const Case& c : cases) EXPECT_EQ(PanicText(c.build), c.message) << c.name;
}

}  // namespace
}  // namespace easymsgpack
