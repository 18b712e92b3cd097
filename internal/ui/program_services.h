// ProgramServices: the portrait set's own services as the program has
// them: the fixed-seed pseudo-random source (the same sequence at every
// run), the wall clock and the localised images of the asset store. The
// input, sounds and images of Env are ui2::ProgramServices'.
//
//   ui::ProgramServices extras;
//   auto popup = ui::NewMinigamePopup(env, extras, extras, y);
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <string_view>

#include "internal/ui/env.h"

namespace ui {

class ProgramServices final : public Random, public Clock, public LocalizedImages {
 public:
  int64_t Intn(int64_t n) override;
  int64_t UnixSeconds() override;
  std::shared_ptr<veskel::Image> LocalizedImage(std::string_view key) override;

 private:
  static constexpr uint64_t FixedSeed = 0x5EED'1DEA'2024'0001;
  std::mt19937_64 generator_{FixedSeed};
};

}  // namespace ui
