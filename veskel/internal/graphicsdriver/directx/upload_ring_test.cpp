// The upload ring over chunks of plain memory: aligned places that never
// overlap within a frame, a bigger chunk for a frame that outgrows its
// chunk, and memory bounded by recent frames' use over 10,000 frames.
#include "veskel/internal/graphicsdriver/directx/upload_ring.h"

#include <gtest/gtest.h>

#include <set>

namespace veskel::graphicsdriver::directx {
namespace {

// Chunks of host memory whose "GPU addresses" are 64 KiB apart per byte
// count, as committed buffers are; counts what is alive.
class HostChunks final : public UploadChunks {
 public:
  class Chunk final : public UploadChunk {
   public:
    Chunk(HostChunks& owner, uint64_t size, uint64_t address) : owner_(owner), bytes_(size), address_(address) {
      owner_.alive++;
    }
    ~Chunk() override { owner_.alive--; }
    uint8_t* Data() override { return bytes_.data(); }
    uint64_t GPUAddress() const override { return address_; }
    uint64_t Size() const override { return bytes_.size(); }

   private:
    HostChunks& owner_;
    std::vector<uint8_t> bytes_;
    uint64_t address_;
  };

  base::Result<std::unique_ptr<UploadChunk>> NewChunk(uint64_t size) override {
    if (fail) return base::Fail("directx: out of upload memory");
    made++;
    const uint64_t address = nextAddress_;
    nextAddress_ += (size + 0xFFFF) & ~uint64_t{0xFFFF};
    return std::make_unique<Chunk>(*this, size, address);
  }

  int alive = 0;
  int made = 0;
  bool fail = false;

 private:
  uint64_t nextAddress_ = 0x10000;
};

constexpr uint64_t MiB = uint64_t{1} << 20;

TEST(UploadRingTest, PlacesAreAlignedAndApartWithinAFrame) {
  HostChunks chunks;
  UploadRing ring(chunks);
  struct Ask {
    uint64_t size, alignment;
  };
  std::vector<std::pair<uint64_t, uint64_t>> taken;  // GPU address ranges
  for (const Ask a : {Ask{100, 4}, Ask{12, 2}, Ask{116, 256}, Ask{3000, 512}, Ask{1, 1}, Ask{4096, 65536}}) {
    auto at = ring.Allocate(a.size, a.alignment);
    ASSERT_TRUE(at) << at.error().Message();
    EXPECT_EQ(at->GPUAddress % a.alignment, 0u) << a.size;
    EXPECT_EQ(at->Chunk->GPUAddress() + at->Offset, at->GPUAddress);
    EXPECT_EQ(at->Chunk->Data() + at->Offset, at->Data);
    for (auto [begin, end] : taken) EXPECT_TRUE(at->GPUAddress >= end || at->GPUAddress + a.size <= begin);
    taken.emplace_back(at->GPUAddress, at->GPUAddress + a.size);
    // The bytes are the caller's to write.
    at->Data[0] = 1;
    at->Data[a.size - 1] = 2;
  }
  EXPECT_EQ(chunks.made, 1);
  // After a recycle the ring starts over at the same memory.
  ring.Recycle();
  auto first = ring.Allocate(8, 4);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->GPUAddress, taken.front().first);
  EXPECT_EQ(chunks.made, 1);
}

TEST(UploadRingTest, AFrameThatOutgrowsItsChunkKeepsItUntilTheRecycle) {
  HostChunks chunks;
  UploadRing ring(chunks);
  ASSERT_TRUE(ring.Allocate(3 * MiB, 256));
  ASSERT_TRUE(ring.Allocate(3 * MiB, 256));  // does not fit the first 4 MiB
  EXPECT_EQ(ring.Chunks(), 2u);
  EXPECT_EQ(ring.Capacity(), 12 * MiB);
  // A place larger than twice the chunk gets a chunk of its own size.
  ASSERT_TRUE(ring.Allocate(40 * MiB, 512));
  EXPECT_EQ(ring.Chunks(), 3u);
  ring.Recycle();
  // Only the last, biggest chunk is kept, and the next frame fits in it.
  EXPECT_EQ(ring.Chunks(), 1u);
  EXPECT_EQ(chunks.alive, 1);
  EXPECT_EQ(ring.Capacity(), 64 * MiB);
  ASSERT_TRUE(ring.Allocate(3 * MiB, 256));
  ASSERT_TRUE(ring.Allocate(3 * MiB, 256));
  ASSERT_TRUE(ring.Allocate(40 * MiB, 512));
  EXPECT_EQ(chunks.made, 3);
}

TEST(UploadRingTest, MemoryStaysBoundedOverTenThousandFrames) {
  HostChunks chunks;
  UploadRing ring(chunks);
  uint64_t most = 0;
  for (int frame = 0; frame < 10000; frame++) {
    // A steady frame: a batch of vertices, its indices, constant blocks and
    // a small texture upload; every 1,000th frame uploads a 16 MiB page.
    ASSERT_TRUE(ring.Allocate(1280 * 1024, 4));
    ASSERT_TRUE(ring.Allocate(120 * 1024, 4));
    for (int draw = 0; draw < 20; draw++) ASSERT_TRUE(ring.Allocate(116, 256));
    ASSERT_TRUE(ring.Allocate(64 * 64 * 4, 512));
    if (frame % 1000 == 500) {
      ASSERT_TRUE(ring.Allocate(16 * MiB, 512));
    }
    most = std::max(most, ring.Capacity());
    ring.Recycle();
    ASSERT_LE(chunks.alive, 1);
  }
  // The page's frame grew the ring once a time; 60 frames later it was
  // back to the steady size, where the last frames leave it.
  EXPECT_LE(most, 4 * MiB + 32 * MiB);
  EXPECT_EQ(ring.Capacity(), 4 * MiB);
  EXPECT_LE(chunks.made, 1 + 2 * 10);
}

TEST(UploadRingTest, AFailedChunkIsAnErrorAndTheRingGoesOn) {
  HostChunks chunks;
  UploadRing ring(chunks);
  ASSERT_TRUE(ring.Allocate(MiB, 4));
  chunks.fail = true;
  auto big = ring.Allocate(8 * MiB, 4);
  ASSERT_FALSE(big);
  EXPECT_EQ(big.error().Message(), "directx: out of upload memory");
  // What fits the chunk alive still goes.
  EXPECT_TRUE(ring.Allocate(MiB, 4));
  chunks.fail = false;
  EXPECT_TRUE(ring.Allocate(8 * MiB, 4));
}

}  // namespace
}  // namespace veskel::graphicsdriver::directx
