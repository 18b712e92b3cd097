#include "veskel/audio/vorbis/vorbis.h"

#include <algorithm>

#include "veskel/audio/internal/convert/convert.h"
#include "veskel/audio/vorbis/internal/decoder.h"

namespace veskel::audio::vorbis {

namespace {

// A damaged file can make the decoder give nothing without ending; after
// this many empty reads in a row the data counts as ended.
constexpr int kMaxEmptyReads = 64;

// The decoder as the converters' source of float samples.
class DecoderFloats final : public convert::FloatReader {
 public:
  explicit DecoderFloats(std::shared_ptr<Decoder> decoder) : decoder_(std::move(decoder)) {}
  stream::ReadResult Read(std::span<float> buf) override { return decoder_->Read(buf); }

 private:
  std::shared_ptr<Decoder> decoder_;
};

// The decoder's samples as 16-bit samples in the file's own layout.
class Decoded final : public stream::ReadSeeker {
 public:
  explicit Decoded(std::shared_ptr<Decoder> decoder)
      : totalBytes_(decoder->LengthInFrames() * decoder->Channels() * 2), decoder_(std::move(decoder)) {}

  int64_t totalBytes() const { return totalBytes_; }

  stream::ReadResult Read(std::span<uint8_t> buf) override {
    if (!decoderr_) decoderr_ = convert::NewReaderFromFloat32Reader(std::make_shared<DecoderFloats>(decoder_));
    const int64_t l = std::min(totalBytes_ - posInBytes_, static_cast<int64_t>(buf.size()));
    if (l < 0) return {0, stream::EndOfStream()};
    stream::ReadResult r;
    for (int empty = 0; l > 0; ++empty) {
      r = decoderr_->Read(buf.first(static_cast<size_t>(l)));
      if (r.Failed()) return {0, r.Err};
      if (r.N > 0 || r.Ended()) break;
      if (empty == kMaxEmptyReads) {
        r.Err = stream::EndOfStream();
        break;
      }
    }
    posInBytes_ += r.N;
    if (posInBytes_ == totalBytes_ || r.Ended()) return {r.N, stream::EndOfStream()};
    return {r.N, std::nullopt};
  }

  base::Result<int64_t> Seek(int64_t offset, stream::Whence whence) override {
    int64_t target = 0;
    switch (whence) {
      case stream::Whence::Start:
        target = offset;
        break;
      case stream::Whence::Current:
        target = posInBytes_ + offset;
        break;
      case stream::Whence::End:
        target = totalBytes_ + offset;
        break;
    }
    // Whole frames, so that the channels never swap.
    const int64_t frameBytes = decoder_->Channels() * 2;
    target = target / frameBytes * frameBytes;
    if (target < 0) return base::Fail("vorbis: seek to a negative position");
    posInBytes_ = target;
    // Past the end nothing is sought: reads give the end of stream.
    if (target <= totalBytes_) {
      if (auto r = decoder_->SetPosition(target / frameBytes); !r) return std::unexpected(r.error());
    }
    decoderr_.reset();
    return posInBytes_;
  }

 private:
  const int64_t totalBytes_;
  int64_t posInBytes_ = 0;
  std::shared_ptr<Decoder> decoder_;
  std::shared_ptr<stream::Reader> decoderr_;
};

}  // namespace

base::Result<std::shared_ptr<Stream>> DecodeWithSampleRate(int64_t sampleRate,
                                                           std::shared_ptr<stream::ReadSeeker> src) {
  auto decoder = Decoder::Open(std::move(src));
  if (!decoder) return std::unexpected(decoder.error());
  auto d = std::make_shared<Decoded>(*decoder);
  // Decoding errors show at once, not in the middle of playing.
  std::vector<uint8_t> check(65536);
  if (auto r = d->Read(check); r.Failed()) return std::unexpected(*r.Err);
  if (auto r = d->Seek(0, stream::Whence::Start); !r) return std::unexpected(r.error());
  const int64_t channels = (*decoder)->Channels();
  if (channels != 1 && channels != 2) {
    return base::Fail("vorbis: number of channels must be 1 or 2 but was %d", channels);
  }
  std::shared_ptr<stream::ReadSeeker> head = d;
  int64_t size = d->totalBytes();
  if (channels == 1) {
    head = std::make_shared<convert::Stereo16>(head, true, false);
    size *= 2;
  }
  if ((*decoder)->SampleRate() != sampleRate) {
    auto r = std::make_shared<convert::Resampling>(head, size, (*decoder)->SampleRate(), sampleRate);
    size = r->Length();
    head = r;
  }
  return std::make_shared<Stream>(head, size);
}

}  // namespace veskel::audio::vorbis
