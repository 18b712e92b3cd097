// BlockArena: the memory of the shared records that one read makes. The
// generic reader makes every record behind a std::shared_ptr in the arena of
// its read (MakeShared), so that a decoded map's or event's thousands of
// commands and argument records are not each a heap block of their own:
// they are cut from a few large chunks, and the chunks go back to the heap
// together once the last record made in them is gone. Each record still
// counts its own references and is destroyed when its last one goes; only
// its memory waits for the rest of the arena. The maps and arrays of the
// dynamic values a read makes (value.h), the lists with a ValueAllocator
// and the long texts (text.h) are blocks in its arena the same way.
//
// A read makes records in its arena under the arena's mutex (ArenaLock) (several
// reads may share one: the events of a map are decoded into the map's
// arena, each when it is first used); records may be released on any
// thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <utility>

namespace easymsgpack {

class BlockArena {
 public:
  // A new arena with one reference (the caller's).
  static BlockArena* New() { return new BlockArena(); }
  BlockArena(const BlockArena&) = delete;
  BlockArena& operator=(const BlockArena&) = delete;

  // A reference more. On the thread that holds the arena for a read
  // (ArenaLock), which holds a reference of its own throughout, references
  // are counted apart without an atomic add, and added to the count once
  // when the read lets the arena go: a read makes a block for nearly every
  // record and list it reads, and an atomic add for each costs a read of a
  // million commands several milliseconds.
  void AddRef();
  // Dropping the last reference frees every chunk.
  void Release();

  // `size` bytes aligned to `align` (a power of two, at most that of
  // std::max_align_t); throws std::bad_alloc like operator new. The caller
  // holds mutex().
  void* Allocate(size_t size, size_t align);
  // A block of Allocate together with its distance from the start of its
  // chunk, which is all that OwnerOf needs to find the arena again: a
  // record that keeps the distance (32 bits or fewer) instead of a pointer
  // to its arena is 8 bytes smaller. The distance is at most `max_offset`
  // (at least 64 KiB): a block that would lie further into the newest
  // chunk starts a chunk of its own.
  struct LocatedBlock {
    void* block;
    uint32_t chunk_offset;
  };
  LocatedBlock AllocateLocated(size_t size, size_t align, uint32_t max_offset = UINT32_MAX);
  // The arena of a block of AllocateLocated, by the offset it came with.
  static BlockArena* OwnerOf(const void* block, uint32_t chunk_offset);
  // Held by a read for as long as it makes records here.
  std::mutex& mutex() { return mutex_; }

 private:
  BlockArena() = default;
  ~BlockArena();
  void* AllocateInNewChunk(size_t size, size_t align);
  friend class ArenaLock;

  // The header at the start of every chunk.
  struct Chunk {
    Chunk* next;
    BlockArena* arena;
  };
  std::atomic<size_t> refs_{1};
  // The references that the holding read's thread added (or, as the count
  // is one, dropped) while it holds the arena, not yet in refs_ (AddRef).
  size_t read_refs_ = 0;
  std::mutex mutex_;
  Chunk* chunks_ = nullptr;
  char* cursor_ = nullptr;
  char* end_ = nullptr;
  // The first chunk is small, so that a read that makes few records costs
  // little; each next one is twice the last, up to a limit (arena.cpp).
  size_t next_chunk_size_ = 1024;
};

// Holds an arena's mutex for a read on this thread. Blocks that the
// containers of values ask for while it is held come from the arena
// directly; elsewhere (a value changed after its read) they take the mutex
// for the block (value.h). The thread holds a reference to the arena for
// longer than the lock (the references it adds meanwhile are counted apart,
// BlockArena::AddRef), and hands the blocks it makes to other threads only
// after it.
class ArenaLock {
 public:
  explicit ArenaLock(BlockArena* arena);
  ArenaLock(const ArenaLock&) = delete;
  ArenaLock& operator=(const ArenaLock&) = delete;
  ~ArenaLock();

 private:
  BlockArena* arena_;
  BlockArena* outer_;
};

// One reference to an arena, held for as long as it lives.
class ArenaRef {
 public:
  ArenaRef() = default;
  // Takes over the reference of BlockArena::New.
  static ArenaRef Adopt(BlockArena* arena) {
    ArenaRef ref;
    ref.arena_ = arena;
    return ref;
  }
  explicit ArenaRef(BlockArena* arena) : arena_(arena) {
    if (arena_ != nullptr) arena_->AddRef();
  }
  ArenaRef(const ArenaRef& other) : ArenaRef(other.arena_) {}
  ArenaRef(ArenaRef&& other) noexcept : arena_(std::exchange(other.arena_, nullptr)) {}
  ArenaRef& operator=(ArenaRef other) noexcept {
    std::swap(arena_, other.arena_);
    return *this;
  }
  ~ArenaRef() {
    if (arena_ != nullptr) arena_->Release();
  }

  BlockArena* get() const { return arena_; }

 private:
  BlockArena* arena_ = nullptr;
};

// The allocator of std::allocate_shared for blocks in an arena. Each block
// holds a reference to its arena from the time it is allocated to the time
// it is freed, so that copies of the allocator need none: making a block
// costs one count, not one per copy that std::allocate_shared makes.
template <class T>
class ArenaAllocator {
 public:
  using value_type = T;

  explicit ArenaAllocator(BlockArena* arena) : arena_(arena) {}
  template <class U>
  ArenaAllocator(const ArenaAllocator<U>& other) : arena_(other.arena()) {}

  T* allocate(size_t n) {
    if (n > static_cast<size_t>(-1) / sizeof(T)) throw std::bad_alloc();
    void* block = arena_->Allocate(n * sizeof(T), alignof(T));
    arena_->AddRef();
    return static_cast<T*>(block);
  }
  // The block's memory stays in the arena until the arena goes.
  void deallocate(T*, size_t) noexcept { arena_->Release(); }

  BlockArena* arena() const { return arena_; }
  template <class U>
  friend bool operator==(const ArenaAllocator& a, const ArenaAllocator<U>& b) {
    return a.arena() == b.arena();
  }

 private:
  BlockArena* arena_;
};

// A new T (from `args`) behind a shared pointer: in `arena` when there is
// one, else a heap block of its own.
template <class T, class... Args>
std::shared_ptr<T> MakeShared(BlockArena* arena, Args&&... args) {
  if (arena == nullptr) return std::make_shared<T>(std::forward<Args>(args)...);
  return std::allocate_shared<T>(ArenaAllocator<T>(arena), std::forward<Args>(args)...);
}

}  // namespace easymsgpack
