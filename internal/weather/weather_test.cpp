// Weather particles: where and how bright they are reborn, how long they
// live, and how they are drawn over the real OpenGL driver.
#include "internal/weather/weather.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <numbers>
#include <random>

#include "veskel/glframe/glframe.h"
#include "veskel/image.h"

namespace weather {
namespace {

const auto* const environment = veskel::glframe::AddEnvironment();

// Answers the scripted numbers in turn, each below its bound; records the
// bounds asked for.
class ScriptedRandom final : public Random {
 public:
  int64_t IntBelow(int64_t n) override {
    bounds.push_back(n);
    if (numbers.empty()) return n - 1;
    const int64_t value = numbers.front();
    numbers.pop_front();
    EXPECT_LT(value, n);
    return value;
  }
  std::deque<int64_t> numbers;
  std::vector<int64_t> bounds;
};

// A uniform generator with a fixed seed.
class SeededRandom final : public Random {
 public:
  int64_t IntBelow(int64_t n) override { return std::uniform_int_distribution<int64_t>(0, n - 1)(engine_); }

 private:
  std::mt19937_64 engine_{1};
};

TEST(WeatherTest, ParticlesAreRebornInsideTheRoomsRangesAtTheFirstUpdate) {
  // A room of 20 x 15 tiles.
  for (const char* kind : {"rain", "snow"}) {
    SCOPED_TRACE(kind);
    ScriptedRandom lowest;
    lowest.numbers.assign(3 * ParticleCount, 0);
    Weather low(kind);
    low.Update(320, 240, lowest);
    ScriptedRandom highest;  // answers n - 1
    Weather high(kind);
    high.Update(320, 240, highest);
    for (int i = 0; i < ParticleCount; ++i) {
      EXPECT_EQ(low.Particles()[i].X, -100);
      EXPECT_EQ(low.Particles()[i].Y, -100);
      EXPECT_EQ(low.Particles()[i].Opacity, 160);
      EXPECT_EQ(high.Particles()[i].X, 319);
      EXPECT_EQ(high.Particles()[i].Y, 339);
      EXPECT_EQ(high.Particles()[i].Opacity, 219);
    }
    // x, y and opacity of each particle in turn.
    EXPECT_EQ(std::vector<int64_t>(highest.bounds.begin(), highest.bounds.begin() + 6),
              (std::vector<int64_t>{420, 440, 60, 420, 440, 60}));
  }
}

TEST(WeatherTest, RainLivesFrom27To37TicksAndSnowFrom54To73) {
  struct Case {
    const char* kind;
    int64_t opacity;  // reborn with
    int lifetime;     // updates until it is reborn again
    double dx, dy;    // per tick
  };
  const double sin = std::sin(std::numbers::pi / 16), cos = std::cos(std::numbers::pi / 16);
  const Case cases[] = {
      {"rain", 160, 27, -2 * sin, 2 * cos},
      {"rain", 219, 37, -2 * sin, 2 * cos},
      {"snow", 160, 54, -sin, cos},
      {"snow", 219, 73, -sin, cos},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.opacity));
    ScriptedRandom random;
    for (int i = 0; i < ParticleCount; ++i) random.numbers.insert(random.numbers.end(), {150, 150, c.opacity - 160});
    Weather weather(c.kind);
    weather.Update(100, 100, random);
    const size_t drawn = random.bounds.size();
    for (int tick = 1; tick < c.lifetime; ++tick) weather.Update(100, 100, random);
    ASSERT_EQ(random.bounds.size(), drawn) << "reborn too early";
    const Particle& p = weather.Particles()[0];
    EXPECT_NEAR(p.X, 50 + (c.lifetime - 1) * c.dx, 1e-9);
    EXPECT_NEAR(p.Y, 50 + (c.lifetime - 1) * c.dy, 1e-9);
    weather.Update(100, 100, random);
    EXPECT_EQ(random.bounds.size(), drawn + 3 * ParticleCount) << "every particle reborn at its last update";
  }
}

TEST(WeatherTest, ASeededGeneratorKeepsEveryRebirthInItsRanges) {
  SeededRandom random;
  Weather weather("rain");
  for (int tick = 0; tick < 600; ++tick) {
    weather.Update(320, 240, random);
    for (const Particle& p : weather.Particles()) {
      ASSERT_GE(p.Opacity, 1);
      ASSERT_LE(p.Opacity, 219);
      // At most 36 ticks of drift since the rebirth.
      ASSERT_GE(p.X, -100 - 36 * 2 * std::sin(std::numbers::pi / 16) - 1e-9);
      ASSERT_LE(p.X, 319);
      ASSERT_GE(p.Y, -100);
      ASSERT_LE(p.Y, 339 + 36 * 2 + 1e-9);
    }
  }
}

TEST(WeatherTest, AnUnknownKindNeitherMovesNorDraws) {
  veskel::glframe::Frame frame;
  ScriptedRandom random;
  Weather fog("fog");
  fog.Update(100, 100, random);
  EXPECT_TRUE(random.bounds.empty());
  auto dst = veskel::NewImage(4, 4);
  fog.Draw(*dst);
  EXPECT_EQ(dst->At(0, 0), (veskel::RGBA{0, 0, 0, 0}));
}

TEST(WeatherTest, SnowDrawsSoftDotsAndRainLinesLeaningAlongTheirMotion) {
  veskel::glframe::Frame frame;
  auto before = veskel::NewImage(8, 8);
  Weather("snow").Draw(*before);
  EXPECT_EQ(before->At(1, 1), (veskel::RGBA{0, 0, 0, 0})) << "transparent particles before the first update";

  ScriptedRandom random;
  // Every snow particle at (10, 20) with opacity 204 (0.8).
  for (int i = 0; i < ParticleCount; ++i) random.numbers.insert(random.numbers.end(), {110, 120, 44});
  Weather snow("snow");
  snow.Update(100, 100, random);
  auto dst = veskel::NewImage(40, 40);
  snow.Draw(*dst);
  // 25 dots over each other: coverage 1 - (1 - a)^25 of white.
  auto covered = [](double alpha) { return std::round(255 * (1 - std::pow(1 - alpha, 25))); };
  EXPECT_NEAR(dst->At(11, 21).A, covered(0.8), 1);
  EXPECT_NEAR(dst->At(10, 20).A, covered(0.8 * 128 / 255), 1);
  EXPECT_EQ(dst->At(13, 20).A, 0);

  random.numbers.clear();
  for (int i = 0; i < ParticleCount; ++i) random.numbers.insert(random.numbers.end(), {110, 120, 59});
  Weather rain("rain");
  rain.Update(100, 100, random);
  auto lines = veskel::NewImage(40, 50);
  rain.Draw(*lines);
  // From (10, 20) down to about (6.1, 39.6).
  EXPECT_GT(lines->At(10, 20).A, 0);
  EXPECT_GT(lines->At(6, 38).A, 0);
  EXPECT_EQ(lines->At(10, 38).A, 0);
  EXPECT_EQ(lines->At(10, 45).A, 0);
}

}  // namespace
}  // namespace weather
