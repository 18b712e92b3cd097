// The yes/no overlays and the landscape settings overlay that the manager
// opens over the scenes, and what it does with their answers.
#include "base/fatal.h"
#include "internal/data/project.h"
#include "internal/input/input.h"
#include "internal/lang/lang.h"
#include "internal/scene/manager.h"
#include "internal/scene/settings_callback.h"

namespace scene {

// Puts a yes/no question or the settings overlay in front of the running scene and turns the
// answers into calls on the manager. Both question methods go through ShowOverlay, which hands the
// widget a callback holding the confirmation and makes that widget the current one. ShowSettings
// builds its widget and callback object on first use and shows the same pair from then on. That
// object passes volumes and gamepad style on at once, remembers the choices, and in Save requests
// storage only for those that differ from what the manager reports.
Widgets& Manager::TheWidgets() const {
  if (widgetFactory_ == nullptr) base::Fatal("scene: a widget is asked for, but the manager has no widgets");
  return *widgetFactory_;
}

void Manager::ShowNewGameOverlay(Confirmed confirmed) {
  ShowOverlay(texts::TextIDNewGameWarning, "system/start", std::move(confirmed));
}

void Manager::ShowQuitOverlay(Confirmed confirmed) { ShowOverlay(texts::TextIDQuitGame, "", std::move(confirmed)); }

void Manager::ShowOverlay(texts::TextID question, std::string_view yesSoundName, Confirmed confirmed) {
  // The overlay's closing: Yes runs `confirmed`, No nothing.
  std::unique_ptr<Overlay> overlay =
      TheWidgets().NewOverlay(question, [this, confirmed = std::move(confirmed)](bool respond) {
        // An empty confirmation is accepted: Yes then runs nothing.
        if (respond && confirmed) confirmed(*this);
      });
  if (!yesSoundName.empty()) overlay->SetYesButtonSoundName(yesSoundName);
  // The one replaced may be answering right now (a `confirmed` that asks
  // again): it lives to the end of the update.
  if (overlay_ != nullptr) replaced_.push_back(std::move(overlay_));
  // The old overlay has to be moved out first, since assigning over it would destroy a widget
  // whose callback may still be running.
  overlay_ = std::move(overlay);
  overlay_->Show();
}

bool Manager::ShowSettings() {
  if (!IsLandscapeMode()) return false;
  // The start values are read only on the first opening; later calls just show the widget again.
  if (settingsUI_ == nullptr) {
    SettingsStart start;
    if (game_ != nullptr && game_->Texts != nullptr) start.Languages = game_->Texts->Languages();
    start.BGMVolume = BGMVolume();
    start.SEVolume = SEVolume();
    if (input::IsNintendoSwitch) {
      start.GamepadStyle = input::GamepadStyleRightAction;
    } else {
      start.GamepadStyle = input_.CurrentGamepadStyle();
      if (start.GamepadStyle.empty()) start.GamepadStyle = input::GamepadStyleBottomAction;
    }
    start.FullscreenAvailable = true;
    start.Vibration = VibrationEnabled();
    start.Version = buildVersion_;
    // Made before the widget, which is given a reference to it.
    settingsCallback_ = std::make_unique<ManagerSettingsCallback>(*this);
    settingsUI_ = TheWidgets().NewSettings(start, *settingsCallback_);
  }
  settingsUI_->Show();
  return true;
}

// Starting from the manager's current values means a Save with no setter called before it finds
// these four equal.
ManagerSettingsCallback::ManagerSettingsCallback(Manager& manager)
    : manager_(manager),
      bgmVolume_(manager.BGMVolume()),
      seVolume_(manager.SEVolume()),
      gamepadStyle_(manager.GamepadStyle()),
      vibration_(manager.VibrationEnabled()) {}

void ManagerSettingsCallback::SetBGMVolume(int64_t volume) {
  manager_.host_.SetBGMVolume(volume);
  bgmVolume_ = volume;
}

void ManagerSettingsCallback::SetSEVolume(int64_t volume) {
  manager_.host_.SetSEVolume(volume);
  seVolume_ = volume;
}

void ManagerSettingsCallback::SetGamepadStyle(std::string_view style) {
  manager_.input_.SetGamepadStyle(style);
  gamepadStyle_ = std::string(style);
}

void ManagerSettingsCallback::SetFullscreen(bool fullscreen) { manager_.SetFullscreen(fullscreen); }

void ManagerSettingsCallback::SetVibration(bool vibration) {
  // A sample of what was switched on, whatever the stored setting says.
  if (vibration) manager_.input_.Vibrate(input::VibrateTypeWeak);
  vibration_ = vibration;
}

void ManagerSettingsCallback::Save(const languagetag::Language& lang) {
  if (lang != lang::Get()) {
    manager_.SetLanguage(lang);
    manager_.RequestChangeLanguage(lang.String());
  }
  // One request carries both volumes, so changing either sends the other along unchanged.
  if (bgmVolume_ != manager_.BGMVolume() || seVolume_ != manager_.SEVolume()) {
    manager_.RequestSaveVolume(seVolume_, bgmVolume_);
  }
  if (gamepadStyle_ != manager_.GamepadStyle()) manager_.RequestSaveGamepadStyle(gamepadStyle_);
  // The id 0 says that nobody collects the answer.
  if (vibration_ != manager_.VibrationEnabled()) manager_.RequestSaveVibrationEnabled(0, vibration_);
}

}  // namespace scene
