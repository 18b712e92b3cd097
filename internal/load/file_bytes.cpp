// The bytes of a file and of the archive's entries, shared rather than
// copied.
#include <algorithm>
#include <utility>

#include "internal/load/load.h"

namespace load {

FileBytes::FileBytes(Bytes bytes) {
  auto held = std::make_shared<const Bytes>(std::move(bytes));
  bytes_ = *held;
  owner_ = std::move(held);
}

bool FileBytes::operator==(const FileBytes& other) const {
  return std::equal(begin(), end(), other.begin(), other.end());
}

}  // namespace load
