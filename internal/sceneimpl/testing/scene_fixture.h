// Test support: a scene manager of a portrait layout (480 x 720 unless a
// test asks for another) over scripted services, with the portrait
// settings scenes' services made of scripted widgets.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/testing.h"
#include "internal/input/input.h"
#include "internal/input/scripted_devices.h"
#include "internal/lang/lang.h"
#include "internal/scene/manager.h"
#include "internal/scene/scripted.h"
#include "internal/sceneimpl/portrait.h"
#include "internal/sceneimpl/testing/scripted_widgets.h"

namespace sceneimpl::testing {

class RecordedSounds final : public ui2::SoundPlayer {
 public:
  void PlaySE(const std::string& name, double) override { Played.push_back(name); }
  std::vector<std::string> Played;
};

class RecordedVolumes final : public Volumes {
 public:
  void SetBGMVolume(int64_t v) override { Log.push_back("bgm " + std::to_string(v)); }
  void SetSEVolume(int64_t v) override { Log.push_back("se " + std::to_string(v)); }
  std::vector<std::string> Log;
};

// The title is a scene of one colour named "title".
class ColourTitles final : public TitleScenes {
 public:
  std::unique_ptr<scene::Scene> NewTitleMapScene(scene::Manager&) override {
    Made++;
    return std::make_unique<scene::ColourScene>("title", veskel::RGBA64{}, &Log);
  }
  int Made = 0;
  std::vector<std::string> Log;
};

class PortraitSceneTest : public ::testing::Test {
 protected:
  PortraitSceneTest();
  ~PortraitSceneTest() override;

  // A manager of that logical size over a project in these languages, with
  // the tags and saved progress, showing `first`.
  void Start(std::unique_ptr<scene::Scene> first, std::vector<std::string> tags = {},
             std::vector<std::pair<std::string, std::string>> names = {{"en", "Sky"}, {"ja", "空"}},
             std::vector<uint8_t> progress = {}, int64_t width = 480, int64_t height = 720);
  // One tick: the input, then the manager's update.
  void Tick();
  // Taps the button: it acts in the next tick.
  void Tap(ScriptedButton* button);
  Services MakeServices();
  // Whether the current scene is the title.
  bool AtTitle() const { return titles.Made > 0 && !titles.Log.empty(); }

  base::FreshState<lang::CreateState, lang::SetCurrentState, lang::DestroyState> lang_;
  input::ScriptedDevices devices;
  input::State input{&devices};
  scene::ScriptedHost host;
  scene::RecordingRequester requester;
  scene::QueuedPoster poster;
  RecordedSounds sounds;
  RecordedVolumes volumes;
  ColourTitles titles;
  ScriptedWidgets widgets;
  CloudSaveService cloudSave;
  // Whether the project uses vibration (its system settings).
  bool projectVibration = true;
  data::Project project;
  std::unique_ptr<scene::Manager> manager;
};

}  // namespace sceneimpl::testing
