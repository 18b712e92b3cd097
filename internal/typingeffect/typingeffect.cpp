#include "internal/typingeffect/typingeffect.h"

#include "base/utf8.h"
#include "internal/data/project.h"
#include "internal/font/font.h"
#include "internal/messagesyntax/messagesyntax.h"
#include "internal/typingeffect/content.h"

namespace typingeffect {
namespace {

constexpr int64_t ShortPauseFrames = 15;
constexpr int64_t LongPauseFrames = 60;

veskel::RGBA64 Premultiplied(const messagesyntax::Color& c) {
  auto channel = [&](uint8_t v) { return static_cast<uint16_t>(uint32_t{v} * 257 * c.A / 255); };
  return veskel::RGBA64{channel(c.R), channel(c.G), channel(c.B), static_cast<uint16_t>(uint32_t{c.A} * 257)};
}

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Whether the text holds an escape of the message syntax that shows a
// value (a backslash and letters other than the colour change's "c"),
// which may change from frame to frame.
bool ShowsValues(std::string_view text) {
  for (size_t i = text.find('\\'); i != std::string_view::npos; i = text.find('\\', i + 1)) {
    size_t end = i + 1;
    while (end < text.size() && IsLetter(text[end])) ++end;
    const std::string_view name = text.substr(i + 1, end - i - 1);
    if (!name.empty() && name != "c" && name != "C") return true;
  }
  return false;
}

}  // namespace

TypingEffect::TypingEffect(const Host& host, data::UUID contentID, int64_t delay, std::string soundEffect,
                           int64_t interpreterID, bool controlledByInput)
    : host_(host),
      soundEffect_(std::move(soundEffect)),
      delay_(delay),
      contentID_(contentID),
      interpreterID_(interpreterID),
      controlledByInput_(controlledByInput) {}

void TypingEffect::SetContent(const data::Game& game, const messagesyntax::GameStateValues& values) {
  const std::string_view raw = game.Texts ? game.Texts->Get(host_.Language->Current(), contentID_) : "";
  // A text that shows values is expanded again every frame, so that it
  // follows them; any other is parsed only when it changes.
  const bool textChanged = raw != contentBeforeParsing_;
  if (!textChanged && !ShowsValues(raw)) return;
  if (textChanged) contentBeforeParsing_ = raw;
  messagesyntax::Parsed parsed =
      messagesyntax::NewParser(values, game, interpreterID_).ParseMessageSyntax(font::ToValidContent(raw));
  if (parsed.Text == content_) return;

  content_ = std::move(parsed.Text);
  detail::Layout layout = detail::LayOut(content_);
  visibleContent_ = std::move(layout.Visible);
  lastIndex_ = layout.LastIndex;
  forceQuit_ = layout.ForceQuit;
  size_.reset();
  // Colour changes sit at characters of the parsed text; they are placed
  // by bytes into the visible text, so that pauses and characters of any
  // length before them shift them exactly.
  runs_.clear();
  for (const messagesyntax::ColorPosition& change : parsed.Colors) {
    const int64_t offset = std::min(detail::CharacterOffset(content_, change.Position), lastIndex_);
    const int64_t visible = detail::VisibleOffset(content_, offset, lastIndex_);
    Run run{detail::CharacterCount(std::string_view(visibleContent_).substr(0, static_cast<size_t>(visible))),
            std::nullopt};
    if (!change.Default) run.Color = Premultiplied(change.Color);
    runs_.push_back(run);
  }
  // A new text waits its delay before it types; a value that changes does
  // not hold the typing back, however often it changes.
  if (textChanged) delayCount_ = delay_;

  if (index_ > 0) {
    index_ = lastIndex_;
    return;
  }
  if (delay_ != 0) return;
  bool played = false;
  while (index_ < lastIndex_ && !detail::PauseAt(content_, index_, lastIndex_)) {
    if (TypeOne(!played)) played = true;
  }
  isSEPlayedInPreviousChar_ = played;
}

bool TypingEffect::TypeOne(bool mayPlay) {
  // The character is read from the text before the end of the typing, so
  // a cut sequence is one character and nothing past the end is read.
  const std::string_view typed = std::string_view(content_).substr(0, static_cast<size_t>(lastIndex_));
  size_t width = 0;
  const char32_t r = base::DecodeRune(typed.substr(static_cast<size_t>(index_)), &width);
  index_ += static_cast<int64_t>(width);
  if (!mayPlay || !base::IsPrint(r)) return false;
  if (!soundEffect_.empty()) host_.Sounds->PlaySE(soundEffect_, TypingSoundVolume);
  return true;
}

void TypingEffect::Update() {
  if (delayCount_ > 0) --delayCount_;
  bool playedThisFrame = false;
  while (delayCount_ == 0 && index_ < lastIndex_) {
    if (detail::PauseAt(content_, index_, lastIndex_)) {
      const bool isShort = std::string_view(content_).substr(static_cast<size_t>(index_), 2) == detail::ShortPause;
      delayCount_ = isShort ? ShortPauseFrames : LongPauseFrames;
      index_ += 2;
      return;
    }
    if (TypeOne(!isSEPlayedInPreviousChar_ && !playedThisFrame)) playedThisFrame = true;
    isSEPlayedInPreviousChar_ = playedThisFrame;
    if (index_ < lastIndex_) delayCount_ = delay_;
  }

  if (PlayerAsksToGoOn()) {
    if (AllContentsShown()) {
      quit_ = true;
    } else if (!forceQuit_) {
      index_ = lastIndex_;
      delayCount_ = 1;
    }
  } else if (!controlledByInput_ && AllContentsShown()) {
    quit_ = true;
  }
}

bool TypingEffect::PlayerAsksToGoOn() const {
  if (!controlledByInput_) return false;
  Input& input = *host_.Input;
  if (input.KeyTriggered("action") || input.KeyTriggered("cancel")) return true;
  return input.PointerTriggered() && input.PointerPosition().second >= PointerMinY;
}

int64_t TypingEffect::ShownBytes() const { return detail::VisibleOffset(content_, index_, lastIndex_); }

}  // namespace typingeffect
