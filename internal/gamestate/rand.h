// Rand: the game's random source, a pseudo-random generator seeded anew by
// every new or resumed game (it is not saved): random moves, the random value
// source and list shuffles draw from it (the visual effects have a generator
// of their own, effectrand).
#pragma once

#include <cstdint>
#include <functional>
#include <random>

namespace gamestate {

class Rand {
 public:
  explicit Rand(uint64_t seed = 0) : engine_(seed) {}

  // A uniform integer in [0, n); 0 for n of 0 or less.
  int64_t Intn(int64_t n);
  // A uniform integer in [0, max], both ends included.
  uint64_t UpTo(uint64_t max);
  // Shuffles n elements through the swap function (Fisher-Yates, from the
  // last element down).
  void Shuffle(int64_t n, const std::function<void(int64_t, int64_t)>& swap);

 private:
  std::mt19937_64 engine_;
};

}  // namespace gamestate
