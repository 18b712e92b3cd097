/*
 * Builds the settings overlay from selectors and passes their changes to the callback. Each
 * selector value carries a tag, and the change handlers read the selected tag and report it; the
 * language is read by Close instead. selectors_ holds the existing rows in order, shared by the
 * focus list, the key handling and the layout. Draw renews the texts and places in each frame, and
 * Update brings the fullscreen selector back in line with the window.
 */
#include "internal/ui2/settings.h"

#include "base/format.h"
#include "internal/lang/lang.h"
#include "internal/texts/texts.h"
#include "internal/ui2/canvas.h"

namespace ui2 {
namespace {

constexpr double SettingsTextScale = 2;
constexpr int64_t HeadingMargin = 16;
constexpr int64_t HeadingY = 16;
constexpr int64_t HeadingX = 32;
constexpr int64_t HeadingRuleY = 64;
constexpr int64_t RowPitch = 64;
// The room above and below the rows that the rows are centred in.
constexpr int64_t RowsMargin = 128;
constexpr int64_t VolumeStep = 10;
constexpr int64_t VolumeSteps = 10;

// Each name is drawn in its own language, whatever the interface's, and the tag is the language
// that Close hands to Save.
std::vector<SelectorValue> LanguageValues(const std::vector<languagetag::Language>& languages) {
  std::vector<SelectorValue> values;
  for (const languagetag::Language& l : languages) values.push_back({TitleCase(l.SelfName()), l, l});
  return values;
}

std::vector<SelectorValue> VolumeValues() {
  std::vector<SelectorValue> values;
  // The values run from 0% to 100% without a gap, which lets VolumeIndex find a position by
  // division. v is an int64_t because the volume handlers read the tag as that type.
  for (int64_t v = 0; v <= VolumeStep * VolumeSteps; v += VolumeStep) {
    values.push_back({base::Sprintf("%d%%", v), {}, v});
  }
  return values;
}

int64_t VolumeIndex(int64_t volume) {
  // 55 gives 5, shown as 50%, and 105 gives 10, shown as 100%; 110 gives 11, past the end, and
  // falls back to 0. The division truncates toward zero, so -5 gives 0 too.
  const int64_t i = volume / VolumeStep;
  return i >= 0 && i <= VolumeSteps ? i : 0;
}

int64_t LanguageIndex(const std::vector<languagetag::Language>& languages) {
  for (size_t i = 0; i < languages.size(); i++) {
    // Whole tags are compared: with ar in the list and ar-EG current nothing matches, and the
    // first language is selected.
    if (languages[i] == lang::Get()) return static_cast<int64_t>(i);
  }
  return 0;
}

}  // namespace

Settings::Settings(Env env, const WindowState& window, const SettingsStart& start, SettingsCallback& callback)
    : env_(env),
      window_(window),
      callback_(callback),
      backRow_(env, "system/cancel"),
      languageSelector_(NewSelector(env)),
      bgmVolumeSelector_(NewSelector(env)),
      seVolumeSelector_(NewSelector(env)) {
  titleLabel_.SetScale(SettingsTextScale);
  versionLabel_.SetScale(SettingsTextScale);
  if (!start.Version.empty()) versionLabel_.SetText("Ver. " + start.Version);
  versionLabel_.SetTextAlign(TextAlignEnd);
  backRow_.Back.SetOnPressed([this](Button&) { Close(); });

  // Without its condition an optional selector stays null, so each use below has to check the
  // pointer first.
  if (input::CanSetGamepadStyle) gamepadStyleSelector_ = NewSelector(env);
  if (start.FullscreenAvailable) fullscreenSelector_ = NewSelector(env);
  // Plain pointers to the selectors owned above. The list is built from the same order, so that
  // its index can be used in selectors_.
  selectors_ = {languageSelector_.get(), bgmVolumeSelector_.get(), seVolumeSelector_.get()};
  if (gamepadStyleSelector_) selectors_.push_back(gamepadStyleSelector_.get());
  if (fullscreenSelector_) selectors_.push_back(fullscreenSelector_.get());
  list_ = std::make_unique<List>(env, std::vector<ListItem*>(selectors_.begin(), selectors_.end()), 0);

  languageSelector_->SetValues(LanguageValues(start.Languages));
  languageSelector_->SetIndex(LanguageIndex(start.Languages));
  bgmVolumeSelector_->SetValues(VolumeValues());
  bgmVolumeSelector_->SetIndex(VolumeIndex(start.BGMVolume));
  seVolumeSelector_->SetValues(VolumeValues());
  seVolumeSelector_->SetIndex(VolumeIndex(start.SEVolume));
  if (gamepadStyleSelector_) {
    // Positions 0 and 1 must agree with the texts that UpdateTexts fills in. A tag's type must be
    // the one its handler asks std::get for, which throws on any other.
    gamepadStyleSelector_->SetValues({{"", {}, std::string(input::GamepadStyleBottomAction)},
                                      {"", {}, std::string(input::GamepadStyleRightAction)}});
    gamepadStyleSelector_->SetIndex(start.GamepadStyle == input::GamepadStyleRightAction ? 1 : 0);
  }
  if (fullscreenSelector_) {
    fullscreenSelector_->SetValues({{"", {}, false}, {"", {}, true}});
    fullscreenSelector_->SetIndex(window_.IsFullscreen() ? 1 : 0);
  }
  UpdateTexts();

  // The handlers are attached after the SetIndex calls above, which would otherwise report the
  // start values. The language selector gets none, as its value waits for Close.
  bgmVolumeSelector_->SetOnIndexChanged(
      [this](Selector& s) { callback_.SetBGMVolume(std::get<int64_t>(s.SelectedValue()->Tag)); });
  seVolumeSelector_->SetOnIndexChanged(
      [this](Selector& s) { callback_.SetSEVolume(std::get<int64_t>(s.SelectedValue()->Tag)); });
  if (gamepadStyleSelector_) {
    gamepadStyleSelector_->SetOnIndexChanged(
        [this](Selector& s) { callback_.SetGamepadStyle(std::get<std::string>(s.SelectedValue()->Tag)); });
  }
  if (fullscreenSelector_) {
    fullscreenSelector_->SetOnIndexChanged(
        [this](Selector& s) { callback_.SetFullscreen(std::get<bool>(s.SelectedValue()->Tag)); });
  }
}

std::unique_ptr<Settings> NewSettings(Env env, const WindowState& window, const SettingsStart& start,
                                      SettingsCallback& callback) {
  return std::unique_ptr<Settings>(new Settings(env, window, start, callback));
}

void Settings::Close() {
  const SelectorValue* chosen = languageSelector_->SelectedValue();
  // Without languages there is no selected value, and the current language is saved.
  callback_.Save(chosen ? std::get<languagetag::Language>(chosen->Tag) : lang::Get());
  Hide();
}

bool Settings::HandleInput(int64_t offsetX, int64_t offsetY, int64_t screenWidth) {
  if (!Visible()) return false;
  input::State& in = env_.Input;
  if (in.BackButtonTriggered() || in.KeyTriggered(input::KeyTypeCancel)) {
    // Goes through the button, so that the key and a tap on Back close by the same handler.
    backRow_.Back.ForcePress();
    return true;
  }
  backRow_.Guide.SetPressed(backRow_.Back.Pressing());
  if (backRow_.Back.HandleInput(offsetX, offsetY, screenWidth)) return true;
  // The list comes before the left and right keys: a key it takes, as when the first one gives it
  // the focus, does not also step a value.
  if (list_->HandleInput(offsetX, offsetY, screenWidth)) return true;
  const bool up = in.KeyPressed(input::KeyTypeUp), down = in.KeyPressed(input::KeyTypeDown);
  const bool left = in.KeyRepeatingPressed(input::KeyTypeLeft), right = in.KeyRepeatingPressed(input::KeyTypeRight);
  // Up or down held blocks the step. When left and right are both pressed, left decides, because
  // the choice below looks at left alone.
  if ((!left && !right) || up || down) return false;
  const int64_t index = list_->Index();
  if (index < 0) return false;
  Selector& focused = *selectors_[static_cast<size_t>(index)];
  // Each key presses the arrow drawn on its side: right to left, the row
  // is mirrored and the decrementing arrow sits on the right.
  if (left != lang::IsCurrentLangRTL()) {
    focused.ForcePressDecrement();
  } else {
    focused.ForcePressIncrement();
  }
  return true;
}

void Settings::Update() {
  fadingBackground_.Update();
  list_->Update();
  backRow_.Guide.Update();
  if (!fullscreenSelector_) return;
  const bool fullscreen = window_.IsFullscreen();
  // SetIndex runs the change handler, so the window's own state goes to the callback; once the two
  // agree this is skipped. A fullscreen choice must have reached the window by the next Update, or
  // the selector is set back here.
  if (std::get<bool>(fullscreenSelector_->SelectedValue()->Tag) != fullscreen) {
    fullscreenSelector_->SetIndex(fullscreen ? 1 : 0);
  }
}

void Settings::UpdateTexts() {
  const languagetag::Language& lang = lang::Get();
  titleLabel_.SetText(texts::Text(lang, texts::TextIDSettings));
  backRow_.Back.SetText(texts::Text(lang, texts::TextIDBack));
  languageSelector_->SetTitleText(texts::Text(lang, texts::TextIDLanguage));
  bgmVolumeSelector_->SetTitleText(texts::Text(lang, texts::TextIDBGMVolume));
  seVolumeSelector_->SetTitleText(texts::Text(lang, texts::TextIDSEVolume));
  if (gamepadStyleSelector_) {
    gamepadStyleSelector_->SetTitleText(texts::Text(lang, texts::TextIDActionButton));
    gamepadStyleSelector_->SetValueString(0, texts::Text(lang, texts::TextIDBottom));
    gamepadStyleSelector_->SetValueString(1, texts::Text(lang, texts::TextIDRight));
  }
  if (fullscreenSelector_) {
    fullscreenSelector_->SetTitleText(texts::Text(lang, texts::TextIDFullscreen));
    fullscreenSelector_->SetValueString(0, texts::Text(lang, texts::TextIDOff));
    fullscreenSelector_->SetValueString(1, texts::Text(lang, texts::TextIDOn));
  }
}

void Settings::UpdatePositions(int64_t width, int64_t height) {
  hr1_ = {HeadingMargin, HeadingRuleY, width - 2 * HeadingMargin};
  titleLabel_.SetX(HeadingX);
  titleLabel_.SetY(HeadingY);
  versionLabel_.SetX(width - HeadingX);
  versionLabel_.SetY(HeadingY);
  const int64_t n = static_cast<int64_t>(selectors_.size());
  // For a height of 540 and five rows, top is (540 - 320 - 128) / 2 = 46, and the rows start at
  // 110, 174, 238, 302 and 366. The last one ends at 430, which leaves 110 below it, as much as
  // above the first.
  const int64_t top = (height - RowPitch * n - RowsMargin) / 2;
  for (int64_t k = 1; k <= n; k++) {
    Selector& s = *selectors_[static_cast<size_t>(k - 1)];
    s.SetX((width - SelectorWidth) / 2);
    s.SetY(top + RowPitch * k);
    // At once, so that the first frame shown has the rows in place.
    s.UpdatePositions();
  }
  backRow_.Layout(width, height);
}

void Settings::Draw(Canvas& screen) {
  fadingBackground_.Draw(screen);
  // The texts and places are renewed before the visibility check, so a changed language or screen
  // size shows in the same frame. HandleInput works with the places set by the Draw before it.
  UpdateTexts();
  auto [w, h] = screen.Size();
  UpdatePositions(w, h);
  if (!Visible()) return;
  hr1_.Draw(screen);
  backRow_.Rule.Draw(screen);
  titleLabel_.DrawAsChild(screen, 0, 0);
  versionLabel_.DrawAsChild(screen, 0, 0);
  list_->Draw(screen);
  backRow_.Back.DrawAsChild(screen, 0, 0);
  backRow_.Guide.Draw(screen);
}

}  // namespace ui2
