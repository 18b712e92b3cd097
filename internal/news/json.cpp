/*
 * Turns news records into compact JSON text and back. Both encoders build on ToJson, so a lone
 * record and a list element have the same shape. The decoder parses the bytes, wants an array at
 * the top and hands each element to FromJson. Reading is all or nothing: the first bad element
 * ends the call with its error, and no partial list comes back.
 */
#include "internal/news/json.h"

#include <nlohmann/json.hpp>

#include <limits>
#include <string_view>

namespace news {
namespace {

using Json = nlohmann::ordered_json;

// The ordered JSON type keeps insertion order, so the order of these assignments is the order of
// the keys in the text.
Json ToJson(const data::News& n) {
  Json j = Json::object();
  j["id"] = n.ID;
  j["title"] = n.Title;
  j["message"] = n.Message;
  j["subTitleText"] = n.SubTitleText;
  j["subTitleColor"] = n.SubTitleColor;
  j["bannerUrl"] = n.BannerURL;
  j["linkType"] = n.LinkType;
  j["gameKey"] = n.GameKey;
  j["androidUrl"] = n.AndroidURL;
  j["iosUrl"] = n.IOSURL;
  j["androidId"] = n.AndroidID;
  j["iosId"] = n.IOSID;
  j["popupOnly"] = n.PopupOnly;
  return j;
}

// Folds the ASCII letters A to Z only; other bytes must match exactly.
bool EqualFold(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

base::Result<void> ReadString(const Json& value, std::string_view key, std::string& out) {
  if (value.is_null()) return {};
  if (!value.is_string()) return base::Fail("news: %s is not a string", std::string(key));
  out = value.get<std::string>();
  return {};
}

base::Result<data::News> FromJson(const Json& j) {
  if (!j.is_object()) return base::Fail("news: an item is not an object");
  data::News n;
  struct Text {
    const char* Key;
    std::string data::News::*Field;
  };
  static constexpr Text Texts[] = {
      {"title", &data::News::Title},           {"message", &data::News::Message},
      {"subTitleText", &data::News::SubTitleText}, {"subTitleColor", &data::News::SubTitleColor},
      {"bannerUrl", &data::News::BannerURL},   {"linkType", &data::News::LinkType},
      {"gameKey", &data::News::GameKey},       {"androidUrl", &data::News::AndroidURL},
      {"iosUrl", &data::News::IOSURL},         {"androidId", &data::News::AndroidID},
      {"iosId", &data::News::IOSID},
  };
  // Keys apply in document order, so {"id":1,"ID":2} gives 2, and a later null leaves the earlier
  // value alone.
  for (const auto& [key, value] : j.items()) {
    if (EqualFold(key, "id")) {
      if (value.is_null()) continue;
      // The parser keeps non-negative integers as unsigned, and is_number_integer also holds for
      // those, so this branch must come first. 9223372036854775808, one above the int64_t maximum,
      // is refused here rather than wrapping to a negative id.
      if (value.is_number_unsigned()) {
        if (value.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
          return base::Fail("news: id %s is out of range", value.dump());
        }
        n.ID = static_cast<int64_t>(value.get<uint64_t>());
      } else if (value.is_number_integer()) {
        n.ID = value.get<int64_t>();
      } else {
        return base::Fail("news: id %s is not an integer", value.dump());
      }
      continue;
    }
    if (EqualFold(key, "popupOnly")) {
      if (value.is_null()) continue;
      if (!value.is_boolean()) return base::Fail("news: popupOnly is not a boolean");
      n.PopupOnly = value.get<bool>();
      continue;
    }
    for (const Text& t : Texts) {
      if (!EqualFold(key, t.Key)) continue;
      if (base::Result<void> read = ReadString(value, t.Key, n.*t.Field); !read) return base::Fail(read.error());
      break;
    }
  }
  return n;
}

}  // namespace

// The replace handler puts U+FFFD in place of invalid UTF-8, where the default handler would
// throw.
std::string EncodeNews(const data::News& item) { return ToJson(item).dump(-1, ' ', false, Json::error_handler_t::replace); }

std::string EncodeNewsList(const std::vector<data::News>& list) {
  Json j = Json::array();
  for (const data::News& n : list) j.push_back(ToJson(n));
  return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

base::Result<std::vector<data::News>> DecodeNewsList(std::span<const uint8_t> json) {
  // With exceptions turned off, malformed or empty input comes back as a discarded value.
  const Json j = Json::parse(json.begin(), json.end(), nullptr, false);
  if (j.is_discarded()) return base::Fail("news: the list is not JSON");
  std::vector<data::News> list;
  if (j.is_null()) return list;
  if (!j.is_array()) return base::Fail("news: the list is not an array");
  for (const Json& item : j) {
    base::Result<data::News> n = FromJson(item);
    if (!n) return base::Fail(n.error());
    list.push_back(std::move(*n));
  }
  return list;
}

}  // namespace news
