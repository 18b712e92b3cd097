// Text pictures: rendering a text through its typed reveal with a snapshot
// of the values, the talking animations of its speakers.
#include "internal/data/project.h"
#include "internal/messagesyntax/messagesyntax.h"
#include "internal/picture/record.h"
#include "veskel/image.h"

namespace picture {
namespace {

// The image of a text of no size.
const std::shared_ptr<veskel::Image>& EmptyTextImage(Context& context) {
  // Made at first need and then shared by the context's empty texts, so it must not be drawn into.
  if (!context.EmptyTextImage) context.EmptyTextImage = veskel::NewImage(1, 1);
  return context.EmptyTextImage;
}

}  // namespace

base::Result<> Picture::CreateTextImage(Context& context, int64_t interpreterID,
                                        const messagesyntax::GameStateValues& values, const data::Game& game) {
  if (!IsText()) return base::Fail("pictures: the picture must be text but not");
  if (Image) base::Fatal("pictures: p.image must be nil but not");
  return SetImageFromText(context, interpreterID, values, game, false, true);
}

base::Result<> Picture::SetImageFromText(Context& context, int64_t interpreterID,
                                         const messagesyntax::GameStateValues& values, const data::Game& game,
                                         bool keepSnapshot, bool useTypingEffect) {
  // A kept snapshot answers with the values captured earlier, and only escapes new to it reach the
  // live values. A new one captures everything again.
  if (!keepSnapshot || !Snapshot) Snapshot = std::make_unique<GameStateValuesSnapshot>();
  Snapshot->SetOriginal(&values, interpreterID);
  int64_t delay = 0;
  std::string_view sound;
  if (useTypingEffect && MessageStyle) {
    delay = MessageStyle->TypingEffectDelay;
    sound = MessageStyle->SoundEffect;
  }
  Typing = context.Texts.New(TextID, delay, sound, interpreterID, ControlledByInput);
  // The escapes are expanded here, once: their values are captured now.
  Typing->SetContent(game, {*Snapshot, *Snapshot});
  // `values` belongs to the caller, so its roles must not be held past this rendering.
  Snapshot->SetOriginal(nullptr, interpreterID);
  const auto [w, h] = Typing->Size();
  // A typed size of 20 x 5 gives an image of 60 x 15. If either side is 0, the shared image is
  // used.
  Image = w != 0 && h != 0 ? veskel::NewImage(3 * w, 3 * h) : EmptyTextImage(context);
  if (!MessageStyle) return {};
  if (MessageStyle->CharacterAnim && SpeakerCharacter) {
    // By now the image and the typing are already in place. A refusal here also skips the speaker
    // picture's animation.
    if (base::Result<> started = SpeakerCharacter->StartAnimation(*MessageStyle->CharacterAnim); !started) {
      return started;
    }
  }
  if (MessageStyle->PictureAnim) {
    // The speaker is held weakly: if it is gone, its animation is skipped without an error.
    if (std::shared_ptr<Picture> speaker = SpeakerPicture.lock()) {
      return speaker->StartAnimation(context, *MessageStyle->PictureAnim);
    }
  }
  return {};
}

base::Result<> Picture::UpdateTyping(Context& context) {
  if (!Typing) return {};
  Typing->Update();
  // Once everything is shown, each further update passes this point, so the speakers are told to
  // stop again every time.
  if (!Typing->AllContentsShown() || !MessageStyle) return {};
  if (MessageStyle->CharacterAnim && MessageStyle->CharacterAnim->FinishTrigger == FinishTriggerMessage &&
      SpeakerCharacter) {
    SpeakerCharacter->StopAnimation();
  }
  if (MessageStyle->PictureAnim && MessageStyle->PictureAnim->FinishTrigger == FinishTriggerMessage) {
    if (std::shared_ptr<Picture> speaker = SpeakerPicture.lock()) return speaker->StopAnimation(context);
  }
  return {};
}

base::Result<> Picture::StopSpeakers(Context& context) {
  // Stops both speakers whatever their finish trigger, unlike UpdateTyping, which stops only those
  // that end with the message.
  if (SpeakerCharacter) SpeakerCharacter->StopAnimation();
  if (std::shared_ptr<Picture> speaker = SpeakerPicture.lock()) return speaker->StopAnimation(context);
  return {};
}

}  // namespace picture
