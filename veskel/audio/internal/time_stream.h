// The wrapper through which the device reads a player's stream: it counts
// the byte position, so that a seek by time keeps the sub-frame phase of
// what was delivered.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>

#include "veskel/audio/stream/stream.h"

namespace veskel::audio {

class TimeStream final : public stream::Reader {
 public:
  // The position starts at the source's current offset when it can seek.
  static base::Result<std::shared_ptr<TimeStream>> New(std::shared_ptr<stream::Reader> src, int64_t sampleRate);

  stream::ReadResult Read(std::span<uint8_t> buf) override;
  // Seeks the source to the frame at `offset`, keeping the phase; a source
  // that cannot seek stops the program.
  base::Result<> Seek(std::chrono::nanoseconds offset);
  int64_t pos();

 private:
  TimeStream(std::shared_ptr<stream::Reader> src, int64_t sampleRate, int64_t pos)
      : r_(std::move(src)), sampleRate_(sampleRate), pos_(pos) {}

  std::mutex m_;
  std::shared_ptr<stream::Reader> r_;
  const int64_t sampleRate_;
  int64_t pos_;
};

}  // namespace veskel::audio
