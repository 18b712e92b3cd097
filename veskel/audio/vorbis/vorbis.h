// Ogg Vorbis files (1 or 2 channels) as a seekable PCM stream of 16-bit
// stereo frames at a requested sample rate, decoded by libvorbisfile as
// the stream is read.
//
//   auto s = vorbis::DecodeWithSampleRate(48000, reader);
#pragma once

#include <cstdint>
#include <memory>

#include "veskel/audio/internal/stream/stream.h"

namespace veskel::audio::vorbis {

class Stream final : public stream::ReadSeeker {
 public:
  Stream(std::shared_ptr<stream::ReadSeeker> inner, int64_t size) : inner_(std::move(inner)), size_(size) {}

  stream::ReadResult Read(std::span<uint8_t> buf) override { return inner_->Read(buf); }
  base::Result<int64_t> Seek(int64_t offset, stream::Whence whence) override { return inner_->Seek(offset, whence); }
  // The length in bytes.
  int64_t Length() const { return size_; }

 private:
  std::shared_ptr<stream::ReadSeeker> inner_;
  int64_t size_;
};

// `src` holds the file. A channel count other than 1 or 2 is the error
// "vorbis: number of channels must be 1 or 2 but was %d".
base::Result<std::shared_ptr<Stream>> DecodeWithSampleRate(int64_t sampleRate, std::shared_ptr<stream::ReadSeeker> src);

// The loop points of a looping track, in frames; 0 when absent.
struct LoopTags {
  int64_t start = 0;
  int64_t length = 0;
};

// The values of the first "LOOPSTART=" and the first "LOOPLENGTH=" followed
// by decimal digits in the file's comments. A file that cannot be read, or
// a value past 2^62, is an error.
base::Result<LoopTags> ReadLoopTags(std::shared_ptr<stream::ReadSeeker> src);

}  // namespace veskel::audio::vorbis
