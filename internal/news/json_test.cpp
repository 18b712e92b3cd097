/*
 * Pins the JSON text of a news record byte for byte, the lenient reading of keys and nulls, and
 * the inputs for which a whole list is refused.
 */
#include "internal/news/json.h"

#include <gtest/gtest.h>

namespace news {
namespace {

std::vector<uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

TEST(NewsJSON, WritesEveryKeyInOrderAndReadsItBack) {
  data::News n{.ID = 42, .Title = "Sky", .Message = "New!\nGo", .SubTitleText = "Free", .SubTitleColor = "#ff0000",
               .BannerURL = "https://b/1.png", .LinkType = "app", .GameKey = "sky", .AndroidURL = "a", .IOSURL = "i",
               .AndroidID = "ai", .IOSID = "ii", .PopupOnly = true};
  EXPECT_EQ(EncodeNews(n),
            "{\"id\":42,\"title\":\"Sky\",\"message\":\"New!\\nGo\",\"subTitleText\":\"Free\",\"subTitleColor\":"
            "\"#ff0000\",\"bannerUrl\":\"https://b/1.png\",\"linkType\":\"app\",\"gameKey\":\"sky\",\"androidUrl\":"
            "\"a\",\"iosUrl\":\"i\",\"androidId\":\"ai\",\"iosId\":\"ii\",\"popupOnly\":true}");
  // The second record sets only its id, so empty strings and a false flag must survive the round
  // trip too.
  const std::string list = EncodeNewsList({n, data::News{.ID = 7}});
  EXPECT_EQ(DecodeNewsList(Bytes(list)).value(), (std::vector<data::News>{n, data::News{.ID = 7}}));
}

TEST(NewsJSON, ReadsKeysWithoutCaseSkipsUnknownOnesAndTakesNullAsAbsent) {
  // The nested value under the unknown key must be skipped whole, without its type being checked.
  auto got = DecodeNewsList(Bytes(R"([{"ID": 3, "Title": "t", "extra": {"x": [1]}, "message": null, "popupOnly": null}])"));
  ASSERT_TRUE(got.has_value()) << got.error().Message();
  EXPECT_EQ(*got, (std::vector<data::News>{data::News{.ID = 3, .Title = "t"}}));
  EXPECT_TRUE(DecodeNewsList(Bytes("null")).value().empty());
  EXPECT_TRUE(DecodeNewsList(Bytes("[]")).value().empty());
}

TEST(NewsJSON, RefusesWhatIsNotAList) {
  // The cases go from text that does not parse, through wrong shapes, to wrong field types and an
  // id one above the int64_t maximum.
  for (const char* json : {"", "{", "{}", "[1]", R"([{"id": 1.5}])", R"([{"id": "1"}])", R"([{"title": 5}])",
                           R"([{"popupOnly": "yes"}])", R"([{"id": 9223372036854775808}])"}) {
    auto got = DecodeNewsList(Bytes(json));
    EXPECT_FALSE(got.has_value()) << json;
    if (!got) {
      // Searching backwards from position 0 can match only at the start, so this checks the
      // prefix.
      EXPECT_EQ(got.error().Message().rfind("news: ", 0), 0u) << got.error().Message();
    }
  }
}

}  // namespace
}  // namespace news
