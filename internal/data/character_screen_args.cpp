/*
 * Ties the keys of a MessagePack map to the members of the argument records declared in the
 * header. Each MsgpackFields overload builds a constant table of keys and members for one record,
 * and the macro lines at the end define the codecs that the header declares extern. The generic
 * codec works from these tables: a missing key leaves its member at zero, an unknown key is
 * skipped, and the keys are written in table order.
 */
#include "internal/data/character_screen_args.h"

#include "internal/data/command_family.h"
#include "internal/easymsgpack/codec.h"

DATA_DEFINE_COMMAND_FAMILY(CharacterScreen);

namespace data {

// The tag parameter has no name because only its type matters: it picks the overload for the
// record. The record name and the key open the text of a failure, as in
// "CommandArgsTransfer.valueType: ...", so renaming either changes what callers and tests see.
constexpr auto MsgpackFields(easymsgpack::RecordTag<CommandArgsTransfer>) {
  using easymsgpack::Field;
  // A dir of -1 is read as DirNone and written back as -1.
  return easymsgpack::Record<CommandArgsTransfer>(
      "CommandArgsTransfer", Field("valueType", &CommandArgsTransfer::ValueType),
      Field("roomId", &CommandArgsTransfer::RoomID), Field("x", &CommandArgsTransfer::X),
      Field("y", &CommandArgsTransfer::Y), Field("dir", &CommandArgsTransfer::Dir),
      Field("transition", &CommandArgsTransfer::Transition));
}

// The commands key makes this table recursive: its steps are whole commands, which may be
// set_route again. A step that cannot be read fails the route, and the text gives its zero-based
// index, as in "CommandArgsSetRoute.commands: index 1: ...".
constexpr auto MsgpackFields(easymsgpack::RecordTag<CommandArgsSetRoute>) {
  using easymsgpack::Field;
  return easymsgpack::Record<CommandArgsSetRoute>(
      "CommandArgsSetRoute", Field("eventId", &CommandArgsSetRoute::EventID),
      Field("eventIdValueType", &CommandArgsSetRoute::EventIDValueType),
      Field("repeat", &CommandArgsSetRoute::Repeat), Field("skip", &CommandArgsSetRoute::Skip),
      Field("wait", &CommandArgsSetRoute::Wait), Field("internal", &CommandArgsSetRoute::Internal),
      Field("commands", &CommandArgsSetRoute::Commands));
}

// All eight keys are written whatever Type says, so a "forward" move still carries dir, x and y.
constexpr auto MsgpackFields(easymsgpack::RecordTag<CommandArgsMoveCharacter>) {
  using easymsgpack::Field;
  return easymsgpack::Record<CommandArgsMoveCharacter>(
      "CommandArgsMoveCharacter", Field("type", &CommandArgsMoveCharacter::Type),
      Field("dir", &CommandArgsMoveCharacter::Dir), Field("distance", &CommandArgsMoveCharacter::Distance),
      Field("x", &CommandArgsMoveCharacter::X), Field("y", &CommandArgsMoveCharacter::Y),
      Field("valueType", &CommandArgsMoveCharacter::ValueType),
      Field("ignoreCharacters", &CommandArgsMoveCharacter::IgnoreCharacters),
      Field("allowDiagonalMove", &CommandArgsMoveCharacter::AllowDiagonalMove));
}

// Value stays a plain integer here; telling a direction from an event id by Type is left to the
// code that uses the record.
constexpr auto MsgpackFields(easymsgpack::RecordTag<CommandArgsTurnCharacter>) {
  using easymsgpack::Field;
  return easymsgpack::Record<CommandArgsTurnCharacter>(
      "CommandArgsTurnCharacter", Field("type", &CommandArgsTurnCharacter::Type),
      Field("valueType", &CommandArgsTurnCharacter::ValueType), Field("value", &CommandArgsTurnCharacter::Value));
}

constexpr auto MsgpackFields(easymsgpack::RecordTag<CommandArgsRotateCharacter>) {
  return easymsgpack::Record<CommandArgsRotateCharacter>(
      "CommandArgsRotateCharacter", easymsgpack::Field("angle", &CommandArgsRotateCharacter::Angle));
}

constexpr auto MsgpackFields(easymsgpack::RecordTag<CommandArgsSetCharacterOpacity>) {
  using easymsgpack::Field;
  return easymsgpack::Record<CommandArgsSetCharacterOpacity>(
      "CommandArgsSetCharacterOpacity", Field("opacity", &CommandArgsSetCharacterOpacity::Opacity),
      Field("time", &CommandArgsSetCharacterOpacity::Time), Field("wait", &CommandArgsSetCharacterOpacity::Wait));
}

// The same seven keys in the same order as CommandArgsTintScreen, but a table of its own: a change
// to one does not carry over to the other.
constexpr auto MsgpackFields(easymsgpack::RecordTag<CommandArgsSetCharacterTint>) {
  using easymsgpack::Field;
  return easymsgpack::Record<CommandArgsSetCharacterTint>(
      "CommandArgsSetCharacterTint", Field("red", &CommandArgsSetCharacterTint::Red),
      Field("green", &CommandArgsSetCharacterTint::Green), Field("blue", &CommandArgsSetCharacterTint::Blue),
      Field("gray", &CommandArgsSetCharacterTint::Gray), Field("time", &CommandArgsSetCharacterTint::Time),
      Field("wait", &CommandArgsSetCharacterTint::Wait), Field("tweenType", &CommandArgsSetCharacterTint::TweenType));
}

// centerX and centerY are the only fractional members here. An integer is accepted for them, so 1
// reads as 1.0, while a fraction in an integer member such as x fails the read.
constexpr auto MsgpackFields(easymsgpack::RecordTag<CommandArgsMoveCamera>) {
  using easymsgpack::Field;
  return easymsgpack::Record<CommandArgsMoveCamera>(
      "CommandArgsMoveCamera", Field("targetType", &CommandArgsMoveCamera::TargetType),
      Field("targetIdValueType", &CommandArgsMoveCamera::TargetIDValueType),
      Field("targetId", &CommandArgsMoveCamera::TargetID), Field("targetName", &CommandArgsMoveCamera::TargetName),
      Field("posValueType", &CommandArgsMoveCamera::PosValueType), Field("x", &CommandArgsMoveCamera::X),
      Field("y", &CommandArgsMoveCamera::Y), Field("centerX", &CommandArgsMoveCamera::CenterX),
      Field("centerY", &CommandArgsMoveCamera::CenterY), Field("follow", &CommandArgsMoveCamera::Follow),
      Field("moveValueType", &CommandArgsMoveCamera::MoveValueType),
      Field("moveValue", &CommandArgsMoveCamera::MoveValue), Field("tweenType", &CommandArgsMoveCamera::TweenType),
      Field("wait", &CommandArgsMoveCamera::Wait));
}

// Differs from the two tint tables in its fourth key, opacity in place of gray.
constexpr auto MsgpackFields(easymsgpack::RecordTag<CommandArgsFadeScreen>) {
  using easymsgpack::Field;
  return easymsgpack::Record<CommandArgsFadeScreen>(
      "CommandArgsFadeScreen", Field("red", &CommandArgsFadeScreen::Red),
      Field("green", &CommandArgsFadeScreen::Green), Field("blue", &CommandArgsFadeScreen::Blue),
      Field("opacity", &CommandArgsFadeScreen::Opacity), Field("time", &CommandArgsFadeScreen::Time),
      Field("wait", &CommandArgsFadeScreen::Wait), Field("tweenType", &CommandArgsFadeScreen::TweenType));
}

constexpr auto MsgpackFields(easymsgpack::RecordTag<CommandArgsTintScreen>) {
  using easymsgpack::Field;
  return easymsgpack::Record<CommandArgsTintScreen>(
      "CommandArgsTintScreen", Field("red", &CommandArgsTintScreen::Red),
      Field("green", &CommandArgsTintScreen::Green), Field("blue", &CommandArgsTintScreen::Blue),
      Field("gray", &CommandArgsTintScreen::Gray), Field("time", &CommandArgsTintScreen::Time),
      Field("wait", &CommandArgsTintScreen::Wait), Field("tweenType", &CommandArgsTintScreen::TweenType));
}

// The integers are held in 64 bits, so a time of 70000, too large for 16 bits, is kept whole.
constexpr auto MsgpackFields(easymsgpack::RecordTag<CommandArgsShake>) {
  using easymsgpack::Field;
  return easymsgpack::Record<CommandArgsShake>(
      "CommandArgsShake", Field("power", &CommandArgsShake::Power), Field("speed", &CommandArgsShake::Speed),
      Field("time", &CommandArgsShake::Time), Field("wait", &CommandArgsShake::Wait),
      Field("direction", &CommandArgsShake::Direction));
}

constexpr auto MsgpackFields(easymsgpack::RecordTag<CommandArgsWeather>) {
  return easymsgpack::Record<CommandArgsWeather>("CommandArgsWeather",
                                                 easymsgpack::Field("type", &CommandArgsWeather::Type));
}

}  // namespace data

// These lines follow the tables because a function with a deduced return type cannot be used
// before its definition. They pair one to one with the extern lines of the header, so a new record
// needs its struct, its table and a line in both lists.
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsTransfer);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsSetRoute);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsMoveCharacter);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsTurnCharacter);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsRotateCharacter);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsSetCharacterOpacity);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsSetCharacterTint);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsMoveCamera);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsFadeScreen);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsTintScreen);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsShake);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsWeather);
