/*
 * Serves a finite source as an endless stream by seeking it back whenever a pass ends. Read and
 * Seek take the same lock and first call ensurePos, which learns where the source stands. Read
 * then fills the buffer up to the loop end at most, fades in the stored tail on repeated passes
 * and does the jump itself before returning. pos_ is the source position after the bytes taken so
 * far, including an odd byte waiting in extra_, so the caller's position is pos_ minus that byte.
 */
#include "veskel/audio/infinite_loop.h"

#include <algorithm>

namespace veskel::audio {

namespace {

constexpr int64_t kFrame = stream::BytesPerSample;
constexpr int64_t kMaxTail = 1024;

// Integer division drops the partial frame: with 4-byte frames, 4003 becomes 4000.
int64_t WholeFrames(int64_t bytes) { return bytes / kFrame * kFrame; }

}  // namespace

// Negative lengths count as 0, and a loop length below one frame also rounds to 0, which means no
// fixed loop end.
InfiniteLoop::InfiniteLoop(std::shared_ptr<stream::ReadSeeker> src, int64_t introLength, int64_t loopLength)
    : src_(std::move(src)),
      lstart_(WholeFrames(std::max<int64_t>(introLength, 0))),
      llength_(WholeFrames(std::max<int64_t>(loopLength, 0))) {}

base::Result<> InfiniteLoop::ensurePos() {
  if (pos_ >= 0) return {};
  auto offset = src_->Seek(0, stream::Whence::Current);
  if (!offset) return std::unexpected(offset.error());
  // Read relies on pos_ being below the loop end, or its capped length would be zero or negative.
  // On refusal pos_ stays negative, so the next call checks again.
  if (hasEnd() && *offset >= loopEnd())
    return base::Fail("audio: stream position must be less than the specified length");
  pos_ = *offset;
  return {};
}

// Mixes the tail that followed the loop end into the first frames after the
// loop start: the first frame is all tail, the weight of the tail falls by
// one frame's share per frame. A tail of less than one frame blends nothing.
void InfiniteLoop::blend(std::span<uint8_t> chunk, int64_t chunkStart) const {
  const int64_t tailFrames = static_cast<int64_t>(afterLoop_.size()) / kFrame;
  if (tailFrames == 0) return;
  const int64_t blendEnd = lstart_ + tailFrames * kFrame;
  const int64_t chunkEnd = chunkStart + static_cast<int64_t>(chunk.size());
  if (chunkEnd <= lstart_ || chunkStart >= blendEnd) return;
  const int64_t last = std::min(chunkEnd, blendEnd);
  for (int64_t p = std::max(chunkStart, lstart_); p + 1 < last; p += 2) {
    const int64_t r = p - lstart_;
    // Dividing by the frame size gives both channels of a frame the same weight: with 256 tail
    // frames, bytes 4 to 7 of the loop all get 255/256.
    const double w = 1.0 - static_cast<double>(r / kFrame) / static_cast<double>(tailFrames);
    const auto i = static_cast<size_t>(p - chunkStart);
    const auto tail =
        static_cast<int16_t>(afterLoop_[static_cast<size_t>(r)] | afterLoop_[static_cast<size_t>(r) + 1] << 8);
    const auto own = static_cast<int16_t>(chunk[i] | chunk[i + 1] << 8);
    // The weights add up to 1, so the mix stays within the 16-bit range and needs no clipping.
    const auto v = static_cast<uint16_t>(static_cast<int16_t>(tail * w + own * (1 - w)));
    chunk[i] = static_cast<uint8_t>(v);
    chunk[i + 1] = static_cast<uint8_t>(v >> 8);
  }
}

stream::ReadResult InfiniteLoop::Read(std::span<uint8_t> buf) {
  std::lock_guard lock(m_);
  if (auto r = ensurePos(); !r) return {0, r.error()};
  if (buf.size() <= extra_.size()) return {0, std::nullopt};

  // The chunk covers stream positions [start, start + length): the carried
  // byte was taken from the source already.
  const auto carried = static_cast<int64_t>(extra_.size());
  const int64_t start = pos_ - carried;
  int64_t length = static_cast<int64_t>(buf.size());
  // Stopping at the loop end keeps the jump between two reads, so one chunk is always a contiguous
  // stretch of the source.
  if (hasEnd()) length = std::min(length, loopEnd() - start);
  auto chunk = buf.first(static_cast<size_t>(length));
  std::copy(extra_.begin(), extra_.end(), chunk.begin());
  extra_.clear();
  auto got = src_->Read(chunk.subspan(static_cast<size_t>(carried)));
  pos_ += got.N;
  if (got.N > 0) atJump_ = false;
  int64_t total = carried + got.N;
  // Only whole 16-bit samples go out. If the source gives 3 bytes, 2 are returned and the third
  // opens the next chunk.
  if (total % 2 == 1) {
    extra_.push_back(chunk[static_cast<size_t>(total - 1)]);
    --total;
  }
  if (blending_) blend(chunk.first(static_cast<size_t>(total)), start);
  if (got.Failed()) return {0, got.Err};

  const bool atEnd = hasEnd() && pos_ >= loopEnd();
  if (atEnd && !got.Err) {
    // The source stands exactly at the loop end here, so the tail can be read straight on. This
    // moves the source but not pos_; the seek below realigns both.
    if (!tailCaptured_) {
      afterLoop_.resize(static_cast<size_t>(std::min(kMaxTail, loopEnd())));
      auto tail = stream::ReadFull(*src_, afterLoop_);
      if (tail.Failed()) {
        afterLoop_.clear();
        return {0, tail.Err};
      }
      afterLoop_.resize(static_cast<size_t>(tail.N));
      tailCaptured_ = true;
    }
    // Set only once a pass has reached the loop end, so the first pass plays unblended.
    if (afterLoop_.size() >= static_cast<size_t>(kFrame)) blending_ = true;
  }
  if (atEnd || got.Ended()) {
    // Nothing lies between the loop start and the source's end: an endless
    // stream of nothing would keep its reader spinning.
    if (got.Ended() && atJump_ && total == 0) return {0, stream::EndOfStream()};
    if (auto r = src_->Seek(lstart_, stream::Whence::Start); !r) return {0, r.error()};
    pos_ = lstart_;
    atJump_ = true;
    // A byte left over at the source's end would shift every later sample
    // by one byte.
    extra_.clear();
  }
  return {total, std::nullopt};
}

base::Result<int64_t> InfiniteLoop::Seek(int64_t offset, stream::Whence whence) {
  std::lock_guard lock(m_);
  // After a seek the audio no longer follows the loop end, so the tail must not be mixed in. The
  // captured tail is kept, and Read turns blending on again at the next loop end.
  blending_ = false;
  if (auto r = ensurePos(); !r) return std::unexpected(r.error());
  int64_t target = 0;
  switch (whence) {
    case stream::Whence::Start:
      target = offset;
      break;
    case stream::Whence::Current:
      target = pos_ - static_cast<int64_t>(extra_.size()) + offset;
      break;
    case stream::Whence::End:
      return base::Fail("audio: an InfiniteLoop seeks only from the start or the current position");
  }
  if (target < 0) return base::Fail("audio: position must >= 0");
  // With a loop start of 4000 and length 10000, target 34008 becomes 4000 + 30008 % 10000 = 4008.
  // The loop end itself folds to the loop start, which keeps pos_ below the end.
  if (target > lstart_ && hasEnd()) target = lstart_ + (target - lstart_) % llength_;
  if (auto r = src_->Seek(target, stream::Whence::Start); !r) return std::unexpected(r.error());
  pos_ = target;
  extra_.clear();
  atJump_ = false;
  return target;
}

std::shared_ptr<InfiniteLoop> NewInfiniteLoop(std::shared_ptr<stream::ReadSeeker> src, int64_t length) {
  return std::make_shared<InfiniteLoop>(std::move(src), 0, length);
}

std::shared_ptr<InfiniteLoop> NewInfiniteLoopWithIntro(std::shared_ptr<stream::ReadSeeker> src, int64_t introLength,
                                                       int64_t loopLength) {
  return std::make_shared<InfiniteLoop>(std::move(src), introLength, loopLength);
}

}  // namespace veskel::audio
