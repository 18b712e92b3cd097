// The response directives of a Cache-Control header (RFC 9111, 5.2) that
// the cache acts on: no-store, no-cache and max-age. Directives are
// separated by commas; a value is a token or a quoted string; names are
// compared without regard to case; directives the cache does not use are
// skipped.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/error.h"

namespace http {

// A delta-seconds value beyond what the cache counts is taken as 2^31
// seconds, as RFC 9111 asks.
inline constexpr int64_t MaxDeltaSeconds = int64_t{1} << 31;

struct ResponseCacheControl {
  bool NoStore = false;
  bool NoCache = false;
  // Seconds; none when absent.
  std::optional<int64_t> MaxAge;
};

// Fails on an unterminated quoted string, an empty directive name, or a
// max-age that is not a decimal number.
base::Result<ResponseCacheControl> ParseResponseCacheControl(std::string_view header);

}  // namespace http
