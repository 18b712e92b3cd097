// The start-up logo screen of a landscape window: the maker's logo, then
// the engine's, each fading in over 30 ticks, staying 180 and fading out
// over 30, drawn centred on a 1920 x 1080 screen. Loading starts once the
// first logo is fully visible, and no logo fades out before loading has
// finished, so the first logo covers the whole load. A click or the
// "action" key ends a logo's waiting time early (never during a fade).
// It is no scene: the shell updates and draws it while it exists and
// drops it once it is finished.
//
//   auto logo = game::NewSplash();
//   logo->Update(shell, input::TheInput());    // once per tick
//   logo->Draw(*screen);
//   if (logo->IsFinished()) logo.reset();
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace veskel {
class Image;
}

namespace input {
class State;
}

namespace game {

// What the logo asks of the shell.
class SplashHost {
 public:
  virtual ~SplashHost() = default;
  virtual bool LoadingStarted() const = 0;
  virtual bool LoadingFinished() const = 0;
  virtual void StartLoading() = 0;
};

inline constexpr int64_t SplashFadeInTicks = 30;
inline constexpr int64_t SplashWaitTicks = 180;
inline constexpr int64_t SplashFadeOutTicks = 30;

class Splash {
 public:
  // Shows `images` in order; the first fades in from the first update.
  explicit Splash(std::vector<std::shared_ptr<veskel::Image>> images);

  void Update(SplashHost& host, input::State& input);
  void Draw(veskel::Image& screen) const;
  // No image left and every counter at 0.
  bool IsFinished() const;

  // The opacity the current image is drawn with.
  double Opacity() const;
  size_t ImagesLeft() const { return imgs_.size(); }

 private:
  std::vector<std::shared_ptr<veskel::Image>> imgs_;
  int64_t fadingInCount_ = SplashFadeInTicks;
  int64_t fadingOutCount_ = 0;
  int64_t waitCount_ = 0;
};

// The logo screen with the built-in images "splash_quorvane" and
// "splash_veskel".
std::unique_ptr<Splash> NewSplash();

}  // namespace game
