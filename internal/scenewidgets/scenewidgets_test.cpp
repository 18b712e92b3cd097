// The landscape widgets under a real scene manager, driven by keys as the
// player drives them: the overlays' answers and sounds, the settings
// overlay's changes and what it saves, and the loading indicator.
#include "internal/scenewidgets/scenewidgets.h"

#include <gtest/gtest.h>

#include "internal/scene/scripted.h"
#include "internal/ui2/testing/stand_ins.h"
#include "veskel/glframe/glframe.h"
#include "veskel/image.h"

namespace scenewidgets {
namespace {

// Initialised before main, so the environment is registered by the time the tests run; the
// variable serves just to make that call happen.
const auto* const glEnvironment = veskel::glframe::AddEnvironment();

class LandscapeWidgetsTest : public ui2::WidgetTest {
 protected:
  // A 960 x 540 manager over these widgets, its first scene faded in.
  void SetUp() override {
    WidgetTest::SetUp();
    manager = std::make_unique<scene::Manager>(960, 540, scene::FadingCount, poster, "1.3.0",
                                               scene::ManagerServices{&host, &input, &widgets, {}, &widgets});
    project = scene::TestProject(3, {{"en", "Lantern Path"}});
    manager->Init(requester, project, std::nullopt, std::nullopt, std::nullopt);
    manager->SetLanguage(languagetag::Language::MustParse("en"));
    manager->InitScene(std::make_unique<scene::ColourScene>("scene", veskel::RGBA64{0, 0, 65535, 65535}, &log));
    // Lets the fade-in run out, so that the tests start from a settled scene; the entries it
    // logged are then dropped.
    Ticks(scene::FadingCount);
    log.clear();
  }
  void TearDown() override {
    // The manager was given pointers to the input and the widgets, so it goes before the base
    // fixture is torn down.
    manager.reset();
    WidgetTest::TearDown();
  }
  void Ticks(int n) {
    for (int i = 0; i < n; i++) {
      devices.Tick();
      manager->UpdateInput();
      // ASSERT_TRUE returns from Ticks alone; the calling test carries on after the failure.
      ASSERT_TRUE(manager->Update());
    }
  }
  // A key held for `ticks` updates, then let go for one.
  void Press(input::Key key, int ticks = 2) {
    devices.Hold(key);
    Ticks(ticks);
    devices.Release(key);
    Ticks(1);
  }
  // The pixels of the middle of the frame.
  std::vector<veskel::RGBA> Middle() {
    auto screen = veskel::NewImage(960, 540);
    manager->Draw(*screen);
    std::vector<veskel::RGBA> pixels;
    // Samples every fourth pixel of a 100 x 100 square around the centre (480, 270): 25 by 25, or
    // 625 pixels.
    for (int64_t y = 220; y < 320; y += 4) {
      for (int64_t x = 430; x < 530; x += 4) pixels.push_back(screen->At(x, y));
    }
    return pixels;
  }

  ui2::StandInWindow window;
  LandscapeWidgets widgets{env, window, nullptr};
  scene::ScriptedHost host;
  scene::RecordingRequester requester;
  scene::QueuedPoster poster;
  data::Project project;
  std::vector<std::string> log;
  // Declared last and so destroyed first, before the host, widgets and poster it was given.
  std::unique_ptr<scene::Manager> manager;
};

TEST_F(LandscapeWidgetsTest, TheOverlaysAnswerYesWithTheirSoundsOnceFadedOut) {
  struct Case {
    void (scene::Manager::*show)(scene::Manager::Confirmed);
    const char* yesSound;
  } cases[] = {{&scene::Manager::ShowNewGameOverlay, "system/start"}, {&scene::Manager::ShowQuitOverlay, "system/click"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.yesSound);
    int confirmed = 0;
    (manager.get()->*c.show)([&](scene::Manager&) { confirmed++; });
    EXPECT_FALSE(manager->CanSaveProgress()) << "visible from the moment it is shown";
    Ticks(5);
    // Leaves just the sounds of the two presses for the comparison.
    sounds.Played.clear();
    // Up moves the choice to yes, which Enter then confirms.
    Press(input::KeyArrowUp);
    Press(input::KeyEnter);
    EXPECT_EQ(sounds.Played, (std::vector<std::string>{"system/cursor", c.yesSound}));
    EXPECT_EQ(confirmed, 0) << "not before the fade-out has ended";
    Ticks(5);
    EXPECT_EQ(confirmed, 1);
    EXPECT_TRUE(manager->CanSaveProgress());
    log.clear();
    // With the overlay gone, one tick gives exactly one scene update.
    Ticks(1);
    EXPECT_EQ(log, std::vector<std::string>{"scene update"});
  }
}

TEST_F(LandscapeWidgetsTest, NoConfirmsNothing) {
  int confirmed = 0;
  manager->ShowQuitOverlay([&](scene::Manager&) { confirmed++; });
  Ticks(5);
  Press(input::KeyX);  // cancel
  Ticks(8);
  EXPECT_EQ(confirmed, 0);
  // Rules out that the count is zero merely because the overlay is still open.
  EXPECT_TRUE(manager->CanSaveProgress());
}

TEST_F(LandscapeWidgetsTest, TheSettingsOverlayChangesTheVolumeAtOnceAndSavesItOnClosing) {
  ASSERT_TRUE(manager->ShowSettings());
  Ticks(5);
  Press(input::KeyArrowDown);
  Press(input::KeyArrowLeft);
  EXPECT_EQ(host.bgmVolume, 90);
  EXPECT_TRUE(requester.requests.empty());
  Press(input::KeyX);
  scene::Settings saved;
  // The saved value is the distance from full volume: 100 - 90 = 10. The other fields keep their
  // defaults, so the comparison also fails if closing changes anything else.
  saved.BGMMute = 10;
  EXPECT_EQ(requester.requests, std::vector<std::string>{"save settings 0"});
  EXPECT_EQ(requester.savedSettings, std::vector<std::vector<uint8_t>>{scene::EncodeSettings(saved)});
  Ticks(6);
  log.clear();
  Ticks(1);
  EXPECT_EQ(log, std::vector<std::string>{"scene update"}) << "faded out: the scene goes on";

  ASSERT_TRUE(manager->ShowSettings());
  Ticks(5);
  Press(input::KeyX);
  EXPECT_EQ(requester.requests.size(), 1u) << "nothing changed since the last save";
}

TEST_F(LandscapeWidgetsTest, TheLoadingIndicatorShowsFromItsTwelfthTick) {
  // The frame without the indicator, the baseline for both comparisons below.
  const std::vector<veskel::RGBA> scene = Middle();
  manager->RequestOpenApp(0, "zembrook", "store");
  // Eleven ticks leave the picture unchanged and the twelfth alters it, which pins the delay from
  // both sides.
  Ticks(11);
  EXPECT_EQ(Middle(), scene) << "not yet";
  Ticks(1);
  EXPECT_NE(Middle(), scene);
}

}  // namespace
}  // namespace scenewidgets
