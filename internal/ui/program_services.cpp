#include "internal/ui/program_services.h"

#include <chrono>

#include "base/fatal.h"
#include "internal/assets/assets.h"

namespace ui {

int64_t ProgramServices::Intn(int64_t n) {
  if (n <= 0) base::Fatalf("ui: Intn: n must be above 0: %d", n);
  // Rejection keeps every value equally likely, with the same sequence on
  // every platform (the standard distributions differ between libraries).
  const auto bound = static_cast<uint64_t>(n);
  const uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
  uint64_t v = generator_();
  while (v >= limit) v = generator_();
  return static_cast<int64_t>(v % bound);
}

int64_t ProgramServices::UnixSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::shared_ptr<veskel::Image> ProgramServices::LocalizedImage(std::string_view key) {
  assets::Store& store = assets::CurrentState().Assets;
  if (!store.ImageExists(key)) return nullptr;
  base::Result<std::shared_ptr<veskel::Image>> image = store.GetLocalizedImage(key);
  return image ? *image : nullptr;
}

}  // namespace ui
