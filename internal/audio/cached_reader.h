// A stream that copies what is read through it, and hands the copy on once
// the whole expected length has passed.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "veskel/audio/stream/stream.h"

namespace audio {

class CachedReader final : public veskel::audio::stream::Reader {
 public:
  using OnDecoded = std::function<void(std::string bytes)>;
  CachedReader(std::shared_ptr<veskel::audio::stream::Reader> src, int64_t length, OnDecoded onDecoded)
      : src_(std::move(src)), length_(length), onDecoded_(std::move(onDecoded)) {}

  veskel::audio::stream::ReadResult Read(std::span<uint8_t> buf) override;

 private:
  std::mutex m_;
  std::shared_ptr<veskel::audio::stream::Reader> src_;
  std::string buf_;
  const int64_t length_;
  OnDecoded onDecoded_;
};

}  // namespace audio
