/*
 * Decodes Ogg Vorbis through libvorbisfile, which pulls its bytes from a ReadSeeker by way of
 * three C callbacks. Open must succeed before anything else runs, as it fixes the channel count
 * that Read later compares with each decoded block. Read turns the library's per-channel blocks
 * into interleaved samples and keeps what the caller had no room for in pending_. SetPosition
 * throws that remainder away, so samples from before a seek do not show up after it.
 */
#include "veskel/audio/vorbis/internal/decoder.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>

namespace veskel::audio::vorbis {

namespace {

// Follows fread: the result counts items of `size` bytes, not bytes, hence the division and the
// early return for size 0. A failed read gives 0 items.
size_t ReadInput(void* ptr, size_t size, size_t nmemb, void* handle) {
  auto* src = static_cast<stream::ReadSeeker*>(handle);
  if (size == 0) return 0;
  stream::ReadResult r = src->Read(std::span(static_cast<uint8_t*>(ptr), size * nmemb));
  if (r.Failed()) return 0;
  return static_cast<size_t>(std::max<int64_t>(r.N, 0)) / size;
}

int SeekInput(void* handle, ogg_int64_t offset, int whence) {
  auto* src = static_cast<stream::ReadSeeker*>(handle);
  const stream::Whence w = whence == SEEK_CUR   ? stream::Whence::Current
                           : whence == SEEK_END ? stream::Whence::End
                                                : stream::Whence::Start;
  return src->Seek(offset, w) ? 0 : -1;
}

// A seek by 0 from the current place moves nothing and returns the position, which serves as
// ftell.
long TellInput(void* handle) {
  auto at = static_cast<stream::ReadSeeker*>(handle)->Seek(0, stream::Whence::Current);
  return at ? static_cast<long>(*at) : -1;
}

const char* Describe(long code) {
  switch (code) {
    case OV_EREAD:
      return "read error";
    case OV_ENOTVORBIS:
      return "not Vorbis data";
    case OV_EVERSION:
      return "unsupported Vorbis version";
    case OV_EBADHEADER:
      return "invalid Vorbis header";
    case OV_EFAULT:
      return "internal decoder fault";
    case OV_EBADLINK:
      return "damaged stream";
    case OV_ENOSEEK:
      return "stream not seekable";
    case OV_EINVAL:
      return "invalid stream";
    default:
      return "decoding failed";
  }
}

// Holes (lost pages) are skipped; this many in a row is a damaged file.
constexpr int kMaxHoles = 64;

}  // namespace

// Lives on the heap behind a forward declaration, so decoder.h needs no libvorbisfile header.
struct Decoder::File {
  OggVorbis_File vf{};
  bool open = false;
};

Decoder::Decoder(std::shared_ptr<stream::ReadSeeker> src) : src_(std::move(src)), file_(std::make_unique<File>()) {}

// ov_clear may run only on a file that opened, which is what `open` records. It runs before src_
// is released, so the library's raw pointer to the source is still valid here.
Decoder::~Decoder() {
  if (file_->open) ov_clear(&file_->vf);
}

base::Result<std::shared_ptr<Decoder>> Decoder::Open(std::shared_ptr<stream::ReadSeeker> src) {
  std::shared_ptr<Decoder> d(new Decoder(std::move(src)));
  // The close callback is null because src_ owns the source; ov_clear then leaves it alone.
  const ov_callbacks callbacks{ReadInput, SeekInput, nullptr, TellInput};
  if (int e = ov_open_callbacks(d->src_.get(), &d->file_->vf, nullptr, 0, callbacks); e < 0) {
    return base::Fail("vorbis: %s", Describe(e));
  }
  // Set before the checks below: when one of them fails, dropping `d` runs the destructor, which
  // must then free the library's state.
  d->file_->open = true;
  // The first logical stream sets the layout; chained streams that change
  // it end the data (see Read).
  const vorbis_info* info = ov_info(&d->file_->vf, 0);
  if (!info || info->rate <= 0 || info->channels <= 0) return base::Fail("vorbis: invalid Vorbis header");
  d->channels_ = info->channels;
  d->rate_ = info->rate;
  // -1 asks for the total over all chained streams. The library answers with a negative code when
  // the source cannot seek, so such a source is refused here too.
  const ogg_int64_t frames = ov_pcm_total(&d->file_->vf, -1);
  // A length that cannot be held in bytes is a damaged granule position.
  if (frames < 0 || frames > (int64_t{1} << 40)) return base::Fail("vorbis: invalid length");
  d->frames_ = frames;
  return d;
}

std::vector<std::string> Decoder::Comments() {
  std::vector<std::string> r;
  const vorbis_comment* c = ov_comment(&file_->vf, 0);
  if (!c) return r;
  for (int i = 0; i < c->comments; ++i) {
    if (c->user_comments[i]) r.emplace_back(c->user_comments[i], static_cast<size_t>(std::max(c->comment_lengths[i], 0)));
  }
  return r;
}

// Counts samples, not frames, and may return fewer than asked: once something has been copied it
// stops instead of decoding another block. An end or an error is therefore met only with n at 0,
// and no samples are lost with it.
stream::ReadResult Decoder::Read(std::span<float> buf) {
  size_t n = 0;
  int holes = 0;
  while (n < buf.size()) {
    if (pendingPos_ < pending_.size()) {
      const size_t take = std::min(buf.size() - n, pending_.size() - pendingPos_);
      std::copy_n(pending_.begin() + static_cast<int64_t>(pendingPos_), take, buf.begin() + static_cast<int64_t>(n));
      pendingPos_ += take;
      n += take;
      continue;
    }
    if (n > 0) break;
    float** pcm = nullptr;
    int link = 0;
    const long frames = ov_read_float(&file_->vf, &pcm, 4096, &link);
    if (frames == 0) return {static_cast<int64_t>(n), stream::EndOfStream()};
    if (frames == OV_HOLE) {
      if (++holes > kMaxHoles) return {0, base::Error::New("vorbis: damaged stream")};
      continue;
    }
    if (frames < 0) return {0, base::Errorf("vorbis: %s", Describe(frames))};
    const vorbis_info* info = ov_info(&file_->vf, link);
    if (!info || info->channels != channels_) return {static_cast<int64_t>(n), stream::EndOfStream()};
    // Reached only when pending_ is used up, so nothing unread is overwritten. With 2 channels,
    // frame 3 goes to indexes 6 and 7.
    pending_.resize(static_cast<size_t>(frames * channels_));
    for (long f = 0; f < frames; ++f) {
      for (int64_t c = 0; c < channels_; ++c) pending_[static_cast<size_t>(f * channels_ + c)] = pcm[c][f];
    }
    pendingPos_ = 0;
  }
  return {static_cast<int64_t>(n), std::nullopt};
}

base::Result<> Decoder::SetPosition(int64_t frame) {
  pending_.clear();
  pendingPos_ = 0;
  if (int e = ov_pcm_seek(&file_->vf, frame); e < 0) return base::Fail("vorbis: seek failed: %s", Describe(e));
  return {};
}

}  // namespace veskel::audio::vorbis
