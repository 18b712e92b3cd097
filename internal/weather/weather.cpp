#include "internal/weather/weather.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "veskel/image.h"

namespace weather {
namespace {

// The motion's angle from straight down towards the left.
constexpr double Angle = std::numbers::pi / 16;

struct Motion {
  double Speed;  // pixels per tick
  int64_t Fade;  // opacity lost per tick
};

// The motion of the kind; none for a kind without particles.
const Motion* MotionOf(const std::string& kind) {
  static constexpr Motion Rain{2, 6};
  static constexpr Motion Snow{1, 3};
  if (kind == "rain") return &Rain;
  if (kind == "snow") return &Snow;
  return nullptr;
}

std::shared_ptr<veskel::Image> ParticleImage(const std::string& kind) {
  if (kind == "rain") {
    auto image = veskel::NewImage(1, 20);
    image->Fill({0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF});
    return image;
  }
  // White with premultiplied alpha: every channel of a pixel is its alpha.
  constexpr uint8_t Alphas[9] = {128, 255, 128, 255, 255, 255, 128, 255, 128};
  std::vector<uint8_t> pixels;
  for (uint8_t alpha : Alphas) pixels.insert(pixels.end(), 4, alpha);
  auto image = veskel::NewImage(3, 3);
  image->ReplacePixels(pixels);
  return image;
}

}  // namespace

void Weather::Update(int64_t roomW, int64_t roomH, Random& random) {
  const Motion* motion = MotionOf(kind_);
  if (motion == nullptr) return;
  for (Particle& p : particles_) {
    p.X -= motion->Speed * std::sin(Angle);
    p.Y += motion->Speed * std::cos(Angle);
    p.Opacity -= motion->Fade;
    if (p.Opacity > 0) continue;
    p.X = static_cast<double>(random.IntBelow(roomW + 100) - 100);
    p.Y = static_cast<double>(random.IntBelow(roomH + 200) - 100);
    p.Opacity = 160 + random.IntBelow(60);
  }
}

void Weather::Draw(veskel::Image& dst) {
  if (MotionOf(kind_) == nullptr) return;
  if (!image_) image_ = ParticleImage(kind_);
  const bool rain = kind_ == "rain";
  for (const Particle& p : particles_) {
    veskel::DrawImageOptions op;
    if (rain) op.GeoM.Rotate(Angle);
    op.GeoM.Translate(p.X, p.Y);
    op.ColorM.Scale(1, 1, 1, static_cast<double>(p.Opacity) / 255);
    op.Filter = veskel::FilterLinear;
    dst.DrawImage(*image_, &op);
  }
}

}  // namespace weather
