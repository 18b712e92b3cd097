#include "veskel/internal/atlas/temporary_bytes.h"

#include <algorithm>

namespace veskel::atlas {

size_t TemporaryBytesSize(size_t n) {
  size_t size = 16;
  while (size < n) size *= 2;
  return size;
}

std::span<uint8_t> TemporaryBytes::Alloc(size_t size) {
  if (pos_ + size > length_) {
    // Uploads of this frame still reference the old storage.
    if (storage_) retired_.push_back(std::move(storage_));
    length_ = std::max(TemporaryBytesSize(size), 2 * length_);
    // Not zeroed: every byte handed out is written before it is uploaded.
    storage_ = std::make_unique_for_overwrite<uint8_t[]>(length_);
    pos_ = 0;
  }
  std::span<uint8_t> bytes(storage_.get() + pos_, size);
  pos_ += size;
  return bytes;
}

void TemporaryBytes::ResetAtFrameEnd() {
  if (TemporaryBytesSize(pos_) < length_) {
    notFullyUsedTime_ = std::min(notFullyUsedTime_ + 1, MaxNotFullyUsedTime);
  } else {
    notFullyUsedTime_ = 0;
  }
  if (notFullyUsedTime_ == MaxNotFullyUsedTime && length_ > 0) {
    retired_.push_back(std::move(storage_));
    length_ = 0;
    notFullyUsedTime_ = 0;
  }
  pos_ = 0;
}

}  // namespace veskel::atlas
