// The frame's scratch pool for pixel uploads: each pixel replacement takes
// its bordered pixels and mask from it instead of allocating (internal to
// the package).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace veskel::atlas {

// The smallest power of two not below n, and at least 16.
size_t TemporaryBytesSize(size_t n);

class TemporaryBytes {
 public:
  // Frames of under-use after which the storage is dropped.
  static constexpr int MaxNotFullyUsedTime = 60;

  // `size` bytes, untouched until the next ReleaseRetired. When the storage
  // is too small it is replaced by one at least twice as large.
  std::span<uint8_t> Alloc(size_t size);
  // At every frame's end: counts a frame of under-use, drops the storage
  // at the 60th in a row, and starts again from the beginning.
  void ResetAtFrameEnd();
  // After the flush that ran the frame's uploads: frees the storage that
  // was replaced or dropped.
  void ReleaseRetired() { retired_.clear(); }

  size_t StorageLength() const { return length_; }

 private:
  std::unique_ptr<uint8_t[]> storage_;
  size_t length_ = 0;
  size_t pos_ = 0;
  int notFullyUsedTime_ = 0;
  std::vector<std::unique_ptr<uint8_t[]>> retired_;
};

}  // namespace veskel::atlas
