// The Vorbis decoder: libvorbisfile over one of our streams, giving
// interleaved float samples of the first logical stream's layout.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "veskel/audio/stream/stream.h"

namespace veskel::audio::vorbis {

class Decoder final {
 public:
  static base::Result<std::shared_ptr<Decoder>> Open(std::shared_ptr<stream::ReadSeeker> src);
  ~Decoder();

  int64_t Channels() const { return channels_; }
  int64_t SampleRate() const { return rate_; }
  int64_t LengthInFrames() const { return frames_; }
  // Interleaved samples; the end of the data is the end of stream.
  stream::ReadResult Read(std::span<float> buf);
  base::Result<> SetPosition(int64_t frame);
  // The user comments of the first logical stream ("KEY=value"), in order.
  std::vector<std::string> Comments();

 private:
  struct File;
  explicit Decoder(std::shared_ptr<stream::ReadSeeker> src);

  std::shared_ptr<stream::ReadSeeker> src_;
  std::unique_ptr<File> file_;
  int64_t channels_ = 0, rate_ = 0, frames_ = 0;
  // Decoded samples not yet handed out (a request smaller than a frame).
  std::vector<float> pending_;
  size_t pendingPos_ = 0;
};

}  // namespace veskel::audio::vorbis
