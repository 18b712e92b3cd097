// The title menu, the settings overlay and the confirmation overlay drawn
// for real into an offscreen image, read back and compared with reference
// pictures in testdata/ (English, and Arabic mirrored).
#include <gtest/gtest.h>

#include <functional>

#include "internal/ui2/canvas.h"
#include "internal/ui2/overlay.h"
#include "internal/ui2/settings.h"
#include "internal/ui2/testing/golden.h"
#include "internal/ui2/testing/stand_ins.h"
#include "internal/ui2/title_view.h"
#include "veskel/glframe/glframe.h"
#include "veskel/image.h"

namespace ui2 {
namespace {

// A namespace-scope variable, so that its initialiser makes the call during start-up, before the
// tests run.
const auto* const goldenGlEnvironment = veskel::glframe::AddEnvironment();

// Each Check method puts the input into the same state, builds one widget on the fixture's env,
// brings it to a settled frame and passes a drawing function to ExpectDrawingMatchesReference,
// with the name of the picture to compare.
class GoldenTest : public WidgetTest {
 protected:
  // The keyboard was used last, as after a key on the title screen.
  void UseKeyboard() {
    Hold(input::KeyArrowLeft);
    Let(input::KeyArrowLeft);
  }

  void CheckTitle(const std::string& name, bool hasProgress) {
    UseKeyboard();
    IgnoredTitleCalls calls;
    auto view = NewTitleView(env, calls, hasProgress);
    ExpectDrawingMatchesReference(name, [&](Canvas& canvas) {
      // The title menu needs no Show and has no fade to wait for, so one Update directly before
      // the drawing is enough here.
      view->Update();
      view->Draw(canvas);
    });
  }

  void CheckSettings(const std::string& name) {
    UseKeyboard();
    IgnoredSettingsCalls calls;
    StandInWindow window;
    // Fixed languages, volumes and version keep the drawn values the same from run to run.
    SettingsStart start{.Languages = {languagetag::Language::MustParse("en"), languagetag::Language::MustParse("ja"),
                                      languagetag::Language::MustParse("ar")},
                        .BGMVolume = 80,
                        .SEVolume = 100,
                        .Version = "1.0.0"};
    auto settings = NewSettings(env, window, start, calls);
    settings->Show();
    // Five updates use up the backdrop's FadeFrames, so it is drawn at its full alpha of 192;
    // after four it would still be at 0.8, which gives 153.
    for (int i = 0; i < 5; i++) settings->Update();
    ExpectDrawingMatchesReference(name, [&](Canvas& canvas) { settings->Draw(canvas); });
  }

  void CheckOverlay(const std::string& name) {
    UseKeyboard();
    auto overlay = NewOverlay(env, texts::TextIDNewGameWarning, nullptr);
    overlay->Show();
    // As in CheckSettings, the fade-in has to end before the picture is taken.
    for (int i = 0; i < 5; i++) overlay->Update();
    ExpectDrawingMatchesReference(name, [&](Canvas& canvas) { overlay->Draw(canvas); });
  }
};

TEST_F(GoldenTest, TitleMenuWithProgress) { CheckTitle("title_progress_en", true); }
TEST_F(GoldenTest, TitleMenuWithoutProgress) { CheckTitle("title_new_en", false); }
TEST_F(GoldenTest, SettingsOverlay) { CheckSettings("settings_en"); }
TEST_F(GoldenTest, ConfirmationOverlay) { CheckOverlay("overlay_en"); }

TEST_F(GoldenTest, TitleMenuWithProgressInArabic) {
  // The language is set before CheckTitle builds the view, so that both the building and the
  // drawing run in Arabic; the other Arabic tests keep this order too.
  SetLanguage("ar");
  CheckTitle("title_progress_ar", true);
}
TEST_F(GoldenTest, TitleMenuWithoutProgressInArabic) {
  SetLanguage("ar");
  CheckTitle("title_new_ar", false);
}
TEST_F(GoldenTest, SettingsOverlayInArabic) {
  SetLanguage("ar");
  CheckSettings("settings_ar");
}
TEST_F(GoldenTest, ConfirmationOverlayInArabic) {
  SetLanguage("ar");
  CheckOverlay("overlay_ar");
}

}  // namespace
}  // namespace ui2
