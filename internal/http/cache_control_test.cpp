/*
 * Checks the parser through two tables: headers that must parse, with the three fields expected of
 * each, and headers that must be refused.
 */
#include "internal/http/cache_control.h"

#include <gtest/gtest.h>

namespace http {
namespace {

TEST(CacheControl, ReadsTheDirectivesTheCacheActsOn) {
  struct Case {
    const char* Header;
    bool NoStore, NoCache;
    std::optional<int64_t> MaxAge;
  };
  // The quoted no-cache value holds a comma that must not end the directive, the twenty-digit
  // max-age must be clamped rather than overflow, and an empty element or an empty header must
  // pass as no directive.
  const Case cases[] = {
      {"max-age=60", false, false, 60},
      {"public, max-age=0", false, false, 0},
      {"  Max-Age = 120 ,private", false, false, 120},
      {"no-store", true, false, std::nullopt},
      {"NO-CACHE, max-age=5", false, true, 5},
      {"no-cache=\"Set-Cookie, X-Y\", max-age=7", false, true, 7},
      {"max-age=\"30\"", false, false, 30},
      {"private, , must-revalidate", false, false, std::nullopt},
      {"max-age=99999999999999999999", false, false, MaxDeltaSeconds},
      {"", false, false, std::nullopt},
  };
  for (const Case& c : cases) {
    // Names the header in a failure message, since the cases share the same checks.
    SCOPED_TRACE(c.Header);
    base::Result<ResponseCacheControl> got = ParseResponseCacheControl(c.Header);
    ASSERT_TRUE(got.has_value()) << got.error().Message();
    EXPECT_EQ(got->NoStore, c.NoStore);
    EXPECT_EQ(got->NoCache, c.NoCache);
    EXPECT_EQ(got->MaxAge, c.MaxAge);
  }
}

TEST(CacheControl, RefusesWhatDoesNotParse) {
  for (const char* header : {"max-age=", "max-age=-1", "max-age=1a", "no-cache=\"open", "=5"}) {
    SCOPED_TRACE(header);
    base::Result<ResponseCacheControl> got = ParseResponseCacheControl(header);
    ASSERT_FALSE(got.has_value());
    // rfind with position 0 matches only at the start, so this tests the message's prefix.
    EXPECT_EQ(got.error().Message().rfind("http: Cache-Control: ", 0), 0u) << got.error().Message();
  }
}

}  // namespace
}  // namespace http
