// The Linux outputs behind OpenSystemBackend.
#pragma once

#include "veskel/audio/output/internal/backend.h"

namespace veskel::audio::output {

base::Result<std::unique_ptr<Backend>> OpenPulse(std::shared_ptr<Mixer> mixer);
base::Result<std::unique_ptr<Backend>> OpenAlsa(std::shared_ptr<Mixer> mixer);

}  // namespace veskel::audio::output
