/*
 * Checks the pure helpers of the cloud save, the encoding, the URL and the reading of a reply,
 * without any upload or network.
 */
#include "internal/sceneimpl/cloud_save.h"

#include <gtest/gtest.h>

namespace sceneimpl {
namespace {

std::vector<uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

TEST(CloudSave, Base64AsRFC4648SaysAndPathSegmentsEscaped) {
  const std::pair<const char*, const char*> cases[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},
                                                       {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
                                                       {"foobar", "Zm9vYmFy"}};
  for (const auto& [in, out] : cases) EXPECT_EQ(Base64(Bytes(in)), out) << in;
  // The bits 111110 111111 111100 give indexes 62, 63 and 60, which reaches the two digits that
  // are not alphanumeric.
  EXPECT_EQ(Base64(std::vector<uint8_t>{0xFB, 0xFF}), "+/8=");
  EXPECT_EQ(CloudSaveURL("https://h", "a b/c?d"), "https://h/games/a%20b%2Fc%3Fd/playerGameData");
}

TEST(CloudSave, TheReplysKeyOrWhyNot) {
  EXPECT_EQ(CloudSaveSecretKey(Bytes(R"({"secretKey":"s","x":[1]})")).value(), "s");
  EXPECT_EQ(CloudSaveSecretKey(Bytes("{}")).value(), "");
  // In turn: an empty body, JSON that is no object, malformed text, and a key of the wrong type.
  for (const char* bad : {"", "[]", "no", R"({"secretKey": 5})"}) {
    EXPECT_FALSE(CloudSaveSecretKey(Bytes(bad)).has_value()) << bad;
  }
}

}  // namespace
}  // namespace sceneimpl
