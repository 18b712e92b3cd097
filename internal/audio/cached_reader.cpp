#include "internal/audio/cached_reader.h"

namespace audio {

veskel::audio::stream::ReadResult CachedReader::Read(std::span<uint8_t> buf) {
  std::lock_guard lock(m_);
  auto r = src_->Read(buf);
  if (!onDecoded_) return r;
  if (r.N > 0) buf_.append(reinterpret_cast<const char*>(buf.data()), static_cast<size_t>(r.N));
  // Longer than expected: the length was wrong, and the copy is never filed.
  if (static_cast<int64_t>(buf_.size()) > length_) {
    onDecoded_ = nullptr;
    buf_ = std::string();
  } else if (static_cast<int64_t>(buf_.size()) == length_) {
    auto done = std::move(onDecoded_);
    onDecoded_ = nullptr;
    done(std::move(buf_));
    buf_ = std::string();
  }
  return r;
}

}  // namespace audio
