/*
 * Checks the parser against a small scripted game: a few variables, items and texts, and one table
 * "enemies". The fixture builds this state afresh for each test, and Parse runs a text through a
 * new parser for interpreter 77. The tests cover plain expansion, malformed and refused escapes,
 * texts that refer to themselves, colour positions, invalid UTF-8, and table cells that stop the
 * program. Some tests change items or texts first, and the next parse sees the change.
 */
#include "internal/messagesyntax/messagesyntax.h"

#include <gtest/gtest.h>

#include "base/fatal.h"
#include "internal/data/project.h"
#include "internal/data/table.h"
#include "internal/data/texts.h"
#include "internal/easymsgpack/reader.h"
#include "internal/easymsgpack/writer.h"
#include "internal/lang/lang.h"
#include "internal/world/scripted_test_util.h"

namespace messagesyntax {
namespace {

// Ids that differ only in their last byte, so `n` must lie in 0 to 255 to stay distinct.
data::UUID Id(int n) {
  data::UUID::Bytes bytes{};
  bytes[15] = static_cast<uint8_t>(n);
  return data::UUID(bytes);
}

class MessageSyntaxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lang::Set(languagetag::Language::MustParse("en"));
    // The numbers are chosen to chain: variable 4 names record 2, variable 5 names item 3, and
    // variable 1 (7) names neither an item nor a record that exists.
    values.Variables = {{12, -40}, {1, 7}, {4, 2}, {5, 3}};
    // Keyed by interpreter and index, so a parser that asks for an interpreter other than 77 does
    // not find these.
    values.Args = {{{77, 2}, 11}};
    values.Locals = {{{77, 1}, 2}};
    values.ItemNames = {{3, Id(3)}};
    values.ArgTexts = {{{77, 0}, Id(10)}, {{77, 1}, Id(11)}};
    SetTexts({{Id(3), "Sword"},
              {Id(10), "x\\v[12]"},
              {Id(11), "\\as[1]"},  // refers to itself
              {Id(20), "Slime"},
              {Id(30), "item \\v[12]"}});
    auto table = std::make_shared<data::Table>();
    table->Name = "enemies";
    // The columns "bad", "odd" and "wrong" exist for BadTableCellsStop: their cells or types do
    // not fit. "self" holds an escape that reads the same cell again.
    table->Schema = {{"title", "string"}, {"hp", "int"}, {"name", "uuid"}, {"self", "string"},
                     {"bad", "int"}, {"odd", "date"}, {"wrong", "uuid"}};
    table->Records.push_back({{"id", int8_t{1}}, {"title", std::string("\\v[1] HP")}, {"hp", 12.9},
                              {"name", Id(20).String()}, {"self", std::string("\\t[enemies:1:self]")},
                              {"bad", std::string("x")}, {"odd", int8_t{0}}, {"wrong", std::string("nope")}});
    table->Records.push_back({{"id", int8_t{2}}, {"title", std::string("Bat")}});
    game.Tables.push_back(table);
  }

  // Replaces all texts of the game, not just the ones given. They are written as a MessagePack map
  // from id to {"data": {"en": text}} and read back through the real decoder. A failed ASSERT
  // leaves only this helper, not the calling test.
  void SetTexts(const std::vector<std::pair<data::UUID, std::string>>& texts) {
    easymsgpack::Writer writer;
    writer.WriteMapHeader(texts.size());
    for (const auto& [id, text] : texts) {
      ASSERT_TRUE(id.EncodeMsgpack(writer));
      writer.WriteMapHeader(1);
      writer.WriteString("data");
      writer.WriteMapHeader(1);
      writer.WriteString("en");
      writer.WriteString(text);
    }
    game.Texts = std::make_shared<data::Texts>();
    easymsgpack::Reader reader(writer.bytes());
    ASSERT_TRUE(game.Texts->DecodeMsgpack(reader));
  }

  Parsed Parse(std::string_view text) { return NewParser(values, values, game, 77).ParseMessageSyntax(text); }

  world::testutil::ScriptedGame values;
  data::Game game;
};

// The entry that each parse puts first, even for an empty text.
const ColorPosition DefaultAtStart{0, {}, true};

TEST_F(MessageSyntaxTest, Escapes) {
  const std::pair<std::string, std::string> cases[] = {
      {"Gold: \\v[12]", "Gold: -40"},
      {"\\V[12]", "-40"},
      {"\\av[2]/\\AV[2]", "11/11"},
      {"\\lv[1]", "2"},
      {"\\v[+12]", "-40"},
      {"\\v[99]", "0"},
      {"\\as[0]", "x-40"},  // expanded
      {"\\i[3:name]", "Sword"},
      {"\\i[v[5]:name]", "Sword"},
      {"\\I[lv[1]:name] \\i[x:3:name]", "item \\v[12] Sword"},
      {"\\t[enemies:1:title]", "7 HP"},  // expanded
      {"\\t[enemies:v[4]:title]", "Bat"},
      {"\\t[enemies:1:hp]", "12"},
      {"\\t[enemies:1:name]", "Slime"},
      {"\\t[enemies:1:title:extra]", "7 HP"},
      {"", ""},
      {"a\\.b\\|c\\^\\\\", "a\\.b\\|c\\^\\\\"},
      {"\\v[3", "\\v[3"},
      {"end \\t[a:b", "end \\t[a:b"},
      {"\\", "\\"},
      {"\\v", "\\v"},
      {"no escape \\abc def", "no escape \\abc def"},
      {"\\ab\\v[12]", "\\ab-40"},
  };
  // Item 2 is what "\I[lv[1]:name]" reaches, as local variable 1 holds 2. Its name contains an
  // escape, which must stay unexpanded.
  values.ItemNames[2] = Id(30);
  for (const auto& [text, want] : cases) {
    const Parsed parsed = Parse(text);
    EXPECT_EQ(parsed.Text, want) << text;
    EXPECT_EQ(parsed.Colors, std::vector<ColorPosition>{DefaultAtStart}) << text;
  }
  // Without this check the loop below would pass on an empty list.
  EXPECT_FALSE(values.InterpretersAskedFor.empty());
  for (int64_t id : values.InterpretersAskedFor) EXPECT_EQ(id, 77);
}

TEST_F(MessageSyntaxTest, MalformedEscapesShowAsErrors) {
  // The long number does not fit into 64 bits. In "\v[\v[3]]" the inner escape is not expanded
  // first: the bracket count makes the whole a single escape, whose argument is no number.
  for (const char* text : {"\\c[#ggg]", "\\c[red]", "\\c[1]", "\\c[#12345]", "\\c[]", "\\q[1]", "\\v[x]",
                           "\\v[1.5]", "\\v[99999999999999999999]", "\\v[]", "\\i[3]", "\\i[q[1]:name]",
                           "\\t[enemies:1]", "\\t[a:b[1]:c]", "\\as[z]", "\\v[\\v[3]]", "\\v[-]"}) {
    EXPECT_EQ(Parse(text).Text, std::string("(error:") + text + ")") << text;
  }
  // Around other text, each escape alone.
  EXPECT_EQ(Parse("a\\z[1]b\\v[12]").Text, "a(error:\\z[1])b-40");
}

TEST_F(MessageSyntaxTest, ValuesTheGameRefusesShowAsErrors) {
  // Ids beyond the game's tables: the roles answer with an error.
  for (const char* text : {"\\v[1048576]", "\\av[1048576]", "\\lv[1048576]", "\\as[1048576]",
                           "\\i[v[1048576]:name]", "\\t[enemies:lv[1048576]:title]"}) {
    EXPECT_EQ(Parse(text).Text, std::string("(error:") + text + ")") << text;
  }
  // The highest number still accepted; the variable is unset and so reads 0.
  EXPECT_EQ(Parse("\\v[1048575]").Text, "0");
  // A variable (of a saved game) naming an item or a record the game does
  // not have, and a table it does not have.
  for (const char* text : {"\\i[v[1]:name]", "\\t[enemies:v[1]:title]", "\\t[monsters:1:title]"}) {
    // Variable 1 holds 7, so the first two escapes are well formed and fail only when the item or
    // record is looked up.
    EXPECT_EQ(Parse(text).Text, std::string("(error:") + text + ")") << text;
  }
}

TEST_F(MessageSyntaxTest, NegativeVariableNumbersReadZero) {
  EXPECT_EQ(Parse("\\v[-1] \\av[-3] \\lv[-9] [\\as[-1]]").Text, "0 0 0 []");
}

TEST_F(MessageSyntaxTest, SelfReferenceEndsAtLevelFive) {
  // Levels 0 to 4 each bring in the same text again; at level 5 the escape becomes an error. That
  // single error is handed back up unchanged, so it appears once and not nested five times.
  EXPECT_EQ(Parse("\\as[1]").Text, "(error:\\as[1])");
  // Only the outermost text has the angle brackets, so they too appear once.
  EXPECT_EQ(Parse("<\\t[enemies:1:self]>").Text, "<(error:\\t[enemies:1:self])>");
}

TEST_F(MessageSyntaxTest, Colors) {
  Parsed parsed = Parse("Hello\\c[#f00] world\\c[0]!");
  EXPECT_EQ(parsed.Text, "Hello world!");
  EXPECT_EQ(parsed.Colors, (std::vector<ColorPosition>{DefaultAtStart, {5, {255, 0, 0, 255}, false}, {11, {}, true}}));

  // Index 1, because the default colour at the start takes index 0.
  EXPECT_EQ(Parse("\\c[#FF8000]").Colors[1].Color, (Color{255, 128, 0, 255}));
  // Each short digit counts twice: 0, f, 8 give 0, 255 and 8 * 16 + 8 = 136.
  EXPECT_EQ(Parse("\\C[#0f8]").Colors[1].Color, (Color{0, 255, 136, 255}));

  // Positions count characters, not bytes; colours from nested texts count too.
  SetTexts({{Id(10), "\xe6\x97\xa5\\c[#000001]"}});
  parsed = Parse("h\xc3\xa9llo\\c[0]\\as[0]!");
  EXPECT_EQ(parsed.Text, "h\xc3\xa9llo\xe6\x97\xa5!");
  // The first five characters take six bytes and the next one three, so byte offsets would have
  // given 6 and 9 here.
  EXPECT_EQ(parsed.Colors, (std::vector<ColorPosition>{DefaultAtStart, {5, {}, true}, {6, {0, 0, 1, 255}, false}}));
}

TEST_F(MessageSyntaxTest, InvalidUtf8AndStrayMarkerBytes) {
  // A byte 255 of the text never reads as a colour: it becomes U+FFFD.
  Parsed parsed = Parse(std::string("\xff\x00\x10\x20\x30" "a\\c[0]", 11));
  // The lengths are given because the zero byte would otherwise end the literal. The first byte
  // grows to three, so 3 + 4 + 1 = 8 bytes remain.
  EXPECT_EQ(parsed.Text, std::string("\xef\xbf\xbd\x00\x10\x20\x30" "a", 8));
  EXPECT_EQ(parsed.Colors, (std::vector<ColorPosition>{DefaultAtStart, {6, {}, true}}));
  // Bytes outside valid sequences become U+FFFD, one character each.
  parsed = Parse("\xc3(\xe6\x97\\c[0]\xed\xa0\x80\\c[0]");
  EXPECT_EQ(parsed.Text, "\xef\xbf\xbd(\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd");
  // The first four characters are the lone c3, the bracket, and e6 and 97, which lack a third
  // byte. The surrogate ed a0 80 then counts as three, which gives 7.
  EXPECT_EQ(parsed.Colors, (std::vector<ColorPosition>{DefaultAtStart, {4, {}, true}, {7, {}, true}}));
  // A marker between the bytes of one character does not join them.
  parsed = Parse("\xe6\\c[0]\x97\xa5");
  EXPECT_EQ(parsed.Text, "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd");
  EXPECT_EQ(parsed.Colors, (std::vector<ColorPosition>{DefaultAtStart, {1, {}, true}}));
  // Also in texts that escapes bring in.
  SetTexts({{Id(3), "\xff\x01"}});
  // If the bytes ff 01 of the name went through unrepaired, they would read as a change to the
  // default colour.
  EXPECT_EQ(Parse("\\i[3:name]").Text, "\xef\xbf\xbd\x01");
}

TEST_F(MessageSyntaxTest, BadTableCellsStop) {
  const std::pair<std::string, std::string> cases[] = {
      {"\\t[enemies:1:bad]", "TableValueString: v isn't an integer enemies:1:bad"},
      {"\\t[enemies:1:wrong]", "TableValueString: invalid UUID nope enemies:1:wrong"},
      {"\\t[enemies:1:odd]", "TableValueString: invalid valueType \"date\" enemies:1:odd"},
      {"\\t[enemies:1:hp2]", "TableValueString: invalid valueType \"\" enemies:1:hp2"},
  };
  for (const auto& [text, message] : cases) {
    // Fatalf reaches the test as a thrown base::Panic, so the message can be compared; "hp2" is a
    // column the table lacks.
    try {
      (void)Parse(text);
      ADD_FAILURE() << "no stop for " << text;
    } catch (const base::Panic& panic) {
      EXPECT_EQ(panic.message(), message);
    }
  }
}

}  // namespace
}  // namespace messagesyntax
