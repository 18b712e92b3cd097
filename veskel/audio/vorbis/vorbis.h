// Ogg Vorbis files (1 or 2 channels) as a seekable PCM stream of 16-bit
// stereo frames at a requested sample rate, decoded by libvorbisfile as
// the stream is read.
//
//   auto s = vorbis::DecodeWithSampleRate(48000, reader);
#pragma once

#include <cstdint>
#include <memory>

#include "veskel/audio/stream/stream.h"

namespace veskel::audio::vorbis {

// The decoded stream; Length() is its length in bytes.
using Stream = stream::SizedReadSeeker;

// `src` holds the file. A channel count other than 1 or 2 is the error
// "vorbis: number of channels must be 1 or 2 but was %d".
base::Result<std::shared_ptr<Stream>> DecodeWithSampleRate(int64_t sampleRate, std::shared_ptr<stream::ReadSeeker> src);

// The loop points of a looping track, in frames; 0 when absent.
struct LoopTags {
  int64_t Start = 0;
  int64_t Length = 0;
};

// The values of the first "LOOPSTART=" and the first "LOOPLENGTH=" followed
// by decimal digits in the file's comments. A file that cannot be read, or
// a value past 2^62, is an error.
base::Result<LoopTags> ReadLoopTags(std::shared_ptr<stream::ReadSeeker> src);

}  // namespace veskel::audio::vorbis
