// The settings overlay: its layout, its start values, what it tells the
// scene manager and when, its keys, and the languages' names.
#include "internal/ui2/settings.h"

#include <gtest/gtest.h>

#include "internal/texts/texts.h"
#include "internal/ui2/testing/recording_canvas.h"
#include "internal/ui2/testing/stand_ins.h"
#include "veskel/glframe/glframe.h"

namespace ui2 {
namespace {

// Initialised with the file's other globals, so the call has been made before a test body runs.
// Nothing reads the pointer.
const auto* const settingsGlEnvironment = veskel::glframe::AddEnvironment();

languagetag::Language Tag(std::string_view tag) { return languagetag::Language::MustParse(tag); }

// As the scene manager: the window follows SetFullscreen.
class RecordedSettingsCalls final : public SettingsCallback {
 public:
  // Keeps a reference, so the fixture declares the window before the receiver.
  explicit RecordedSettingsCalls(StandInWindow& window) : window_(window) {}
  void Save(const languagetag::Language& lang) override { calls.push_back("Save " + lang.String()); }
  void SetBGMVolume(int64_t v) override { calls.push_back("SetBGMVolume " + std::to_string(v)); }
  void SetFullscreen(bool f) override {
    calls.push_back(f ? "SetFullscreen on" : "SetFullscreen off");
    // With the window changed at once, the next Update finds it equal to the selector and reports
    // nothing more.
    window_.Fullscreen = f;
  }
  void SetGamepadStyle(input::GamepadStyle s) override { calls.push_back("SetGamepadStyle " + std::string(s)); }
  void SetSEVolume(int64_t v) override { calls.push_back("SetSEVolume " + std::to_string(v)); }
  std::vector<std::string> calls;

 private:
  StandInWindow& window_;
};

// Holds what an overlay needs, in an order where each member outlives those that refer to it. A
// test changes start or the language first and then calls Make, since the start values are read
// while the overlay is built.
class SettingsTest : public WidgetTest {
 protected:
  void Make() {
    settings = NewSettings(env, window, start, receiver);
    settings->Show();
    // Five frames let the fade-in finish before a test looks at the overlay; the closing test
    // allows as many for the fade-out.
    for (int i = 0; i < 5; i++) Frame();
  }
  // Runs one frame in the order the overlay expects: input, update, draw. The canvas forgets the
  // frame before, so a search finds what this frame drew. The result is whether the overlay took
  // the input. Input time does not advance here; that takes a Tick.
  bool Frame() {
    const bool took = settings->HandleInput(0, 0, 960);
    settings->Update();
    canvas.Forget();
    settings->Draw(canvas);
    return took;
  }
  // A key held down for `frames` frames of the overlay, then let go.
  void Press(input::Key key, int frames = 1) {
    devices.Hold(key);
    for (int i = 0; i < frames; i++) {
      Tick();
      Frame();
    }
    // The frame after the release lets the overlay see the key up, so that the next Press counts
    // as a new one. In the tests below a Press of two frames makes one step.
    devices.Release(key);
    Tick();
    Frame();
  }

  // The languages get the indices 0, 1 and 2 in this order. The volumes keep their default of 100,
  // so the first step that can change them is down.
  SettingsStart start{.Languages = {Tag("en"), Tag("fr"), Tag("ar")}, .Version = "1.2.3"};
  StandInWindow window;
  RecordedSettingsCalls receiver{window};
  std::unique_ptr<Settings> settings;
  // The positions expected below are worked out from this size.
  RecordingCanvas canvas{960, 540};
};

TEST_F(SettingsTest, TheLayoutOfFiveSelectors) {
  Make();
  Selector* rows[] = {&settings->LanguageSelector(), &settings->BGMVolumeSelector(), &settings->SEVolumeSelector(),
                      settings->GamepadStyleSelector(), settings->FullscreenSelector()};
  // (540 - 5 * 64 - 128) / 2 = 46 is the top, and the first row lies one pitch of 64 below it, at
  // 110. The rows' x is (960 - 480) / 2 = 240.
  const int64_t ys[] = {110, 174, 238, 302, 366};
  for (int i = 0; i < 5; i++) {
    ASSERT_NE(rows[i], nullptr);
    EXPECT_EQ((std::pair{rows[i]->X(), rows[i]->Y()}), (std::pair<int64_t, int64_t>{240, ys[i]}));
  }
  const std::vector<Draw> rects = canvas.Of(Draw::KindRect);
  ASSERT_EQ(rects.size(), 3u) << "the backdrop and two rules";
  // The backdrop is drawn first, so the rules are the rectangles 1 and 2. Each is 960 - 2 * 16 =
  // 928 wide.
  for (int i = 1; i < 3; i++) {
    EXPECT_EQ((std::array<int64_t, 4>{rects[i].X, rects[i].Y, rects[i].Width, rects[i].Height}),
              (std::array<int64_t, 4>{16, i == 1 ? 64 : 476, 928, 1}));
  }
  const Draw* title = canvas.FindText("Settings");
  const Draw* version = canvas.FindText("Ver. 1.2.3");
  const Draw* back = canvas.FindText("Back");
  ASSERT_TRUE(title && version && back);
  EXPECT_EQ((std::pair{title->X, title->Y}), (std::pair<int64_t, int64_t>{32, 16}));
  // The version ends at 960 - 32 = 928, which is why its alignment is checked along with its
  // place.
  EXPECT_EQ((std::tuple{version->X, version->Y, version->TextOptions.TextAlign}),
            (std::tuple<int64_t, int64_t, std::string>{928, 16, "end"}));
  EXPECT_EQ((std::pair{back->X, back->Y}), (std::pair<int64_t, int64_t>{80, 492 - 2}));
  for (const char* caption : {"Language", "BGM", "SE", "Action Button", "Fullscreen", "English", "100%", "Bottom",
                              "Off"}) {
    EXPECT_NE(canvas.FindText(caption), nullptr) << caption;
  }
  // The row's x of 240 plus the value's centre at 360.
  EXPECT_EQ(canvas.FindText("English")->X, 600);

  SetLanguage("fr");
  // One more frame is enough, as Draw fetches the texts anew; the overlay is not rebuilt.
  Frame();
  EXPECT_NE(canvas.FindText(std::string(texts::Text(lang::Get(), texts::TextIDFullscreen))), nullptr);
  settings->LanguageSelector().SetIndex(1);
  EXPECT_EQ(settings->LanguageSelector().SelectedValue()->String, "Français") << "in its own name";
}

// Make would hide a late layout behind its five frames, so this test draws once. Update runs while
// the rows are still at (0, 0) and puts the value at (360, 0); the layout in Draw has to move the
// labels too, not just the rows, for (600, 110) to come out.
TEST_F(SettingsTest, TheFirstFrameShownHasTheRowsInPlace) {
  settings = NewSettings(env, window, start, receiver);
  settings->Show();
  settings->Update();
  settings->Draw(canvas);
  ASSERT_NE(canvas.FindText("English"), nullptr);
  EXPECT_EQ((std::pair{canvas.FindText("English")->X, canvas.FindText("English")->Y}), (std::pair<int64_t, int64_t>{600, 110}));
  EXPECT_EQ(canvas.FindText("Fullscreen")->Y, 366);
}

TEST_F(SettingsTest, StartValuesSelectTheirSteps) {
  struct Case {
    int64_t volume;
    const char* shown;
  };
  // The cases cover a value between two steps (55), one past 100 that still divides to 10 (105),
  // the first that divides to 11 (110), and negatives that divide to 0 (-5) and to -1 (-15).
  for (const Case& c : {Case{55, "50%"}, Case{100, "100%"}, Case{105, "100%"}, Case{110, "0%"}, Case{0, "0%"},
                        Case{-5, "0%"}, Case{-15, "0%"}}) {
    SCOPED_TRACE(c.volume);
    start.BGMVolume = c.volume;
    start.SEVolume = c.volume;
    auto s = NewSettings(env, window, start, receiver);
    EXPECT_EQ(s->BGMVolumeSelector().SelectedValue()->String, c.shown);
    EXPECT_EQ(s->SEVolumeSelector().SelectedValue()->String, c.shown);
  }
  // A style that is neither of the two selects position 0.
  for (auto [style, index] : {std::pair<const char*, int64_t>{"bottom-action", 0}, {"right-action", 1}, {"sideways", 0},
                              {"", 0}}) {
    start.GamepadStyle = style;
    EXPECT_EQ(NewSettings(env, window, start, receiver)->GamepadStyleSelector()->Index(), index) << style;
  }
  SetLanguage("ar");
  EXPECT_EQ(NewSettings(env, window, start, receiver)->LanguageSelector().Index(), 2);
  SetLanguage("ar-EG");
  EXPECT_EQ(NewSettings(env, window, start, receiver)->LanguageSelector().Index(), 0) << "tags compare whole";
  // The fullscreen start value comes from the window; SettingsStart says just whether the selector
  // exists.
  window.Fullscreen = true;
  EXPECT_EQ(NewSettings(env, window, start, receiver)->FullscreenSelector()->Index(), 1);
  // Holds for all the overlays built so far, since they share one receiver.
  EXPECT_TRUE(receiver.calls.empty()) << "building tells nothing";

  start.Version = "";
  start.FullscreenAvailable = false;
  Make();
  EXPECT_EQ(settings->FullscreenSelector(), nullptr);
  EXPECT_EQ(settings->FocusList().ItemsNum(), 4);
  EXPECT_EQ(canvas.FindText("Ver. "), nullptr);
  // Four rows are centred anew: (540 - 256 - 128) / 2 + 64 = 142, where five rows began at 110.
  EXPECT_EQ(settings->LanguageSelector().Y(), (540 - 4 * 64 - 128) / 2 + 64);
}

TEST_F(SettingsTest, VolumesTellAtOnceAndTheLanguageOnlyOnClosing) {
  Make();
  ASSERT_EQ(settings->FocusList().Index(), 0);
  // The decrementing arrow is disabled at index 0, and SetIndex would refuse -1 as well.
  Press(input::KeyArrowLeft, 2);
  EXPECT_TRUE(receiver.calls.empty()) << "left at the first language";
  Press(input::KeyArrowRight, 2);
  EXPECT_EQ(settings->LanguageSelector().Index(), 1);
  EXPECT_TRUE(receiver.calls.empty()) << "the language waits for the closing";
  Press(input::KeyArrowDown, 2);
  Press(input::KeyArrowLeft, 2);
  // From the default 100, one step to the left. The comparison of the whole list also shows that
  // moving the focus reported nothing.
  EXPECT_EQ(receiver.calls, std::vector<std::string>{"SetBGMVolume 90"});
  Press(input::KeyArrowDown, 2);
  Press(input::KeyArrowLeft, 2);
  Press(input::KeyArrowDown, 2);
  Press(input::KeyArrowRight, 2);
  Press(input::KeyArrowDown, 2);
  Press(input::KeyArrowRight, 2);
  // One entry for each changed row, in the order of the presses. The language, changed first, is
  // absent because it has no change handler.
  EXPECT_EQ(receiver.calls, (std::vector<std::string>{"SetBGMVolume 90", "SetSEVolume 90",
                                                       "SetGamepadStyle right-action", "SetFullscreen on"}));
  receiver.calls.clear();
  Press(input::KeyX);
  Frame();
  // The language chosen above arrives with the closing, and once: the extra frame adds no second
  // Save.
  EXPECT_EQ(receiver.calls, std::vector<std::string>{"Save fr"});
  EXPECT_EQ(sounds.Played.back(), "system/cancel");
  // Closing starts the fade-out, so the overlay counts as hidden some frames later and from then
  // on refuses input.
  for (int i = 0; i < 5; i++) Frame();
  EXPECT_FALSE(settings->Visible());
  EXPECT_FALSE(settings->HandleInput(0, 0, 960));

  settings->Show();
  EXPECT_EQ(settings->LanguageSelector().Index(), 1) << "the values stay for the next showing";
}

TEST_F(SettingsTest, LeftWinsOverRightAndUpOrDownBlocksBoth) {
  // A volume in the middle leaves room for a step either way, so a wrong direction would show.
  start.BGMVolume = 50;
  Make();
  Press(input::KeyArrowDown, 2);
  ASSERT_EQ(settings->FocusList().Index(), 1);
  devices.Hold(input::KeyArrowLeft);
  devices.Hold(input::KeyArrowRight);
  Tick();
  Tick();
  EXPECT_TRUE(Frame());
  devices.Release(input::KeyArrowLeft);
  devices.Release(input::KeyArrowRight);
  Tick();
  Frame();
  // Both arrows are enabled at 50%, so 40% means that left alone was acted on. Had both been, the
  // value would be 50% again.
  EXPECT_EQ(settings->BGMVolumeSelector().SelectedValue()->String, "40%");

  devices.Hold(input::KeyArrowUp);
  devices.Hold(input::KeyArrowLeft);
  Tick();
  Tick();
  // Neither the list nor the overlay takes the pair of keys, so the frame's input stays free for
  // others.
  EXPECT_FALSE(Frame());
  EXPECT_EQ(settings->FocusList().Index(), 1) << "nor does the focus move";
  // A further frame, so that a step taken late would be noticed.
  Tick();
  Frame();
  EXPECT_EQ(settings->BGMVolumeSelector().SelectedValue()->String, "40%") << "up held with left";
}

// Each direction key presses the arrow drawn on its side of the row, which
// right to left is the other arrow.
TEST_F(SettingsTest, EachDirectionKeyPressesTheArrowOnItsSide) {
  struct Case {
    const char* lang;
    const char* afterLeft;
    const char* afterRight;
  };
  // Left and then right undo each other, so both rows of the table end at 50%; the value after
  // left tells which arrow was pressed.
  for (const Case& c : {Case{"en", "40%", "50%"}, Case{"ar", "60%", "50%"}}) {
    SCOPED_TRACE(c.lang);
    SetLanguage(c.lang);
    start.BGMVolume = 50;
    Make();
    Press(input::KeyArrowDown, 2);
    ASSERT_EQ(settings->FocusList().Index(), 1);
    // The centre of the BGM row's arrow drawn from `name`, in pixels.
    auto drawnAt = [&](std::string_view name) {
      // The arrow is told by its image, so the one for the pressed state, a separate image, does
      // not match. Taking the centre through the matrix gives the right place even when the image
      // is drawn mirrored.
      const veskel::Image* arrow = images.BuiltInImage(name).get();
      const auto [w, h] = arrow->Size();
      for (const Draw& d : canvas.Of(Draw::KindImage)) {
        const auto [x, y] = d.GeoM.Apply(w / 2.0, h / 2.0);
        // The BGM row starts at 174 and is 64 high; the bounds leave out the same arrows in the
        // other rows.
        if (d.Source == arrow && y > 174 && y < 174 + 64) return x;
      }
      ADD_FAILURE() << "no " << name << " in the row";
      return 0.0;
    };
    const double decrementX = drawnAt("arrow_left"), incrementX = drawnAt("arrow_right");
    // Read from what was drawn and not from the language, so the keys are checked against what the
    // user sees.
    const bool leftDecrements = decrementX < incrementX;
    EXPECT_EQ(leftDecrements, std::string_view(c.lang) == "en") << "the row is mirrored right to left";
    Press(input::KeyArrowLeft, 2);
    EXPECT_EQ(settings->BGMVolumeSelector().SelectedValue()->String, c.afterLeft);
    Press(input::KeyArrowRight, 2);
    EXPECT_EQ(settings->BGMVolumeSelector().SelectedValue()->String, c.afterRight);
    EXPECT_EQ(receiver.calls.size(), 2u);
    // The receiver outlives the overlay of this round, and the next round counts its calls from
    // zero.
    receiver.calls.clear();
  }
}

TEST_F(SettingsTest, TheFirstDirectionOnlyFocuses) {
  // A pointer press before the overlay is built leaves the new list without a focused row, index
  // -1, where the key tests above start at 0.
  PressAt(900, 500);
  Release();
  Make();
  EXPECT_EQ(settings->FocusList().Index(), -1);
  devices.Hold(input::KeyArrowRight);
  Tick();
  Tick();
  // The list takes this key to set the focus and HandleInput returns there, so the language stays
  // at index 0.
  EXPECT_TRUE(Frame());
  EXPECT_EQ(settings->FocusList().Index(), 0);
  EXPECT_EQ(settings->LanguageSelector().Index(), 0);
  // The arrows are built with the same sound, so a single entry also shows that no arrow was
  // pressed along with the focus.
  EXPECT_EQ(sounds.Played, std::vector<std::string>{"system/cursor"});
}

TEST_F(SettingsTest, TheBackButtonAndCancelClose) {
  settings = NewSettings(env, window, start, receiver);
  input.PressBackButton();
  Tick();
  // A hidden overlay returns before it looks at the back button.
  EXPECT_FALSE(settings->HandleInput(0, 0, 960)) << "hidden";
  Make();
  input.PressBackButton();
  Tick();
  EXPECT_TRUE(Frame());
  Tick();
  Frame();
  EXPECT_EQ(receiver.calls, std::vector<std::string>{"Save en"});

  receiver.calls.clear();
  Make();
  // The point lies on Back, whose text the layout test finds at (80, 490). Press and release each
  // get a frame, as the button has to see both.
  PressAt(100, 500);
  Frame();
  Release();
  Frame();
  EXPECT_EQ(receiver.calls, std::vector<std::string>{"Save en"}) << "a tap on Back";
}

TEST_F(SettingsTest, TheFullscreenSelectorFollowsTheWindow) {
  Make();
  // Changed behind the overlay's back, as when the system and not the selector switches the
  // window.
  window.Fullscreen = true;
  Frame();
  EXPECT_EQ(settings->FullscreenSelector()->Index(), 1);
  // The receiver sets the window to the state it already has, so the report does not start another
  // change.
  EXPECT_EQ(receiver.calls, std::vector<std::string>{"SetFullscreen on"}) << "the window's own state";
  window.Fullscreen = false;
  Frame();
  EXPECT_EQ(settings->FullscreenSelector()->Index(), 0);
}

TEST_F(SettingsTest, WithoutLanguagesClosingSavesTheCurrentOne) {
  // The language selector then has no selected value, and Close falls back to the current
  // language, here ja.
  start.Languages.clear();
  SetLanguage("ja");
  Make();
  Press(input::KeyX);
  Frame();
  EXPECT_EQ(receiver.calls, std::vector<std::string>{"Save ja"});
}

TEST(TitleCaseTest, EveryWordBeginsWithACapital) {
  // The pairs cover first letters of one and of several bytes, a capital that is there already, a
  // word after a bracket, and scripts without case, which must come back unchanged. In the last
  // pair the byte 0xff is not valid UTF-8: it has to survive, and the letter after it counts as
  // the start of a word. That literal is split because the a would otherwise be read as part of
  // the hex escape.
  const std::pair<const char*, const char*> cases[] = {
      {"français", "Français"},
      {"español", "Español"},
      {"português (Brasil)", "Português (Brasil)"},
      {"русский", "Русский"},
      {"ελληνικά", "Ελληνικά"},
      {"tiếng việt", "Tiếng Việt"},
      {"ślōnski", "Ślōnski"},
      {"íslenska", "Íslenska"},
      {"čeština", "Čeština"},
      {"українська", "Українська"},
      {"հայերեն", "Հայերեն"},
      {"中文 (简体)", "中文 (简体)"},
      {"العربية", "العربية"},
      {"Deutsch", "Deutsch"},
      {"", ""},
      {"x\xff" "a", "X\xff" "A"},
  };
  for (auto [in, want] : cases) EXPECT_EQ(TitleCase(in), want) << in;
}

}  // namespace
}  // namespace ui2
