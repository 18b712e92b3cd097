#include "internal/easymsgpack/arena.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "internal/easymsgpack/text.h"

namespace easymsgpack {
namespace {

struct Counted {
  int* destroyed;
  std::string text;
  Counted(int* d, std::string t) : destroyed(d), text(std::move(t)) {}
  ~Counted() { ++*destroyed; }
};

struct alignas(16) Wide {
  char bytes[40];
};

// Blocks are destroyed by their own counts while the arena lives on, and a
// block outlives the last explicit reference to its arena.
TEST(ArenaTest, BlocksLiveByTheirOwnCounts) {
  int destroyed = 0;
  std::shared_ptr<Counted> kept;
  {
    const ArenaRef arena = ArenaRef::Adopt(BlockArena::New());
    const std::lock_guard<std::mutex> lock(arena.get()->mutex());
    std::shared_ptr<Counted> first = MakeShared<Counted>(arena.get(), &destroyed, std::string(100, 'a'));
    kept = MakeShared<Counted>(arena.get(), &destroyed, std::string(100, 'b'));
    first.reset();
    EXPECT_EQ(destroyed, 1);
  }
  EXPECT_EQ(kept->text, std::string(100, 'b'));
  kept.reset();
  EXPECT_EQ(destroyed, 2);
}

// Many blocks of several sizes across chunks, one larger than any chunk:
// each aligned, none overlapping another, every one keeping its contents.
// The same while a read holds the arena (ArenaLock), which counts the
// references it adds apart until it lets go: blocks made and dropped in the
// read, a block kept past the read and the arena's last reference, and a
// long text copied in the read, each free as its last reference goes (the
// sanitizer builds see a block freed early or never).
TEST(ArenaTest, BlocksOfAReadLiveByTheirOwnCounts) {
  int destroyed = 0;
  std::shared_ptr<Counted> kept;
  Text copied;
  {
    const ArenaRef arena = ArenaRef::Adopt(BlockArena::New());
    {
      const ArenaLock lock(arena.get());
      std::shared_ptr<Counted> first = MakeShared<Counted>(arena.get(), &destroyed, std::string(100, 'a'));
      kept = MakeShared<Counted>(arena.get(), &destroyed, std::string(100, 'b'));
      const Text text = Text::InArena(std::string(40, 't'), arena.get());
      copied = text;
      first.reset();
      EXPECT_EQ(destroyed, 1);
    }
    const ArenaLock again(arena.get());
    std::shared_ptr<Counted> later = MakeShared<Counted>(arena.get(), &destroyed, std::string(100, 'c'));
    kept.swap(later);
    later.reset();
    EXPECT_EQ(destroyed, 2);
  }
  EXPECT_EQ(kept->text, std::string(100, 'c'));
  EXPECT_EQ(copied, std::string(40, 't'));
  kept.reset();
  EXPECT_EQ(destroyed, 3);
}

TEST(ArenaTest, BlocksAcrossChunksKeepTheirContents) {
  int destroyed = 0;
  std::vector<std::shared_ptr<Counted>> texts;
  std::vector<std::shared_ptr<Wide>> wides;
  struct Large {
    char bytes[100 * 1024];
  };
  std::shared_ptr<Large> large;
  {
    const ArenaRef arena = ArenaRef::Adopt(BlockArena::New());
    const std::lock_guard<std::mutex> lock(arena.get()->mutex());
    for (int i = 0; i < 3000; ++i) {
      texts.push_back(MakeShared<Counted>(arena.get(), &destroyed, std::to_string(i) + std::string(20, 'x')));
      std::shared_ptr<Wide> wide = MakeShared<Wide>(arena.get());
      std::fill(std::begin(wide->bytes), std::end(wide->bytes), static_cast<char>(i));
      wides.push_back(std::move(wide));
    }
    large = MakeShared<Large>(arena.get());
    large->bytes[0] = 'a';
    large->bytes[sizeof(large->bytes) - 1] = 'z';
  }
  EXPECT_EQ(large->bytes[0], 'a');
  EXPECT_EQ(large->bytes[sizeof(large->bytes) - 1], 'z');
  for (int i = 0; i < 3000; ++i) {
    EXPECT_EQ(texts[i]->text, std::to_string(i) + std::string(20, 'x'));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(wides[i].get()) % 16, 0u);
    for (char byte : wides[i]->bytes) ASSERT_EQ(byte, static_cast<char>(i));
  }
  texts.clear();
  EXPECT_EQ(destroyed, 3000);
}

// A located block leads back to its own arena from the first small chunk,
// through chunks that grew, to a block larger than any chunk, while
// another arena's blocks lead to that one.
TEST(ArenaTest, LocatedBlocksFindTheirArena) {
  const ArenaRef first = ArenaRef::Adopt(BlockArena::New());
  const ArenaRef second = ArenaRef::Adopt(BlockArena::New());
  const std::lock_guard<std::mutex> lock_first(first.get()->mutex());
  const std::lock_guard<std::mutex> lock_second(second.get()->mutex());
  struct Case {
    size_t size;
    size_t align;
    int count;
  };
  const Case cases[] = {{8, 8, 1}, {24, 8, 200}, {1000, 16, 300}, {200 * 1024, 16, 2}, {40, 8, 50}};
  for (const Case& c : cases) {
    for (int i = 0; i < c.count; ++i) {
      for (const ArenaRef* arena : {&first, &second}) {
        const BlockArena::LocatedBlock located = arena->get()->AllocateLocated(c.size, c.align);
        ASSERT_EQ(reinterpret_cast<uintptr_t>(located.block) % c.align, 0u) << c.size;
        ASSERT_EQ(BlockArena::OwnerOf(located.block, located.chunk_offset), arena->get()) << c.size << " #" << i;
        std::fill_n(static_cast<char*>(located.block), c.size, '\xff');
      }
    }
  }
}

// A block that would lie further into its chunk than its record can say
// starts a chunk of its own: the small blocks that follow a large one in
// the chunk it grew lie beyond 64 KiB there, unless a limit keeps them
// near the start of a chunk.
TEST(ArenaTest, LocatedBlocksKeepWithinTheirLimit) {
  constexpr uint32_t kLimit = 64 * 1024;
  for (const bool limited : {false, true}) {
    SCOPED_TRACE(limited);
    const ArenaRef arena = ArenaRef::Adopt(BlockArena::New());
    const std::lock_guard<std::mutex> lock(arena.get()->mutex());
    arena.get()->AllocateLocated(200 * 1024, 16);
    uint32_t furthest = 0;
    for (int i = 0; i < 100; ++i) {
      const BlockArena::LocatedBlock located =
          limited ? arena.get()->AllocateLocated(1000, 8, kLimit) : arena.get()->AllocateLocated(1000, 8);
      ASSERT_EQ(BlockArena::OwnerOf(located.block, located.chunk_offset), arena.get()) << i;
      std::fill_n(static_cast<char*>(located.block), 1000, '\xff');
      furthest = std::max(furthest, located.chunk_offset);
    }
    EXPECT_EQ(furthest <= kLimit, limited) << furthest;
  }
}

TEST(ArenaTest, WithoutAnArenaABlockOfItsOwn) {
  int destroyed = 0;
  std::shared_ptr<Counted> alone = MakeShared<Counted>(nullptr, &destroyed, "alone");
  EXPECT_EQ(alone->text, "alone");
  alone.reset();
  EXPECT_EQ(destroyed, 1);
}

}  // namespace
}  // namespace easymsgpack
