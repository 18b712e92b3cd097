// The contents check of the storage tests: "ok:" followed by anything is a
// good file; the rest is damage.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "base/error.h"

namespace storage::testutil {

inline base::Result<void> StartsWithOk(std::span<const uint8_t> bytes) {
  if (bytes.size() < 3 || std::string_view(reinterpret_cast<const char*>(bytes.data()), 3) != "ok:") {
    return base::Fail("no ok: prefix");
  }
  return {};
}

}  // namespace storage::testutil
