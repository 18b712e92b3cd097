// What a Player handle holds, which the context's registry shares while it
// plays, and the context's opener of the output device.
#pragma once

#include <memory>
#include <mutex>

#include "veskel/audio/audio.h"
#include "veskel/audio/internal/time_stream.h"

namespace veskel::audio {

// Opens the output device once, when a player first needs it.
class PlayerFactory {
 public:
  PlayerFactory(int64_t sampleRate, output::Opener open) : sampleRate_(sampleRate), open_(std::move(open)) {}

  base::Result<> InitContextIfNeeded();
  // The open device, or none.
  std::shared_ptr<output::Context> Device();

 private:
  std::mutex m_;
  const int64_t sampleRate_;
  output::Opener open_;
  std::shared_ptr<output::Context> context_;
};

class PlayerImpl : public std::enable_shared_from_this<PlayerImpl> {
 public:
  PlayerImpl(std::shared_ptr<Context> context, std::shared_ptr<Reader> src)
      : context_(std::move(context)), src_(std::move(src)) {}
  // Closes the device player: the last holder is gone.
  ~PlayerImpl();

  void Play();
  void Pause();
  bool IsPlaying();
  void SetVolume(double volume);
  base::Result<> Seek(std::chrono::nanoseconds offset);
  base::Result<> Close();
  std::optional<base::Error> Err();

  const Reader* source() const { return src_.get(); }

 private:
  base::Result<> ensurePlayer(Context& context);
  base::Result<> closeLocked();

  // Weak: the registry keeps playing players alive, not the other way.
  const std::weak_ptr<Context> context_;
  const std::shared_ptr<Reader> src_;
  std::mutex m_;
  std::shared_ptr<output::Player> player_;
  std::shared_ptr<TimeStream> stream_;
};

}  // namespace veskel::audio
