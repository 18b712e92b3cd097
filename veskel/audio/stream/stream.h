// Byte streams of the audio layer. A PCM stream is a stream of interleaved
// signed 16-bit little-endian stereo frames (4 bytes, left first); the
// decoders, converters, players and the output all pass audio this way.
//
// Read fills a buffer and returns the count with no error, with the end of
// data (EndOfStream(), possibly together with the last bytes) or with a
// failure. Seekable streams also move to a byte offset.
//
//   auto r = src.Read(buf);
//   consume(buf.first(r.N));
//   if (r.Err) return IsEndOfStream(*r.Err) ? done() : fail(*r.Err);
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "base/error.h"

namespace veskel::audio::stream {

inline constexpr int64_t ChannelNum = 2;
inline constexpr int64_t BitDepthInBytes = 2;
inline constexpr int64_t BytesPerSample = ChannelNum * BitDepthInBytes;

// The distinct end-of-data error ("EOF").
const base::Error& EndOfStream();
bool IsEndOfStream(const base::Error& err);

struct ReadResult {
  int64_t N = 0;
  std::optional<base::Error> Err;

  bool Ended() const { return Err && IsEndOfStream(*Err); }
  // A failure other than the end of data.
  bool Failed() const { return Err && !IsEndOfStream(*Err); }
};

enum class Whence { Start, Current, End };

class Reader {
 public:
  virtual ~Reader() = default;
  virtual ReadResult Read(std::span<uint8_t> buf) = 0;
};

class ReadSeeker : public Reader {
 public:
  // Moves to `offset` from `whence`; returns the new offset from the start.
  virtual base::Result<int64_t> Seek(int64_t offset, Whence whence) = 0;
};

// Reads until `buf` is full, the data ends or a read fails. The count is
// everything read; the error is the failure or the end, if any was met.
ReadResult ReadFull(Reader& r, std::span<uint8_t> buf);

// A seekable stream of a known length in bytes: what the WAV and Vorbis
// decoders hand out, their chain of converters behind it.
class SizedReadSeeker final : public ReadSeeker {
 public:
  SizedReadSeeker(std::shared_ptr<ReadSeeker> inner, int64_t size) : inner_(std::move(inner)), size_(size) {}

  ReadResult Read(std::span<uint8_t> buf) override { return inner_->Read(buf); }
  base::Result<int64_t> Seek(int64_t offset, Whence whence) override { return inner_->Seek(offset, whence); }
  // The stream's length in bytes.
  int64_t Length() const { return size_; }

 private:
  std::shared_ptr<ReadSeeker> inner_;
  int64_t size_;
};

// A seekable stream over bytes in memory (the file bytes of a sound).
class BytesReader final : public ReadSeeker {
 public:
  explicit BytesReader(std::shared_ptr<const std::string> bytes);
  explicit BytesReader(std::string bytes);

  ReadResult Read(std::span<uint8_t> buf) override;
  base::Result<int64_t> Seek(int64_t offset, Whence whence) override;

 private:
  std::shared_ptr<const std::string> bytes_;
  int64_t pos_ = 0;
};

}  // namespace veskel::audio::stream
