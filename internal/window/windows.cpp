/*
 * Carries banners, balloons and choice rows from request to removal. Messages and balloons go into
 * queues, while the rows of a choice open at once. Update then refreshes texts, opens a queued
 * window on a free screen, takes the choice's input, counts down after a pick and animates, in
 * that order. A window that is gone leaves a null slot in its list, so a row keeps its index and
 * its place on the screen, and loops must test for null. A choice passes from waiting (choosing_)
 * to showing its picked row (chosenBalloonWaitingCount_ above 0) to over.
 */
#include "internal/window/window.h"

#include "base/fatal.h"
#include "internal/data/project.h"
#include "internal/window/art.h"
#include "internal/window/balloon.h"
#include "internal/window/banner.h"
#include "veskel/image.h"

namespace window {

using detail::Balloon;
using detail::Banner;

namespace {

// The action key is ignored for the first 29 input ticks of a choice and works from the 30th; the
// cancel key and the pointer do not wait.
constexpr int64_t MaxChoosingDelay = 30;
// Pick sets the count inside Update, which takes the first step off in the same tick (5 to 4), so
// the picked row starts closing four ticks later.
constexpr int64_t ChosenBalloonWaitingFrames = 5;
constexpr std::string_view CursorSound = "system/cursor";
constexpr std::string_view CancelSound = "system/cancel";
constexpr std::string_view ClickSound = "system/click";

bool Matches(InterpreterID asked, InterpreterID owner) { return asked == 0 || asked == owner; }

// Calls f for every balloon and choice row present.
template <typename F>
void EachBalloon(const std::vector<std::unique_ptr<Balloon>>& balloons,
                 const std::vector<std::unique_ptr<Balloon>>& rows, F f) {
  for (const auto& b : balloons) {
    if (b) f(*b);
  }
  for (const auto& r : rows) {
    if (r) f(*r);
  }
}

}  // namespace

Windows::Windows(const Host& host) : host_(host), typingHost_{host.Input, host.Sounds, host.Language} {}

// Defined here because destroying the unique_ptr members needs the full types of Balloon, Banner
// and Art, which the header only declares.
Windows::~Windows() = default;

void Windows::ShowMessage(data::UUID contentID, std::shared_ptr<Character> character, int64_t pictureID,
                          std::string_view background, std::string_view positionType, std::string_view textAlign,
                          InterpreterID interpreterID, const data::MessageStyle& style) {
  nextBanners_.push_back(std::make_unique<Banner>(typingHost_, contentID, character, pictureID, background,
                                                  positionType, textAlign, interpreterID, style));
  cancelable_ = false;
}

void Windows::ShowBalloon(data::UUID contentID, std::string_view balloonType, std::shared_ptr<Character> character,
                          int64_t pictureID, InterpreterID interpreterID, const data::MessageStyle& style,
                          std::string_view coordinateType, int64_t x, int64_t y, double anchorX, double anchorY) {
  nextBalloons_.push_back(Balloon::WithArrow(typingHost_, contentID, balloonType, character, pictureID,
                                             interpreterID, style, coordinateType, x, y, anchorX, anchorY));
  cancelable_ = false;
}

void Windows::ShowChoices(int64_t screenWidth, const data::Game& game, const std::vector<Choice>& choices,
                          bool cancelable, InterpreterID interpreterID) {
  // A count still running would, on reaching zero, close a row of the new choice.
  if (chosenBalloonWaitingCount_ > 0) base::Fatal("window: ShowChoices while a picked choice is still shown");
  const std::shared_ptr<data::MessageStyle> style = game.CreateChoicesMessageStyle();
  choiceBalloons_.clear();
  // Pixels become layout units first: 960 pixels are 320 units, and half of what the row width
  // leaves of them is the left margin.
  const int64_t x = (screenWidth / 3 - detail::ChoiceBalloonWidth) / 2;
  for (size_t i = 0; i < choices.size(); ++i) {
    // Counted from the top of the block of rows, which Draw works out from the screen height: row
    // 0 lies at -1, row 1 at one row height less 1.
    const int64_t y = detail::ChoiceBalloonHeight * static_cast<int64_t>(i) - 1;
    choiceBalloons_.push_back(Balloon::ForChoice(typingHost_, x, y, detail::ChoiceBalloonWidth,
                                                 detail::ChoiceBalloonHeight, choices[i].ID, "normal",
                                                 interpreterID, *style, choices[i].Checked));
    choiceBalloons_.back()->Open();
  }
  choosingDelay_ = 0;
  cancelable_ = cancelable;
  // -1 stands for no focused row; after pointer use nothing is highlighted until a press or a key
  // sets the focus.
  focusingIndex_ = host_.Input->IsLastDeviceKeys() ? 0 : -1;
  if (choices.empty()) {
    // Nothing to pick from: the choice is over at once, with no row picked.
    choosing_ = false;
    choosingInterpreterID_ = 0;
    chosenIndex_ = -1;
    hasChosenIndex_ = true;
    return;
  }
  chosenIndex_ = 0;
  choosing_ = true;
  choosingInterpreterID_ = interpreterID;
  hasChosenIndex_ = false;
}

// The id is compared exactly, so 0 is no wildcard here. Close starts the closing, and Animate
// frees the window once it reports IsClosed.
void Windows::CloseForInterpreter(InterpreterID interpreterID) {
  for (auto* list : {&balloons_, &choiceBalloons_}) {
    for (auto& b : *list) {
      if (b && b->ID() == interpreterID) b->Close();
    }
  }
  if (banner_ && banner_->ID() == interpreterID) banner_->Close();
}

void Windows::CloseImmediatelyForInterpreter(InterpreterID interpreterID) {
  CloseImmediately(interpreterID, false);
}

void Windows::CloseImmediatelyForOtherInterpreters(InterpreterID interpreterID) {
  CloseImmediately(interpreterID, true);
}

void Windows::CloseImmediately(InterpreterID interpreterID, bool others) {
  // With id 3, owner 3 matches when others is false, and owners 4 or 5 match when it is true.
  auto whose = [&](InterpreterID owner) { return (owner == interpreterID) != others; };
  for (auto* list : {&balloons_, &choiceBalloons_}) {
    for (auto& b : *list) {
      if (b && whose(b->ID())) b.reset();
    }
  }
  if (banner_ && whose(banner_->ID())) banner_.reset();
  // A choice whose rows are gone can be picked no more.
  if (choosing_ && whose(choosingInterpreterID_)) EndChoice();
}

// Leaves hasChosenIndex_ false, as ShowChoices set it, which tells a dropped choice from a picked
// one.
void Windows::EndChoice() {
  choosing_ = false;
  choosingInterpreterID_ = 0;
  focusingIndex_ = -1;
}

bool Windows::IsAnimating(InterpreterID interpreterID) const {
  bool animating = false;
  EachBalloon(balloons_, choiceBalloons_, [&](const Balloon& b) {
    animating = animating || (Matches(interpreterID, b.ID()) && b.IsAnimating());
  });
  return animating || (banner_ && Matches(interpreterID, banner_->ID()) && banner_->IsAnimating());
}

bool Windows::IsOpen(InterpreterID interpreterID) const {
  bool open = false;
  EachBalloon(balloons_, choiceBalloons_,
              [&](const Balloon& b) { open = open || (Matches(interpreterID, b.ID()) && b.IsOpened()); });
  // The banner counts even while it opens or closes, so OpenQueued cannot replace it before
  // Animate has reset it.
  return open || (banner_ && Matches(interpreterID, banner_->ID()));
}

bool Windows::IsBusy(InterpreterID interpreterID) const {
  if (IsAnimating(interpreterID)) return true;
  // Pick sets the choosing id to 0, so during the countdown this line answers for id 0 alone; the
  // interpreter that asked stays busy through its picked row, which is still there.
  if (interpreterID == choosingInterpreterID_ && IsBusyWithChoosing()) return true;
  if (IsOpen(interpreterID)) return true;
  // A queued window is neither open nor animating, yet its interpreter has to wait for it from the
  // Show call on.
  for (const auto& b : nextBalloons_) {
    if (Matches(interpreterID, b->ID())) return true;
  }
  for (const auto& b : nextBanners_) {
    if (Matches(interpreterID, b->ID())) return true;
  }
  return false;
}

bool Windows::CanProceed(InterpreterID interpreterID) const {
  if (!IsBusy(interpreterID)) return true;
  if (!IsOpen(interpreterID)) return false;
  bool proceeds = false;
  EachBalloon(balloons_, choiceBalloons_,
              [&](const Balloon& b) { proceeds = proceeds || (Matches(interpreterID, b.ID()) && b.CanProceed()); });
  return proceeds || (banner_ && Matches(interpreterID, banner_->ID()) && banner_->CanProceed());
}

bool Windows::IsKeyActionable() const { return IsBusy(0) && !(IsBusyWithChoosing() && !cancelable_); }

void Windows::Update(int64_t playerScreenY, const messagesyntax::GameStateValues& values, SceneManager& scenes,
                     Pictures* pictures) {
  const data::Game& game = scenes.Game();
  // Texts are set before the queues are looked at, so a window opened in this tick gets its first
  // SetContent in the next one.
  for (auto* list : {&balloons_, &choiceBalloons_}) {
    for (auto& b : *list) {
      if (b) b->SetContent(game, values);
    }
  }
  if (banner_) banner_->SetContent(game, values);

  if (!choosing_) OpenQueued();

  // One open window is enough to start the input, and a banner counts. A false result also skips
  // the countdown and Animate, so windows neither move nor type in that tick.
  if (chosenBalloonWaitingCount_ <= 0 && choosing_ && IsOpen(0)) {
    if (!TakeChoiceInput(scenes)) return;
  }

  if (chosenBalloonWaitingCount_ > 0 && --chosenBalloonWaitingCount_ == 0) {
    // The picked row may already be gone, since CloseImmediately leaves the countdown running.
    if (chosenIndex_ >= 0 && chosenIndex_ < static_cast<int64_t>(choiceBalloons_.size()) &&
        choiceBalloons_[static_cast<size_t>(chosenIndex_)]) {
      choiceBalloons_[static_cast<size_t>(chosenIndex_)]->Close();
    }
    for (auto& b : balloons_) {
      if (b) b->Close();
    }
    if (banner_) banner_->Close();
  }

  Animate(playerScreenY, pictures);
}

// Opens at most one window a tick, balloons before banners: a balloon opened by the first test is
// animating and makes the second one fail.
void Windows::OpenQueued() {
  if (!nextBalloons_.empty() && !IsAnimating(0) && !IsOpen(0)) {
    // Drops the null slot of the balloon before, so the list holds at most one entry.
    balloons_.clear();
    balloons_.push_back(std::move(nextBalloons_.front()));
    nextBalloons_.pop_front();
    balloons_.back()->Open();
  }
  if (!nextBanners_.empty() && !IsAnimating(0) && !IsOpen(0)) {
    banner_ = std::move(nextBanners_.front());
    nextBanners_.pop_front();
    banner_->Open();
  }
}

bool Windows::TakeChoiceInput(SceneManager& scenes) {
  Input& input = *host_.Input;
  typingeffect::Sounds& sounds = *host_.Sounds;
  const auto rows = static_cast<int64_t>(choiceBalloons_.size());
  ++choosingDelay_;

  const bool up = input.KeyTriggered("up");
  if (up || input.KeyTriggered("down")) {
    // Without a focus the first arrow press just shows it on row 0, whichever the direction.
    if (focusingIndex_ < 0) {
      focusingIndex_ = 0;
      sounds.PlaySE(CursorSound, 1);
      return false;
    }
    // Wraps at both ends: of 3 rows, up from 0 gives (0 + 3 - 1) % 3 = 2 and down from 2 gives 0.
    // An empty choice is never waiting, so rows is not 0.
    focusingIndex_ = up ? (focusingIndex_ + rows - 1) % rows : (focusingIndex_ + 1) % rows;
    sounds.PlaySE(CursorSound, 1);
  }

  auto rowUnderPointer = [&] {
    const auto [w, h] = scenes.OffscreenSize();
    const auto [x, y] = input.PointerPosition();
    return detail::RowUnderPointer(x, y, w, h, scenes.BottomOffset(), rows);
  };
  if (input.PointerTriggered()) {
    focusingIndex_ = rowUnderPointer();
    return false;
  }

  const bool cancels = cancelable_ && input.KeyTriggered("cancel");
  if (cancels) {
    focusingIndex_ = -1;
    sounds.PlaySE(CancelSound, 1);
    // Cancelling counts as picking the last row: with 3 rows, ChosenIndex becomes 2.
    Pick(rows - 1);
  } else if (input.KeyTriggered("action")) {
    if (choosingDelay_ < MaxChoosingDelay) return false;
    if (focusingIndex_ < 0) {
      focusingIndex_ = 0;
      sounds.PlaySE(CursorSound, 1);
      return false;
    }
    // Kept aside because the focus is cleared before the pick, which also stops a pointer release
    // in the same tick from picking again.
    const int64_t picked = focusingIndex_;
    focusingIndex_ = -1;
    sounds.PlaySE(ClickSound, 1);
    Pick(picked);
  }

  if (input.PointerReleased()) {
    // A release picks when it is over the focused row; anywhere else it just drops the focus.
    if (focusingIndex_ >= 0 && rowUnderPointer() == focusingIndex_) Pick(focusingIndex_);
    focusingIndex_ = -1;
  }
  return true;
}

// The other rows start closing now while the picked one stays until the countdown ends, and
// IsBusyWithChoosing remains true until then.
void Windows::Pick(int64_t row) {
  chosenIndex_ = row;
  for (size_t i = 0; i < choiceBalloons_.size(); ++i) {
    if (choiceBalloons_[i] && static_cast<int64_t>(i) != row) choiceBalloons_[i]->Close();
  }
  chosenBalloonWaitingCount_ = ChosenBalloonWaitingFrames;
  choosing_ = false;
  choosingInterpreterID_ = 0;
  hasChosenIndex_ = true;
}

void Windows::Animate(int64_t playerScreenY, Pictures* pictures) {
  for (auto& b : balloons_) {
    if (!b) continue;
    b->Update(pictures);
    if (b->IsClosed()) b.reset();
  }
  for (auto& r : choiceBalloons_) {
    if (!r) continue;
    r->Update(nullptr);
    if (r->IsClosed()) r.reset();
  }
  if (banner_) {
    banner_->Update(playerScreenY, pictures);
    if (banner_->IsClosed()) banner_.reset();
  }
}

void Windows::Draw(veskel::Image& screen, int64_t offsetX, int64_t offsetY, int64_t windowOffsetY) {
  bool any = banner_ != nullptr;
  EachBalloon(balloons_, choiceBalloons_, [&](const Balloon&) { any = true; });
  if (!any) return;
  // The images are loaded at the first draw that has a window to show, then kept.
  if (!art_) art_ = std::make_unique<detail::Art>(detail::Art::Load(*host_.Assets));
  for (auto& b : balloons_) {
    if (b) b->Draw(screen, offsetX, offsetY, false, *art_);
  }
  if (banner_) banner_->Draw(screen, *art_);
  const auto rows = static_cast<int64_t>(choiceBalloons_.size());
  // The block of rows ends at the bottom of the screen, less the offset: a 540 pixel screen is 180
  // units high, so an offset of 16 puts the end at 164. Rows already gone still count, so the
  // picked row does not shift.
  const int64_t top = screen.Size().second / 3 - windowOffsetY - detail::ChoiceBalloonHeight * rows;
  for (int64_t i = 0; i < rows; ++i) {
    if (i != focusingIndex_ && choiceBalloons_[static_cast<size_t>(i)]) {
      choiceBalloons_[static_cast<size_t>(i)]->Draw(screen, 0, top, false, *art_);
    }
  }
  if (focusingIndex_ >= 0 && focusingIndex_ < rows && choiceBalloons_[static_cast<size_t>(focusingIndex_)]) {
    choiceBalloons_[static_cast<size_t>(focusingIndex_)]->Draw(screen, 0, top, true, *art_);
  }
}

}  // namespace window
