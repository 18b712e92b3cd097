/*
 * Defines how the arguments of the message, balloon and choice commands map to MessagePack. Each
 * record type has a MsgpackFields overload that pairs stored keys with members, and the
 * definitions at the end name the same types. The show-message arguments also have a Normalize
 * step, which brings the spellings of the text alignment down to one set and refuses the rest.
 */
#include "internal/data/message_args.h"

#include "internal/data/command_family.h"
#include "internal/easymsgpack/codec.h"

namespace data {

// Leaves TextAlign as "start", "center" or "end": empty text and "left" become "start", "right"
// becomes "end", and anything else, such as "up", fails with the value unchanged. A second run
// changes nothing, since the results are themselves accepted.
base::Result<> CommandArgsShowMessage::Normalize() {
  if (TextAlign.empty() || TextAlign == "left") {
    TextAlign = "start";
  } else if (TextAlign == "right") {
    TextAlign = "end";
  } else if (TextAlign != "start" && TextAlign != "center" && TextAlign != "end") {
    return base::Fail("data: invalid text align: %q", TextAlign);
  }
  return {};
}

}  // namespace data

DATA_DEFINE_COMMAND_FAMILY(Message);

namespace data {

// The key "content" fills ContentID; the other keys differ from their members' names only in case.
// The keys are the stored form: a member can be renamed, but a new key would no longer match data
// already written.
constexpr auto MsgpackFields(easymsgpack::RecordTag<CommandArgsShowBalloon>) {
  using easymsgpack::Field;
  return easymsgpack::Record<CommandArgsShowBalloon>(
      "CommandArgsShowBalloon", Field("eventId", &CommandArgsShowBalloon::EventID),
      Field("eventIdValueType", &CommandArgsShowBalloon::EventIDValueType),
      Field("pictureId", &CommandArgsShowBalloon::PictureID),
      Field("pictureIdValueType", &CommandArgsShowBalloon::PictureIDValueType),
      Field("content", &CommandArgsShowBalloon::ContentID),
      Field("balloonType", &CommandArgsShowBalloon::BalloonType),
      Field("messageStyleIdValueType", &CommandArgsShowBalloon::MessageStyleIDValueType),
      Field("messageStyleId", &CommandArgsShowBalloon::MessageStyleID),
      Field("coordinateType", &CommandArgsShowBalloon::CoordinateType),
      Field("posValueType", &CommandArgsShowBalloon::PosValueType), Field("x", &CommandArgsShowBalloon::X),
      Field("y", &CommandArgsShowBalloon::Y), Field("anchorX", &CommandArgsShowBalloon::AnchorX),
      Field("anchorY", &CommandArgsShowBalloon::AnchorY));
}

// The "textAlign" member is the one Normalize rewrites, so a message read with "right" holds "end"
// once normalised.
constexpr auto MsgpackFields(easymsgpack::RecordTag<CommandArgsShowMessage>) {
  using easymsgpack::Field;
  return easymsgpack::Record<CommandArgsShowMessage>(
      "CommandArgsShowMessage", Field("eventId", &CommandArgsShowMessage::EventID),
      Field("eventIdValueType", &CommandArgsShowMessage::EventIDValueType),
      Field("pictureId", &CommandArgsShowMessage::PictureID),
      Field("pictureIdValueType", &CommandArgsShowMessage::PictureIDValueType),
      Field("content", &CommandArgsShowMessage::ContentID), Field("background", &CommandArgsShowMessage::Background),
      Field("positionType", &CommandArgsShowMessage::PositionType),
      Field("textAlign", &CommandArgsShowMessage::TextAlign),
      Field("messageStyleIdValueType", &CommandArgsShowMessage::MessageStyleIDValueType),
      Field("messageStyleId", &CommandArgsShowMessage::MessageStyleID));
}

constexpr auto MsgpackFields(easymsgpack::RecordTag<ChoiceCondition>) {
  using easymsgpack::Field;
  return easymsgpack::Record<ChoiceCondition>("ChoiceCondition", Field("visible", &ChoiceCondition::Visible),
                                              Field("checked", &ChoiceCondition::Checked));
}

constexpr auto MsgpackFields(easymsgpack::RecordTag<CommandArgsShowChoices>) {
  using easymsgpack::Field;
  return easymsgpack::Record<CommandArgsShowChoices>("CommandArgsShowChoices",
                                                     Field("choices", &CommandArgsShowChoices::ChoiceIDs),
                                                     Field("conditions", &CommandArgsShowChoices::Conditions),
                                                     Field("cancelable", &CommandArgsShowChoices::Cancelable));
}

}  // namespace data

// These stand after the field lists because a function with a deduced return type cannot be used
// before its body has been seen.
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsShowBalloon);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsShowMessage);
EASYMSGPACK_DEFINE_RECORD(data::ChoiceCondition);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsShowChoices);
