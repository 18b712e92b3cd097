// Weather: rain or snow over the map. 25 particles of one kind drift
// diagonally down and to the left (pi / 16 from straight down), fade out
// and are reborn at random places of the current room: rain as 1 x 20 white
// lines at 2 pixels a tick, snow as soft 3 x 3 dots at 1 pixel a tick. The
// game makes a Weather when the weather kind changes, updates it once per
// tick with the room's size in pixels and draws it onto the map image
// after the foreground. A kind other than "rain" and "snow" neither moves
// nor draws.
//
//   weather::Weather rain("rain");
//   rain.Update(roomW, roomH, random);   // once per tick
//   rain.Draw(*mapImage);
//
// Not saved; frame-loop thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace veskel {
class Image;
}  // namespace veskel

namespace weather {

inline constexpr int ParticleCount = 25;

// The source of the particles' random places: the game's generator of
// visual effects.
class Random {
 public:
  virtual ~Random() = default;
  // A uniform integer from 0 up to but not including n (n > 0).
  virtual int64_t IntBelow(int64_t n) = 0;
};

struct Particle {
  double X = 0;  // pixels of the image the map is drawn to
  double Y = 0;
  int64_t Opacity = 0;  // of 255; reborn at 0 or below
};

class Weather {
 public:
  // Particles at (0, 0) with opacity 0, so that all are reborn at the first
  // update.
  explicit Weather(std::string kind) : kind_(std::move(kind)) {}

  const std::string& Kind() const { return kind_; }
  const std::array<Particle, ParticleCount>& Particles() const { return particles_; }

  // Moves and fades every particle, in order; one faded out is reborn at x
  // from -100 to roomW - 1, y from -100 to roomH + 99, opacity 160 to 219,
  // drawing the three from `random` in that order.
  void Update(int64_t roomW, int64_t roomH, Random& random);
  // Draws every particle at its place, with linear filtering and its
  // opacity; rain leans along its motion.
  void Draw(veskel::Image& dst);

 private:
  std::string kind_;
  std::array<Particle, ParticleCount> particles_{};
  // The kind's particle, made at the first draw.
  std::shared_ptr<veskel::Image> image_;
};

}  // namespace weather
