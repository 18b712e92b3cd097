/*
 * Builds its widgets on the first free tick after construction or a resize; later ticks collect a
 * finished upload, refresh the captions and pass the input down. Presses act through callbacks
 * that use manager_, which Update sets before anything else. A request that must be answered
 * leaves its ID in waitingRequestID_, and until the answer is taken Update does nothing more. The
 * hidden upload runs beside this: counted presses start it and a later tick shows its outcome.
 * Draw paints only what Update has built.
 */
#include "internal/sceneimpl/advanced_settings_scene.h"

#include "internal/data/project.h"
#include "internal/data/texts.h"
#include "internal/input/input.h"
#include "internal/lang/lang.h"
#include "internal/scene/manager.h"
#include "internal/sceneimpl/settings_scene.h"
#include "internal/texts/texts.h"
#include "internal/ui2/canvas.h"
#include "internal/ui2/settings.h"

namespace sceneimpl {
namespace {

// NewPopup is not told this width; it only places the close button 4 from the right edge: an image
// 24 wide gets x = 152 - 4 - 24 = 124.
constexpr int64_t PopupWidth = 152;
constexpr const char* CancelOff = "system/common/cancel_off.png";
constexpr const char* CancelOn = "system/common/cancel_on.png";

}  // namespace

AdvancedSettingsScene::AdvancedSettingsScene(Services services) : services_(services) {}
AdvancedSettingsScene::~AdvancedSettingsScene() = default;

// Runs again after a resize and replaces every widget, so no state held in a widget survives. The
// press count and a running upload do. The manager must have a game, since it is dereferenced
// here.
void AdvancedSettingsScene::InitUI(scene::Manager& manager) {
  PortraitWidgets& w = services_.Widgets;
  const scene::Size size = manager.OffscreenSize();
  const data::Game& game = *manager.Game();
  baseX_ = SettingsBaseX(size.Width);
  baseY_ = SettingsBaseY(size.Height);
  languages_ = game.Texts != nullptr ? game.Texts->Languages() : std::vector<languagetag::Language>();

  settingsLabel_ = w.NewLabel(16, baseY_ + 8);
  languageButton_ = w.NewTextButton(baseX_, ButtonY(1), SettingsButtonWidth, SettingsButtonHeight, "system/click");
  if (languages_.size() < 2) {
    // Without a choice the rows below move up one.
    languageButton_->Hide();
    // Changed after the title and the language button are placed, so only later rows move, those
    // from ButtonY included: with baseY_ 13 the music row goes from 69 to 45. The close button
    // keeps its place, as closeY does not use baseY_.
    baseY_ -= 24;
  }
  bgmLabel_ = w.NewLabel(baseX_, baseY_ + 56);
  bgmSlider_ = w.NewSlider(baseX_ + 64, baseY_ + 58, 34, 0, 100, manager.BGMVolume());
  seLabel_ = w.NewLabel(baseX_, baseY_ + 80);
  seSlider_ = w.NewSlider(baseX_ + 64, baseY_ + 82, 34, 0, 100, manager.SEVolume());
  vibrationLabel_ = w.NewLabel(baseX_, baseY_ + 104);
  vibrationButton_ = w.NewSwitchButton(baseX_ + 72, baseY_ + 102, manager.VibrationEnabled());
  resetGameButton_ = w.NewTextButton(baseX_, ButtonY(5), SettingsButtonWidth, SettingsButtonHeight, "system/click");
  const int64_t closeY = SettingsCloseButtonY(size.Height, manager.LogicalHeight());
  closeButton_ = w.NewTextButton(baseX_, closeY, SettingsButtonWidth, SettingsButtonHeight, "system/cancel");
  // Takes input but is left out of Draw, so nothing shows where it lies, over the start of the
  // music row.
  hiddenCloudSaveButton_ = w.NewTextButton(baseX_, ButtonY(2), 24, 24, "");
  cloudSaveLabel_ = w.NewLabel(baseX_, closeY - 20);

  const auto [iw, ih] = w.ImageSize(CancelOn);
  // The height is the close image's plus 204. On a 720 high offscreen with an image 24 high, y is
  // (240 - 24 - 204) / 2 = 6.
  languagePopup_ = w.NewPopup(size.Width, (size.Height / 3 - ih - 204) / 2, ih + 204);
  languageCloseButton_ = w.NewImageButton(PopupWidth - 4 - iw, 4, CancelOff, CancelOn, "system/cancel");
  languageCloseButton_->SetOnPressed([this] { languagePopup_->Hide(); });
  languagePopup_->AddChild(*languageCloseButton_);
  languageButtons_.clear();
  // Two columns, filled row by row: the third language (i = 2) gets column 0, row 1, so x = 6 and
  // y = ih + 32. Eight rows, 16 languages, fit into the popup's height.
  for (size_t i = 0; i < languages_.size(); i++) {
    const auto col = static_cast<int64_t>(i % 2), row = static_cast<int64_t>(i / 2);
    std::unique_ptr<Button> b = w.NewTextButton(6 + 72 * col, ih + 8 + 24 * row, 68, 20, "system/click");
    b->SetText(ui2::TitleCase(languages_[i].SelfName()));
    b->SetLang(languages_[i]);
    // Captures the index, which stays valid because languages_ and the buttons are only replaced
    // together, in InitUI. The request carries the language SetLanguage returned, not the one
    // pressed.
    b->SetOnPressed([this, i] {
      languagePopup_->Hide();
      const languagetag::Language used = manager_->SetLanguage(languages_[i]);
      manager_->RequestChangeLanguage(used.String());
      RefreshLanguageButtons();
    });
    languagePopup_->AddChild(*b);
    languageButtons_.push_back(std::move(b));
  }
  RefreshLanguageButtons();

  warningPopup_ = w.NewPopup(size.Width, (size.Height / 3 - 128) / 2, 128);
  warningLabel_ = w.NewLabel(16, 8);
  warningYesButton_ = w.NewTextButton(16, 72, SettingsButtonWidth, SettingsButtonHeight, "system/click");
  warningNoButton_ = w.NewTextButton(16, 96, SettingsButtonWidth, SettingsButtonHeight, "system/cancel");
  warningPopup_->AddChild(*warningLabel_);
  warningPopup_->AddChild(*warningYesButton_);
  warningPopup_->AddChild(*warningNoButton_);

  // Without vibration the reset button takes the free row. ButtonY already includes the shift for
  // a missing language row, so both moves add up.
  if (game.System == nullptr || !game.System->Vibration) {
    vibrationLabel_->Hide();
    vibrationButton_->Hide();
    resetGameButton_->SetY(ButtonY(4));
  }

  languageButton_->SetOnPressed([this] { languagePopup_->Show(); });
  // Storing the ID makes Update stand still until this save is answered.
  vibrationButton_->SetOnToggled([this](bool on) {
    waitingRequestID_ = manager_->GenerateRequestID();
    manager_->RequestSaveVibrationEnabled(waitingRequestID_, on);
  });
  // Dragging changes the sound at once through services_.Volume; the manager's stored volumes
  // change only on release.
  bgmSlider_->SetOnValueChanged([this](int64_t v) { services_.Volume.SetBGMVolume(v); });
  seSlider_->SetOnValueChanged([this](int64_t v) { services_.Volume.SetSEVolume(v); });
  bgmSlider_->SetOnReleased([this](int64_t) { SaveVolume(); });
  seSlider_->SetOnReleased([this](int64_t) { SaveVolume(); });
  resetGameButton_->SetOnPressed([this] { warningPopup_->Show(); });
  // Saves an empty game and also clears the manager's copy at once, so HasProgress is false before
  // the answer comes and the reset button is disabled on the next full tick.
  warningYesButton_->SetOnPressed([this] {
    waitingRequestID_ = manager_->GenerateRequestID();
    manager_->RequestSaveProgress(waitingRequestID_, {});
    manager_->SetProgress({});
    warningPopup_->Hide();
  });
  warningNoButton_->SetOnPressed([this] { warningPopup_->Hide(); });
  closeButton_->SetOnPressed([this] { manager_->GoTo(NewSettingsScene(services_)); });
  hiddenCloudSaveButton_->SetOnPressed([this] { PressHiddenButton(); });
}

// Relies on languageButtons_ and languages_ sharing their indices. Call it after the language has
// changed, as it compares with lang::Get().
void AdvancedSettingsScene::RefreshLanguageButtons() {
  for (size_t i = 0; i < languageButtons_.size(); i++) {
    if (languages_[i] == lang::Get()) {
      languageButtons_[i]->Disable();
    } else {
      languageButtons_[i]->Enable();
    }
  }
}

// One request carries both volumes, sound effects first, so releasing either slider stores the two
// together. No answer is awaited.
void AdvancedSettingsScene::SaveVolume() { manager_->RequestSaveVolume(seSlider_->Value(), bgmSlider_->Value()); }

// Compares the count before the press: presses one to five see 0 to 4, the sixth sees 5 and
// uploads. Once an upload has started the count stays above 5, so further presses do nothing until
// a failure sets it back to 0. Presses at other volumes return before they are counted.
void AdvancedSettingsScene::PressHiddenButton() {
  if (manager_->BGMVolume() != CloudSaveVolume || manager_->SEVolume() != CloudSaveVolume) return;
  const int64_t before = cloudSaveActivateCount_++;
  if (before == CloudSavePressCount && !StartCloudSave()) cloudSaveActivateCount_ = 0;
}

// Returns false, with the reason in the label, when nothing was started; the caller then starts
// counting anew. True means only that the upload is under way.
bool AdvancedSettingsScene::StartCloudSave() {
  if (!manager_->HasProgress()) {
    cloudSaveLabel_->SetText("No Progress");
    return false;
  }
  if (services_.CloudSave.Client == nullptr || services_.CloudSave.BaseURL.empty()) {
    cloudSaveLabel_->SetText("Cloudsave error");
    return false;
  }
  if (cloudSave_ == nullptr) cloudSave_ = std::make_unique<CloudSave>(*services_.CloudSave.Client, services_.CloudSave.Timeout);
  cloudSave_->Start(CloudSaveURL(services_.CloudSave.BaseURL, manager_->Game()->GameKey), manager_->Progress());
  return true;
}

base::Result<> AdvancedSettingsScene::Update(scene::Manager& manager) {
  manager_ = &manager;
  // The tick that takes the answer returns as well, so layout, input and upload results resume on
  // the next one.
  if (waitingRequestID_ != 0) {
    if (manager.ReceiveResultIfExists(waitingRequestID_)) waitingRequestID_ = 0;
    return {};
  }
  if (!initialized_) {
    InitUI(manager);
    initialized_ = true;
  }
  // The upload is polled here, so its line appears on the first full tick after it ends. Only a
  // failure reopens the count for another try.
  if (cloudSave_ != nullptr) {
    if (std::optional<CloudSave::Outcome> outcome = cloudSave_->TakeOutcome()) {
      cloudSaveLabel_->SetText(outcome->Line);
      if (outcome->Failed) cloudSaveActivateCount_ = 0;
    }
  }
  // An open popup is closed before the page is left. The cancel sound is played by hand because no
  // button was pressed.
  if (services_.Input.BackButtonTriggered()) {
    if (languagePopup_->Visible()) {
      services_.Sound.PlaySE("system/cancel", 1);
      languagePopup_->Hide();
    } else if (warningPopup_->Visible()) {
      services_.Sound.PlaySE("system/cancel", 1);
      warningPopup_->Hide();
    } else {
      manager.GoTo(NewSettingsScene(services_));
    }
  }
  // Set anew on each full tick, so a language chosen in the popup shows on the next one without
  // rebuilding the widgets.
  const languagetag::Language& lang = lang::Get();
  settingsLabel_->SetText(texts::Text(lang, texts::TextIDAdvancedSettings));
  vibrationLabel_->SetText(texts::Text(lang, texts::TextIDVibration));
  languageButton_->SetText(texts::Text(lang, texts::TextIDLanguage));
  bgmLabel_->SetText(texts::Text(lang, texts::TextIDBGMVolume));
  seLabel_->SetText(texts::Text(lang, texts::TextIDSEVolume));
  closeButton_->SetText(texts::Text(lang, texts::TextIDBack));
  resetGameButton_->SetText(texts::Text(lang, texts::TextIDResetGame));
  warningLabel_->SetText(texts::Text(lang, texts::TextIDNewGameWarning));
  warningYesButton_->SetText(texts::Text(lang, texts::TextIDYes));
  warningNoButton_->SetText(texts::Text(lang, texts::TextIDNo));

  const int64_t width = manager.OffscreenSize().Width;
  languagePopup_->Update(width);
  warningPopup_->Update(width);
  // Sliders and the switch get no update behind an open popup, so they cannot be moved through it.
  if (!languagePopup_->Visible() && !warningPopup_->Visible()) {
    if (vibrationButton_->Visible()) vibrationButton_->Update(width);
    bgmSlider_->Update(width);
    seSlider_->Update(width);
  }
  if (manager.HasProgress()) {
    resetGameButton_->Enable();
  } else {
    resetGameButton_->Disable();
  }
  // Input goes to the popups first, and one that takes it ends the tick. Below them the first
  // button to take it stops the loop, so one press never triggers two buttons.
  if (languagePopup_->HandleInput(0, 0, width) || warningPopup_->HandleInput(0, 0, width)) return {};
  for (Button* b : {languageButton_.get(), closeButton_.get(), resetGameButton_.get(), hiddenCloudSaveButton_.get()}) {
    if (b->HandleInput(0, 0, width)) break;
  }
  return {};
}

// Before the first layout the widget pointers are null, and after a resize they hold the old
// layout, so nothing is drawn until Update has run. The popups come last to lie above the rows.
void AdvancedSettingsScene::Draw(veskel::Image& screen) {
  if (!initialized_) return;
  ui2::ImageCanvas c(screen);
  settingsLabel_->Draw(c);
  languageButton_->Draw(c);
  resetGameButton_->Draw(c);
  bgmLabel_->Draw(c);
  bgmSlider_->Draw(c);
  seLabel_->Draw(c);
  cloudSaveLabel_->Draw(c);
  seSlider_->Draw(c);
  closeButton_->Draw(c);
  vibrationLabel_->Draw(c);
  vibrationButton_->Draw(c);
  languagePopup_->Draw(c);
  warningPopup_->Draw(c);
}

}  // namespace sceneimpl
