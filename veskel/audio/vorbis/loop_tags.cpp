#include <string_view>

#include "veskel/audio/vorbis/internal/decoder.h"
#include "veskel/audio/vorbis/vorbis.h"

namespace veskel::audio::vorbis {

namespace {

constexpr int64_t kMaxTag = int64_t{1} << 62;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The number after the first `key` that digits follow, or 0.
base::Result<int64_t> FindTag(const std::vector<std::string>& comments, std::string_view key) {
  for (const std::string& c : comments) {
    for (size_t at = c.find(key); at != std::string::npos; at = c.find(key, at + 1)) {
      size_t i = at + key.size();
      if (i >= c.size() || !IsDigit(c[i])) continue;
      int64_t v = 0;
      for (; i < c.size() && IsDigit(c[i]); ++i) {
        // Refused before the step that would pass the limit, so that no
        // number of digits overflows.
        const int64_t digit = c[i] - '0';
        if (v > (kMaxTag - digit) / 10) return base::Fail("vorbis: %s value is too large", key);
        v = v * 10 + digit;
      }
      return v;
    }
  }
  return 0;
}

}  // namespace

base::Result<LoopTags> ReadLoopTags(std::shared_ptr<stream::ReadSeeker> src) {
  auto d = Decoder::Open(std::move(src));
  if (!d) return std::unexpected(d.error());
  const std::vector<std::string> comments = (*d)->Comments();
  auto start = FindTag(comments, "LOOPSTART=");
  if (!start) return std::unexpected(start.error());
  auto length = FindTag(comments, "LOOPLENGTH=");
  if (!length) return std::unexpected(length.error());
  return LoopTags{*start, *length};
}

}  // namespace veskel::audio::vorbis
