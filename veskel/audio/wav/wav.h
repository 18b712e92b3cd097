// WAV files (RIFF linear PCM, 1 or 2 channels, 8 or 16 bits) as a seekable
// PCM stream of 16-bit stereo frames at a requested sample rate.
//
//   auto s = wav::DecodeWithSampleRate(48000, reader);
//   if (!s) return base::Fail("audio: decode error: %s, %w", name, s.error());
//   int64_t bytes = (*s)->Length();
#pragma once

#include <cstdint>
#include <memory>

#include "veskel/audio/internal/stream/stream.h"

namespace veskel::audio::wav {

class Stream final : public stream::ReadSeeker {
 public:
  Stream(std::shared_ptr<stream::ReadSeeker> inner, int64_t size) : inner_(std::move(inner)), size_(size) {}

  stream::ReadResult Read(std::span<uint8_t> buf) override { return inner_->Read(buf); }
  base::Result<int64_t> Seek(int64_t offset, stream::Whence whence) override { return inner_->Seek(offset, whence); }
  // The stream's length in bytes.
  int64_t Length() const { return size_; }

 private:
  std::shared_ptr<stream::ReadSeeker> inner_;
  int64_t size_;
};

// Parses the header from `src`, which must be seekable for seeking the
// stream. Errors: "wav: invalid header" (with a detail for some), "wav:
// format must be linear PCM", "wav: channel num must be 1 or 2 but was %d",
// "wav: bits per sample must be 8 or 16 but was %d".
base::Result<std::shared_ptr<Stream>> DecodeWithSampleRate(int64_t sampleRate, std::shared_ptr<stream::Reader> src);

}  // namespace veskel::audio::wav
