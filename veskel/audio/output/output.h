// The audio output library: it opens the system's default output for
// interleaved signed 16-bit stereo at a given rate, makes players that pull
// bytes from PCM streams, keeps each playing player's half-second buffer
// filled on its own task, mixes the playing players (the sum of
// sample / 32768 x volume in float, clamped once at the conversion to 16
// bits) and hands the result to the system.
//
// Outputs: the system device (PulseAudio with ALSA as the fallback on
// Linux, WASAPI shared mode on Windows), a null output clocked by the
// monotonic timer, and a WAV file that receives the exact mixed samples.
// VESKEL_AUDIO_OUTPUT chooses: unset or "auto" (the system device, else
// null), "null", "wav:PATH", and on Linux "pulse" or "alsa". An output that
// cannot be opened gives the null output and one log line, never a failure.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "base/error.h"
#include "veskel/audio/stream/stream.h"

namespace veskel::audio::output {

// One player of the output. It starts paused with volume 1.
class Player {
 public:
  virtual ~Player() = default;
  // Unless it has an error or plays already: reads the stream into the
  // buffer until it is full (half a second) or the stream ends, then plays
  // unless the stream ended with nothing buffered. A read failure becomes
  // the player's error and closes it.
  virtual void Play() = 0;
  // Stops mixing; the buffer and the stream position stay.
  virtual void Pause() = 0;
  // False after Pause, once the stream ended and the buffer is mixed, and
  // after Close.
  virtual bool IsPlaying() = 0;
  // Unless closed: pauses, drops the buffer and forgets the stream's end.
  virtual void Reset() = 0;
  // A linear factor applied at mixing time, also to what is buffered.
  virtual void SetVolume(double volume) = 0;
  // Stops, leaves the mixer and frees the buffer; returns Err().
  virtual base::Result<> Close() = 0;
  virtual std::optional<base::Error> Err() = 0;
};

class Context {
 public:
  virtual ~Context() = default;
  virtual std::shared_ptr<Player> NewPlayer(std::shared_ptr<stream::Reader> src) = 0;
  // Pause and restart the whole output; players keep their state.
  virtual base::Result<> Suspend() = 0;
  virtual base::Result<> Resume() = 0;
  // The output's first asynchronous failure.
  virtual std::optional<base::Error> Err() = 0;
};

using Opener =
    std::function<base::Result<std::shared_ptr<Context>>(int64_t sampleRate, int channels, int bytesPerSample)>;

// Opens the output that VESKEL_AUDIO_OUTPUT names (see above). Only a
// format other than 2 channels of 2 bytes fails.
base::Result<std::shared_ptr<Context>> Open(int64_t sampleRate, int channels, int bytesPerSample);

// An output driven by its caller, for tests and offline rendering: nothing
// is mixed until Pump asks for frames.
class ManualContext : public Context {
 public:
  // The next `frames` mixed frames (interleaved left, right). While
  // suspended, silence, and the players do not advance.
  virtual std::vector<int16_t> Pump(int64_t frames) = 0;
  // Waits until the buffers of the playing players are filled as far as
  // their streams allow, so that a following Pump hears no underrun.
  virtual void WaitFilled() = 0;
};
std::shared_ptr<ManualContext> NewManualContext(int64_t sampleRate);

}  // namespace veskel::audio::output
