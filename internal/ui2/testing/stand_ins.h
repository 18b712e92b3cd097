// Test support: stand-ins for the widgets' services and a fixture that
// drives widgets frame by frame with scripted devices.
//
//   class ButtonTest : public ui2::WidgetTest {};
//   TEST_F(ButtonTest, Taps) {
//     auto b = ui2::NewTextButton(env, 10, 10, 40, 40, "system/click");
//     PressAt(20, 20); ...
//   }
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/testing.h"
#include "internal/input/input.h"
#include "internal/input/scripted_devices.h"
#include "internal/lang/lang.h"
#include "internal/ui2/env.h"
#include "internal/ui2/settings.h"
#include "internal/ui2/title_view.h"

namespace veskel::glframe {
class Frame;
}

namespace ui2 {

// Records the effects played, in order.
class RecordedSounds final : public SoundPlayer {
 public:
  void PlaySE(const std::string& name, double volume) override;
  std::vector<std::string> Played;
  std::vector<double> Volumes;
};

// The built-in images are the program's own pictures, decoded for this
// object (so a test's images are made in its own frame); an asset image is
// a plain picture of its own, 30 x 30 unless the test gives its path
// another size, made at the first request of its path.
class StandInImages final : public ImageSource {
 public:
  std::shared_ptr<veskel::Image> AssetImage(std::string_view path) override;
  std::shared_ptr<veskel::Image> BuiltInImage(std::string_view name) override;
  // Before the path's first request.
  void SetSize(std::string_view path, int64_t width, int64_t height) { sizes_[std::string(path)] = {width, height}; }
  // The image handed out for the path (made now when it was not yet).
  const veskel::Image* Of(std::string_view path) { return AssetImage(path).get(); }
  // The asset paths asked for, in order.
  std::vector<std::string> AssetRequests;

 private:
  std::map<std::string, std::pair<int64_t, int64_t>, std::less<>> sizes_;
  std::map<std::string, std::shared_ptr<veskel::Image>, std::less<>> assets_;
  std::map<std::string, std::shared_ptr<veskel::Image>, std::less<>> builtIn_;
};

// Callbacks that ignore what the widgets tell them.
class IgnoredTitleCalls final : public TitleViewCallbacks {
 public:
  void Quit() override {}
  void ResumeGame() override {}
  void ShowSettings() override {}
  void StartNewGame() override {}
};

class IgnoredSettingsCalls final : public SettingsCallback {
 public:
  void Save(const languagetag::Language&) override {}
  void SetBGMVolume(int64_t) override {}
  void SetFullscreen(bool) override {}
  void SetGamepadStyle(input::GamepadStyle) override {}
  void SetSEVolume(int64_t) override {}
};

class StandInWindow final : public WindowState {
 public:
  bool IsFullscreen() const override { return Fullscreen; }
  bool Fullscreen = false;
};

// A landscape input state over scripted devices, a fresh interface
// language, recorded sounds and an open frame for images.
class WidgetTest : public testing::Test {
 protected:
  WidgetTest();
  ~WidgetTest() override;
  void SetUp() override;
  void TearDown() override;

  // One frame of input: the devices' durations, then the input state.
  void Tick();
  void SetLanguage(std::string_view tag);
  // A left-button press at (x, y) held for this frame.
  void PressAt(int64_t x, int64_t y);
  // The held pointer moves to (x, y) for one frame.
  void HoldAt(int64_t x, int64_t y);
  // The pointer lets go in this frame.
  void Release();
  // The key goes down (or up) in this frame.
  void Hold(input::Key key);
  void Let(input::Key key);

  input::ScriptedDevices devices;
  input::State input{&devices};
  RecordedSounds sounds;
  StandInImages images;
  Env env{input, sounds, images};

 private:
  base::FreshState<lang::CreateState, lang::SetCurrentState, lang::DestroyState> lang_;
  std::unique_ptr<veskel::glframe::Frame> frame_;
};

}  // namespace ui2
