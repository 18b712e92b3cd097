// Test support: the game's own scenes over the real scene manager and the
// sample game (its project, its asset store with the interface art, the
// game's interpreters), ticked by hand in an open frame. The platform, the
// audio and the storage layer are stood in for: the requests are recorded,
// and the second reading of a damaged progress gives what the test sets.
//
//   class TitleTest : public sceneimpl::testing::SampleScenesTest {};
//   TEST_F(TitleTest, Starts) {
//     Begin();                     // the initial scene: the title
//     Tick(40);
//     ...
//   }
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/testing.h"
#include "internal/data/project.h"
#include "internal/gamestate/game_test_util.h"
#include "internal/gamestate/interpreter_pool.h"
#include "internal/lang/lang.h"
#include "internal/load/load.h"
#include "internal/scene/manager.h"
#include "internal/scene/scripted.h"
#include "internal/sceneimpl/map_scene.h"
#include "internal/sceneimpl/scene_host.h"
#include "internal/ui/testing/sample_game.h"
#include "internal/ui/testing/stand_ins.h"
#include "internal/ui2/testing/stand_ins.h"

namespace veskel::glframe {
class Frame;
}

namespace sceneimpl::testing {

struct Launch {
  // The logical size (landscape unless narrower than tall).
  int64_t Width = 960;
  int64_t Height = 540;
  bool QuickPlay = false;
  std::vector<uint8_t> Progress;
  // The ticks of the manager's start-up fade-in.
  int64_t FadeIn = 0;
  // The build's tags.
  std::vector<std::string> Tags;
  // The interface language the assets' variants follow, when not English
  // (one the project's texts need not have).
  std::string Language;
  // The platform's requester, made over the manager that it answers; none:
  // the recording one (`requester`).
  std::function<scene::Requester&(scene::Manager& manager)> Platform;
};

// Public, so that a table of cases can reach the scenes.
class SampleScenesTest : public ::testing::Test {
 public:
  SampleScenesTest();
  ~SampleScenesTest() override;
  void SetUp() override;
  void TearDown() override;

  // A manager over the sample game whose first scene is the initial scene.
  void Begin(const Launch& launch = {});
  // Ticks of the input and the manager; an update's error fails the test.
  void Tick(int64_t count = 1);
  // A mouse press at (x, y) in offscreen pixels for one tick, then its
  // release at the next.
  void Tap(int64_t x, int64_t y);
  // The key down for two ticks (a direction counts from its second), then
  // up at the next.
  void Type(input::Key key);
  // The current scene as a map scene; null for another scene.
  MapScene* Current() const;
  // The game of the current map scene (fails the test without one).
  gamestate::Game& CurrentGame() const;
  // The map scene's widgets as built (fails the test before).
  const MapScene::Widgets& Widgets() const;
  // The sample's assets with one more file (before Begin).
  void AddAsset(const std::string& path, std::vector<uint8_t> bytes);
  // The bytes of one of the sample's assets.
  std::vector<uint8_t> AssetBytes(const std::string& path) const;
  // A new game of the sample saved as the manager would store it, after
  // `ticks` ticks and the changes of `change`.
  std::vector<uint8_t> SavedProgress(int64_t ticks, const std::function<void(gamestate::Game&)>& change = {});

  base::FreshState<lang::CreateState, lang::SetCurrentState, lang::DestroyState> lang_;
  gamestate::testutil::GameFixture game;
  gamestate::InterpreterPool interpreters;
  data::Project project;
  ui2::RecordedSounds sounds;
  std::unique_ptr<ui::StoreImages> art;
  ui::ScriptedRandom random;
  ui::ManualClock clock;
  SceneHost host;
  // "stop audio" and "reload progress", in order.
  std::vector<std::string> log;
  // What the second reading of a damaged progress finds on disk: the file
  // and its backup, in the order the storage layer tries them.
  std::vector<std::vector<uint8_t>> stored;
  scene::ScriptedHost platform;
  scene::RecordingRequester requester;
  // The manager's widgets (its overlays), logged into `widgetLog`.
  std::vector<std::string> widgetLog;
  scene::ScriptedWidgets overlays{&widgetLog};
  scene::QueuedPoster poster;
  std::unique_ptr<scene::Manager> manager;

 private:
  std::unique_ptr<veskel::glframe::Frame> frame_;
  load::LoadedData assets_;
};

}  // namespace sceneimpl::testing
