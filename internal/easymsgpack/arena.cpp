#include "internal/easymsgpack/arena.h"

#include <cstdint>
#include <new>

namespace easymsgpack {

namespace {

// Chunks grow up to a size under the one at which the C library maps
// memory for each block; a larger block gets a chunk of its own size.
constexpr size_t kLargestChunk = 64 * 1024;
constexpr size_t kChunkHeader = alignof(std::max_align_t);

}  // namespace

void BlockArena::Release() {
  if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

BlockArena::~BlockArena() {
  while (chunks_ != nullptr) {
    Chunk* next = chunks_->next;
    ::operator delete(chunks_);
    chunks_ = next;
  }
}

void* BlockArena::Allocate(size_t size, size_t align) {
  const auto cursor = reinterpret_cast<uintptr_t>(cursor_);
  const uintptr_t aligned = (cursor + (align - 1)) & ~uintptr_t{align - 1};
  if (cursor_ != nullptr && aligned <= reinterpret_cast<uintptr_t>(end_) &&
      size <= reinterpret_cast<uintptr_t>(end_) - aligned) {
    cursor_ = reinterpret_cast<char*>(aligned + size);
    return reinterpret_cast<void*>(aligned);
  }
  return AllocateInNewChunk(size, align);
}

void* BlockArena::AllocateInNewChunk(size_t size, size_t align) {
  if (size > SIZE_MAX / 4) throw std::bad_alloc();
  size_t chunk_size = next_chunk_size_;
  while (chunk_size - kChunkHeader < size + align) chunk_size *= 2;
  auto* chunk = static_cast<Chunk*>(::operator new(chunk_size));
  chunk->next = chunks_;
  chunks_ = chunk;
  cursor_ = reinterpret_cast<char*>(chunk) + kChunkHeader;
  end_ = reinterpret_cast<char*>(chunk) + chunk_size;
  if (next_chunk_size_ < kLargestChunk) next_chunk_size_ *= 2;
  return Allocate(size, align);
}

}  // namespace easymsgpack
