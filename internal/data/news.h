// One item of the maker's web news list (announcements and the maker's
// other games, each with a banner picture and a link), as the news service
// keeps it and the news and other-games popups show it. It travels as JSON
// (internal/news/json.h).
#pragma once

#include <cstdint>
#include <string>

namespace data {

struct News {
  int64_t ID = 0;
  std::string Title;
  std::string Message;
  std::string SubTitleText;
  // A hash sign and six hexadecimal digits, or empty.
  std::string SubTitleColor;
  std::string BannerURL;
  // "app" or "url".
  std::string LinkType;
  std::string GameKey;
  std::string AndroidURL;
  std::string IOSURL;
  std::string AndroidID;
  std::string IOSID;
  // May pop up, but is not listed among the other games.
  bool PopupOnly = false;
  friend bool operator==(const News&, const News&) = default;
};

}  // namespace data
