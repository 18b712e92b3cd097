/*
 * Chooses the Linux output by name: a named output is tried alone, while "auto" tries PulseAudio
 * and then ALSA.
 */
#include "veskel/audio/output/internal/system_linux.h"

namespace veskel::audio::output {

base::Result<std::unique_ptr<Backend>> OpenSystemBackend(std::shared_ptr<Mixer> mixer, std::string_view which) {
  if (which == "pulse") return OpenPulse(std::move(mixer));
  if (which == "alsa") return OpenAlsa(std::move(mixer));
  if (which != "auto") return base::Fail("audio: unknown output %q", std::string(which));
  // Passes a copy, because the ALSA attempt still needs the mixer.
  auto pulse = OpenPulse(mixer);
  if (pulse) return pulse;
  auto alsa = OpenAlsa(std::move(mixer));
  if (alsa) return alsa;
  return base::Fail("audio: no output device (%s; %s)", pulse.error().Message(), alsa.error().Message());
}

}  // namespace veskel::audio::output
