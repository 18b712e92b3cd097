#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <numeric>

#include "veskel/audio/internal/convert/convert.h"

namespace veskel::audio::convert {

namespace {

constexpr int64_t BlockFrames = 4096;
constexpr int64_t BlockBytes = BlockFrames * stream::BytesPerSample;
constexpr size_t CachedBlocks = 4;
constexpr double WindowSize = 8;
constexpr int64_t HalfTaps = 8;
// The most phases whose weights a resampler keeps (each 144 bytes): every
// common rate to every other has far fewer (44100 to 48000 has 160, 11025
// to 48000 640). A ratio with more makes each frame's weights anew.
constexpr int64_t MaxPhases = 1024;

double Sinc01(double x) {
  if (std::fabs(x) < 1e-8) return 1;
  return FastSin01(x) / (std::numbers::pi * 2 * x);
}

// The weight of a source frame at distance d from the output position: the
// normalised sinc under a raised-cosine window that ends at 8.5.
double Weight(double d) { return Sinc01(d * 0.5) * (0.5 + 0.5 * FastCos01(std::fabs(d) / (2 * WindowSize + 1))); }

int16_t Sample16(const uint8_t* p) { return static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8)); }

// Wrapping addition for positions that outside input may push anywhere.
int64_t Add(int64_t a, int64_t b) { return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b)); }

// Left and right together: each lane is computed as a lone double would be.
using StereoSum = double __attribute__((vector_size(2 * sizeof(double))));

StereoSum Load(const double* frame) {
  StereoSum v;
  std::memcpy(&v, frame, sizeof v);
  return v;
}

// The sum over the taps, first to last, as the tap-by-tap sum adds them.
StereoSum SumTaps(const double* frames, const double* weights, int64_t taps) {
  StereoSum sum = {0, 0};
  for (int64_t j = 0; j < taps; ++j) sum += Load(frames + 2 * j) * weights[j];
  return sum;
}

// Two windows of the same number of taps summed side by side: each sum in
// the order SumTaps takes, the two chains of additions interleaved so that
// neither waits on the other.
void SumTapsTwice(const double* framesA, const double* weightsA, const double* framesB, const double* weightsB,
                  int64_t taps, StereoSum& a, StereoSum& b) {
  a = StereoSum{0, 0};
  b = StereoSum{0, 0};
  for (int64_t j = 0; j < taps; ++j) {
    a += Load(framesA + 2 * j) * weightsA[j];
    b += Load(framesB + 2 * j) * weightsB[j];
  }
}

// The sum as an output frame: each channel clamped to [-1, 1] and scaled to
// 16 bits toward zero, little-endian, left first.
void Store(StereoSum sum, uint8_t* p) {
  const auto l = static_cast<uint16_t>(static_cast<int16_t>(std::clamp(sum[0], -1.0, 1.0) * 32767));
  const auto r = static_cast<uint16_t>(static_cast<int16_t>(std::clamp(sum[1], -1.0, 1.0) * 32767));
  p[0] = static_cast<uint8_t>(l);
  p[1] = static_cast<uint8_t>(l >> 8);
  p[2] = static_cast<uint8_t>(r);
  p[3] = static_cast<uint8_t>(r >> 8);
}

}  // namespace

Resampling::Resampling(std::shared_ptr<stream::ReadSeeker> source, int64_t size, int64_t from, int64_t to)
    : source_(std::move(source)), size_(size), from_(from), to_(to) {
  const int64_t g = std::gcd(from, to);
  if (to / g <= MaxPhases) {
    phaseCount_ = to / g;
    phaseStep_ = from / g % phaseCount_;
  }
}

int64_t Resampling::Length() const {
  const double s = static_cast<double>(size_) * static_cast<double>(to_) / static_cast<double>(from_);
  if (!(s < 9.0e18) || s < 0) return 0;
  const auto n = static_cast<int64_t>(s);
  return n / stream::BytesPerSample * stream::BytesPerSample;
}

const Resampling::Block* Resampling::CachedBlock(int64_t b) {
  if (!blocks_.empty() && blocks_.back().number == b) return &blocks_.back();
  const auto cached = std::find_if(blocks_.rbegin(), blocks_.rend(), [b](const Block& k) { return k.number == b; });
  if (cached != blocks_.rend()) {
    const auto it = std::prev(cached.base());
    std::rotate(it, it + 1, blocks_.end());
    return &blocks_.back();
  }
  if (b != readBlock_ + 1) {
    if (auto r = source_->Seek(b * BlockBytes, stream::Whence::Start); !r) {
      err_ = r.error();
      return nullptr;
    }
  }
  raw_.resize(static_cast<size_t>(BlockBytes));
  stream::ReadResult r = stream::ReadFull(*source_, raw_);
  if (r.Failed()) {
    err_ = *r.Err;
    return nullptr;
  }
  readBlock_ = b;
  Block block;
  if (blocks_.size() == CachedBlocks) {
    block = std::move(blocks_.front());
    blocks_.erase(blocks_.begin());
  }
  block.number = b;
  block.frames.assign(2 * BlockFrames, 0.0);
  for (int64_t f = 0; f < r.N / stream::BytesPerSample; ++f) {
    const uint8_t* p = raw_.data() + f * stream::BytesPerSample;
    block.frames[static_cast<size_t>(2 * f)] = static_cast<double>(Sample16(p)) / 32767;
    block.frames[static_cast<size_t>(2 * f + 1)] = static_cast<double>(Sample16(p + 2)) / 32767;
  }
  blocks_.push_back(std::move(block));
  return &blocks_.back();
}

const double* Resampling::SourceFrames(int64_t first, int64_t last, Scratch& scratch) {
  const int64_t b = first / BlockFrames;
  const Block* head = CachedBlock(b);
  if (!head) return nullptr;
  const auto offset = static_cast<size_t>(2 * (first - b * BlockFrames));
  if (last / BlockFrames == b) return head->frames.data() + offset;
  // The window straddles two blocks (the taps span far less than one).
  scratch.straddle.assign(head->frames.begin() + static_cast<std::ptrdiff_t>(offset), head->frames.end());
  const Block* tail = CachedBlock(b + 1);
  if (!tail) return nullptr;
  const auto rest = static_cast<std::ptrdiff_t>(2 * (last - (b + 1) * BlockFrames + 1));
  scratch.straddle.insert(scratch.straddle.end(), tail->frames.begin(), tail->frames.begin() + rest);
  return scratch.straddle.data();
}

const double* Resampling::Weights(double tau, int64_t phase, int64_t first, int64_t last, Scratch& scratch) {
  // The taps at distances 8 + f down to f - 8 from the position, f its
  // fraction. That fraction is the same at every output frame of a phase
  // while the position stays below the same power of two; beyond it, the
  // position keeps fewer bits of its fraction, and the weights are made
  // again from the fraction as it now stands. Each distance, f plus a whole
  // number, is exactly tau minus the tap's frame, so a weight is the one
  // the tap-by-tap sum computes.
  const auto whole = static_cast<int64_t>(tau);
  const int64_t lowest = whole - HalfTaps;
  if (phaseCount_ > 0 && first >= lowest && last < lowest + Taps) {
    if (phases_.empty()) phases_.assign(static_cast<size_t>(phaseCount_), {std::numeric_limits<double>::quiet_NaN(), {}});
    PhaseWeights& p = phases_[static_cast<size_t>(phase)];
    const double fraction = tau - static_cast<double>(whole);
    if (!(p.fraction == fraction)) {
      for (int64_t j = 0; j < Taps; ++j) {
        p.weights[static_cast<size_t>(j)] = Weight(fraction + static_cast<double>(HalfTaps - j));
      }
      p.fraction = fraction;
    }
    return p.weights.data() + (first - lowest);
  }
  scratch.weights.resize(static_cast<size_t>(last - first + 1));
  for (int64_t n = first; n <= last; ++n) scratch.weights[static_cast<size_t>(n - first)] = Weight(tau - static_cast<double>(n));
  return scratch.weights.data();
}

int64_t Resampling::PhaseOf(int64_t t) const {
  if (phaseCount_ == 0) return 0;
  return t % phaseCount_ * phaseStep_ % phaseCount_;
}

bool Resampling::WindowOf(int64_t t, int64_t phase, Scratch& scratch, Window& window) {
  const double tau = static_cast<double>(t) * static_cast<double>(from_) / static_cast<double>(to_);
  const int64_t frames = size_ / stream::BytesPerSample;
  auto startN = static_cast<int64_t>(tau - WindowSize);
  if (startN < 0) startN = 0;
  auto endN = static_cast<int64_t>(tau + WindowSize);
  if (startN >= frames) startN = frames - 1;
  if (endN >= frames) endN = frames - 1;
  // A source shorter than one frame: no taps, silence.
  if (startN < 0) {
    window = {nullptr, nullptr, 0};
    return true;
  }
  const double* f = SourceFrames(startN, endN, scratch);
  if (!f) return false;
  window = {f, Weights(tau, phase, startN, endN, scratch), endN - startN + 1};
  return true;
}

stream::ReadResult Resampling::Read(std::span<uint8_t> buf) {
  const int64_t length = Length();
  if (pos_ >= length) return {0, stream::EndOfStream()};
  const int64_t n =
      std::min(static_cast<int64_t>(buf.size()) / stream::BytesPerSample * stream::BytesPerSample, length - pos_);
  const int64_t first = pos_ / stream::BytesPerSample, count = n / stream::BytesPerSample;
  int64_t phase = PhaseOf(first);
  const auto next = [this](int64_t p) { return p + phaseStep_ >= phaseCount_ ? p + phaseStep_ - phaseCount_ : p + phaseStep_; };
  // Two frames at a time: one frame's sum is a chain of additions, each
  // waiting on the one before; two chains side by side keep the processor
  // busy.
  for (int64_t k = 0; k < count; k += 2) {
    Window a, b;
    if (!WindowOf(first + k, phase, scratch_[0], a)) return {0, *err_};
    phase = next(phase);
    uint8_t* p = buf.data() + k * stream::BytesPerSample;
    if (k + 1 == count) {
      Store(SumTaps(a.frames, a.weights, a.taps), p);
      break;
    }
    if (!WindowOf(first + k + 1, phase, scratch_[1], b)) return {0, *err_};
    phase = next(phase);
    StereoSum sumA, sumB;
    if (a.taps == b.taps) {
      SumTapsTwice(a.frames, a.weights, b.frames, b.weights, a.taps, sumA, sumB);
    } else {
      sumA = SumTaps(a.frames, a.weights, a.taps);
      sumB = SumTaps(b.frames, b.weights, b.taps);
    }
    Store(sumA, p);
    Store(sumB, p + stream::BytesPerSample);
  }
  pos_ += n;
  return {n, std::nullopt};
}

base::Result<int64_t> Resampling::Seek(int64_t offset, stream::Whence whence) {
  const int64_t length = Length();
  switch (whence) {
    case stream::Whence::Start:
      pos_ = offset;
      break;
    case stream::Whence::Current:
      pos_ = Add(pos_, offset);
      break;
    case stream::Whence::End:
      pos_ = Add(length, offset);
      break;
  }
  pos_ = std::clamp<int64_t>(pos_, 0, length);
  return pos_;
}

}  // namespace veskel::audio::convert
