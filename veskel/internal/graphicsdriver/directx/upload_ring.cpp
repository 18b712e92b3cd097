#include "veskel/internal/graphicsdriver/directx/upload_ring.h"

#include <algorithm>
#include <bit>

namespace veskel::graphicsdriver::directx {

base::Result<UploadRing::Allocation> UploadRing::Allocate(uint64_t size, uint64_t alignment) {
  if (current_) {
    const uint64_t at = (head_ + alignment - 1) & ~(alignment - 1);
    if (at <= current_->Size() && size <= current_->Size() - at) {
      used_ += at - head_ + size;
      head_ = at + size;
      return Allocation{current_->Data() + at, current_->GPUAddress() + at, current_.get(), at};
    }
  }
  // A new chunk, twice the full one at least: a frame outgrows its chunk a
  // few times at most. A chunk starts at a GPU address aligned to 64 KiB,
  // which every alignment asked for divides.
  uint64_t chunkSize = current_ ? current_->Size() * 2 : nextSize_;
  chunkSize = std::max({chunkSize, MinChunkSize, std::bit_ceil(size)});
  base::Result<std::unique_ptr<UploadChunk>> chunk = chunks_.NewChunk(chunkSize);
  if (!chunk) return std::unexpected(chunk.error());
  if (current_) full_.push_back(std::move(current_));
  current_ = std::move(*chunk);
  used_ += size;
  head_ = size;
  return Allocation{current_->Data(), current_->GPUAddress(), current_.get(), 0};
}

void UploadRing::Recycle() {
  full_.clear();
  if (current_ && current_->Size() > MinChunkSize && used_ * 4 < current_->Size()) {
    underusedPeak_ = std::max(underusedPeak_, used_);
    if (++underused_ >= MaxUnderusedRecycles) {
      current_.reset();
      nextSize_ = std::max(MinChunkSize, std::bit_ceil(underusedPeak_));
      underused_ = 0;
      underusedPeak_ = 0;
    }
  } else {
    underused_ = 0;
    underusedPeak_ = 0;
  }
  head_ = 0;
  used_ = 0;
}

uint64_t UploadRing::Capacity() const {
  uint64_t total = current_ ? current_->Size() : 0;
  for (const auto& chunk : full_) total += chunk->Size();
  return total;
}

}  // namespace veskel::graphicsdriver::directx
