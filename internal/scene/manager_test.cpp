// The manager driven tick by tick over scenes of the test's own, drawn into
// real images: fades, switches, quitting, the offscreen image, the
// language and the widgets above the scenes.
#include "internal/scene/manager.h"

#include <gtest/gtest.h>

#include "base/testing.h"
#include "internal/lang/lang.h"
#include "internal/scene/manager_fixture.h"
#include "veskel/glframe/glframe.h"
#include "veskel/image.h"

namespace scene {
namespace {

// The initialiser runs before main for its side effect of adding the environment that the drawing
// tests need. Nothing reads the pointer afterwards, hence maybe_unused.
[[maybe_unused]] const auto* const glEnvironment = veskel::glframe::AddEnvironment();

// Pins the timing of one complete switch: the request, 30 steps to black, the takeover tick and 30
// steps back to full brightness. The two scenes differ in green (white has 255, magenta 0), so
// green tells which scene lies under the fade while red measures its alpha.
TEST_F(ManagerTest, ASwitchFadesOutTheOldSceneAndInTheNewOne) {
  Make(16, 9);
  ColourScene* first = Start(NewScene("first"));
  // The first scene fades in over the manager's 30 ticks: its first frame
  // shows alpha 29/30.
  for (int64_t t = 1; t <= 30; ++t) {
    ASSERT_TRUE(Tick());
    // With t = 15 the integer arithmetic gives 255 - 3825 / 30 = 128, and t = 30 gives 255. The
    // tolerance of 1 absorbs rounding both here and in the GPU.
    EXPECT_NEAR(Frame().first, 255 - 255 * (30 - t) / 30, 1) << "fade-in tick " << t;
  }
  bool asked = false;
  // The handler stays installed for the rest of the test, so the flag keeps the request to a
  // single one even if the old scene were updated again.
  first->OnUpdate = [&](Manager& m) -> base::Result<> {
    if (!asked) m.GoToWithFading(NewScene("second", Magenta), 30, 30);
    asked = true;
    return {};
  };
  TakeLog();
  // Asked during the scene's update: the same tick's fade step counts the
  // fade-out down to 29, so the frames rise 1/30 .. 29/30 over the old
  // scene, which is no longer updated.
  for (int64_t j = 1; j <= 29; ++j) {
    // The first pass both runs the asking update and draws the first darkened frame: j = 1 gives
    // 255 - 8 = 247, j = 29 gives 255 - 246 = 9.
    ASSERT_TRUE(Tick());
    const auto [r, g] = Frame();
    EXPECT_NEAR(r, 255 - 255 * j / 30, 1) << "fade-out frame " << j;
    EXPECT_NEAR(g, 255 - 255 * j / 30, 1) << "the old scene is drawn";
  }
  // Of the 29 ticks just run, the asking one alone updated the old scene. An update during the
  // fade-out would add entries here.
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"first update"});
  ASSERT_TRUE(Tick());
  EXPECT_EQ(Frame(), std::make_pair(0, 0)) << "one fully black frame";
  EXPECT_TRUE(TakeLog().empty());
  EXPECT_EQ(host.gcs, 0) << "the memory hook waits for the fade-out's end";
  // The next tick makes the new scene current without updating it; it
  // shows at 29/30, falling by 1/30 a frame while it updates.
  for (int64_t j = 29; j >= 0; --j) {
    // Counting j from 29 down to 0 makes 30 ticks. The first of them performs the takeover without
    // an update, which leaves the 29 updates expected after the loop.
    ASSERT_TRUE(Tick());
    const auto [r, g] = Frame();
    EXPECT_NEAR(r, 255 - 255 * j / 30, 1) << "fade-in frame " << j;
    EXPECT_NEAR(g, 0, 1) << "the new scene is drawn";
    EXPECT_EQ(host.gcs, 1) << "the memory hook runs once, as the new scene takes over";
  }
  EXPECT_EQ(TakeLog().size(), 29u) << "the new scene updates from the tick after the switch";
}

// Covers both fates of GoTo: a call made while a fade runs is lost, and a call made outside a fade
// takes effect one tick later. The scene's log shows which scene was updated in which tick.
TEST_F(ManagerTest, ASwitchDuringAFadeIsDroppedAndGoToSwitchesAtTheNextUpdate) {
  Make(16, 9);
  ColourScene* first = Start(NewScene("first"));
  first->OnUpdate = [&](Manager& m) -> base::Result<> {
    m.GoTo(NewScene("ignored"));
    return {};
  };
  // One tick short of the 30-tick fade-in, so that each of these calls to GoTo falls inside the
  // fade.
  for (int t = 0; t < 29; ++t) ASSERT_TRUE(Tick());  // under the first scene's fade-in
  EXPECT_EQ(TakeLog().size(), 29u);
  // Removed before the tick that ends the fade. Otherwise a fresh request made in that tick could
  // not be told from a remembered one.
  first->OnUpdate = nullptr;
  ASSERT_TRUE(Tick());  // the fade-in ends
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"first update"}) << "the dropped switches are not remembered";

  first->OnUpdate = [&](Manager& m) -> base::Result<> {
    m.GoTo(NewScene("second"));
    return {};
  };
  ASSERT_TRUE(Tick());
  // The manager owns the scene behind this raw pointer, so its last use comes before the tick that
  // replaces the scene.
  first->OnUpdate = nullptr;
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"first update"});
  ASSERT_TRUE(Tick());  // the switch, without a fade: no scene updates
  EXPECT_TRUE(TakeLog().empty());
  EXPECT_EQ(host.gcs, 1) << "a switch without a fade ends a fade-out of no ticks";
  EXPECT_EQ(Frame(), std::make_pair(255, 255)) << "no fade is drawn";
  ASSERT_TRUE(Tick());
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"second update"});
}

// Quitting is a fade-out that leaves the scene running, unlike a switch, which stops the old
// scene's updates. The end arrives as an error from Update, so a caller has to compare it with
// RegularTermination before treating it as a failure.
TEST_F(ManagerTest, QuitAtTickKEndsTheRunAtKPlus30AfterAFadeToBlack) {
  Make(16, 9);
  ColourScene* scene = Start(NewScene("game"));
  for (int t = 0; t < 30; ++t) ASSERT_TRUE(Tick());
  // The handler removes itself so that Quit is asked for in tick k alone; the later updates of
  // this scene must not ask again.
  scene->OnUpdate = [&](Manager& m) -> base::Result<> {
    m.Quit();
    scene->OnUpdate = nullptr;
    return {};
  };
  ASSERT_TRUE(Tick());  // tick k
  TakeLog();
  for (int64_t j = 1; j <= 29; ++j) {
    ASSERT_TRUE(Tick()) << "tick k+" << j;
    // Tick k has already taken the first step of the fade, hence j + 1: tick k+1 shows 255 - 255 *
    // 2 / 30 = 238, and tick k+29 is fully black.
    EXPECT_NEAR(Frame().first, 255 - 255 * (j + 1) / 30, 1);
  }
  EXPECT_EQ(TakeLog().size(), 29u) << "the scene goes on updating while the screen darkens";
  // Drawn a second time without a tick in between, so drawing alone does not move the fade on.
  EXPECT_EQ(Frame(), std::make_pair(0, 0)) << "the last frame stays black";
  base::Result<> ended = Tick();  // tick k+30
  ASSERT_FALSE(ended);
  EXPECT_TRUE(ended.error().Is(RegularTermination()));
  EXPECT_EQ(ended.error().Message(), "regular termination");
  EXPECT_TRUE(TakeLog().empty()) << "nothing else runs in the last tick";
}

// In the table a height of 1280 is cut to 1152 for versions 2 and 3 and to 1056 for version 1. A
// screen 600 wide keeps its width under version 3 but is drawn 480 wide under version 2. A height
// of 900 is under the limit and stays as it is.
TEST_F(ManagerTest, ATallPortraitScreenDrawsThroughABoundedOffscreenImage) {
  struct Case {
    int64_t version, width, height;
    Size offscreen;
  } cases[] = {
      {2, 480, 1280, {480, 1152}},
      {1, 480, 1280, {480, 1056}},
      {3, 600, 1280, {600, 1152}},
      {2, 600, 1280, {480, 1152}},
      {2, 480, 900, {480, 900}},
      {2, 1280, 720, {1280, 720}},  // landscape: the logical size
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "version " << c.version << ", " << c.width << "x" << c.height);
    Make(c.width, c.height, c.version);
    ColourScene* scene = Start(NewScene("s", Magenta));
    EXPECT_EQ(manager->OffscreenSize(), c.offscreen);
    // The fade-in has to be over before the pixel is read, or black on top would pull its red
    // below 255.
    for (int t = 0; t < 30; ++t) ASSERT_TRUE(Tick());
    veskel::glframe::Frame frame;
    auto screen = veskel::NewImage(c.width, c.height);
    // Drawn here rather than through Frame, which returns just the middle pixel; this test needs
    // one near the lower edge.
    manager->Draw(*screen);
    EXPECT_EQ(scene->drawnSize, std::make_pair(c.offscreen.Width, c.offscreen.Height));
    // Scaled up to the whole screen: the bottom right pixel is the scene's.
    const veskel::RGBA corner = screen->At(c.width / 2, c.height - 4);
    // On a 1280-high screen the sampled row is 1276, past the 1152 rows that the scene drew. An
    // image copied from the top at its own size would leave that row uncovered.
    EXPECT_EQ(std::make_pair(int{corner.R}, int{corner.G}), std::make_pair(255, 0));
  }
}

// A change is judged by the screen's size, not by the offscreen image's: going from 480x1280 to
// 480x2000 keeps the image at 480x1152, and the scene is told all the same. What it is told is the
// offscreen size.
TEST_F(ManagerTest, AResizeReachesTheSceneOnlyWhenTheSizeChanges) {
  Make(480, 1280, 2);
  Start(NewScene("s"));
  manager->SetScreenSize(480, 1280);
  EXPECT_TRUE(TakeLog().empty());
  manager->SetScreenSize(480, 2000);
  manager->SetScreenSize(1000, 500);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"s resize 480x1152", "s resize 1000x500"}));
  EXPECT_TRUE(manager->IsLandscapeMode());
}

// The table covers an exact base language, the fallback to English, the fallback to the first
// language listed when English is missing too, and a project with no languages. An empty name does
// not borrow another language's: "en" with an empty name shows "(No Title)" although German has
// one.
TEST_F(ManagerTest, TheLanguageIsTheProjectsAndTheTitleItsGameName) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> names;
    std::string asked, used, title;
  } cases[] = {
      {{{"en", "Lantern Path"}, {"ja", "灯の道"}}, "ja-JP", "ja", "灯の道"},
      {{{"en", "Lantern Path"}, {"ja", "灯の道"}}, "fr", "en", "Lantern Path"},
      {{{"en", ""}, {"de", "Laternenpfad"}}, "en-US", "en", "(No Title)"},
      {{{"de", "Laternenpfad"}, {"fr", "Chemin"}}, "it", "de", "Laternenpfad"},
      {{}, "ja", "ja", "(No Title)"},  // no text table: the normalised tag
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    manager = std::make_unique<Manager>(960, 540, FadingCount, poster, "1.3.0",
                                        ManagerServices{&host, &inputState, nullptr, {}});
    project = TestProject(3, c.names);
    manager->Init(requester, project, std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(manager->SetLanguage(languagetag::Language::MustParse(c.asked)).String(), c.used);
    // SetLanguage also changes the process-wide language, which the fixture's lang_ member resets
    // for the tests.
    EXPECT_EQ(lang::Get().String(), c.used);
    EXPECT_EQ(host.title, c.title);
  }
}

// The window's class is the game's key, in every language of its title; a
// project without a key leaves the class the program gave the window.
TEST_F(ManagerTest, TheWindowsClassIsTheGamesKey) {
  for (const char* key : {"sample-lantern-path", ""}) {
    SCOPED_TRACE(key);
    // Set again for each key, because the first pass leaves the game's key in the host and the
    // pass with an empty key would then compare against that.
    host.className = "player";
    manager = std::make_unique<Manager>(960, 540, FadingCount, poster, "1.3.0",
                                        ManagerServices{&host, &inputState, nullptr, {}});
    project = TestProject(3, {{"en", "Lantern Path"}, {"ja", "灯の道"}});
    project.Game->GameKey = key;
    manager->Init(requester, project, std::nullopt, std::nullopt, std::nullopt);
    for (const char* language : {"en", "ja"}) {
      manager->SetLanguage(languagetag::Language::MustParse(language));
      EXPECT_EQ(host.className, *key != '\0' ? key : "player") << language;
    }
  }
}

// Tags are compared case by case, and SetTags replaces the whole set, so an empty list also takes
// back the host's censored flag. None of this needs a project: the manager is used without Init.
TEST_F(ManagerTest, TagsAndFlags) {
  manager = std::make_unique<Manager>(960, 540, FadingCount, poster, "1.3.0",
                                      ManagerServices{&host, &inputState, nullptr, Flags{true, "debug"}});
  manager->SetTags({"censored", "Share"});
  EXPECT_TRUE(host.censored);
  EXPECT_TRUE(manager->HasTag("Share"));
  EXPECT_FALSE(manager->HasTag("share"));
  EXPECT_TRUE(manager->QuickPlayEnabled());
  EXPECT_EQ(manager->PlayMode(), "debug");
  manager->SetTags({});
  EXPECT_FALSE(host.censored);
}

TEST_F(ManagerTest, CreditsProgressAndTheScreensSetting) {
  Make(480, 960, 2);
  // TestProject brings no credits of its own here, so the manager supplies its five default
  // sections.
  ASSERT_EQ(manager->Credits().Sections.size(), 5u);
  EXPECT_EQ(manager->Credits().Sections[0].Header, "AUTHOR");
  EXPECT_EQ(manager->Credits().Sections[0].Body, std::vector<std::string>{"???"});
  EXPECT_EQ(manager->Credits().Sections[2].HeaderColor, "#ffd700");
  EXPECT_EQ(manager->BottomOffset(), 48);
  EXPECT_FALSE(manager->IsLandscapeMode());
  EXPECT_FALSE(manager->HasProgress());
  manager->SetProgress({1, 2});
  EXPECT_EQ(manager->Progress(), (std::vector<uint8_t>{1, 2}));

  // The project's own credits and the progress found at start.
  manager = std::make_unique<Manager>(960, 540, FadingCount, poster, "1.3.0",
                                      ManagerServices{&host, &inputState, nullptr, {}});
  project = TestProject(3);
  project.Game->Credits = std::make_shared<data::Credits>();
  project.Game->Credits->Sections = {{"CAST", "", {"Ada"}}};
  // The third argument is the progress found at start; passing it makes HasProgress true with no
  // call to SetProgress.
  manager->Init(requester, project, std::vector<uint8_t>{7}, std::nullopt, std::nullopt);
  EXPECT_EQ(manager->Credits().Sections.size(), 1u);
  EXPECT_TRUE(manager->HasProgress());
  EXPECT_EQ(manager->BottomOffset(), 0);
}

// InitScene is for the very first scene. Replacing a current one goes through GoTo or
// GoToWithFading, and a second InitScene panics instead of dropping the scene in place.
TEST_F(ManagerTest, TheSecondInitialSceneStopsTheProgram) {
  Make(16, 9);
  Start(NewScene("first"));
  EXPECT_EQ(base::PanicMessage([&] { manager->InitScene(NewScene("second")); }),
            "scene: InitScene: there is a current scene already");
}

// Widgets take their input and updates whether visible or not; visibility decides whether the
// scene below gets its update and whether progress may be saved.
TEST_F(ManagerTest, AVisibleWidgetHoldsTheSceneAndTheProgressSaves) {
  Make(16, 9);
  Start(NewScene("scene"));
  for (int t = 0; t < 30; ++t) ASSERT_TRUE(Tick());
  ASSERT_TRUE(manager->ShowSettings());
  manager->ShowQuitOverlay(nullptr);
  ScriptedSettingsOverlay* settings = widgets.settings.back();
  ScriptedOverlay* overlay = widgets.overlays.back();
  // With the settings hidden, the quit overlay alone has to hold the scene back.
  settings->visible = false;
  TakeLog();
  ASSERT_TRUE(Tick());
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"settings input 16", "settings update", "overlay input 16",
                                                 "overlay update"}));
  EXPECT_FALSE(manager->CanSaveProgress());
  Frame();
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"settings draw", "overlay draw"}));

  overlay->visible = false;  // faded out: the scene updates again
  ASSERT_TRUE(Tick());
  // The scene's update comes after the widgets' in the same tick, so it resumes at once when the
  // last visible widget is gone.
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"settings input 16", "settings update", "overlay input 16",
                                                 "overlay update", "scene update"}));
  EXPECT_TRUE(manager->CanSaveProgress());
}

TEST_F(ManagerTest, TheCursorHidesForKeysAndGamepadsAndOnAnUntouchedLandscapeScreen) {
  Make(16, 9);
  manager->UpdateInput();
  EXPECT_EQ(host.cursor, veskel::CursorModeHidden);
  devices.HoldMouse(input::MouseButtonLeft);
  manager->UpdateInput();
  EXPECT_EQ(host.cursor, veskel::CursorModeVisible);
  devices.ReleaseMouse(input::MouseButtonLeft);
  devices.Hold(input::KeyArrowUp);
  devices.Tick();
  manager->UpdateInput();
  EXPECT_EQ(host.cursor, veskel::CursorModeHidden);

  // The fixture's input state has already seen a mouse button and a key, so the untouched portrait
  // case needs devices and a state of its own.
  input::ScriptedDevices fresh;
  input::State portraitInput(&fresh);
  manager = std::make_unique<Manager>(9, 16, FadingCount, poster, "1.3.0",
                                      ManagerServices{&host, &portraitInput, nullptr, {}, &widgets});
  manager->UpdateInput();
  EXPECT_EQ(host.cursor, veskel::CursorModeVisible) << "portrait, nothing used yet";
}

}  // namespace
}  // namespace scene
