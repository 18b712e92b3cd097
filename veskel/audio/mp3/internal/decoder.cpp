#include "veskel/audio/mp3/internal/decoder.h"

#include <mpg123.h>
#include <sys/types.h>

#include <algorithm>
#include <mutex>

namespace veskel::audio::mp3 {

namespace {

constexpr long kPreframes = 16;

// The decoder reads its input through these; `handle` is our stream.
mpg123_ssize_t ReadInput(void* handle, void* buf, size_t n) {
  auto* src = static_cast<stream::ReadSeeker*>(handle);
  stream::ReadResult r = src->Read(std::span(static_cast<uint8_t*>(buf), n));
  if (r.Failed()) return -1;
  return static_cast<mpg123_ssize_t>(std::clamp<int64_t>(r.N, 0, static_cast<int64_t>(n)));
}

off_t SeekInput(void* handle, off_t offset, int whence) {
  auto* src = static_cast<stream::ReadSeeker*>(handle);
  const stream::Whence w = whence == SEEK_CUR   ? stream::Whence::Current
                           : whence == SEEK_END ? stream::Whence::End
                                                : stream::Whence::Start;
  auto at = src->Seek(offset, w);
  if (!at || *at != static_cast<off_t>(*at)) return -1;
  return static_cast<off_t>(*at);
}

}  // namespace

base::Error Decoder::failure(const char* what) const {
  return base::Errorf("mp3: %s: %s", what, h_ ? mpg123_strerror(h_) : "no decoder");
}

base::Result<std::shared_ptr<Decoder>> Decoder::Open(std::shared_ptr<stream::ReadSeeker> src) {
  static std::once_flag init;
  std::call_once(init, [] { mpg123_init(); });
  std::shared_ptr<Decoder> d(new Decoder(std::move(src)));
  int err = MPG123_OK;
  d->h_ = mpg123_new(nullptr, &err);
  if (!d->h_) return base::Fail("mp3: no decoder: %s", mpg123_plain_strerror(err));
  mpg123_param(d->h_, MPG123_ADD_FLAGS, MPG123_FORCE_STEREO | MPG123_QUIET, 0);
  // After a seek, layer III frames borrow bits from earlier frames (the
  // bit reservoir); with too few frames decoded ahead, variable-rate files
  // come out silent for a while after the seek.
  mpg123_param(d->h_, MPG123_PREFRAMES, kPreframes, 0);
  // Every rate, always 16-bit stereo.
  mpg123_format_none(d->h_);
  const long* rates = nullptr;
  size_t count = 0;
  mpg123_rates(&rates, &count);
  for (size_t i = 0; i < count; ++i) mpg123_format(d->h_, rates[i], MPG123_STEREO, MPG123_ENC_SIGNED_16);
  if (mpg123_replace_reader_handle(d->h_, ReadInput, SeekInput, nullptr) != MPG123_OK ||
      mpg123_open_handle(d->h_, d->src_.get()) != MPG123_OK) {
    return base::Fail(d->failure("cannot open"));
  }
  long rate = 0;
  int channels = 0, encoding = 0;
  if (mpg123_getformat(d->h_, &rate, &channels, &encoding) != MPG123_OK)
    return base::Fail(d->failure("not an MP3 file"));
  if (rate <= 0) return base::Fail("mp3: invalid sample rate %d", static_cast<int64_t>(rate));
  // The length in the header is an estimate for files without a frame
  // index; a scan counts the frames.
  if (mpg123_scan(d->h_) != MPG123_OK) return base::Fail(d->failure("cannot scan"));
  const off_t frames = mpg123_length(d->h_);
  if (frames < 0) return base::Fail(d->failure("unknown length"));
  d->rate_ = rate;
  d->length_ = static_cast<int64_t>(frames) * stream::BytesPerSample;
  return d;
}

Decoder::~Decoder() {
  if (h_) {
    mpg123_close(h_);
    mpg123_delete(h_);
  }
}

stream::ReadResult Decoder::Read(std::span<uint8_t> buf) {
  if (ended_ || pos_ >= length_) return {0, stream::EndOfStream()};
  // The stream ends at its length: after a seek into a damaged file,
  // libmpg123 may stand earlier than it says and decode past the end.
  buf = buf.first(static_cast<size_t>(std::min(static_cast<int64_t>(buf.size()), length_ - pos_)));
  // A pass that decoded a frame header but no samples is repeated; every
  // pass consumes input, so this ends.
  for (;;) {
    size_t done = 0;
    const int r = mpg123_read(h_, buf.data(), buf.size(), &done);
    pos_ += static_cast<int64_t>(done);
    if (r == MPG123_DONE) {
      ended_ = true;
      return {static_cast<int64_t>(done), stream::EndOfStream()};
    }
    if (r == MPG123_OK || r == MPG123_NEW_FORMAT) {
      if (done > 0 || buf.empty()) return {static_cast<int64_t>(done), std::nullopt};
      continue;
    }
    if (r == MPG123_NEED_MORE) {
      ended_ = true;
      return {static_cast<int64_t>(done), stream::EndOfStream()};
    }
    return {0, failure("decoding failed")};
  }
}

base::Result<int64_t> Decoder::Seek(int64_t offset, stream::Whence whence) {
  int64_t target = offset;
  if (whence == stream::Whence::Current) target = pos_ + offset;
  if (whence == stream::Whence::End) target = length_ + offset;
  if (target < 0) return base::Fail("mp3: seek to a negative position");
  const off_t at = mpg123_seek(h_, static_cast<off_t>(std::min(target, length_) / stream::BytesPerSample), SEEK_SET);
  if (at < 0) return base::Fail(failure("seek failed"));
  // In a damaged file libmpg123 may report a place past the end it counted.
  pos_ = std::min(static_cast<int64_t>(at) * stream::BytesPerSample, length_);
  ended_ = false;
  return pos_;
}

}  // namespace veskel::audio::mp3
