// Any input gives a stream or an error; the stream reads, seeks and reads
// again without a fault, and never past its length.
#include <cstdint>
#include <string>
#include <vector>

#include "veskel/audio/mp3/mp3.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace veskel::audio;
  auto src = std::make_shared<stream::BytesReader>(std::string(reinterpret_cast<const char*>(data), size));
  auto s = mp3::DecodeWithSampleRate(48000, src);
  if (!s) return 0;
  std::vector<uint8_t> buf(4096);
  int64_t total = 0;
  for (int i = 0; i < 32; ++i) {
    auto r = (*s)->Read(buf);
    total += r.N;
    if (r.Err) break;
  }
  if (total > (*s)->Length()) __builtin_trap();
  (void)(*s)->Seek((*s)->Length() / 2, stream::Whence::Start);
  (void)(*s)->Read(buf);
  return 0;
}
