// The upload memory of one frame slot of the Direct3D 12 driver: every
// byte the CPU hands the GPU during a frame (vertices, indices, texture
// uploads, constant blocks) is written into it at increasing places, and
// none is written again until the GPU has finished the slot's frame, when
// the ring starts over from its beginning. So nothing is created per call
// and no write ever waits for the GPU.
//
// The memory is a chunk of upload heap, mapped for good. A frame that needs
// more than the chunk holds gets a bigger one; the full one stays alive
// (the GPU still reads it) until the slot is recycled, and then only the
// bigger one is kept. A chunk much bigger than the frames need (after one
// frame of large uploads) is given back after 60 recycles of such frames,
// so memory stays bounded by what recent frames used.
//
//   UploadRing ring(chunks);                       // the device's upload buffers
//   auto at = ring.Allocate(bytes, 256);           // write to at->Data, draw from at->GPUAddress
//   ...                                            // the slot's fence passed:
//   ring.Recycle();
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/error.h"

namespace veskel::graphicsdriver::directx {

// One mapped chunk of upload memory; destroying it unmaps and releases it.
class UploadChunk {
 public:
  virtual ~UploadChunk() = default;
  virtual uint8_t* Data() = 0;
  virtual uint64_t GPUAddress() const = 0;
  virtual uint64_t Size() const = 0;
};

// Makes chunks of `size` bytes (the device's upload heap).
class UploadChunks {
 public:
  virtual base::Result<std::unique_ptr<UploadChunk>> NewChunk(uint64_t size) = 0;

 protected:
  ~UploadChunks() = default;
};

class UploadRing {
 public:
  // The first chunk's size: a batch of the largest size (65,535 vertices
  // and as many indices) fits in it.
  static constexpr uint64_t MinChunkSize = uint64_t{4} << 20;
  // Recycles of a chunk more than four times bigger than its frames' use
  // after which it is given back.
  static constexpr int MaxUnderusedRecycles = 60;

  explicit UploadRing(UploadChunks& chunks) : chunks_(chunks) {}
  UploadRing(const UploadRing&) = delete;
  UploadRing& operator=(const UploadRing&) = delete;

  struct Allocation {
    uint8_t* Data = nullptr;
    uint64_t GPUAddress = 0;
    // The chunk the place is in, and its offset there (a copy names the
    // buffer and the offset).
    UploadChunk* Chunk = nullptr;
    uint64_t Offset = 0;
  };
  // `size` bytes at a multiple of `alignment` (a power of two, at most
  // 65,536), written by the caller and read by the GPU until the next
  // Recycle.
  base::Result<Allocation> Allocate(uint64_t size, uint64_t alignment);

  // The GPU has finished every frame that read the ring: it is written
  // again from its beginning, with the one chunk big enough for the last
  // frames.
  void Recycle();

  // The bytes of upload memory the ring holds (every chunk alive).
  uint64_t Capacity() const;
  // Chunks alive: one, or more during a frame that outgrew its chunk.
  size_t Chunks() const { return full_.size() + (current_ ? 1 : 0); }

 private:
  UploadChunks& chunks_;
  std::unique_ptr<UploadChunk> current_;
  uint64_t head_ = 0;
  // Chunks filled during this frame, alive until the next Recycle.
  std::vector<std::unique_ptr<UploadChunk>> full_;
  // Bytes allocated since the last Recycle, over every chunk.
  uint64_t used_ = 0;
  // Consecutive recycles at which the chunk was over four times the use,
  // and the most any of those frames used.
  int underused_ = 0;
  uint64_t underusedPeak_ = 0;
  // The size of the next chunk made when none is alive.
  uint64_t nextSize_ = MinChunkSize;
};

}  // namespace veskel::graphicsdriver::directx
