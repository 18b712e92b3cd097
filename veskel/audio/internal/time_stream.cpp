/*
 * Wraps a stream so that its byte position is known and it can be moved by time. New takes the
 * starting position from the source, Read advances it, and Seek replaces it; one mutex covers
 * source and position, so a seek never falls in the middle of a read.
 */
#include "veskel/audio/internal/time_stream.h"

#include "base/fatal.h"

namespace veskel::audio {

base::Result<std::shared_ptr<TimeStream>> TimeStream::New(std::shared_ptr<stream::Reader> src, int64_t sampleRate) {
  int64_t pos = 0;
  if (auto* s = dynamic_cast<stream::ReadSeeker*>(src.get())) {
    auto at = s->Seek(0, stream::Whence::Current);
    if (!at) return std::unexpected(at.error());
    pos = *at;
  }
  return std::shared_ptr<TimeStream>(new TimeStream(std::move(src), sampleRate, pos));
}

stream::ReadResult TimeStream::Read(std::span<uint8_t> buf) {
  std::lock_guard lock(m_);
  stream::ReadResult r = r_->Read(buf);
  pos_ = static_cast<int64_t>(static_cast<uint64_t>(pos_) + static_cast<uint64_t>(r.N));
  return r;
}

base::Result<> TimeStream::Seek(std::chrono::nanoseconds offset) {
  std::lock_guard lock(m_);
  auto* s = dynamic_cast<stream::ReadSeeker*>(r_.get());
  if (!s) base::Fatal("audio: the source must be seekable when seeking");
  // 64-bit arithmetic that wraps on overflow, truncating toward zero.
  const auto product =
      static_cast<int64_t>(static_cast<uint64_t>(offset.count()) * 4u * static_cast<uint64_t>(sampleRate_));
  int64_t o = product / 1000000000;
  o -= o % stream::BytesPerSample;
  // At 48000 Hz, 1.5 s gives 288000; with pos_ at 10 the phase is 2, so the seek goes to 288002.
  o += pos_ % stream::BytesPerSample;
  auto at = s->Seek(o, stream::Whence::Start);
  if (!at) return std::unexpected(at.error());
  // Takes the place the source reports, not the one requested; a failed seek leaves pos_ as it
  // was.
  pos_ = *at;
  return {};
}

int64_t TimeStream::pos() {
  std::lock_guard lock(m_);
  return pos_;
}

}  // namespace veskel::audio
