// What the portrait settings scenes need of the program around them: the
// portrait widget set (laid out in units of three offscreen pixels), the
// audio manager's volumes, the title scene they lead back to, and the web
// for the hidden saved-game upload. The portrait widgets, the title scene
// and the shell implement these; a test hands in scripted ones.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "internal/ui2/env.h"

namespace data {
struct Credits;
}

namespace http {
class Client;
}

namespace languagetag {
class Language;
}

namespace scene {
class Manager;
class Scene;
}  // namespace scene

namespace ui2 {
class Canvas;
}

namespace sceneimpl {

// A portrait button (text-only unless made as an image button).
class Button {
 public:
  virtual ~Button() = default;
  virtual void SetX(int64_t x) = 0;
  virtual void SetY(int64_t y) = 0;
  virtual void SetWidth(int64_t width) = 0;
  virtual void SetText(std::string_view text) = 0;
  // The caption's language; the undetermined tag: the interface language.
  virtual void SetLang(const languagetag::Language& lang) = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual void Enable() = 0;
  virtual void Disable() = 0;
  virtual void SetOnPressed(std::function<void()> f) = 0;
  // True when it took the pointer (the action runs inside).
  virtual bool HandleInput(int64_t offsetX, int64_t offsetY, int64_t screenWidth) = 0;
  virtual void Draw(ui2::Canvas& screen) = 0;
};

// A white label of scale 1, aligned "start".
class Label {
 public:
  virtual ~Label() = default;
  virtual void SetText(std::string_view text) = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual void Draw(ui2::Canvas& screen) = 0;
};

class Slider {
 public:
  virtual ~Slider() = default;
  virtual int64_t Value() const = 0;
  // Every held frame of a drag, with the value under the pointer.
  virtual void SetOnValueChanged(std::function<void(int64_t)> f) = 0;
  // Once, when a drag ends, with the final value.
  virtual void SetOnReleased(std::function<void(int64_t)> f) = 0;
  virtual void Update(int64_t screenWidth) = 0;
  virtual void Draw(ui2::Canvas& screen) = 0;
};

class SwitchButton {
 public:
  virtual ~SwitchButton() = default;
  virtual void SetOnToggled(std::function<void(bool on)> f) = 0;
  virtual void Hide() = 0;
  virtual bool Visible() const = 0;
  virtual void Update(int64_t screenWidth) = 0;
  virtual void Draw(ui2::Canvas& screen) = 0;
};

// A popup 152 units wide, centred; its children are drawn and take input
// relative to its corner.
class Popup {
 public:
  virtual ~Popup() = default;
  // The child must outlive the popup.
  virtual void AddChild(Button& child) = 0;
  virtual void AddChild(Label& child) = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual bool Visible() const = 0;
  virtual void Update(int64_t screenWidth) = 0;
  virtual bool HandleInput(int64_t offsetX, int64_t offsetY, int64_t screenWidth) = 0;
  virtual void Draw(ui2::Canvas& screen) = 0;
};

// The credits roll, with its close button.
class Credits {
 public:
  virtual ~Credits() = default;
  virtual void SetData(const data::Credits& credits) = 0;
  // From the top (scroll 0, not finished).
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual bool Visible() const = 0;
  virtual void Update(int64_t screenWidth) = 0;
  virtual void Draw(ui2::Canvas& screen) = 0;
};

class PortraitWidgets {
 public:
  virtual ~PortraitWidgets() = default;
  // A caption without a frame.
  virtual std::unique_ptr<Button> NewTextButton(int64_t x, int64_t y, int64_t width, int64_t height,
                                                std::string soundName) = 0;
  // A button of the image's size, drawn with the image (and the other while
  // pressed).
  virtual std::unique_ptr<Button> NewImageButton(int64_t x, int64_t y, std::string_view image,
                                                 std::string_view pressedImage, std::string soundName) = 0;
  virtual std::unique_ptr<Label> NewLabel(int64_t x, int64_t y) = 0;
  virtual std::unique_ptr<Slider> NewSlider(int64_t x, int64_t y, int64_t width, int64_t min, int64_t max,
                                            int64_t value) = 0;
  virtual std::unique_ptr<SwitchButton> NewSwitchButton(int64_t x, int64_t y, bool on) = 0;
  virtual std::unique_ptr<Popup> NewPopup(int64_t screenWidth, int64_t y, int64_t height) = 0;
  virtual std::unique_ptr<Credits> NewCredits(bool china) = 0;
  // The size in pixels of an asset image ("system/common/cancel_on.png").
  virtual std::pair<int64_t, int64_t> ImageSize(std::string_view image) = 0;
};

// The audio manager's volume factors, value / 100.
class Volumes {
 public:
  virtual ~Volumes() = default;
  virtual void SetBGMVolume(int64_t volume) = 0;
  virtual void SetSEVolume(int64_t volume) = 0;
};

// The title scene the settings lead back to.
class TitleScenes {
 public:
  virtual ~TitleScenes() = default;
  virtual std::unique_ptr<scene::Scene> NewTitleMapScene(scene::Manager& manager) = 0;
};

// The maker's web service that keeps uploaded saved games.
struct CloudSaveService {
  // None: the upload is not there.
  http::Client* Client = nullptr;
  // "https://host", to which "/games/<game key>/playerGameData" is added.
  std::string BaseURL;
  // The whole exchange's limit.
  std::chrono::milliseconds Timeout{15000};
};

struct Services {
  input::State& Input;
  ui2::SoundPlayer& Sound;
  PortraitWidgets& Widgets;
  Volumes& Volume;
  TitleScenes& Titles;
  CloudSaveService CloudSave;
};

}  // namespace sceneimpl
