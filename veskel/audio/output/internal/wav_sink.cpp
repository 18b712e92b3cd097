/*
 * Records 16-bit stereo samples in a WAV file behind a FrameSink. NewWavFileSink creates the file
 * and writes a header that announces no data; each Write then appends its samples, patches the two
 * size fields and returns to the end. The sink shares ownership of the WavFile, so the file is
 * closed when the last copy of the sink is gone.
 */
#include <cstdio>
#include <memory>

#include "veskel/audio/output/internal/backend.h"

namespace veskel::audio::output {

namespace {

// Low byte first on any host: 0x01020304 is stored as 04 03 02 01.
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

class WavFile {
 public:
  WavFile(std::FILE* f, std::string path) : f_(f), path_(std::move(path)) {}

  base::Result<> Header(int64_t sampleRate) {
    uint8_t h[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
    Put32(h + 16, 16);
    Put16(h + 20, 1);
    Put16(h + 22, 2);
    Put32(h + 24, static_cast<uint32_t>(sampleRate));
    Put32(h + 28, static_cast<uint32_t>(sampleRate * 4));
    Put16(h + 32, 4);
    Put16(h + 34, 16);
    h[36] = 'd', h[37] = 'a', h[38] = 't', h[39] = 'a';
    // The RIFF size leaves out the first 8 bytes of the 44; the data size at offset 40 is still 0.
    Put32(h + 4, 36);
    if (std::fwrite(h, 1, sizeof h, f_.get()) != sizeof h || std::fflush(f_.get()) != 0) return fail();
    return {};
  }

  // Appends the samples, then brings both sizes up to date, so the file is
  // whole whenever the process ends.
  base::Result<> Write(std::span<const int16_t> samples) {
    std::vector<uint8_t> bytes(samples.size() * 2);
    for (size_t i = 0; i < samples.size(); ++i) Put16(bytes.data() + 2 * i, static_cast<uint16_t>(samples[i]));
    // The RIFF size, data plus 36, must fit in 32 bits. Checking before the write leaves a full
    // file intact.
    if (data_ + bytes.size() > 0xffffffffu - 36) return base::Fail("audio: %s: the WAV file is full", path_);
    if (std::fwrite(bytes.data(), 1, bytes.size(), f_.get()) != bytes.size()) return fail();
    data_ += bytes.size();
    uint8_t size[4];
    // After a first block of 960 samples, 1920 bytes, offset 4 holds 1956 and offset 40 holds
    // 1920.
    Put32(size, static_cast<uint32_t>(data_ + 36));
    if (std::fseek(f_.get(), 4, SEEK_SET) != 0 || std::fwrite(size, 1, 4, f_.get()) != 4) return fail();
    Put32(size, static_cast<uint32_t>(data_));
    if (std::fseek(f_.get(), 40, SEEK_SET) != 0 || std::fwrite(size, 1, 4, f_.get()) != 4) return fail();
    // Back to the end, or the next block would overwrite the samples after the header.
    if (std::fseek(f_.get(), 0, SEEK_END) != 0 || std::fflush(f_.get()) != 0) return fail();
    return {};
  }

 private:
  std::unexpected<base::Error> fail() { return base::Fail("audio: writing %s failed", path_); }

  std::unique_ptr<std::FILE, FileCloser> f_;
  std::string path_;
  uint64_t data_ = 0;
};

}  // namespace

base::Result<FrameSink> NewWavFileSink(const std::string& path, int64_t sampleRate) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return base::Fail("audio: cannot create %s", path);
  auto file = std::make_shared<WavFile>(f, path);
  if (auto r = file->Header(sampleRate); !r) return std::unexpected(r.error());
  return FrameSink([file](std::span<const int16_t> samples) { return file->Write(samples); });
}

}  // namespace veskel::audio::output
