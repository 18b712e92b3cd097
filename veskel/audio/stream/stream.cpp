/*
 * Provides the shared end-of-data error, a helper that reads until a buffer is full, and a reader
 * over bytes in memory. The end travels as an error value, so ReadFull stops at it just as at a
 * failure, and callers tell the two apart with IsEndOfStream.
 */
#include "veskel/audio/stream/stream.h"

#include <algorithm>
#include <cstring>

namespace veskel::audio::stream {

const base::Error& EndOfStream() {
  static const base::Error eof = base::Error::New("EOF");
  return eof;
}

bool IsEndOfStream(const base::Error& err) { return err.Is(EndOfStream()); }

ReadResult ReadFull(Reader& r, std::span<uint8_t> buf) {
  ReadResult total;
  while (total.N < static_cast<int64_t>(buf.size())) {
    ReadResult part = r.Read(buf.subspan(static_cast<size_t>(total.N)));
    // Counted before the error is looked at, so bytes that arrive together with the end are kept.
    total.N += part.N;
    if (part.Err) {
      total.Err = std::move(part.Err);
      break;
    }
  }
  return total;
}

BytesReader::BytesReader(std::shared_ptr<const std::string> bytes) : bytes_(std::move(bytes)) {}

BytesReader::BytesReader(std::string bytes) : bytes_(std::make_shared<const std::string>(std::move(bytes))) {}

ReadResult BytesReader::Read(std::span<uint8_t> buf) {
  const int64_t size = static_cast<int64_t>(bytes_->size());
  // The end is reported alone, after the last bytes: 10 bytes read through an 8-byte buffer give
  // 8, then 2, then the end.
  if (pos_ >= size) return {0, EndOfStream()};
  const int64_t n = std::min<int64_t>(static_cast<int64_t>(buf.size()), size - pos_);
  std::memcpy(buf.data(), bytes_->data() + pos_, static_cast<size_t>(n));
  pos_ += n;
  return {n, std::nullopt};
}

base::Result<int64_t> BytesReader::Seek(int64_t offset, Whence whence) {
  int64_t base = 0;
  if (whence == Whence::Current) base = pos_;
  if (whence == Whence::End) base = static_cast<int64_t>(bytes_->size());
  // Through unsigned arithmetic: a hostile offset wraps instead of overflowing.
  const int64_t target = static_cast<int64_t>(static_cast<uint64_t>(base) + static_cast<uint64_t>(offset));
  if (target < 0) return base::Fail("stream: BytesReader.Seek: negative position");
  // A position past the end is accepted, and the next Read reports the end.
  pos_ = target;
  return pos_;
}

}  // namespace veskel::audio::stream
