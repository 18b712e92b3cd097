/*
 * Shows a queue of logos one after another, the front image being the current one. Update moves
 * each through fade-in, wait and fade-out by counting ticks down, and starts the loading once the
 * first fade-in is over. Opacity and Draw only read that state, so the speed depends on Update
 * alone.
 */
#include "internal/game/splash.h"

#include <algorithm>

#include "internal/assets/embedded/embedded.h"
#include "internal/input/input.h"
#include "veskel/image.h"

namespace game {

Splash::Splash(std::vector<std::shared_ptr<veskel::Image>> images) : imgs_(std::move(images)) {}

std::unique_ptr<Splash> NewSplash() {
  return std::make_unique<Splash>(
      std::vector<std::shared_ptr<veskel::Image>>{embedded::Get("splash_quorvane"), embedded::Get("splash_veskel")});
}

void Splash::Update(SplashHost& host, input::State& input) {
  if (fadingInCount_ > 0) {
    if (--fadingInCount_ == 0) waitCount_ = SplashWaitTicks;
    return;
  }
  if (fadingOutCount_ > 0) {
    if (--fadingOutCount_ == 0) {
      imgs_.erase(imgs_.begin());
      if (imgs_.empty()) {
        // One more update counts this down, so IsFinished turns true a tick after the last logo
        // has gone.
        waitCount_ = 1;
      } else {
        fadingInCount_ = SplashFadeInTicks;
      }
    }
    return;
  }
  if (!host.LoadingStarted()) host.StartLoading();
  if (waitCount_ > 0) waitCount_--;
  if (imgs_.empty()) return;
  if (input.Triggered() || input.KeyTriggered(input::KeyTypeAction)) waitCount_ = 0;
  // At 0 the wait stays at 0, so the logo remains until loading has finished.
  if (waitCount_ == 0 && host.LoadingFinished()) fadingOutCount_ = SplashFadeOutTicks;
}

bool Splash::IsFinished() const {
  return imgs_.empty() && fadingInCount_ == 0 && fadingOutCount_ == 0 && waitCount_ == 0;
}

double Splash::Opacity() const {
  if (fadingOutCount_ > 0) return static_cast<double>(fadingOutCount_) / SplashFadeOutTicks;
  if (fadingInCount_ > 0) return 1 - static_cast<double>(fadingInCount_) / SplashFadeInTicks;
  return 1;
}

void Splash::Draw(veskel::Image& screen) const {
  if (imgs_.empty()) return;
  const veskel::Image& img = *imgs_.front();
  auto [iw, ih] = img.Size();
  auto [sw, sh] = screen.Size();
  const double w = static_cast<double>(iw), h = static_cast<double>(ih);
  // Shrinks to fit but never enlarges: 3840 x 1080 on a 1920 x 1080 screen gives 0.5.
  const double s = std::min({1.0, static_cast<double>(sw) / w, static_cast<double>(sh) / h});
  veskel::DrawImageOptions op;
  op.GeoM.Translate(-w / 2, -h / 2);
  op.GeoM.Scale(s, s);
  op.GeoM.Translate(static_cast<double>(sw) / 2, static_cast<double>(sh) / 2);
  op.ColorM.Scale(1, 1, 1, Opacity());
  op.Filter = veskel::FilterLinear;
  screen.DrawImage(img, &op);
}

}  // namespace game
