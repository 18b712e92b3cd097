// The news records in JSON, with the keys "id" (an integer), "title",
// "message", "subTitleText", "subTitleColor", "bannerUrl", "linkType",
// "gameKey", "androidUrl", "iosUrl", "androidId", "iosId" (strings) and
// "popupOnly" (a boolean). A reader matches the keys without regard to
// case, skips keys it does not know and takes null as an absent value.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/error.h"
#include "internal/data/news.h"

namespace news {

std::string EncodeNews(const data::News& item);
std::string EncodeNewsList(const std::vector<data::News>& list);
base::Result<std::vector<data::News>> DecodeNewsList(std::span<const uint8_t> json);

}  // namespace news
