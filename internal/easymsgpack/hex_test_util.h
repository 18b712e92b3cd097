// Byte strings for the tests: hex spellings ("93 01 cc 80") and maps of
// values already encoded.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/easymsgpack/writer.h"

namespace easymsgpack::testutil {

inline std::string ToHex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (char c : bytes) {
    if (!out.empty()) out.push_back(' ');
    out.push_back(kDigits[static_cast<uint8_t>(c) >> 4]);
    out.push_back(kDigits[static_cast<uint8_t>(c) & 0xf]);
  }
  return out;
}

// Pairs of hex digits; spaces are ignored.
inline std::string FromHex(std::string_view hex) {
  auto digit = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
  std::string out;
  for (size_t i = 0; i < hex.size(); ++i) {
    if (hex[i] == ' ') continue;
    out.push_back(static_cast<char>(digit(hex[i]) << 4 | digit(hex[i + 1])));
    ++i;
  }
  return out;
}

// A map of (key, already encoded value) pairs, written in the given order.
inline std::string MapOf(const std::vector<std::pair<std::string, std::string>>& entries) {
  Writer writer;
  writer.WriteMapHeader(entries.size());
  for (const auto& [key, value] : entries) {
    writer.WriteString(key);
    writer.WriteRaw(value);
  }
  return writer.Take();
}

}  // namespace easymsgpack::testutil
