// Settings: the full-screen settings overlay of the landscape layout, over a
// dimmed copy of the scene: a heading, the build version, a column of
// selectors (language, music and effect volume, the gamepad's action
// button, fullscreen) and Back with its "cancel" key guide. Volume, button
// style and fullscreen changes reach the SettingsCallback at once; the
// language is handed over, with the request to store the settings, when
// the overlay closes.
//
//   auto settings = ui2::NewSettings(env, window, {...}, callback);
//   settings->Show();
//   settings->HandleInput(0, 0, screenWidth);   // each frame, then
//   settings->Update();                          // and in the draw pass
//   settings->Draw(canvas);
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "internal/input/input.h"
#include "internal/languagetag/languagetag.h"
#include "internal/ui2/back_row.h"
#include "internal/ui2/env.h"
#include "internal/ui2/fading_background.h"
#include "internal/ui2/label.h"
#include "internal/ui2/list.h"
#include "internal/ui2/selector.h"

namespace ui2 {

// What the settings overlay tells the scene manager.
class SettingsCallback {
 public:
  virtual ~SettingsCallback() = default;
  // On closing, with the chosen language: apply it when it changed and
  // store whatever settings differ from the stored ones.
  virtual void Save(const languagetag::Language& lang) = 0;
  // 0, 10, ... 100.
  virtual void SetBGMVolume(int64_t volume) = 0;
  // Also with the window's own state when the selector follows the window.
  virtual void SetFullscreen(bool fullscreen) = 0;
  // "bottom-action" or "right-action".
  virtual void SetGamepadStyle(input::GamepadStyle style) = 0;
  virtual void SetSEVolume(int64_t volume) = 0;
};

// What the overlay starts from.
struct SettingsStart {
  // The project's text languages, in the project's order.
  std::vector<languagetag::Language> Languages;
  // 0 to 100; one outside steps of 10 selects the step below, one outside
  // 0 to 109 selects 0%.
  int64_t BGMVolume = 100;
  int64_t SEVolume = 100;
  // Another style than the two selects "Bottom".
  std::string GamepadStyle{input::GamepadStyleBottomAction};
  // Whether the fullscreen selector is there (landscape layouts).
  bool FullscreenAvailable = true;
  // Shown as "Ver. " and the version; nothing when empty.
  std::string Version;
};

class Settings {
 public:
  Settings(const Settings&) = delete;
  Settings& operator=(const Settings&) = delete;

  // Fades in unless visible.
  void Show() { fadingBackground_.Show(); }
  // Fades out, telling nobody.
  void Hide() { fadingBackground_.Hide(); }
  bool Visible() const { return fadingBackground_.Visible(); }
  FadingBackground& Background() { return fadingBackground_; }

  bool HandleInput(int64_t offsetX, int64_t offsetY, int64_t screenWidth);
  // The fade and the selectors; the fullscreen selector follows the window.
  void Update();
  // Lays everything out from the screen's size and draws it over the
  // fading backdrop.
  void Draw(Canvas& screen);

  Selector& LanguageSelector() { return *languageSelector_; }
  Selector& BGMVolumeSelector() { return *bgmVolumeSelector_; }
  Selector& SEVolumeSelector() { return *seVolumeSelector_; }
  Selector* GamepadStyleSelector() { return gamepadStyleSelector_.get(); }
  Selector* FullscreenSelector() { return fullscreenSelector_.get(); }
  const List& FocusList() const { return *list_; }

 private:
  friend std::unique_ptr<Settings> NewSettings(Env env, const WindowState& window, const SettingsStart& start,
                                               SettingsCallback& callback);
  Settings(Env env, const WindowState& window, const SettingsStart& start, SettingsCallback& callback);
  void UpdateTexts();
  void UpdatePositions(int64_t width, int64_t height);
  void Close();

  Env env_;
  const WindowState& window_;
  SettingsCallback& callback_;
  FadingBackground fadingBackground_;
  Label titleLabel_{0, 0};
  Label versionLabel_{0, 0};
  BackRow backRow_;
  std::unique_ptr<Selector> languageSelector_;
  std::unique_ptr<Selector> bgmVolumeSelector_;
  std::unique_ptr<Selector> seVolumeSelector_;
  std::unique_ptr<Selector> gamepadStyleSelector_;
  std::unique_ptr<Selector> fullscreenSelector_;
  // The selectors there are, top to bottom, as the list holds them.
  std::vector<Selector*> selectors_;
  std::unique_ptr<List> list_;
  HorizontalLine hr1_;
};

// A hidden overlay showing the start values; building it tells the callback
// nothing. The window and the callback must outlive it.
std::unique_ptr<Settings> NewSettings(Env env, const WindowState& window, const SettingsStart& start,
                                      SettingsCallback& callback);

// Every word's first letter upper-cased (Latin, Greek, Cyrillic and
// Armenian letters; other scripts have no case): the form the language
// selector shows the languages' names for themselves in.
std::string TitleCase(std::string_view text);

}  // namespace ui2
