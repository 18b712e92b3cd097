// AdvancedSettingsScene: the second page of the portrait settings: the
// interface language, the music and sound-effect volumes, vibration and
// the reset of the saved game, and a hidden button that uploads the saved
// game to the maker's web service and shows the key the service keeps it
// under. Left, without a fade, back to a new portrait settings scene.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "internal/languagetag/languagetag.h"
#include "internal/sceneimpl/cloud_save.h"
#include "internal/sceneimpl/portrait.h"
#include "internal/scene/scene.h"

namespace sceneimpl {

// The hidden upload's access condition, a build's setting: both volumes at
// this level, then this many presses of the hidden button before the one
// that uploads.
inline constexpr int64_t CloudSaveVolume = 27;
inline constexpr int64_t CloudSavePressCount = 5;

class AdvancedSettingsScene final : public scene::Scene {
 public:
  explicit AdvancedSettingsScene(Services services);
  ~AdvancedSettingsScene() override;

  bool CanShowNewsPopup(bool) const override { return false; }
  void Draw(veskel::Image& screen) override;
  void Resize(int64_t, int64_t) override { initialized_ = false; }
  base::Result<> Update(scene::Manager& manager) override;

 private:
  void InitUI(scene::Manager& manager);
  int64_t ButtonY(int64_t index) const { return baseY_ + 4 + 24 * index; }
  void RefreshLanguageButtons();
  void SaveVolume();
  void PressHiddenButton();
  bool StartCloudSave();

  Services services_;
  scene::Manager* manager_ = nullptr;
  std::unique_ptr<Label> settingsLabel_;
  std::unique_ptr<Button> languageButton_;
  std::unique_ptr<Label> vibrationLabel_;
  std::unique_ptr<SwitchButton> vibrationButton_;
  std::unique_ptr<Button> resetGameButton_;
  std::unique_ptr<Label> bgmLabel_;
  std::unique_ptr<Slider> bgmSlider_;
  std::unique_ptr<Label> seLabel_;
  std::unique_ptr<Slider> seSlider_;
  std::unique_ptr<Button> closeButton_;
  std::unique_ptr<Popup> warningPopup_;
  std::unique_ptr<Label> warningLabel_;
  std::unique_ptr<Button> warningYesButton_, warningNoButton_;
  int64_t waitingRequestID_ = 0;
  std::unique_ptr<Popup> languagePopup_;
  std::unique_ptr<Button> languageCloseButton_;
  std::vector<std::unique_ptr<Button>> languageButtons_;
  std::vector<languagetag::Language> languages_;
  std::unique_ptr<Button> hiddenCloudSaveButton_;
  std::unique_ptr<Label> cloudSaveLabel_;
  bool initialized_ = false;
  int64_t baseX_ = 0;
  int64_t baseY_ = 0;
  int64_t cloudSaveActivateCount_ = 0;
  // Made at the first upload; last, so that its task ends first.
  std::unique_ptr<CloudSave> cloudSave_;
};

}  // namespace sceneimpl
