// The title menu, the settings overlay and the confirmation overlay drawn
// for real into an offscreen image, read back and compared with reference
// pictures in testdata/ (English, and Arabic mirrored). With
// PLAYER_WRITE_REFERENCES=1 the test writes the pictures instead, to be
// checked by eye.
#include <gtest/gtest.h>

#include <functional>

#include "internal/ui2/canvas.h"
#include "internal/ui2/overlay.h"
#include "internal/ui2/settings.h"
#include "internal/ui2/testing/reference_picture.h"
#include "internal/ui2/testing/stand_ins.h"
#include "internal/ui2/title_view.h"
#include "veskel/glframe/glframe.h"
#include "veskel/image.h"

namespace ui2 {
namespace {

const auto* const goldenGlEnvironment = veskel::glframe::AddEnvironment();

class GoldenTest : public WidgetTest {
 protected:
  // A stand-in for the scene under the widgets: a sky, hills and a path.
  void DrawScene(Canvas& canvas) {
    canvas.DrawRect(0, 0, 960, 540, {0x2800, 0x4400, 0x7000, 0xFFFF});
    canvas.DrawRect(0, 300, 960, 240, {0x3000, 0x6000, 0x3000, 0xFFFF});
    canvas.DrawRect(120, 220, 260, 120, {0x2000, 0x5000, 0x2800, 0xFFFF});
    canvas.DrawRect(600, 250, 300, 90, {0x2400, 0x5400, 0x2C00, 0xFFFF});
    canvas.DrawRect(420, 300, 60, 240, {0x9000, 0x7800, 0x5000, 0xFFFF});
    canvas.DrawRect(760, 60, 70, 70, {0xF000, 0xE000, 0x9000, 0xFFFF});
  }

  // The keyboard was used last, as after a key on the title screen.
  void UseKeyboard() {
    Hold(input::KeyArrowLeft);
    Let(input::KeyArrowLeft);
  }

  // Draws a frame of `draw` over the scene and compares it with the picture.
  void Check(const std::string& name, const std::function<void(Canvas&)>& draw) {
    SCOPED_TRACE(name);
    auto image = veskel::NewImage(960, 540);
    ImageCanvas canvas(*image);
    DrawScene(canvas);
    draw(canvas);
    ExpectReferencePicture(*image, "testdata/" + name + ".png");
  }

  void CheckTitle(const std::string& name, bool hasProgress) {
    UseKeyboard();
    IgnoredTitleCalls calls;
    auto view = NewTitleView(env, calls, hasProgress);
    Check(name, [&](Canvas& canvas) {
      view->Update();
      view->Draw(canvas);
    });
  }

  void CheckSettings(const std::string& name) {
    UseKeyboard();
    IgnoredSettingsCalls calls;
    StandInWindow window;
    SettingsStart start{.Languages = {languagetag::Language::MustParse("en"), languagetag::Language::MustParse("ja"),
                                      languagetag::Language::MustParse("ar")},
                        .BGMVolume = 80,
                        .SEVolume = 100,
                        .Version = "1.0.0"};
    auto settings = NewSettings(env, window, start, calls);
    settings->Show();
    for (int i = 0; i < 5; i++) settings->Update();
    Check(name, [&](Canvas& canvas) { settings->Draw(canvas); });
  }

  void CheckOverlay(const std::string& name) {
    UseKeyboard();
    auto overlay = NewOverlay(env, texts::TextIDNewGameWarning, nullptr);
    overlay->Show();
    for (int i = 0; i < 5; i++) overlay->Update();
    Check(name, [&](Canvas& canvas) { overlay->Draw(canvas); });
  }
};

TEST_F(GoldenTest, TitleMenuWithProgress) { CheckTitle("title_progress_en", true); }
TEST_F(GoldenTest, TitleMenuWithoutProgress) { CheckTitle("title_new_en", false); }
TEST_F(GoldenTest, SettingsOverlay) { CheckSettings("settings_en"); }
TEST_F(GoldenTest, ConfirmationOverlay) { CheckOverlay("overlay_en"); }

TEST_F(GoldenTest, TitleMenuWithProgressInArabic) {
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
