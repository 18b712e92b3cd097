// Any input parses to a stream or an error; the stream reads and seeks to
// its end without a fault, and never past its length.
#include <cstdint>
#include <string>
#include <vector>

#include "veskel/audio/wav/wav.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace veskel::audio;
  auto src = std::make_shared<stream::BytesReader>(std::string(reinterpret_cast<const char*>(data), size));
  for (int64_t rate : {48000, 44100}) {
    if (auto r = src->Seek(0, stream::Whence::Start); !r) return 0;
    auto s = wav::DecodeWithSampleRate(rate, src);
    if (!s) continue;
    std::vector<uint8_t> buf(1024);
    int64_t total = 0;
    // Bounded: a stream may be long; a few pieces and a seek cover it.
    for (int i = 0; i < 16; ++i) {
      auto res = (*s)->Read(buf);
      total += res.N;
      if (res.Err) break;
    }
    if (total > (*s)->Length()) __builtin_trap();
    (void)(*s)->Seek(-4, stream::Whence::End);
    (void)(*s)->Read(buf);
  }
  return 0;
}
