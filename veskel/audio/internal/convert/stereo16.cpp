/*
 * Converts PCM on the fly while the caller reads. Stereo16 pulls bytes from its source into buf_
 * and widens each source frame to 4 bytes of 16-bit stereo; Seek scales offsets by the same factor
 * as Read. Float32Reader pulls floats into fbuf_ and writes little-endian 16-bit samples, carrying
 * two things from call to call: a high byte still owed and whether the source has ended.
 */
#include <algorithm>

#include "veskel/audio/internal/convert/convert.h"

namespace veskel::audio::convert {

Stereo16::Stereo16(std::shared_ptr<stream::ReadSeeker> source, bool mono, bool eight)
    : source_(std::move(source)), mono_(mono), eight_(eight) {}

stream::ReadResult Stereo16::Read(std::span<uint8_t> buf) {
  // Whole source samples (all channels) only.
  const int64_t inFrame = (mono_ ? 1 : 2) * (eight_ ? 1 : 2);
  int64_t l = static_cast<int64_t>(buf.size()) / factor();
  l -= l % inFrame;
  buf_.resize(static_cast<size_t>(l));
  stream::ReadResult r = source_->Read(buf_);
  if (r.Failed()) return {0, r.Err};
  // Clamped to the bytes asked for, so a wrong count from the source cannot carry the loop past
  // buf_.
  const int64_t n = std::clamp<int64_t>(r.N, 0, l) / inFrame * inFrame;
  uint8_t* out = buf.data();
  for (int64_t i = 0; i < n; i += inFrame) {
    const uint8_t* in = buf_.data() + i;
    if (mono_ && eight_) {
      // 257 x u - 32768: low byte u, high byte u - 128.
      const auto lo = in[0], hi = static_cast<uint8_t>(in[0] - 128);
      // Worked values: u = 0 gives bytes 0, 128 (-32768); u = 128 gives 128, 0 (128); u = 255
      // gives 255, 127 (32767).
      out[0] = out[2] = lo;
      out[1] = out[3] = hi;
      out += 4;
    } else if (mono_) {
      out[0] = out[2] = in[0];
      out[1] = out[3] = in[1];
      out += 4;
    } else if (!eight_) {
      std::copy_n(in, 4, out);
      out += 4;
    } else {
      out[0] = in[0];
      out[1] = static_cast<uint8_t>(in[0] - 128);
      out[2] = in[1];
      out[3] = static_cast<uint8_t>(in[1] - 128);
      out += 4;
    }
  }
  return {n * factor(), r.Err};
}

base::Result<int64_t> Stereo16::Seek(int64_t offset, stream::Whence whence) {
  auto at = source_->Seek(offset / factor(), whence);
  if (!at) return at;
  return static_cast<int64_t>(static_cast<uint64_t>(*at) * static_cast<uint64_t>(factor()));
}

stream::ReadResult Float32Reader::Read(std::span<uint8_t> buf) {
  if (buf.empty()) return {0, std::nullopt};
  // A byte owed from a one-byte read comes first, even after the end.
  if (hasRemain_) {
    buf[0] = remain_;
    hasRemain_ = false;
    return {1, eof_ ? std::optional(stream::EndOfStream()) : std::nullopt};
  }
  if (eof_) return {0, stream::EndOfStream()};
  // At least one sample is fetched, so a one-byte buffer still makes progress; 5 bytes ask for 2
  // samples and fill 4.
  const size_t want = std::max<size_t>(buf.size() / 2, 1);
  fbuf_.resize(want);
  stream::ReadResult r = r_->Read(fbuf_);
  if (r.Failed()) return {0, r.Err};
  if (r.Ended()) eof_ = true;
  const auto count = static_cast<size_t>(std::clamp<int64_t>(r.N, 0, static_cast<int64_t>(want)));
  int64_t n = 0;
  for (size_t i = 0; i < count; ++i) {
    const float x = fbuf_[i] * 32767.0f;
    // Saturated: decoders overshoot 1 a little, and a wrap would click.
    int16_t v = 0;
    if (x >= 32767.0f) {
      v = 32767;
    } else if (x <= -32768.0f) {
      v = -32768;
    } else if (x == x) {
      // NaN fails x == x and stays 0. The cast truncates toward zero: 0.5 scales to 16383.5 and
      // gives 16383.
      v = static_cast<int16_t>(x);
    }
    const auto u = static_cast<uint16_t>(v);
    if (buf.size() == 1) {
      buf[0] = static_cast<uint8_t>(u);
      remain_ = static_cast<uint8_t>(u >> 8);
      hasRemain_ = true;
      // No end is reported here even when eof_ is set, because the high byte is still owed; the
      // next call delivers both.
      return {1, std::nullopt};
    }
    buf[2 * i] = static_cast<uint8_t>(u);
    buf[2 * i + 1] = static_cast<uint8_t>(u >> 8);
    n += 2;
  }
  return {n, eof_ ? std::optional(stream::EndOfStream()) : std::nullopt};
}

std::shared_ptr<stream::Reader> NewReaderFromFloat32Reader(std::shared_ptr<FloatReader> r) {
  return std::make_shared<Float32Reader>(std::move(r));
}

}  // namespace veskel::audio::convert
