// MP3 files as a seekable PCM stream of 16-bit stereo frames at a requested
// sample rate, decoded by libmpg123 as the stream is read. The length is
// exact: the file is scanned once when the stream is made.
//
//   auto s = mp3::DecodeWithSampleRate(48000, reader);
#pragma once

#include <cstdint>
#include <memory>

#include "veskel/audio/stream/stream.h"

namespace veskel::audio::mp3 {

class Decoder;

class Stream final : public stream::ReadSeeker {
 public:
  Stream(std::shared_ptr<Decoder> orig, std::shared_ptr<stream::ReadSeeker> resampling);
  ~Stream() override;

  stream::ReadResult Read(std::span<uint8_t> buf) override;
  base::Result<int64_t> Seek(int64_t offset, stream::Whence whence) override;
  // The length in bytes.
  int64_t Length() const;

 private:
  std::shared_ptr<Decoder> orig_;
  // In front of the decoder when the file's rate differs; else none.
  std::shared_ptr<stream::ReadSeeker> resampling_;
  int64_t length_;
};

// `src` holds the file; the decoder reads it on demand.
base::Result<std::shared_ptr<Stream>> DecodeWithSampleRate(int64_t sampleRate, std::shared_ptr<stream::ReadSeeker> src);

}  // namespace veskel::audio::mp3
