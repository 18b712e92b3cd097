// InfiniteLoop: a seekable PCM stream made endless. It plays an optional
// intro, then repeats [loop start, loop end) for ever. At every jump back to
// the loop start it cross-fades the first 256 frames of the loop start with
// the audio that follows the loop end in the source, so that a loop whose
// end does not match its start does not click.
//
//   auto loop = audio::NewInfiniteLoopWithIntro(src, 4 * 96000, 4 * 480000);
//   auto player = ctx->NewPlayer(loop);
//
// A loop length of 0 loops from the loop start at the source's end. A loop
// with nothing between its start and the source's end reports the end of
// the stream instead of returning empty reads for ever.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "veskel/audio/stream/stream.h"

namespace veskel::audio {

class InfiniteLoop final : public stream::ReadSeeker {
 public:
  // Lengths in bytes, rounded down to whole frames.
  InfiniteLoop(std::shared_ptr<stream::ReadSeeker> src, int64_t introLength, int64_t loopLength);

  stream::ReadResult Read(std::span<uint8_t> buf) override;
  // From the start or the current position; a target past the loop start
  // is folded into the loop.
  base::Result<int64_t> Seek(int64_t offset, stream::Whence whence) override;

 private:
  base::Result<> ensurePos();
  bool hasEnd() const { return llength_ > 0; }
  int64_t loopEnd() const { return lstart_ + llength_; }
  void blend(std::span<uint8_t> chunk, int64_t chunkStart) const;

  std::mutex m_;
  const std::shared_ptr<stream::ReadSeeker> src_;
  const int64_t lstart_;
  const int64_t llength_;
  int64_t pos_ = -1;
  std::vector<uint8_t> extra_;
  std::vector<uint8_t> afterLoop_;
  bool tailCaptured_ = false;
  bool blending_ = false;
  // Nothing was read from the source since the last jump to the loop start.
  bool atJump_ = false;
};

std::shared_ptr<InfiniteLoop> NewInfiniteLoop(std::shared_ptr<stream::ReadSeeker> src, int64_t length);
std::shared_ptr<InfiniteLoop> NewInfiniteLoopWithIntro(std::shared_ptr<stream::ReadSeeker> src, int64_t introLength,
                                                       int64_t loopLength);

}  // namespace veskel::audio
