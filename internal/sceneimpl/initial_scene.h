// The first scene once loading has finished: with the "quickplay" flag a
// new game at once (saved at its first update, as a new game from the title
// is); otherwise the game's own logo when its assets hold the image
// "system/splash/info"; otherwise the title. The logo scene shows that
// image, three times its size and centred, for 180 ticks or until the first
// tick of a mouse press or a touch, then leaves for the title with a fade.
//
//   manager.InitScene(*sceneimpl::NewInitialScene(manager, host));
#pragma once

#include <cstdint>
#include <memory>

#include "base/error.h"
#include "internal/scene/scene.h"
#include "internal/sceneimpl/scene_host.h"

namespace sceneimpl {

inline constexpr int64_t SplashTicks = 180;
inline constexpr const char* SplashImage = "system/splash/info";

class PortraitSplashScene final : public scene::Scene {
 public:
  // The host outlives the scene.
  explicit PortraitSplashScene(const SceneHost& host) : host_(host) {}

  bool CanShowNewsPopup(bool) const override { return false; }
  void Draw(veskel::Image& screen) override;
  void Resize(int64_t, int64_t) override {}
  base::Result<> Update(scene::Manager& manager) override;

  int64_t Count() const { return count_; }

 private:
  const SceneHost& host_;
  int64_t count_ = SplashTicks;
};

// Never fails; the result type is the shell's.
base::Result<std::unique_ptr<scene::Scene>> NewInitialScene(scene::Manager& manager, const SceneHost& host);

}  // namespace sceneimpl
