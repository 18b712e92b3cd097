/*
 * Checks the metadata decoder from outside, through UnmarshalJSON alone. One table pairs valid
 * inputs with the record they must give. The other tests feed it faulty input and look at the
 * message: its kind at the front, the excerpt at the end and the escaping of damaged bytes.
 */
#include "internal/load/json.h"

#include <gtest/gtest.h>

#include "internal/data/project.h"

namespace load {
namespace {

// The rows cover letter case in keys, repeated keys with 2.0 as a whole number, nested unknown
// values and null at both levels.
TEST(Json, TileSetMetadata) {
  struct Case {
    std::string json;
    std::vector<data::PassageType> passages;
    bool autoTile;
  } cases[] = {
      {R"({"passageTypes": [0, 1, 2], "isAutoTile": true})",
       {data::PassageTypePassable, data::PassageTypeOver, data::PassageTypeBlock}, true},
      {R"({"PASSAGETYPES": [2], "isautotile": false})", {data::PassageTypeBlock}, false},
      {R"({"isAutoTile": true, "isAutoTile": false, "passageTypes": [1], "passageTypes": [2.0]})",
       {data::PassageTypeBlock}, false},
      {R"({"other": {"deep": [1, {"x": [true]}]}, "passageTypes": [1], "more": [[]]})", {data::PassageTypeOver}, false},
      {R"({"passageTypes": null, "isAutoTile": null})", {}, false},
      {"null", {}, false},
  };
  for (const auto& c : cases) {
    data::AssetMetadata metadata;
    auto parsed = UnmarshalJSON(c.json, &metadata);
    // ASSERT ends the test here, since the checks below mean nothing after a failed parse.
    ASSERT_TRUE(parsed.has_value()) << c.json << ": " << parsed.error().Message();
    EXPECT_EQ(metadata.PassageTypes, c.passages) << c.json;
    EXPECT_EQ(metadata.IsAutoTile, c.autoTile) << c.json;
  }
}

TEST(Json, FaultsQuoteTheInputAroundThem) {
  // The fault at byte 10 quotes bytes 0 to 49.
  std::string json = R"({"a": [1, x, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18]})";
  data::AssetMetadata metadata;
  auto parsed = UnmarshalJSON(json, &metadata);
  ASSERT_FALSE(parsed.has_value());
  const std::string& text = parsed.error().Message();
  EXPECT_EQ(text.rfind("data: JSON syntax error: ", 0), 0u) << text;
  // The start, 10 - 20, is clipped to 0 and the end is 10 + 40 = 50, hence the first 50 bytes.
  EXPECT_TRUE(text.ends_with(":\n" + json.substr(0, 50))) << text;

  // Short inputs are quoted whole.
  struct Case {
    std::string json, kind;
  } cases[] = {
      {R"({"isAutoTile": 1})", "type"}, {R"({"passageTypes":[1.5]})", "type"},
      {R"({"passageTypes":["x"]})", "type"}, {R"({"passageTypes": [1)", "syntax"},
      {"", "syntax"}, {"[1]", "type"}, {R"({"passageTypes":[{}]})", "type"},
  };
  // No input is longer than 22 bytes, so the 40 bytes after a fault never cut the end. The front
  // stays whole as long as the fault lies at most 20 bytes in.
  for (const auto& c : cases) {
    // The record can be reused, as each call resets it.
    auto r = UnmarshalJSON(c.json, &metadata);
    ASSERT_FALSE(r.has_value()) << c.json;
    EXPECT_EQ(r.error().Message().rfind("data: JSON " + c.kind + " error: ", 0), 0u) << r.error().Message();
    EXPECT_TRUE(r.error().Message().ends_with(":\n" + c.json)) << r.error().Message();
  }
}

TEST(Json, WhatAFaultQuotesOfADamagedFileIsEscaped) {
  // A control byte, a byte that is not UTF-8 and a line break inside the
  // excerpt; the reader's message quotes the bad byte too.
  const std::string json = "{\"a\": [1,\n \x01\xff]}";
  data::AssetMetadata metadata;
  auto parsed = UnmarshalJSON(json, &metadata);
  ASSERT_FALSE(parsed.has_value());
  const std::string& text = parsed.error().Message();
  // The input's line break must show as a backslash and an n, so the only real one is the
  // separator before the excerpt.
  EXPECT_TRUE(text.ends_with(":\n{\"a\": [1,\\n \\x01\\xff]}")) << text;
  // Checks the part before the excerpt byte by byte. Where char is signed, 0xff is negative and
  // fails the lower bound.
  for (char c : text.substr(0, text.find(":\n"))) {
    EXPECT_TRUE(c >= 0x20 && c < 0x7f) << "byte " << int{static_cast<unsigned char>(c)} << " in " << text;
  }
}

}  // namespace
}  // namespace load
