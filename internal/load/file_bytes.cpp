/*
 * Gives a vector shared ownership as a byte view, and compares two views by content.
 */
#include "internal/load/file_bytes.h"

#include <algorithm>
#include <utility>

namespace load {

FileBytes::FileBytes(Bytes bytes) {
  auto held = std::make_shared<const Bytes>(std::move(bytes));
  // Taken after the move, so the view points into the vector that owner_ keeps.
  bytes_ = *held;
  owner_ = std::move(held);
}

bool FileBytes::operator==(const FileBytes& other) const {
  return std::equal(begin(), end(), other.begin(), other.end());
}

}  // namespace load
