/*
 * Joins the MP3 decoder to an optional resampler behind a single stream. DecodeWithSampleRate
 * opens the decoder, compares its rate with the requested one and adds the resampler only if they
 * differ; Read and Seek then go to whichever stands in front.
 */
#include "veskel/audio/mp3/mp3.h"

#include "veskel/audio/internal/convert/convert.h"
#include "veskel/audio/mp3/internal/decoder.h"

namespace veskel::audio::mp3 {

Stream::Stream(std::shared_ptr<Decoder> orig, std::shared_ptr<stream::ReadSeeker> resampling)
    : orig_(std::move(orig)), resampling_(std::move(resampling)), length_(orig_->Length()) {
  // The cast is unchecked: a non-null resampling must be a convert::Resampling. Its length
  // replaces the decoder's, since resampling changes the byte count.
  if (resampling_) length_ = static_cast<convert::Resampling&>(*resampling_).Length();
}

Stream::~Stream() = default;

stream::ReadResult Stream::Read(std::span<uint8_t> buf) {
  return resampling_ ? resampling_->Read(buf) : orig_->Read(buf);
}

base::Result<int64_t> Stream::Seek(int64_t offset, stream::Whence whence) {
  return resampling_ ? resampling_->Seek(offset, whence) : orig_->Seek(offset, whence);
}

int64_t Stream::Length() const { return length_; }

base::Result<std::shared_ptr<Stream>> DecodeWithSampleRate(int64_t sampleRate,
                                                           std::shared_ptr<stream::ReadSeeker> src) {
  auto d = Decoder::Open(std::move(src));
  if (!d) return std::unexpected(d.error());
  std::shared_ptr<stream::ReadSeeker> resampling;
  if ((*d)->SampleRate() != sampleRate) {
    // The decoder is shared by the resampler and the Stream, so it is copied here and moved only
    // below.
    resampling = std::make_shared<convert::Resampling>(*d, (*d)->Length(), (*d)->SampleRate(), sampleRate);
  }
  return std::make_shared<Stream>(std::move(*d), std::move(resampling));
}

}  // namespace veskel::audio::mp3
