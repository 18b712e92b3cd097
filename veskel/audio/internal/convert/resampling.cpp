#include <algorithm>
#include <cmath>
#include <numbers>

#include "veskel/audio/internal/convert/convert.h"

namespace veskel::audio::convert {

namespace {

constexpr int64_t kBlockFrames = 4096;
constexpr int64_t kBlockBytes = kBlockFrames * stream::BytesPerSample;
constexpr size_t kCachedBlocks = 4;
constexpr double kWindowSize = 8;

double Sinc01(double x) {
  if (std::fabs(x) < 1e-8) return 1;
  return FastSin01(x) / (std::numbers::pi * 2 * x);
}

int16_t Sample16(const uint8_t* p) { return static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8)); }

// Wrapping addition for positions that outside input may push anywhere.
int64_t Add(int64_t a, int64_t b) { return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b)); }

}  // namespace

Resampling::Resampling(std::shared_ptr<stream::ReadSeeker> source, int64_t size, int64_t from, int64_t to)
    : source_(std::move(source)), size_(size), from_(from), to_(to) {}

int64_t Resampling::Length() const {
  const double s = static_cast<double>(size_) * static_cast<double>(to_) / static_cast<double>(from_);
  if (!(s < 9.0e18) || s < 0) return 0;
  const auto n = static_cast<int64_t>(s);
  return n / stream::BytesPerSample * stream::BytesPerSample;
}

bool Resampling::src(int64_t i, double& left, double& right) {
  if (i < 0 || i >= size_ / stream::BytesPerSample) {
    left = right = 0;
    return true;
  }
  const int64_t b = i / kBlockFrames;
  if (!blocks_.empty() && blocks_.back().number == b) {
    const Block& k = blocks_.back();
    const auto j = static_cast<size_t>(i % kBlockFrames);
    left = k.left[j];
    right = k.right[j];
    return true;
  }
  const auto cached = std::find_if(blocks_.rbegin(), blocks_.rend(), [b](const Block& k) { return k.number == b; });
  if (cached != blocks_.rend()) {
    const auto it = std::prev(cached.base());
    if (cached != blocks_.rbegin()) std::rotate(it, it + 1, blocks_.end());
  } else {
    if (b != readBlock_ + 1) {
      if (auto r = source_->Seek(b * kBlockBytes, stream::Whence::Start); !r) {
        err_ = r.error();
        return false;
      }
    }
    raw_.resize(static_cast<size_t>(kBlockBytes));
    stream::ReadResult r = stream::ReadFull(*source_, raw_);
    if (r.Failed()) {
      err_ = *r.Err;
      return false;
    }
    readBlock_ = b;
    Block block;
    if (blocks_.size() == kCachedBlocks) {
      block = std::move(blocks_.front());
      blocks_.erase(blocks_.begin());
    }
    block.number = b;
    block.left.assign(kBlockFrames, 0.0);
    block.right.assign(kBlockFrames, 0.0);
    for (int64_t f = 0; f < r.N / stream::BytesPerSample; ++f) {
      const uint8_t* p = raw_.data() + f * stream::BytesPerSample;
      block.left[static_cast<size_t>(f)] = static_cast<double>(Sample16(p)) / 32767;
      block.right[static_cast<size_t>(f)] = static_cast<double>(Sample16(p + 2)) / 32767;
    }
    blocks_.push_back(std::move(block));
  }
  const Block& k = blocks_.back();
  const auto j = static_cast<size_t>(i % kBlockFrames);
  left = k.left[j];
  right = k.right[j];
  return true;
}

bool Resampling::at(int64_t t, double& left, double& right) {
  const double tau = static_cast<double>(t) * static_cast<double>(from_) / static_cast<double>(to_);
  const int64_t frames = size_ / stream::BytesPerSample;
  auto startN = static_cast<int64_t>(tau - kWindowSize);
  if (startN < 0) startN = 0;
  auto endN = static_cast<int64_t>(tau + kWindowSize);
  if (startN >= frames) startN = frames - 1;
  if (endN >= frames) endN = frames - 1;
  double lv = 0, rv = 0;
  for (int64_t n = startN; n <= endN; ++n) {
    double l, r;
    if (!src(n, l, r)) return false;
    const double d = tau - static_cast<double>(n);
    const double w = Sinc01(d * 0.5) * (0.5 + 0.5 * FastCos01(std::fabs(d) / (2 * kWindowSize + 1)));
    lv += l * w;
    rv += r * w;
  }
  left = std::clamp(lv, -1.0, 1.0);
  right = std::clamp(rv, -1.0, 1.0);
  return true;
}

stream::ReadResult Resampling::Read(std::span<uint8_t> buf) {
  const int64_t length = Length();
  if (pos_ >= length) return {0, stream::EndOfStream()};
  const int64_t n =
      std::min(static_cast<int64_t>(buf.size()) / stream::BytesPerSample * stream::BytesPerSample, length - pos_);
  for (int64_t k = 0; k < n / stream::BytesPerSample; ++k) {
    double lv, rv;
    if (!at(k + pos_ / stream::BytesPerSample, lv, rv)) return {0, *err_};
    const auto l = static_cast<uint16_t>(static_cast<int16_t>(lv * 32767));
    const auto r = static_cast<uint16_t>(static_cast<int16_t>(rv * 32767));
    uint8_t* p = buf.data() + k * stream::BytesPerSample;
    p[0] = static_cast<uint8_t>(l);
    p[1] = static_cast<uint8_t>(l >> 8);
    p[2] = static_cast<uint8_t>(r);
    p[3] = static_cast<uint8_t>(r >> 8);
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
