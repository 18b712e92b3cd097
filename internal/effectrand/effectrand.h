// The generator of the visual effects' random numbers. The weather's
// particles and the speeds and directions of emitted animations draw from
// one generator, seeded with 1, apart from the game's own random source
// (random moves, random values, shuffles), so that rain or sparks never
// change what a game's random commands give. The engine host makes one for
// the run and every game it hosts draws from it.
//
//   effectrand::Generator effects;          // seeded with 1
//   int64_t x = effects.IntBelow(roomW + 100);
//   double r = effects.Uniform();
#pragma once

#include <cstdint>
#include <random>

namespace effectrand {

class Generator {
 public:
  explicit Generator(uint64_t seed = 1) : engine_(seed) {}

  // A uniform integer in [0, n); 0 for n of 0 or less.
  int64_t IntBelow(int64_t n);
  // A uniform number in [0, 1).
  double Uniform();

 private:
  std::mt19937_64 engine_;
};

}  // namespace effectrand
