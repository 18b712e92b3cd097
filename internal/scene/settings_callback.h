// The manager's receiver of the settings overlay: volume, button style and
// fullscreen changes take effect at once; closing the overlay saves what
// differs from the stored settings. It keeps the values last chosen across
// openings, as the overlay does.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "internal/scene/widgets.h"

namespace scene {

class Manager;

class ManagerSettingsCallback final : public SettingsCallback {
 public:
  // Starts from the stored settings.
  explicit ManagerSettingsCallback(Manager& manager);

  // In this order: a changed language is applied and kept for the next
  // start, then the volumes, the button style and the vibration are saved,
  // each by a save of its own and only when it differs from the stored one.
  void Save(const languagetag::Language& lang) override;
  void SetBGMVolume(int64_t volume) override;
  // Switches and saves at once (landscape only).
  void SetFullscreen(bool fullscreen) override;
  void SetGamepadStyle(std::string_view style) override;
  void SetSEVolume(int64_t volume) override;
  // On: one weak vibration as a sample.
  void SetVibration(bool vibration) override;

 private:
  Manager& manager_;
  int64_t bgmVolume_, seVolume_;
  std::string gamepadStyle_;
  bool vibration_;
};

}  // namespace scene
