#include "internal/data/command_args_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/easymsgpack/codec.h"
#include "internal/easymsgpack/value.h"

namespace data {
namespace {


std::string Hex(std::string_view digits) {
  std::string bytes;
  for (size_t i = 0; i + 1 < digits.size(); i += 2) {
    bytes.push_back(static_cast<char>(std::stoi(std::string(digits.substr(i, 2)), nullptr, 16)));
  }
  return bytes;
}

std::string Nested(int levels) { return std::string(static_cast<size_t>(levels), '\x91') + '\xc0'; }

// The bytes that parsing into a Value and writing it back gives, or the
// parse's failure; `depth` levels are entered first.
struct Outcome {
  std::string bytes;
  std::string error;
  size_t end = 0;
};

easymsgpack::Reader Entered(const std::string& input, int depth) {
  easymsgpack::Reader reader(input);
  for (int i = 0; i < depth; ++i) EXPECT_TRUE(reader.Enter());
  return reader;
}

Outcome ThroughValue(const std::string& input, int depth) {
  easymsgpack::Reader reader = Entered(input, depth);
  easymsgpack::Value value;
  if (base::Result<> read = easymsgpack::ReadValue(reader, value); !read) return {"", read.error().Message(), 0};
  return {*easymsgpack::Marshal(value), "", reader.offset()};
}

Outcome ThroughBytes(const std::string& input, int depth, bool& viewed) {
  easymsgpack::Reader reader = Entered(input, depth);
  CommandArgsBytes args;
  if (base::Result<> read = args.Read(reader); !read) return {"", read.error().Message(), 0};
  viewed = args.bytes().data() >= input.data() && args.bytes().data() < input.data() + input.size();
  return {std::string(args.bytes()), "", reader.offset()};
}

TEST(CommandArgsBytesTest, GivesTheBytesAndFailuresOfTheWrittenBackValue) {
  struct Case {
    std::string name;
    std::string input;
    int depth = 0;
    bool from_input = false;  // the shortest forms: no copy is made
  };
  const std::vector<Case> cases = {
      {"shortest forms", Hex("84a178cd0100a17992d0807fa17ac4020102a3616263cb3ff0000000000000"), 0, true},
      {"negative and typed integers", Hex("94e0d1fffed3ffffffffffffffffcf0000000000000001"), 0, true},
      {"float 32 that keeps its bits", Hex("92ca3f800000cac0000000"), 0, true},
      {"trailing bytes are not read", Hex("81a161c3c0c0"), 0, true},
      {"nil", Hex("c0"), 0, true},
      {"map 16 of one entry", Hex("de0001a161c2"), 0, false},
      {"array 32 of two elements", Hex("dd000000020102"), 0, false},
      {"str 8 of a short text", Hex("81a174d90378797a"), 0, false},
      {"str 16 of a short key", Hex("81da000161c0"), 0, false},
      {"binary key", Hex("81c40161c0"), 0, false},
      {"bin 16 of a short value", Hex("c5000101"), 0, false},
      {"int 8 that a fixint holds", Hex("92d005d0e0"), 0, false},
      {"float 32 signalling NaN", Hex("ca7fa00000"), 0, false},
      {"integer key", Hex("8101c0"), 0, false},
      {"extension", Hex("82a161c0a162d40102"), 0, false},
      {"reserved code", Hex("91c1"), 0, false},
      {"truncated text", Hex("81a161a36162"), 0, false},
      {"truncated integer", Hex("cd01"), 0, false},
      {"map longer than its bytes", Hex("8fa161"), 0, false},
      {"empty input", "", 0, false},
      {"nested to the limit", Nested(easymsgpack::Reader::kMaxDepth), 0, true},
      {"nested beyond the limit", Nested(easymsgpack::Reader::kMaxDepth + 1), 0, false},
      {"nested beyond the limit from the reader's depth", Nested(3), easymsgpack::Reader::kMaxDepth - 2, false},
  };
  for (const Case& c : cases) {
    const Outcome want = ThroughValue(c.input, c.depth);
    bool viewed = false;
    const Outcome got = ThroughBytes(c.input, c.depth, viewed);
    EXPECT_EQ(got.error, want.error) << c.name;
    EXPECT_EQ(got.bytes, want.bytes) << c.name;
    EXPECT_EQ(got.end, want.end) << c.name;
    if (want.error.empty()) {
      EXPECT_EQ(viewed, c.from_input) << c.name;
    }
  }
}

}  // namespace
}  // namespace data
