// What an output hands the system: a backend takes mixed periods from the
// mixer on its own task until it is destroyed.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "veskel/audio/output/internal/mixer.h"

namespace veskel::audio::output {

class Backend {
 public:
  // Stops the output; afterwards the mixer is not called any more.
  virtual ~Backend() = default;
  virtual base::Result<> Suspend() = 0;
  virtual base::Result<> Resume() = 0;
  // The first asynchronous failure.
  virtual std::optional<base::Error> Err() = 0;
};

// A context over a mixer and the backend that drains it.
std::shared_ptr<Context> NewDeviceContext(std::shared_ptr<Mixer> mixer, std::unique_ptr<Backend> backend);

// A backend clocked by the monotonic timer: every period it mixes as many
// frames as the time passed calls for and hands them to `sink` (which may
// drop them). A failing sink stops the output with that error.
using FrameSink = std::function<base::Result<>(std::span<const int16_t> samples)>;
std::unique_ptr<Backend> NewClockedBackend(std::shared_ptr<Mixer> mixer, FrameSink sink);

// A sink that writes the samples to a WAV file at `path`; the file is a
// complete WAV file after every period.
base::Result<FrameSink> NewWavFileSink(const std::string& path, int64_t sampleRate);

// The system's default output (PulseAudio or ALSA; WASAPI).
base::Result<std::unique_ptr<Backend>> OpenSystemBackend(std::shared_ptr<Mixer> mixer, std::string_view which);

// One line of the output's log on standard error, as given: it begins with
// its package's name, as an error's text does.
void LogLine(std::string_view line);

}  // namespace veskel::audio::output
