#include "internal/easymsgpack/text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "internal/easymsgpack/codec.h"

namespace easymsgpack {
namespace {

// Lengths on both sides of the inline limit, and one longer than an arena
// chunk.
const size_t kLengths[] = {0, 1, 6, 7, 8, 9, 15, 16, 255, 70000};

std::string Pattern(size_t length) {
  std::string text(length, '\0');
  for (size_t i = 0; i < length; ++i) text[i] = static_cast<char>('a' + i * 7 % 26);
  if (length > 2) text[length / 2] = '\0';  // texts are bytes, NULs included
  return text;
}

// Every way to make, copy, move and assign a text keeps its bytes; only
// texts of 7 bytes or less lie inside the Text.
TEST(TextTest, KeepsItsBytesThroughCopiesMovesAndAssignments) {
  for (const size_t length : kLengths) {
    SCOPED_TRACE(length);
    const std::string expected = Pattern(length);
    Text text(expected);
    EXPECT_EQ(text.view(), expected);
    EXPECT_EQ(text.size(), length);
    EXPECT_EQ(text.empty(), length == 0);
    EXPECT_EQ(text.IsInline(), length <= Text::kMaxInline);

    Text copy = text;
    EXPECT_EQ(copy.view(), expected);
    if (length > Text::kMaxInline) {
      EXPECT_NE(copy.data(), text.data());  // a heap text is copied
    }

    Text moved = std::move(copy);
    EXPECT_EQ(moved.view(), expected);
    EXPECT_TRUE(copy.empty());  // NOLINT: a moved-from text is empty

    Text assigned("something else entirely, and long");
    assigned = moved;
    EXPECT_EQ(assigned.view(), expected);
    assigned = std::move(moved);
    EXPECT_EQ(assigned.view(), expected);
    Text& self = assigned;
    assigned = self;
    EXPECT_EQ(assigned.view(), expected);
    EXPECT_EQ(text.str(), expected);
  }
}

// Comparison with texts of every kind, both ways round, by their bytes.
// A default string_view has no characters at all: the sanitizer build
// reports a copy from its null pointer.
TEST(TextTest, MadeFromAViewWithoutCharactersIsEmpty) {
  const Text text{std::string_view()};
  EXPECT_TRUE(text.empty());
  EXPECT_TRUE(text.IsInline());
  EXPECT_EQ(text, "");
}

TEST(TextTest, ComparesByBytes) {
  const Text dim("dim");
  const Text long_text(std::string(40, 'z'));
  EXPECT_TRUE(dim == "dim");
  EXPECT_TRUE("dim" == dim);
  EXPECT_TRUE(dim == std::string("dim"));
  EXPECT_TRUE(dim == std::string_view("dim"));
  EXPECT_TRUE(dim == Text("dim"));
  EXPECT_TRUE(dim != "di");
  EXPECT_TRUE(dim != Text(std::string_view("dim\0", 4)) && Text(std::string_view("dim\0", 4)).size() == 4);
  EXPECT_TRUE(long_text == std::string(40, 'z'));
  EXPECT_TRUE(long_text != std::string(41, 'z'));
  EXPECT_TRUE(dim < long_text);
  EXPECT_TRUE(Text("") < dim);
  EXPECT_TRUE(Text("b") > "abc");
}

struct TextInner {
  Text name;
  std::vector<Text> tags;
  static constexpr auto MsgpackFields() {
    return Record<TextInner>("Inner", Field("name", &TextInner::name), Field("tags", &TextInner::tags));
  }
  friend bool operator==(const TextInner&, const TextInner&) = default;
};

struct TextOuter {
  Text title;
  std::shared_ptr<TextInner> inner;  // made in the read's arena
  static constexpr auto MsgpackFields() {
    return Record<TextOuter>("Outer", Field("title", &TextOuter::title), Field("inner", &TextOuter::inner));
  }
};

// The same record with std::string: a Text reads and writes exactly as it.
struct TextInnerStrings {
  std::string name;
  std::vector<std::string> tags;
  static constexpr auto MsgpackFields() {
    return Record<TextInnerStrings>("Inner", Field("name", &TextInnerStrings::name), Field("tags", &TextInnerStrings::tags));
  }
};

// Texts of every length read and write back the bytes that std::string
// fields write, and the long ones read in an arena stay valid in copies
// and moves after every record of the read is gone.
TEST(TextTest, ReadsAndWritesAsStdStringAndOutlivesTheRead) {
  TextInnerStrings strings;
  for (const size_t length : kLengths) strings.tags.push_back(Pattern(length));
  strings.name = Pattern(300);
  const base::Result<std::string> bytes = Marshal(strings);
  ASSERT_TRUE(bytes) << bytes.error().String();

  TextInner inner;
  ASSERT_TRUE(Unmarshal(*bytes, inner));
  EXPECT_EQ(Marshal(inner).value(), *bytes);

  Writer writer;
  writer.WriteMapHeader(2);
  writer.WriteString("title");
  writer.WriteString(Pattern(100));
  writer.WriteString("inner");
  writer.WriteRaw(*bytes);
  TextOuter outer;
  ASSERT_TRUE(Unmarshal(writer.bytes(), outer));
  ASSERT_NE(outer.inner, nullptr);
  std::vector<Text> copies = outer.inner->tags;
  Text moved = std::move(outer.inner->name);
  Text title = outer.title;
  outer = TextOuter();  // the read's last record, and with it the arena, goes
  for (size_t i = 0; i < std::size(kLengths); ++i) EXPECT_EQ(copies[i].view(), Pattern(kLengths[i]));
  EXPECT_EQ(moved.view(), Pattern(300));
  EXPECT_EQ(title.view(), Pattern(100));
}

// A value that is not a text fails with std::string's own message; nil
// reads as the empty text.
TEST(TextTest, FailsAndReadsNilAsStdStringDoes) {
  const std::string values[] = {std::string("\x2a", 1), std::string("\xc0", 1), std::string("\x91\xa1x", 3)};
  for (const std::string& value : values) {
    SCOPED_TRACE(value);
    std::string as_string = "old";
    Text as_text("old");
    const base::Result<> string_read = Unmarshal(value, as_string);
    const base::Result<> text_read = Unmarshal(value, as_text);
    ASSERT_EQ(string_read.has_value(), text_read.has_value());
    if (!string_read) {
      EXPECT_EQ(text_read.error().String(), string_read.error().String());
    } else {
      EXPECT_EQ(as_text.view(), as_string);
    }
  }
}

}  // namespace
}  // namespace easymsgpack
