// Cross-check with an independent implementation (python3-msgpack): the
// files in testdata/ come from testdata/crosscheck.py, which also checks,
// where that Python is installed, that the committed files still match it
// (the "easymsgpack_crosscheck" test).
//
//   python_values.msgpack   packed by python3-msgpack; our readers must read it
//   encoder_values.msgpack  written by our Encoder; this test checks that it
//                           still writes exactly these bytes, crosscheck.py
//                           that python3-msgpack reads the expected values
//
// EASYMSGPACK_WRITE_FIXTURES=1 makes this test write encoder_values.msgpack
// afresh instead of comparing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/testing.h"
#include "internal/easymsgpack/codec.h"
#include "internal/easymsgpack/decoder.h"
#include "internal/easymsgpack/encoder.h"
#include "internal/easymsgpack/fixture_records.h"
#include "base/format.h"

namespace easymsgpack {
namespace {


// One character each of 1, 2, 3 and 4 bytes in UTF-8, 10 bytes in all, so a length header that
// counted characters would hold 4 and not match.
const char kUtf8Sample[] = "h\xc3\xa9\xe6\x97\xa5\xf0\x9f\x98\x80";

// The path is relative, and std::ofstream in the write mode below resolves it against the working
// directory.
std::string TestdataPath(const std::string& name) { return "testdata/" + name; }

// The elements run 0, 1, ... modulo - 1 and start again. With modulo 128 they stay within 0..127,
// so the cast to int8_t loses nothing; a larger modulo would change values.
Value CountingArray(int n, int modulo) {
  Value::Array array;
  for (int i = 0; i < n; ++i) array.emplace_back(static_cast<int8_t>(i % modulo));
  return array;
}

// What python_values.msgpack holds, with the width that python3-msgpack
// gives each number.
std::vector<std::pair<std::string, Value>> PythonValues() {
  // The order is that of the file, because the test walks both lists by index. The type written
  // before each brace picks the Value's number type, so 127 is an int8_t and 128 a uint8_t. The
  // names matter too: the prefixes "int" and "uint" send an entry through the integer reads.
  std::vector<std::pair<std::string, Value>> values = {
      {"int 0", int8_t{0}},
      {"int 1", int8_t{1}},
      {"int 127", int8_t{127}},
      {"int 128", uint8_t{128}},
      {"int 255", uint8_t{255}},
      {"int 256", uint16_t{256}},
      {"int 65535", uint16_t{65535}},
      {"int 65536", uint32_t{65536}},
      {"int 4294967295", uint32_t{4294967295}},
      {"int 4294967296", uint64_t{4294967296}},
      {"int 9223372036854775807", uint64_t{9223372036854775807}},
      {"int 18446744073709551615", uint64_t{18446744073709551615u}},
      {"int -1", int8_t{-1}},
      {"int -32", int8_t{-32}},
      {"int -33", int8_t{-33}},
      {"int -128", int8_t{-128}},
      {"int -129", int16_t{-129}},
      {"int -32768", int16_t{-32768}},
      {"int -32769", int32_t{-32769}},
      {"int -2147483648", int32_t{-2147483647 - 1}},
      {"int -2147483649", int64_t{-2147483649}},
      {"int -9223372036854775808", int64_t{-9223372036854775807 - 1}},
      {"int8 form 5", int8_t{5}},
      {"int64 form 7", int64_t{7}},
      {"uint16 form 1", uint16_t{1}},
      {"uint64 form 2", uint64_t{2}},
      {"uint8 form 0", uint8_t{0}},
      {"int16 form -3", int16_t{-3}},
      {"int32 form 2147483647", int32_t{2147483647}},
      {"uint32 form 2147483648", uint32_t{2147483648u}},
      {"int64 form -2147483649", int64_t{-2147483649}},
      {"uint64 form 9223372036854775813", uint64_t{9223372036854775813u}},
      {"float64 0.0", 0.0},
      {"float64 1.5", 1.5},
      {"float64 -2.25", -2.25},
      {"float64 1e+300", 1e300},
      {"float32 1.5", 1.5f},
      {"nil", Value()},
      {"true", true},
      {"false", false},
  };
  // The lengths lie on both sides of each change of header: up to 31 bytes the length sits in the
  // type byte, up to 255 it takes one byte, up to 65535 two, and from 65536 on four.
  for (int n : {0, 31, 32, 255, 256, 65536}) {
    values.emplace_back(base::Sprintf("str %d", n), std::string(static_cast<size_t>(n), 'a'));
  }
  values.emplace_back("str utf-8", std::string(kUtf8Sample));
  // Byte strings have no form with the length in the type byte, so 0 and 255 share the one-byte
  // length, 256 needs two bytes and 65536 four.
  for (int n : {0, 255, 256, 65536}) {
    Bytes bytes;
    for (int i = 0; i < n; ++i) bytes.push_back(static_cast<uint8_t>(i % 256));
    values.emplace_back(base::Sprintf("bin %d", n), bytes);
  }
  // Arrays, and maps below, hold up to 15 entries in the type byte; 16 is the first count with a
  // separate two-byte length, and 65536 the first with four bytes.
  for (int n : {0, 15, 16, 65536}) values.emplace_back(base::Sprintf("array %d", n), CountingArray(n, 128));
  for (int n : {0, 15, 16}) {
    Value::Map map;
    for (int i = 0; i < n; ++i) map.emplace_back(base::Sprintf("k%d", i), static_cast<int8_t>(i));
    values.emplace_back(base::Sprintf("map %d", n), map);
  }
  // Puts a nil and an empty array inside other containers, where a reader that miscounts elements
  // would lose its place.
  values.emplace_back(
      "nested", Value::Map{{"a", Value::Map{{"b", Value::Array{int8_t{1}, Value::Map{{"c", Value()}}}}, {"d", -1.5}}},
                           {"e", Value::Array{}}});
  return values;
}

// Reads the file twice: first as one Value tree that is compared entry by entry, then as a stream
// through the Decoder. The file is an array of [name, value] pairs.
TEST(CrosscheckTest, ReadsWhatPythonWrote) {
  const std::string bytes = base::ReadTestFile(TestdataPath("python_values.msgpack"));
  Value file;
  base::Result<> read = Unmarshal(bytes, file);
  ASSERT_TRUE(read) << read.error().Message();
  const Value::Array* entries = file.Get<Value::Array>();
  ASSERT_NE(entries, nullptr);
  const auto expected = PythonValues();
  // The sizes must agree before the loop, which indexes entries by the positions of expected.
  ASSERT_EQ(entries->size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const Value::Array* entry = (*entries)[i].Get<Value::Array>();
    ASSERT_TRUE(entry != nullptr && entry->size() == 2) << i;
    EXPECT_EQ((*entry)[0], Value(expected[i].first)) << i;
    // A mismatch prints just the entry's name, since the values themselves run to 65536 elements.
    EXPECT_TRUE((*entry)[1] == expected[i].second) << expected[i].first;
  }

  // The Decoder reads the same numbers and texts, whatever their form; both
  // of its integer reads and the generic reader of an int64_t take every
  // width, a uint 64 above the int64 range wrapping to a negative value.
  Reader reader(bytes);
  // The Decoder advances this reader, so reader.offset() below tells where the next value starts.
  Decoder dec(reader);
  ASSERT_EQ(dec.DecodeArrayLen(), static_cast<int>(expected.size()));
  // Each pass has to consume exactly one pair, whichever branch it takes; otherwise the next
  // DecodeArrayLen would start in the middle of a value.
  for (const auto& [name, value] : expected) {
    ASSERT_EQ(dec.DecodeArrayLen(), 2);
    ASSERT_EQ(dec.DecodeString(), name);
    // Both prefixes are needed, as "uint16 form 1" does not start with "int".
    if (name.starts_with("int") || name.starts_with("uint")) {
      const int64_t want = InterfaceToInt(value).first;
      if (name == "uint64 form 9223372036854775813") {
        // 9223372036854775813 is 2^63 + 5, which wraps to the lowest int64 plus 5. Writing the
        // number out checks InterfaceToInt itself, which supplies want for the reads below.
        EXPECT_EQ(want, -9223372036854775807 - 1 + 5);
      }
      if (name == "int 18446744073709551615") {
        EXPECT_EQ(want, -1);
      }
      // Taken before DecodeInt64 moves on, so that the two further readers can start at the same
      // value again.
      const size_t at = reader.offset();
      EXPECT_EQ(dec.DecodeInt64(), want) << name;
      Reader again(std::string_view(bytes).substr(at));
      Decoder second(again);
      EXPECT_EQ(second.DecodeInt(), want) << name;
      // Starts at 1 rather than 0, so that a read which succeeds without storing anything fails
      // for the entries holding 0.
      int64_t generic = 1;
      Reader third(std::string_view(bytes).substr(at));
      ASSERT_TRUE(ReadAny(third, generic)) << name;
      EXPECT_EQ(generic, want) << name;
    } else if (const float* single = value.Get<float>()) {
      // The float is widened to double for the comparison, which is exact.
      EXPECT_EQ(dec.DecodeFloat64(), *single) << name;
    } else if (const double* number = value.Get<double>()) {
      EXPECT_EQ(dec.DecodeFloat64(), *number) << name;
    } else if (const std::string* text = value.Get<std::string>()) {
      EXPECT_EQ(dec.DecodeString(), *text) << name;
    } else {
      // Nil, booleans, byte strings, arrays and maps are passed over here; the tree comparison
      // above has already checked their contents.
      dec.Skip();
    }
  }
  // Nothing in the loop looks at the outcome of Skip, so an error it recorded shows up here.
  EXPECT_FALSE(dec.Error());
}

// The values of encoder_values.msgpack, in the order of crosscheck.py's
// encoder_expected().
void EncodeCases(Encoder& enc) {
  // Writes one [name, value] pair. The encode callback must write exactly one value, or the pair
  // no longer has two elements.
  auto entry = [&enc](const std::string& name, const auto& encode) {
    enc.BeginArray();
    enc.EncodeString(name);
    encode();
    enc.EndArray();
  };
  // Values on both sides of the width limits, such as 127 and 128 or -32 and -33. The lowest int64
  // is written as a difference because 9223372036854775808 alone does not fit a signed 64-bit
  // literal.
  const int64_t ints[] = {0,      127,    128,         255,         256,         65535,      65536,
                          4294967295,     4294967296,  9223372036854775807,     -1,         -32,
                          -33,    -128,   -129,        -32768,      -32769,      -2147483648, -2147483649,
                          -9223372036854775807 - 1};
  enc.BeginArray();
  for (int64_t n : ints) {
    entry(base::Sprintf("EncodeInt %d", n), [&] { enc.EncodeInt(n); });
    entry(base::Sprintf("EncodeInt64 %d", n), [&] { enc.EncodeInt64(n); });
  }
  const std::pair<const char*, double> floats[] = {{"0.0", 0.0}, {"1.5", 1.5}, {"-2.25", -2.25}, {"1e+300", 1e300}};
  for (const auto& [name, f] : floats) {
    entry(std::string("EncodeFloat64 ") + name, [&] { enc.EncodeFloat64(f); });
  }
  entry("EncodeNil", [&] { enc.EncodeNil(); });
  entry("EncodeBool true", [&] { enc.EncodeBool(true); });
  entry("EncodeBool false", [&] { enc.EncodeBool(false); });
  for (int n : {0, 31, 32, 255, 256, 65536}) {
    entry(base::Sprintf("EncodeString %d", n), [&] { enc.EncodeString(std::string(static_cast<size_t>(n), 'b')); });
  }
  entry("EncodeString utf-8", [&] { enc.EncodeString(kUtf8Sample); });
  // Writes {"a": {"b": 1, "c": [1, 2, 3]}, "d": [], "e": {}}: keys and values alternate, and each
  // Begin is closed by its own End, also for the empty containers.
  entry("nested map", [&] {
    enc.BeginMap();
    enc.EncodeString("a");
    enc.BeginMap();
    enc.EncodeString("b");
    enc.EncodeInt(1);
    enc.EncodeString("c");
    enc.BeginArray();
    for (int i = 1; i <= 3; ++i) enc.EncodeInt(i);
    enc.EndArray();
    enc.EndMap();
    enc.EncodeString("d");
    enc.BeginArray();
    enc.EndArray();
    enc.EncodeString("e");
    enc.BeginMap();
    enc.EndMap();
    enc.EndMap();
  });
  // Sixteen elements, like the sixteen map entries below, are one more than the type byte can
  // count.
  entry("array 16", [&] {
    enc.BeginArray();
    for (int i = 0; i < 16; ++i) enc.EncodeInt(i);
    enc.EndArray();
  });
  entry("map 16", [&] {
    enc.BeginMap();
    for (int i = 0; i < 16; ++i) {
      enc.EncodeString(base::Sprintf("k%d", i));
      enc.EncodeInt(i);
    }
    enc.EndMap();
  });
  entry("EncodeAny list", [&] { enc.EncodeAny(std::vector<int>{1, 300, -70000}); });
  // std::map iterates in key order, "bgm" before "se", so the bytes are the same on every run.
  entry("EncodeAny dictionary", [&] { enc.EncodeAny(std::map<std::string, int>{{"bgm", 80}, {"se", 100}}); });
  entry("EncodeAny record", [&] { enc.EncodeAny(fixture::Sprite{"sky", -2}); });
  entry("EncodeAny bytes", [&] { enc.EncodeAny(Bytes{0, 1, 255}); });
  // The list crosses the signed and unsigned 32-bit limits: 3000000000 fits uint32_t but not
  // int32_t, and 4294967296 fits neither.
  entry("EncodeAny int64 list", [&] {
    enc.EncodeAny(std::vector<int64_t>{0, 127, 128, 2147483647, 2147483648, 3000000000, 4294967296,
                                       9223372036854775807, -33, -2147483648, -2147483649,
                                       -9223372036854775807 - 1});
  });
  enc.EndArray();
}

TEST(CrosscheckTest, EncoderWritesTheCommittedBytes) {
  Writer writer;
  Encoder enc(writer);
  EncodeCases(enc);
  // Has to succeed before writer.bytes() is compared or written out.
  ASSERT_TRUE(enc.Flush());
  const std::string path = TestdataPath("encoder_values.msgpack");
  // Only the variable's presence counts, so setting it to 0 also rewrites the file.
  if (std::getenv("EASYMSGPACK_WRITE_FIXTURES") != nullptr) {
    std::ofstream(path, std::ios::binary) << writer.bytes();
    // GTEST_SKIP leaves the test here, so a writing run is reported as skipped and not as a passed
    // comparison.
    GTEST_SKIP() << "wrote " << path;
  }
  const std::string committed = base::ReadTestFile(path);
  // Compared apart from the contents so that a failure shows both sizes; the check below prints no
  // bytes.
  EXPECT_EQ(writer.bytes().size(), committed.size());
  EXPECT_TRUE(writer.bytes() == committed) << "our Encoder no longer writes " << path;
}

}  // namespace
}  // namespace easymsgpack
