// The converters that bring decoded sound to the context's format, 16-bit
// stereo at the context's rate: Resampling (a 17-tap windowed-sinc rate
// converter), Stereo16 (mono and 8-bit PCM widened to 16-bit stereo) and
// the float reader (32-bit float samples to 16-bit samples). They know
// nothing of files; the wav, mp3 and vorbis streams chain them.
#pragma once

#include <array>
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
  // The taps of one output frame: the source frames within 8 of its
  // position.
  static constexpr int64_t Taps = 17;

  struct Block {
    int64_t number;
    // Left and right of each frame, interleaved.
    std::vector<double> frames;
  };
  // The tap weights of one phase of the ratio, made for a position whose
  // fraction was `fraction` (NaN until made).
  struct PhaseWeights {
    double fraction;
    std::array<double, Taps> weights;
  };

  // What one output frame sums: its taps' source frames, interleaved, and
  // their weights.
  struct Window {
    const double* frames;
    const double* weights;
    int64_t taps;
  };
  // Copies a window needs where its frames straddle two blocks or its
  // weights are made tap by tap; one set for each window in flight.
  struct Scratch {
    std::vector<double> straddle, weights;
  };

  // Block b of the source, read unless cached, now the most recently used;
  // null on a source failure, kept in err_.
  const Block* CachedBlock(int64_t b);
  // Source frames first to last, which lie in the source, interleaved and
  // contiguous: in their block, or copied into `scratch`. Null on a source
  // failure.
  const double* SourceFrames(int64_t first, int64_t last, Scratch& scratch);
  // The weights of the taps first to last around source position tau,
  // whose phase of the ratio is `phase`: kept for the phase, or made into
  // `scratch`.
  const double* Weights(double tau, int64_t phase, int64_t first, int64_t last, Scratch& scratch);
  // The phase of output frame t: t x from modulo to, in the ratio's
  // lowest terms; 0 where the phases are not kept.
  int64_t PhaseOf(int64_t t) const;
  // The window of output frame t at phase `phase`; false on a source
  // failure. It stays valid while at most one more window is made.
  bool WindowOf(int64_t t, int64_t phase, Scratch& scratch, Window& window);

  std::shared_ptr<stream::ReadSeeker> source_;
  const int64_t size_, from_, to_;
  // The ratio's phases (to in lowest terms) and the step from one output
  // frame's to the next's (from in lowest terms, modulo the count); no
  // phases are kept when there are too many.
  int64_t phaseCount_ = 0, phaseStep_ = 0;
  std::vector<PhaseWeights> phases_;
  int64_t pos_ = 0;
  // The block after which the source stands (it was read last), so that
  // reading the next block needs no seek; -1 at the start.
  int64_t readBlock_ = -1;
  // Least recently used first.
  std::vector<Block> blocks_;
  std::vector<uint8_t> raw_;
  std::array<Scratch, 2> scratch_;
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
