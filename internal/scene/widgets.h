// The widgets the scene manager holds above the scenes, as it sees them:
// the yes/no overlay, the landscape settings overlay, the news popup, the
// more-games popup and the loading indicator. The manager decides when
// they open and what their answers do; how they look and take input is the
// landscape widget set's, which the program hands in through Widgets (a
// test hands in scripted ones).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "internal/languagetag/languagetag.h"
#include "internal/texts/texts.h"

namespace data {
struct News;
}

namespace http {
class Client;
}

namespace veskel {
class Image;
}

namespace scene {

// A widget above the scenes. The manager gives it the input and its tick
// every update, draws it every frame and pauses the scene while it is
// visible.
class ManagerWidget {
 public:
  virtual ~ManagerWidget() = default;
  // Starts its fade-in (over 5 ticks) unless it is visible already.
  virtual void Show() = 0;
  // The widget's answer is not used: every widget gets the input.
  virtual void HandleInput(int64_t offsetX, int64_t offsetY, int64_t screenWidth) = 0;
  virtual void Update() = 0;
  virtual void Draw(veskel::Image& screen) = 0;
  // Shown or still fading out: the scene stands still meanwhile.
  virtual bool Visible() const = 0;
};

// The yes/no question; its answer comes once its fade-out has ended.
class Overlay : public ManagerWidget {
 public:
  virtual void SetYesButtonSoundName(std::string_view name) = 0;
};

// One item of the news at a time.
class NewsPopup : public ManagerWidget {
 public:
  using Handler = std::function<void(const data::News&)>;
  // The link button was pressed (the popup stays open).
  virtual void SetOnChecked(Handler f) = 0;
  // The item was set, before its banner arrived.
  virtual void SetOnLoaded(Handler f) = 0;
  // The item has been seen (the first tick it shows).
  virtual void SetOnRead(Handler f) = 0;
  virtual void SetNews(const data::News& news) = 0;
  // Closed by its close button, faded out: the manager drops it.
  virtual bool Closed() const = 0;
};

// The maker's other games.
class MoreGamesPopup : public ManagerWidget {
 public:
  virtual void SetOnGameSelected(std::function<void(const data::News&)> f) = 0;
  virtual void SetGamesData(const std::vector<data::News>& games) = 0;
};

// What the settings overlay tells the manager: the setters as the player
// changes a choice, Save with the chosen language when it closes.
class SettingsCallback {
 public:
  virtual ~SettingsCallback() = default;
  virtual void Save(const languagetag::Language& lang) = 0;
  virtual void SetBGMVolume(int64_t volume) = 0;
  virtual void SetFullscreen(bool fullscreen) = 0;
  virtual void SetGamepadStyle(std::string_view style) = 0;
  virtual void SetSEVolume(int64_t volume) = 0;
  virtual void SetVibration(bool vibration) = 0;
};

// What the settings overlay starts from.
struct SettingsStart {
  std::vector<languagetag::Language> Languages;
  int64_t BGMVolume = 100;
  int64_t SEVolume = 100;
  std::string GamepadStyle;
  bool FullscreenAvailable = true;
  bool Vibration = true;
  std::string Version;
};

// How the loading indicator looks, drawn with the ticks it has waited.
class LoadingIndicator {
 public:
  virtual ~LoadingIndicator() = default;
  virtual void Draw(veskel::Image& screen, int64_t count) = 0;
};

// Makes the widgets, hidden, each when the manager first needs it.
class Widgets {
 public:
  virtual ~Widgets() = default;
  // Asks the built-in text; `respond` is true for Yes.
  virtual std::unique_ptr<Overlay> NewOverlay(texts::TextID question, std::function<void(bool respond)> closed) = 0;
  // The callback outlives the overlay.
  virtual std::unique_ptr<ManagerWidget> NewSettings(const SettingsStart& start, SettingsCallback& callback) = 0;
  virtual std::unique_ptr<NewsPopup> NewNewsPopup(int64_t screenWidth, int64_t screenHeight) = 0;
  virtual std::unique_ptr<MoreGamesPopup> NewMoreGamesPopup(int64_t screenWidth, int64_t screenHeight) = 0;
};

// The web client of the news list and its banners, made at its first use
// (the news is off on most builds). Callable from any thread.
class WebClient {
 public:
  virtual ~WebClient() = default;
  virtual http::Client& Client() = 0;
};

}  // namespace scene
