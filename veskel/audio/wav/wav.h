// WAV files (RIFF linear PCM, 1 or 2 channels, 8 or 16 bits) as a seekable
// PCM stream of 16-bit stereo frames at a requested sample rate.
//
//   auto s = wav::DecodeWithSampleRate(48000, reader);
//   if (!s) return base::Fail("audio: decode error: %s, %w", name, s.error());
//   int64_t bytes = (*s)->Length();
#pragma once

#include <cstdint>
#include <memory>

#include "veskel/audio/stream/stream.h"

namespace veskel::audio::wav {

// The decoded stream; Length() is its length in bytes.
using Stream = stream::SizedReadSeeker;

// Parses the header from `src`, which must be seekable for seeking the
// stream. Errors: "wav: invalid header" (with a detail for some), "wav:
// format must be linear PCM", "wav: channel num must be 1 or 2 but was %d",
// "wav: bits per sample must be 8 or 16 but was %d".
base::Result<std::shared_ptr<Stream>> DecodeWithSampleRate(int64_t sampleRate, std::shared_ptr<stream::Reader> src);

}  // namespace veskel::audio::wav
