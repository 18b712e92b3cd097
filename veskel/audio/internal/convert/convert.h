// The converters that bring decoded sound to the context's format, 16-bit
// stereo at the context's rate: Resampling (a 17-tap windowed-sinc rate
// converter), Stereo16 (mono and 8-bit PCM widened to 16-bit stereo) and
// the float reader (32-bit float samples to 16-bit samples). They know
// nothing of files; the wav, mp3 and vorbis streams chain them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "veskel/audio/stream/stream.h"

namespace veskel::audio::convert {

class Resampling final : public stream::ReadSeeker {
 public:
  // `source` is 16-bit stereo at `from` frames per second, `size` bytes
  // long; the result is at `to`. Both rates must be positive.
  Resampling(std::shared_ptr<stream::ReadSeeker> source, int64_t size, int64_t from, int64_t to);

  // The output length in bytes: size x to / from, whole frames.
  int64_t Length() const;
  stream::ReadResult Read(std::span<uint8_t> buf) override;
  // Moves the output position only, clamped to [0, Length()]; never fails.
  base::Result<int64_t> Seek(int64_t offset, stream::Whence whence) override;

 private:
  struct Block {
    int64_t number;
    std::vector<double> left, right;
  };
  // Source frame i as floats; silence outside the source. False on a
  // source failure, kept in err_.
  bool src(int64_t i, double& left, double& right);
  // Output frame t.
  bool at(int64_t t, double& left, double& right);

  std::shared_ptr<stream::ReadSeeker> source_;
  const int64_t size_, from_, to_;
  int64_t pos_ = 0;
  // The block after which the source stands (it was read last), so that
  // reading the next block needs no seek; -1 at the start.
  int64_t readBlock_ = -1;
  // Least recently used first.
  std::vector<Block> blocks_;
  std::vector<uint8_t> raw_;
  std::optional<base::Error> err_;
};

class Stereo16 final : public stream::ReadSeeker {
 public:
  // `source` holds 8-bit unsigned (eight) or 16-bit signed samples, one
  // (mono) or two channels.
  Stereo16(std::shared_ptr<stream::ReadSeeker> source, bool mono, bool eight);

  stream::ReadResult Read(std::span<uint8_t> buf) override;
  base::Result<int64_t> Seek(int64_t offset, stream::Whence whence) override;

 private:
  int64_t factor() const { return (mono_ ? 2 : 1) * (eight_ ? 2 : 1); }

  std::shared_ptr<stream::ReadSeeker> source_;
  const bool mono_, eight_;
  std::vector<uint8_t> buf_;
};

// A source of interleaved 32-bit float samples; the count is in samples.
class FloatReader {
 public:
  virtual ~FloatReader() = default;
  virtual stream::ReadResult Read(std::span<float> buf) = 0;
};

// 16-bit samples from floats: x becomes x x 32767 toward zero, saturated at
// the 16-bit range (NaN is silence).
class Float32Reader final : public stream::Reader {
 public:
  explicit Float32Reader(std::shared_ptr<FloatReader> r) : r_(std::move(r)) {}
  stream::ReadResult Read(std::span<uint8_t> buf) override;

 private:
  std::shared_ptr<FloatReader> r_;
  bool eof_ = false;
  bool hasRemain_ = false;
  uint8_t remain_ = 0;
  std::vector<float> fbuf_;
};

std::shared_ptr<stream::Reader> NewReaderFromFloat32Reader(std::shared_ptr<FloatReader> r);

// The quick cosine and sine of the resampler; the argument is in periods:
// FastCos01(x) is about cos(2 pi x). Exposed for their tests.
double FastCos01(double x);
double FastSin01(double x);

}  // namespace veskel::audio::convert
