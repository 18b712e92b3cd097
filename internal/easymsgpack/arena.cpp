#include "internal/easymsgpack/arena.h"

#include <cstdint>
#include <mutex>
#include <new>

#include "internal/easymsgpack/value.h"

namespace easymsgpack {

namespace {

// Chunks grow up to a size under the one at which the C library maps
// memory for each block; a larger block gets a chunk of its own size.
constexpr size_t kLargestChunk = 64 * 1024;
constexpr size_t kChunkHeader = alignof(std::max_align_t);
static_assert(kChunkHeader >= 2 * sizeof(void*));

// The arena whose mutex this thread holds for a read (ArenaLock).
thread_local BlockArena* held_arena = nullptr;

}  // namespace

ArenaLock::ArenaLock(BlockArena* arena) : arena_(arena), outer_(held_arena) {
  arena_->mutex().lock();
  held_arena = arena_;
}

ArenaLock::~ArenaLock() {
  held_arena = outer_;
  if (arena_->read_refs_ != 0) {
    arena_->refs_.fetch_add(arena_->read_refs_, std::memory_order_relaxed);
    arena_->read_refs_ = 0;
  }
  arena_->mutex().unlock();
}

namespace detail {

void* AllocateValueBlock(BlockArena* arena, size_t size, size_t align) {
  if (arena == nullptr) return ::operator new(size);
  void* block = nullptr;
  if (held_arena == arena) {
    block = arena->Allocate(size, align);
  } else {
    const std::lock_guard<std::mutex> lock(arena->mutex());
    block = arena->Allocate(size, align);
  }
  arena->AddRef();
  return block;
}

void FreeValueBlock(BlockArena* arena, void* block) noexcept {
  if (arena == nullptr) {
    ::operator delete(block);
    return;
  }
  // The block's memory stays in the arena until the arena goes.
  arena->Release();
}

}  // namespace detail

void BlockArena::AddRef() {
  if (held_arena == this) {
    ++read_refs_;
    return;
  }
  refs_.fetch_add(1, std::memory_order_relaxed);
}

void BlockArena::Release() {
  // The holding read's own reference keeps refs_ above the references
  // counted apart, so that the last one always goes through refs_. Blocks
  // made in a read are not handed to other threads before it ends.
  if (held_arena == this && read_refs_ != 0) {
    --read_refs_;
    return;
  }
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

BlockArena::LocatedBlock BlockArena::AllocateLocated(size_t size, size_t align, uint32_t max_offset) {
  void* block = Allocate(size, align);
  // Allocate leaves the block in the newest chunk.
  auto offset = static_cast<uintptr_t>(static_cast<char*>(block) - reinterpret_cast<char*>(chunks_));
  if (offset > max_offset) {
    // Only a chunk grown for a large block reaches so far; the rest of it
    // stays unused.
    block = AllocateInNewChunk(size, align);
    offset = static_cast<uintptr_t>(static_cast<char*>(block) - reinterpret_cast<char*>(chunks_));
    if (offset > max_offset) throw std::bad_alloc();
  }
  return {block, static_cast<uint32_t>(offset)};
}

BlockArena* BlockArena::OwnerOf(const void* block, uint32_t chunk_offset) {
  const auto* chunk = reinterpret_cast<const Chunk*>(static_cast<const char*>(block) - chunk_offset);
  return chunk->arena;
}

void* BlockArena::AllocateInNewChunk(size_t size, size_t align) {
  if (size > SIZE_MAX / 4) throw std::bad_alloc();
  size_t chunk_size = next_chunk_size_;
  while (chunk_size - kChunkHeader < size + align) chunk_size *= 2;
  auto* chunk = static_cast<Chunk*>(::operator new(chunk_size));
  chunk->next = chunks_;
  chunk->arena = this;
  chunks_ = chunk;
  cursor_ = reinterpret_cast<char*>(chunk) + kChunkHeader;
  end_ = reinterpret_cast<char*>(chunk) + chunk_size;
  if (next_chunk_size_ < kLargestChunk) next_chunk_size_ *= 2;
  return Allocate(size, align);
}

}  // namespace easymsgpack
