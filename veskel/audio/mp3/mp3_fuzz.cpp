// Any input gives a decoder or an error; the decoder reads from its start,
// seeks to its middle and near its end and reads again without a fault, and
// never past its length. The same bytes then open as a stream at the
// context's rate, with the resampler in front where the file's rate
// differs, and read a little. The resampler has tests of its own: run over
// whole files here, its arithmetic took nine tenths of every input.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "veskel/audio/mp3/internal/decoder.h"
#include "veskel/audio/mp3/mp3.h"

namespace {

// Reads up to `reads` buffers; the bytes read.
int64_t ReadSome(veskel::audio::stream::Reader& s, std::vector<uint8_t>& buf, int reads) {
  int64_t total = 0;
  for (int i = 0; i < reads; ++i) {
    auto r = s.Read(buf);
    total += r.N;
    if (r.Err) break;
  }
  return total;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace veskel::audio;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  auto d = mp3::Decoder::Open(std::make_shared<stream::BytesReader>(bytes));
  if (!d) return 0;
  const int64_t length = (*d)->Length();
  std::vector<uint8_t> buf(4096);
  if (ReadSome(**d, buf, 32) > length) __builtin_trap();
  (void)(*d)->Seek(length / 2, stream::Whence::Start);
  (void)(*d)->Read(buf);
  // The stream ends within its last 4096 bytes.
  auto tail = (*d)->Seek(std::max<int64_t>(length - 4096, 0), stream::Whence::Start);
  if (tail && *tail + ReadSome(**d, buf, 8) > length) __builtin_trap();

  auto s = mp3::DecodeWithSampleRate(48000, std::make_shared<stream::BytesReader>(bytes));
  if (!s) __builtin_trap();  // the decoder opened these bytes above
  std::vector<uint8_t> some(256);
  if (ReadSome(**s, some, 1) > (*s)->Length()) __builtin_trap();
  return 0;
}
