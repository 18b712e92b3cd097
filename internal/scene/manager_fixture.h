// The scene tests' fixture (not product code): a manager over scripted
// input, host and requester, ticked by hand and drawn into real images.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/testing.h"
#include "internal/input/input.h"
#include "internal/input/scripted_devices.h"
#include "internal/lang/lang.h"
#include "internal/scene/scripted.h"
#include "veskel/glframe/glframe.h"
#include "veskel/image.h"

namespace scene {

constexpr veskel::RGBA64 White{65535, 65535, 65535, 65535};
constexpr veskel::RGBA64 Magenta{65535, 0, 65535, 65535};

class ManagerTest : public testing::Test {
 protected:
  // A manager of that logical size, initialised with a project of that
  // version and the stored files given.
  void Make(int64_t width, int64_t height, int64_t version = 3,
            const std::optional<std::vector<uint8_t>>& settings = std::nullopt,
            const std::optional<std::vector<uint8_t>>& permanent = std::nullopt) {
    manager = std::make_unique<Manager>(width, height, FadingCount, poster, "1.3.0",
                                        ManagerServices{&host, &inputState, loading, {}, &widgets, web});
    project = TestProject(version, gameNames, screenshotMessages);
    manager->Init(requester, project, std::nullopt, settings, permanent);
  }
  // A scene logged under its name, made current or handed out.
  std::unique_ptr<ColourScene> NewScene(const std::string& name, veskel::RGBA64 colour = White) {
    return std::make_unique<ColourScene>(name, colour, &log);
  }
  ColourScene* Start(std::unique_ptr<ColourScene> scene) {
    ColourScene* kept = scene.get();
    manager->InitScene(std::move(scene));
    return kept;
  }
  base::Result<> Tick() {
    devices.Tick();
    manager->UpdateInput();
    return manager->Update();
  }
  // The frame as the manager draws it: the red and green of a pixel in the
  // middle of a screen of the logical size. A white scene under black of
  // 8-bit alpha a reads 255 - a (the GPU may round by one).
  std::pair<int, int> Frame(int64_t width = 16, int64_t height = 9) {
    veskel::glframe::Frame frame;
    auto screen = veskel::NewImage(width, height);
    manager->Draw(*screen);
    const veskel::RGBA pixel = screen->At(width / 2, height / 2);
    return {pixel.R, pixel.G};
  }
  std::vector<std::string> TakeLog() { return std::exchange(log, {}); }

  base::FreshState<lang::CreateState, lang::SetCurrentState, lang::DestroyState> lang_;
  input::ScriptedDevices devices;
  input::State inputState{&devices};
  ScriptedHost host;
  RecordingRequester requester;
  QueuedPoster poster;
  // The game's name by language in the project that Make makes.
  std::vector<std::pair<std::string, std::string>> gameNames;
  // Its screenshot message by language.
  std::vector<std::pair<std::string, std::string>> screenshotMessages;
  data::Project project;
  LoadingIndicator* loading = nullptr;
  std::vector<std::string> log;
  ScriptedWidgets widgets{&log};
  WebClient* web = nullptr;
  std::unique_ptr<Manager> manager;
};

}  // namespace scene
