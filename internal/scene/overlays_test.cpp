// The yes/no overlays and the landscape settings overlay as the manager
// opens them, and what their answers do: the settings saved through the
// manager's real saving, compared as saved bytes.
#include <gtest/gtest.h>

#include "base/testing.h"
#include "internal/input/input.h"
#include "internal/scene/manager_fixture.h"

namespace scene {
namespace {

// Drives a real manager over scripted widgets, a recording requester and fake devices, and checks
// what each overlay answer or settings choice causes. Most tests begin with MakeLandscape, which
// leaves a faded-in scene and empty records, so whole lists of requests and log entries can be
// compared afterwards. OpenSettings then hands back the callback that the manager gave the
// settings widget, and the test plays the player by calling it. Saved settings are compared as
// encoded bytes, so an unintended change to another encoded field would show up too.
class OverlaysTest : public ManagerTest {
 protected:
  // A landscape manager over the stored settings, its first scene faded in.
  void MakeLandscape(const Settings& stored = {}) {
    gameNames = {{"en", "Lantern Path"}, {"ja", "ランタンの道"}};
    // The screen is wider than tall because ShowSettings refuses to open outside landscape mode.
    Make(960, 540, 3, EncodeSettings(stored));
    manager->SetLanguage(languagetag::Language::MustParse("en"));
    scene = Start(NewScene("scene"));
    for (int t = 0; t < FadingCount; ++t) ASSERT_TRUE(Tick());
    // What the setup itself requested, saved or logged is dropped, so that tests see only their
    // own effects.
    requester.requests.clear();
    requester.savedSettings.clear();
    TakeLog();
  }
  SettingsCallback& OpenSettings() {
    EXPECT_TRUE(manager->ShowSettings());
    // The manager makes the settings widget once, so repeated calls return the same callback
    // object.
    return *widgets.settings.back()->callback;
  }

  ColourScene* scene = nullptr;
};

TEST_F(OverlaysTest, YesRunsTheConfirmationOnceAndNoNothing) {
  struct Case {
    const char* name;
    void (Manager::*show)(Manager::Confirmed);
    texts::TextID question;
    // For the quit question this is the scripted widget's own sound, since ShowQuitOverlay passes
    // an empty name and the setter is never called.
    const char* yesSound;
  } cases[] = {
      {"new game", &Manager::ShowNewGameOverlay, texts::TextIDNewGameWarning, "system/start"},
      {"quit", &Manager::ShowQuitOverlay, texts::TextIDQuitGame, "system/click"},
  };
  MakeLandscape();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Manager*> confirmed;
    auto record = [&](Manager& m) { confirmed.push_back(&m); };
    (manager.get()->*c.show)(record);
    ScriptedOverlay* no = widgets.overlays.back();
    EXPECT_EQ(no->question, c.question);
    EXPECT_EQ(no->yesSound, c.yesSound) << "the quit overlay keeps the Yes button's own sound";
    EXPECT_TRUE(no->visible);
    ASSERT_TRUE(Tick());
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"overlay show", "overlay input 960", "overlay update"}))
        << "the scene stands still under it";
    // An open question also blocks saving the progress, not just the scene's update.
    EXPECT_FALSE(manager->CanSaveProgress());
    no->Answer(false);
    EXPECT_TRUE(confirmed.empty());

    (manager.get()->*c.show)(record);
    widgets.overlays.back()->Answer(true);
    EXPECT_EQ(confirmed, std::vector<Manager*>{manager.get()});
    ASSERT_TRUE(Tick());
    // The overlay still gets its input and update in the tick after Yes, but the scene's update
    // now follows, so the scene is running again.
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"overlay show", "overlay input 960", "overlay update",
                                                   "scene update"}));
  }
}

TEST_F(OverlaysTest, AConfirmationThatAsksAgainReplacesTheOverlayWhileItAnswers) {
  MakeLandscape();
  bool quitConfirmed = false;
  manager->ShowNewGameOverlay([&](Manager& m) { m.ShowQuitOverlay([&](Manager&) { quitConfirmed = true; }); });
  ScriptedOverlay* first = widgets.overlays.back();
  // The answer comes inside the overlay's own update, as the widget gives it.
  first->OnUpdate = [first] { first->Answer(true); };
  // Within this one tick the first overlay's update answers Yes, and the confirmation opens the
  // quit question while that update is still on the stack. The first widget must therefore outlive
  // its replacement until the call returns.
  ASSERT_TRUE(Tick());
  ASSERT_EQ(widgets.overlays.size(), 2u);
  EXPECT_TRUE(widgets.overlays.back()->visible);
  EXPECT_EQ(widgets.overlays.back()->question, texts::TextIDQuitGame);
  ASSERT_TRUE(Tick());
  // Had the scene been let through, "scene update" would be the last entry instead.
  EXPECT_EQ(TakeLog().back(), "overlay update") << "the new overlay holds the scene";
  widgets.overlays.back()->Answer(true);
  EXPECT_TRUE(quitConfirmed);
}

TEST_F(OverlaysTest, PortraitScreensHaveNoSettingsOverlay) {
  Make(480, 960);
  EXPECT_FALSE(manager->ShowSettings());
  EXPECT_TRUE(widgets.settings.empty());
  // The refusal comes before any widget is asked for, so nothing is logged either.
  EXPECT_TRUE(log.empty());
}

TEST_F(OverlaysTest, TheSettingsOverlayStartsFromTheStoredSettingsAndIsMadeOnce) {
  // Loudness is stored as a mute amount: 30 comes back as volume 100 - 30 = 70, and 45 as 55. The
  // third value disables vibration, hence the false expected below.
  MakeLandscape(Settings{30, 45, true, "right-action", false});
  ASSERT_TRUE(manager->ShowSettings());
  ASSERT_EQ(widgets.settings.size(), 1u);
  const SettingsStart& start = widgets.settings.front()->start;
  EXPECT_EQ(start.Languages,
            (std::vector<languagetag::Language>{languagetag::Language::MustParse("en"),
                                                languagetag::Language::MustParse("ja")}));
  EXPECT_EQ(start.BGMVolume, 70);
  EXPECT_EQ(start.SEVolume, 55);
  EXPECT_EQ(start.GamepadStyle, "right-action");
  EXPECT_TRUE(start.FullscreenAvailable);
  EXPECT_FALSE(start.Vibration);
  EXPECT_EQ(start.Version, "1.3.0");
  EXPECT_TRUE(requester.requests.empty()) << "opening it saves nothing";

  // Hiding the widget by hand stands for the player closing it; the second ShowSettings has to
  // make it visible again without building another.
  widgets.settings.front()->visible = false;
  ASSERT_TRUE(manager->ShowSettings());
  EXPECT_EQ(widgets.settings.size(), 1u) << "kept for the run";
  EXPECT_TRUE(widgets.settings.front()->visible);
}

TEST_F(OverlaysTest, SaveStoresOnlyWhatDiffersEachInASaveOfItsOwn) {
  // These mutes mean volumes 90 and 80, which the callback takes over as its starting values.
  const Settings stored{10, 20, false, "", false};
  MakeLandscape(stored);
  SettingsCallback& callback = OpenSettings();

  callback.Save(languagetag::Language::MustParse("en"));
  EXPECT_TRUE(requester.requests.empty()) << "all equal (an empty stored style is bottom-action): nothing";

  callback.SetBGMVolume(40);
  EXPECT_EQ(host.bgmVolume, 40) << "at once";
  callback.SetGamepadStyle("right-action");
  EXPECT_EQ(inputState.CurrentGamepadStyle(), "right-action") << "at once";
  callback.SetVibration(false);
  EXPECT_TRUE(requester.requests.empty()) << "nothing is saved before Save";
  callback.Save(languagetag::Language::MustParse("en"));
  // Save sends volume, then style, then vibration, and each save holds the complete settings. The
  // expected documents therefore build on one another: the first has only the new mute, 100 - 40 =
  // 60, the second adds the style, and the third adds vibration switched off.
  Settings volume = stored;
  volume.BGMMute = 60;
  Settings style = volume;
  style.GamepadStyle = "right-action";
  Settings vibration = style;
  vibration.VibrationDisabled = true;
  EXPECT_EQ(requester.requests, (std::vector<std::string>{"save settings 0", "save settings 0", "save settings 0"}));
  EXPECT_EQ(requester.savedSettings,
            (std::vector<std::vector<uint8_t>>{EncodeSettings(volume), EncodeSettings(style),
                                               EncodeSettings(vibration)}));

  requester.requests.clear();
  // The earlier choices now equal the stored ones, so only this volume differs and a single save
  // goes out, with mute 100 - 70 = 30.
  callback.SetSEVolume(70);
  EXPECT_EQ(host.seVolume, 70);
  callback.Save(languagetag::Language::MustParse("en"));
  Settings se = vibration;
  se.SEMute = 30;
  EXPECT_EQ(requester.requests, std::vector<std::string>{"save settings 0"}) << "only the changed volume";
  EXPECT_EQ(requester.savedSettings.back(), EncodeSettings(se));
}

TEST_F(OverlaysTest, ALanguageChangeIsAppliedAndKeptBeforeTheSaves) {
  MakeLandscape();
  SettingsCallback& callback = OpenSettings();
  callback.SetSEVolume(50);
  callback.Save(languagetag::Language::MustParse("ja"));
  EXPECT_EQ(lang::Get().String(), "ja");
  // The window title follows the language at once, taken from the game names set in MakeLandscape.
  EXPECT_EQ(host.title, "ランタンの道");
  // The order matters here: the language request goes out before the volume save.
  EXPECT_EQ(requester.requests, (std::vector<std::string>{"change language 0 ja", "save settings 0"}));
  requester.requests.clear();
  callback.Save(languagetag::Language::MustParse("ja"));
  EXPECT_TRUE(requester.requests.empty()) << "the same language again: no request";
}

TEST_F(OverlaysTest, FullscreenSwitchesAndSavesAtOnceNotAtSave) {
  MakeLandscape();
  SettingsCallback& callback = OpenSettings();
  // Fullscreen bypasses the callback's remembered values and goes straight to the manager, which
  // is why one save appears before Save is called.
  callback.SetFullscreen(true);
  EXPECT_TRUE(host.fullscreen);
  Settings fullscreen;
  fullscreen.Fullscreen = true;
  EXPECT_EQ(requester.requests, std::vector<std::string>{"save settings 0"});
  EXPECT_EQ(requester.savedSettings.back(), EncodeSettings(fullscreen));
  callback.SetFullscreen(true);
  EXPECT_EQ(requester.requests.size(), 1u) << "the window is fullscreen already";
  callback.Save(lang::Get());
  EXPECT_EQ(requester.requests.size(), 1u) << "Save has nothing left to store";
}

TEST_F(OverlaysTest, ChoicesLastMadeSurviveClosingAndOpeningAgain) {
  MakeLandscape();
  SettingsCallback& first = OpenSettings();
  first.SetBGMVolume(30);
  widgets.settings.back()->visible = false;  // closed without Save (the overlay always saves; a stand-in need not)
  SettingsCallback& again = OpenSettings();
  EXPECT_EQ(&again, &first);
  // No setter ran after reopening, yet the callback still remembers 30 while the manager reports
  // the stored volume, so Save writes mute 100 - 30 = 70.
  again.Save(lang::Get());
  Settings volume;
  volume.BGMMute = 70;
  EXPECT_EQ(requester.savedSettings, std::vector<std::vector<uint8_t>>{EncodeSettings(volume)});
}

TEST_F(OverlaysTest, SwitchingVibrationOnGivesOneWeakSample) {
  // Vibration starts out disabled in the stored settings, so the sample below can't depend on that
  // setting.
  MakeLandscape(Settings{0, 0, true, "", false});
  const input::GamepadID pad = devices.Connect("pad");
  devices.HoldButton(pad, input::StandardGamepadButtonRightBottom);
  ASSERT_TRUE(Tick());  // the gamepad is the last device
  SettingsCallback& callback = OpenSettings();
  // Switching off gives no sample; only switching on does.
  callback.SetVibration(false);
  EXPECT_TRUE(devices.vibrations.empty());
  callback.SetVibration(true);
  ASSERT_EQ(devices.vibrations.size(), 1u) << "even while the stored setting is off";
  EXPECT_EQ(devices.vibrations.front().second.WeakMagnitude, 0.1);
  EXPECT_EQ(devices.vibrations.front().second.StrongMagnitude, 0);
  callback.Save(lang::Get());
  // Vibration was the only stored value away from its default, so saving it as enabled gives the
  // bytes of default settings.
  EXPECT_EQ(requester.savedSettings.back(), EncodeSettings(Settings{}));
}

TEST_F(OverlaysTest, WithoutWidgetsAnOverlayStopsTheProgram) {
  // The null among the services is the widgets entry; it replaces the fixture's manager with one
  // that can't build overlays.
  manager = std::make_unique<Manager>(960, 540, FadingCount, poster, "1.3.0",
                                      ManagerServices{&host, &inputState, nullptr, {}});
  // The null confirmation plays no part, because the program stops while fetching the widgets,
  // before any callback could run.
  EXPECT_EQ(base::PanicMessage([&] { manager->ShowQuitOverlay(nullptr); }),
            "scene: a widget is asked for, but the manager has no widgets");
}

}  // namespace
}  // namespace scene
