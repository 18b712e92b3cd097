// scenewidgets: the landscape widget set as the scene manager's widgets
// above the scenes: the confirmation overlay, the settings overlay, the
// news and more-games popups and the loading indicator, each made by the
// manager when it first needs it. The program hands one to the manager;
// it must outlive the manager.
//
//   scenewidgets::LandscapeWidgets widgets(env, window, &web);
//   scene::ManagerServices services{&host, &input, &widgets, {}, &widgets, &web};
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "internal/scene/widgets.h"
#include "internal/ui2/env.h"
#include "internal/ui2/loading.h"

namespace ui2 {
class Thumbnails;
}

namespace scenewidgets {

class LandscapeWidgets final : public scene::Widgets, public scene::LoadingIndicator {
 public:
  // `web` may be null while the news is off: the news popups need it for
  // their banners.
  LandscapeWidgets(ui2::Env env, const ui2::WindowState& window, scene::WebClient* web);
  ~LandscapeWidgets() override;
  LandscapeWidgets(const LandscapeWidgets&) = delete;
  LandscapeWidgets& operator=(const LandscapeWidgets&) = delete;

  std::unique_ptr<scene::Overlay> NewOverlay(texts::TextID question, std::function<void(bool)> closed) override;
  std::unique_ptr<scene::ManagerWidget> NewSettings(const scene::SettingsStart& start,
                                                    scene::SettingsCallback& callback) override;
  std::unique_ptr<scene::NewsPopup> NewNewsPopup(int64_t screenWidth, int64_t screenHeight) override;
  std::unique_ptr<scene::MoreGamesPopup> NewMoreGamesPopup(int64_t screenWidth, int64_t screenHeight) override;

  // The loading indicator.
  void Draw(veskel::Image& screen, int64_t count) override;

 private:
  // The banners of both popups, made with the first of them.
  ui2::Thumbnails& Banners();

  ui2::Env env_;
  const ui2::WindowState& window_;
  scene::WebClient* web_;
  ui2::Loading loading_;
  std::unique_ptr<ui2::Thumbnails> banners_;
};

}  // namespace scenewidgets
