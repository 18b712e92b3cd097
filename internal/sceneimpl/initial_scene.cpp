/*
 * Chooses the scene that follows loading and runs the logo scene. Update alone moves the logo's
 * countdown and asks the manager for the title; Draw paints the image and changes no state.
 */
#include "internal/sceneimpl/initial_scene.h"

#include "internal/assets/assets.h"
#include "internal/data/project.h"
#include "internal/gamestate/game.h"
#include "internal/input/input.h"
#include "internal/scene/manager.h"
#include "internal/sceneimpl/title_map_scene.h"
#include "veskel/image.h"

namespace sceneimpl {

base::Result<std::unique_ptr<scene::Scene>> NewInitialScene(scene::Manager& manager, const SceneHost& host) {
  // Without a project there is nothing to start a new game from, so quick play then falls through
  // to the logo or the title.
  if (manager.QuickPlayEnabled() && manager.Game() != nullptr) {
    return NewMapScene(gamestate::Game::NewGame(*manager.Game(), *host.Game), host);
  }
  if (host.Game->Assets->ImageExists(SplashImage)) return std::make_unique<PortraitSplashScene>(host);
  return NewTitleMapScene(manager, host);
}

base::Result<> PortraitSplashScene::Update(scene::Manager& manager) {
  --count_;
  // The first tick of a mouse press or a touch; keys do not skip.
  if (host_.Input->PressCount() == 1) count_ = 0;
  // A running fade delays the change while count_ sinks below zero, hence the "<=". The fade
  // started here also keeps the next ticks from asking again.
  if (count_ <= 0 && !manager.Fading()) {
    manager.GoToWithFading(NewTitleMapScene(manager, host_), FadingCount, FadingCount);
  }
  return {};
}

void PortraitSplashScene::Draw(veskel::Image& screen) {
  base::Result<std::shared_ptr<veskel::Image>> found = host_.Game->Assets->GetLocalizedImage(SplashImage);
  if (!found || *found == nullptr) return;
  const std::shared_ptr<veskel::Image>& image = *found;
  const auto [width, height] = image->Size();
  const auto [screenWidth, screenHeight] = screen.Size();
  veskel::DrawImageOptions op;
  // The image's centre goes to the origin first, so that scaling keeps it centred. A 40 x 20 image
  // on a 480 x 720 screen has its corner at (-20, -10), then (-60, -30), then (180, 330).
  op.GeoM.Translate(-static_cast<double>(width) / 2, -static_cast<double>(height) / 2);
  op.GeoM.Scale(3, 3);
  op.GeoM.Translate(static_cast<double>(screenWidth) / 2, static_cast<double>(screenHeight) / 2);
  screen.DrawImage(*image, &op);
}

}  // namespace sceneimpl
