/*
 * Intn turns away n of 0 or less before passing n - 1 as UpTo's inclusive bound; Shuffle picks
 * each partner through Intn.
 */
#include "internal/gamestate/rand.h"

namespace gamestate {

int64_t Rand::Intn(int64_t n) {
  if (n <= 0) return 0;
  return static_cast<int64_t>(UpTo(static_cast<uint64_t>(n) - 1));
}

uint64_t Rand::UpTo(uint64_t max) {
  return std::uniform_int_distribution<uint64_t>(0, max)(engine_);
}

void Rand::Shuffle(int64_t n, const std::function<void(int64_t, int64_t)>& swap) {
  for (int64_t i = n - 1; i > 0; --i) swap(i, Intn(i + 1));
}

}  // namespace gamestate
