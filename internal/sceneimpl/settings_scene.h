// SettingsScene: the settings menu of a portrait layout, a column of
// buttons leading to the advanced settings, the credits roll, the
// credit-post popup, the store review, the privacy policy and back to the
// title. Reached only from the portrait title and the advanced settings,
// so only when the logical layout is portrait; switches among them have no
// fade.
#pragma once

#include <cstdint>
#include <memory>

#include "internal/sceneimpl/portrait.h"
#include "internal/scene/scene.h"

namespace sceneimpl {

inline constexpr int64_t SettingsButtonWidth = 120;
inline constexpr int64_t SettingsButtonHeight = 20;
inline constexpr int64_t SettingsButtonOffsetY = 4;
inline constexpr int64_t SettingsButtonDeltaY = 24;

// (w / 3 - 120) / 2 and (h - 640) / 6 but at least 8, in units, for an
// offscreen image of w x h pixels.
int64_t SettingsBaseX(int64_t offscreenWidth);
int64_t SettingsBaseY(int64_t offscreenHeight);
// h / 3 - 44, 16 units lower on a logical screen below 960 pixels.
int64_t SettingsCloseButtonY(int64_t offscreenHeight, int64_t logicalHeight);

class SettingsScene final : public scene::Scene {
 public:
  explicit SettingsScene(Services services) : services_(services) {}

  bool CanShowNewsPopup(bool) const override { return false; }
  void Draw(veskel::Image& screen) override;
  void Resize(int64_t, int64_t) override { initialized_ = false; }
  base::Result<> Update(scene::Manager& manager) override;

 private:
  void InitUI(scene::Manager& manager);
  int64_t ButtonY(int64_t index) const { return baseY_ + SettingsButtonOffsetY + index * SettingsButtonDeltaY; }
  void BackToTitle(scene::Manager& manager);

  Services services_;
  std::unique_ptr<Button> advancedButton_, creditsButton_, updateCreditsButton_, reviewThisAppButton_,
      privacyPolicyButton_, closeButton_;
  int64_t waitingRequestID_ = 0;
  std::unique_ptr<Credits> credits_;
  bool initialized_ = false;
  int64_t baseX_ = 0;
  int64_t baseY_ = 0;
  // The manager of the last update, for the buttons' actions.
  scene::Manager* manager_ = nullptr;
};

std::unique_ptr<scene::Scene> NewSettingsScene(Services services);

}  // namespace sceneimpl
