/*
 * Runs a column of buttons that is laid out anew on every update, so tags, the privacy address and
 * the language take effect without a rebuild. The widgets exist only after InitUI, which the first
 * Update runs and which Resize asks for again by clearing initialized_. A press runs a callback
 * that switches scenes, opens the credits or sends a request to the manager. Two states hold the
 * buttons back: a nonzero waitingRequestID_ until its answer is received, and a visible credits
 * roll.
 */
#include "internal/sceneimpl/settings_scene.h"

#include <algorithm>

#include "internal/input/input.h"
#include "internal/lang/lang.h"
#include "internal/scene/manager.h"
#include "internal/sceneimpl/advanced_settings_scene.h"
#include "internal/texts/texts.h"
#include "internal/ui2/canvas.h"

namespace sceneimpl {

// Dividing by 3 turns pixels into units; half of what the button leaves free is the margin on
// either side.
int64_t SettingsBaseX(int64_t offscreenWidth) { return (offscreenWidth / 3 - SettingsButtonWidth) / 2; }
// Half the height beyond 640 pixels, in units. Up to 693 pixels the floor of 8 holds: 640 gives 0
// and so 8, while 700 gives 10.
int64_t SettingsBaseY(int64_t offscreenHeight) { return std::max<int64_t>((offscreenHeight - 640) / 6, 8); }
int64_t SettingsCloseButtonY(int64_t offscreenHeight, int64_t logicalHeight) {
  return offscreenHeight / 3 - 44 + (logicalHeight < 960 ? 16 : 0);
}

std::unique_ptr<scene::Scene> NewSettingsScene(Services services) { return std::make_unique<SettingsScene>(services); }

// Replaces every widget, so a credits roll open at a resize is gone afterwards, while
// waitingRequestID_ is kept. The zero heights below are placeholders, because those rows depend on
// tags and the address, which Update reads.
void SettingsScene::InitUI(scene::Manager& manager) {
  const scene::Size size = manager.OffscreenSize();
  baseX_ = SettingsBaseX(size.Width);
  baseY_ = SettingsBaseY(size.Height);
  PortraitWidgets& w = services_.Widgets;
  auto textButton = [&](int64_t x, int64_t y, int64_t width, const char* sound) {
    return w.NewTextButton(x, y, width, SettingsButtonHeight, sound);
  };
  advancedButton_ = textButton(baseX_, ButtonY(0), SettingsButtonWidth, "system/click");
  creditsButton_ = textButton(baseX_, 0, SettingsButtonWidth, "system/click");
  // Shares the credits row: with the credits button narrowed to 76, a gap of 4 and this one's 40
  // make up the full 120.
  updateCreditsButton_ = textButton(baseX_ + 80, 0, 40, "system/click");
  reviewThisAppButton_ = textButton(baseX_, 0, SettingsButtonWidth, "system/click");
  privacyPolicyButton_ = textButton(baseX_, 0, SettingsButtonWidth, "system/click");
  closeButton_ = textButton(baseX_, SettingsCloseButtonY(size.Height, manager.LogicalHeight()), SettingsButtonWidth,
                            "system/cancel");
  credits_ = w.NewCredits(manager.HasTag("china"));

  // The callbacks go through manager_, which Update sets before it calls InitUI or passes input to
  // a button.
  advancedButton_->SetOnPressed(
      [this] { manager_->GoTo(std::make_unique<AdvancedSettingsScene>(services_)); });
  creditsButton_->SetOnPressed([this] {
    credits_->SetData(manager_->Credits());
    credits_->Show();
  });
  updateCreditsButton_->SetOnPressed([this] {
    // Storing the ID is what makes Update wait; zero there means that no answer is awaited.
    waitingRequestID_ = manager_->GenerateRequestID();
    manager_->RequestCreditPostPopup(waitingRequestID_);
  });
  reviewThisAppButton_->SetOnPressed([this] {
    waitingRequestID_ = manager_->GenerateRequestID();
    manager_->RequestOpenReview(waitingRequestID_);
  });
  privacyPolicyButton_->SetOnPressed([this] {
    waitingRequestID_ = manager_->GenerateRequestID();
    manager_->RequestOpenURL(waitingRequestID_, manager_->PrivacyPolicyURL());
  });
  closeButton_->SetOnPressed([this] { BackToTitle(*manager_); });
}

void SettingsScene::BackToTitle(scene::Manager& manager) { manager.GoTo(services_.Titles.NewTitleMapScene(manager)); }

base::Result<> SettingsScene::Update(scene::Manager& manager) {
  manager_ = &manager;
  if (!initialized_) {
    InitUI(manager);
    initialized_ = true;
  }
  // Handled before the wait below, so the back button works even while a request is unanswered.
  // With the credits open it closes only them.
  if (services_.Input.BackButtonTriggered()) {
    services_.Sound.PlaySE("system/cancel", 1);
    if (credits_->Visible()) {
      credits_->Hide();
    } else {
      BackToTitle(manager);
    }
  }
  const languagetag::Language& lang = lang::Get();
  advancedButton_->SetText(texts::Text(lang, texts::TextIDAdvancedSettings));
  creditsButton_->SetText(texts::Text(lang, texts::TextIDCredits));
  updateCreditsButton_->SetText(texts::Text(lang, texts::TextIDCreditsEntry));
  reviewThisAppButton_->SetText(texts::Text(lang, texts::TextIDReviewThisApp));
  privacyPolicyButton_->SetText(texts::Text(lang, texts::TextIDPrivacyPolicy));
  closeButton_->SetText(texts::Text(lang, texts::TextIDBack));

  if (manager.HasTag("sponsor_credits")) {
    updateCreditsButton_->Show();
    creditsButton_->SetWidth(76);
  } else {
    updateCreditsButton_->Hide();
    creditsButton_->SetWidth(SettingsButtonWidth);
  }

  // The tick that takes the answer returns as well, so the buttons react from the next one.
  if (waitingRequestID_ != 0) {
    if (manager.ReceiveResultIfExists(waitingRequestID_)) waitingRequestID_ = 0;
    return {};
  }

  creditsButton_->SetY(ButtonY(1));
  updateCreditsButton_->SetY(ButtonY(1));
  // Without the review button the privacy policy moves up into row 2, leaving no gap.
  int64_t row = 2;
  if (manager.HasTag("review")) {
    reviewThisAppButton_->Show();
    reviewThisAppButton_->SetY(ButtonY(row++));
  } else {
    reviewThisAppButton_->Hide();
  }
  privacyPolicyButton_->SetY(ButtonY(row));
  if (manager.PrivacyPolicyURL().empty()) {
    privacyPolicyButton_->Hide();
  } else {
    privacyPolicyButton_->Show();
  }

  const int64_t width = manager.OffscreenSize().Width;
  credits_->Update(width);
  if (credits_->Visible()) return {};
  // The first button that reports the input as handled ends the loop, so the ones after it are not
  // asked in this tick.
  for (Button* b : {creditsButton_.get(), updateCreditsButton_.get(), reviewThisAppButton_.get(),
                    privacyPolicyButton_.get(), closeButton_.get(), advancedButton_.get()}) {
    if (b->HandleInput(0, 0, width)) break;
  }
  return {};
}

void SettingsScene::Draw(veskel::Image& screen) {
  // Before the first Update the widget pointers are null; after a Resize nothing is drawn until
  // Update has rebuilt them.
  if (!initialized_) return;
  ui2::ImageCanvas canvas(screen);
  if (credits_->Visible()) {
    credits_->Draw(canvas);
    return;
  }
  for (Button* b : {advancedButton_.get(), creditsButton_.get(), updateCreditsButton_.get(),
                    reviewThisAppButton_.get(), privacyPolicyButton_.get(), closeButton_.get()}) {
    b->Draw(canvas);
  }
}

}  // namespace sceneimpl
