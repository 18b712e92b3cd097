// The MP3 decoder: libmpg123 over one of our streams, giving 16-bit stereo
// little-endian output.
#pragma once

#include <memory>

#include "veskel/audio/stream/stream.h"

struct mpg123_handle_struct;

namespace veskel::audio::mp3 {

class Decoder final : public stream::ReadSeeker {
 public:
  static base::Result<std::shared_ptr<Decoder>> Open(std::shared_ptr<stream::ReadSeeker> src);
  ~Decoder() override;

  int64_t SampleRate() const { return rate_; }
  // The decoded length in bytes.
  int64_t Length() const { return length_; }
  stream::ReadResult Read(std::span<uint8_t> buf) override;
  base::Result<int64_t> Seek(int64_t offset, stream::Whence whence) override;

 private:
  explicit Decoder(std::shared_ptr<stream::ReadSeeker> src) : src_(std::move(src)) {}
  base::Error failure(const char* what) const;

  std::shared_ptr<stream::ReadSeeker> src_;
  mpg123_handle_struct* h_ = nullptr;
  int64_t rate_ = 0;
  int64_t length_ = 0;
  int64_t pos_ = 0;
  bool ended_ = false;
};

}  // namespace veskel::audio::mp3
