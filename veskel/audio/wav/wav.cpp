#include "veskel/audio/wav/wav.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "base/fatal.h"
#include "veskel/audio/internal/convert/convert.h"

namespace veskel::audio::wav {

namespace {

uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

std::unexpected<base::Error> InvalidHeader() { return base::Fail("wav: invalid header"); }

// Reads exactly buf.size() bytes; false when the input ends or fails first.
bool ReadExactly(stream::Reader& r, std::span<uint8_t> buf) {
  return stream::ReadFull(r, buf).N == static_cast<int64_t>(buf.size());
}

// Drops `n` bytes of the input in bounded pieces, whatever size a chunk
// claims.
bool Skip(stream::Reader& r, int64_t n) {
  std::array<uint8_t, 4096> scratch;
  while (n > 0) {
    const auto piece = static_cast<size_t>(std::min<int64_t>(n, scratch.size()));
    if (!ReadExactly(r, std::span(scratch).first(piece))) return false;
    n -= static_cast<int64_t>(piece);
  }
  return true;
}

// The data chunk as a stream.
class DataStream final : public stream::ReadSeeker {
 public:
  DataStream(std::shared_ptr<stream::Reader> src, int64_t headerSize, int64_t dataSize)
      : src_(std::move(src)), headerSize_(headerSize), dataSize_(dataSize), remaining_(dataSize) {}

  stream::ReadResult Read(std::span<uint8_t> buf) override {
    if (remaining_ <= 0) return {0, stream::EndOfStream()};
    const auto n = static_cast<size_t>(std::min<int64_t>(remaining_, static_cast<int64_t>(buf.size())));
    stream::ReadResult r = src_->Read(buf.first(n));
    remaining_ -= std::clamp<int64_t>(r.N, 0, static_cast<int64_t>(n));
    return r;
  }

  base::Result<int64_t> Seek(int64_t offset, stream::Whence whence) override {
    auto* s = dynamic_cast<stream::ReadSeeker*>(src_.get());
    if (!s) base::Fatal("wav: the source must be seekable to seek");
    const auto add = [](int64_t a, int64_t b) {
      return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
    };
    base::Result<int64_t> at;
    switch (whence) {
      case stream::Whence::Start:
        at = s->Seek(add(headerSize_, offset), stream::Whence::Start);
        break;
      case stream::Whence::End:
        at = s->Seek(add(add(headerSize_, dataSize_), offset), stream::Whence::Start);
        break;
      case stream::Whence::Current:
        at = s->Seek(offset, stream::Whence::Current);
        break;
    }
    if (!at) return at;
    const int64_t d = *at - headerSize_;
    if (d < 0) return base::Fail("wav: invalid offset");
    remaining_ = dataSize_ - d;
    if (remaining_ < 0) {
      remaining_ = 0;
      return dataSize_;
    }
    return d;
  }

 private:
  std::shared_ptr<stream::Reader> src_;
  const int64_t headerSize_, dataSize_;
  int64_t remaining_;
};

struct Format {
  int64_t channels = 2;
  int64_t bits = 8;
  int64_t rate = 0;  // 0: the requested rate
};

}  // namespace

base::Result<std::shared_ptr<Stream>> DecodeWithSampleRate(int64_t sampleRate, std::shared_ptr<stream::Reader> src) {
  uint8_t riff[12];
  if (!ReadExactly(*src, riff)) return InvalidHeader();
  if (std::memcmp(riff, "RIFF", 4) != 0) return base::Fail("wav: invalid header: 'RIFF' not found");
  if (std::memcmp(riff + 8, "WAVE", 4) != 0) return base::Fail("wav: invalid header: 'WAVE' not found");
  int64_t headerSize = 12;
  Format format;
  // The byte after a chunk of odd size when it was not a pad byte: the
  // next chunk's first byte, already read. (A plain flag and byte: GCC's
  // size optimisation took an optional's value for uninitialised here.)
  bool pending = false;
  uint8_t pendingByte = 0;
  for (;;) {
    uint8_t chunk[8];
    if (pending) chunk[0] = pendingByte;
    if (!ReadExactly(*src, std::span(chunk).subspan(pending ? 1 : 0))) return InvalidHeader();
    pending = false;
    const int64_t size = Le32(chunk + 4);
    if (std::memcmp(chunk, "data", 4) == 0) {
      headerSize += 8;
      int64_t dataSize = size;
      // A size beyond the end of the file counts only the bytes there are.
      if (auto* s = dynamic_cast<stream::ReadSeeker*>(src.get())) {
        auto end = s->Seek(0, stream::Whence::End);
        if (!end) return std::unexpected(end.error());
        if (auto back = s->Seek(headerSize, stream::Whence::Start); !back) return std::unexpected(back.error());
        dataSize = std::clamp<int64_t>(*end - headerSize, 0, dataSize);
      }
      std::shared_ptr<stream::ReadSeeker> head = std::make_shared<DataStream>(src, headerSize, dataSize);
      const bool mono = format.channels == 1, eight = format.bits == 8;
      int64_t length = dataSize * (mono ? 2 : 1) * (eight ? 2 : 1);
      if (mono || eight) head = std::make_shared<convert::Stereo16>(head, mono, eight);
      const int64_t rate = format.rate ? format.rate : sampleRate;
      if (rate != sampleRate) {
        auto r = std::make_shared<convert::Resampling>(head, length, rate, sampleRate);
        length = r->Length();
        head = r;
      }
      return std::make_shared<Stream>(head, length);
    }
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (size < 16) return base::Fail("wav: invalid header: maybe non-PCM file?");
      uint8_t body[16];
      // Only the first 16 bytes matter; the rest is skipped, never held.
      if (!ReadExactly(*src, body) || !Skip(*src, size - 16)) return InvalidHeader();
      if (Le16(body) != 1) return base::Fail("wav: format must be linear PCM");
      const int64_t channels = Le16(body + 2);
      if (channels != 1 && channels != 2) return base::Fail("wav: channel num must be 1 or 2 but was %d", channels);
      const int64_t bits = Le16(body + 14);
      if (bits != 8 && bits != 16) return base::Fail("wav: bits per sample must be 8 or 16 but was %d", bits);
      const int64_t rate = Le32(body + 4);
      if (rate == 0) return base::Fail("wav: invalid header: sample rate is 0");
      format = Format{channels, bits, rate};
    } else if (!Skip(*src, size)) {
      return InvalidHeader();
    }
    headerSize += size + 8;
    // RIFF pads a chunk of odd size with a zero byte, but some writers do
    // not: a byte that is not zero already begins the next chunk's id.
    if (size % 2 == 1) {
      uint8_t pad;
      if (!ReadExactly(*src, std::span(&pad, 1))) return InvalidHeader();
      if (pad == 0) {
        headerSize += 1;
      } else {
        pending = true;
        pendingByte = pad;
      }
    }
  }
}

}  // namespace veskel::audio::wav
