// The saves of the crash test: "ok:<version>:<filler>:<checksum>", of a
// length that changes from version to version, so that a torn or mixed
// file never passes the check.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "base/error.h"
#include "base/format.h"

namespace storage::crash {

inline uint64_t Fnv(std::string_view text) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
  return h;
}

inline std::string Payload(int64_t version) {
  std::string body = base::Sprintf("ok:%d:", version);
  body.append(static_cast<size_t>(100000 + (version * 7919) % 2000000), static_cast<char>('a' + version % 26));
  return body + base::Sprintf(":%x", Fnv(body));
}

// The version a payload holds, or an error when it is damaged.
inline base::Result<int64_t> VersionOf(std::span<const uint8_t> bytes) {
  std::string text(bytes.begin(), bytes.end());
  size_t last = text.rfind(':');
  if (text.rfind("ok:", 0) != 0 || last == std::string::npos) return base::Fail("no payload");
  std::string body = text.substr(0, last + 1);
  if (base::Sprintf(":%x", Fnv(body.substr(0, last))) != text.substr(last)) return base::Fail("bad checksum");
  int64_t version = std::stoll(text.substr(3));
  if (Payload(version) != text) return base::Fail("payload does not match its version");
  return version;
}

}  // namespace storage::crash
