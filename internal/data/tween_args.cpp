/*
 * Maps the argument records of the erase, tween and text-change commands to their MessagePack keys
 * and compiles the codecs for them. Each MsgpackFields overload is picked by the record type
 * inside its RecordTag and returns a constexpr table that pairs a key with a member pointer. Five
 * constrained templates serve the ten records that come as picture and animation pairs, and four
 * plain overloads serve the records with a field list of their own. The key strings are the stored
 * format: a member can be renamed freely, but changing a key stops existing data from filling that
 * member.
 */
#include "internal/data/tween_args.h"

#include "internal/data/command_family.h"
#include "internal/easymsgpack/codec.h"

DATA_DEFINE_COMMAND_FAMILY(Tween);

namespace data {

// The five templates here take the same parameter, so only the requires clause tells them apart.
// It holds for CommandArgsErasePicture because that record derives from
// ErasingArgs<CommandArgsErasePicture>, and fails for CommandArgsScalePicture, which derives from
// ScalingArgs instead. A record must therefore pass itself as Self and derive from just one of
// these bases, or the overload choice fails.
template <class Self>
  requires std::is_base_of_v<ErasingArgs<Self>, Self>
constexpr auto MsgpackFields(easymsgpack::RecordTag<Self>) {
  using easymsgpack::Field;
  // kRecordName is taken from the concrete record, since the shared base has none. It lets a read
  // error name the form that failed, such as CommandArgsEraseAnimation rather than the picture
  // record with the same fields.
  return easymsgpack::Record<Self>(Self::kRecordName, Field("id", &ErasingArgs<Self>::ID),
                                   Field("idValueType", &ErasingArgs<Self>::IDValueType),
                                   Field("selectType", &ErasingArgs<Self>::SelectType));
}

template <class Self>
  requires std::is_base_of_v<ScalingArgs<Self>, Self>
constexpr auto MsgpackFields(easymsgpack::RecordTag<Self>) {
  using easymsgpack::Field;
  // One scaleValueType covers both factors, so scaleX cannot be marked as a variable while scaleY
  // stays a constant.
  return easymsgpack::Record<Self>(
      Self::kRecordName, Field("id", &ScalingArgs<Self>::ID), Field("idValueType", &ScalingArgs<Self>::IDValueType),
      Field("scaleX", &ScalingArgs<Self>::ScaleX), Field("scaleY", &ScalingArgs<Self>::ScaleY),
      Field("scaleValueType", &ScalingArgs<Self>::ScaleValueType), Field("time", &ScalingArgs<Self>::Time),
      Field("wait", &ScalingArgs<Self>::Wait), Field("tweenType", &ScalingArgs<Self>::TweenType));
}

template <class Self>
  requires std::is_base_of_v<RotatingArgs<Self>, Self>
constexpr auto MsgpackFields(easymsgpack::RecordTag<Self>) {
  using easymsgpack::Field;
  return easymsgpack::Record<Self>(
      Self::kRecordName, Field("id", &RotatingArgs<Self>::ID), Field("idValueType", &RotatingArgs<Self>::IDValueType),
      Field("angle", &RotatingArgs<Self>::Angle), Field("angleValueType", &RotatingArgs<Self>::AngleValueType),
      Field("time", &RotatingArgs<Self>::Time), Field("wait", &RotatingArgs<Self>::Wait),
      Field("tweenType", &RotatingArgs<Self>::TweenType));
}

template <class Self>
  requires std::is_base_of_v<FadingArgs<Self>, Self>
constexpr auto MsgpackFields(easymsgpack::RecordTag<Self>) {
  using easymsgpack::Field;
  return easymsgpack::Record<Self>(
      Self::kRecordName, Field("id", &FadingArgs<Self>::ID), Field("idValueType", &FadingArgs<Self>::IDValueType),
      Field("opacity", &FadingArgs<Self>::Opacity), Field("opacityValueType", &FadingArgs<Self>::OpacityValueType),
      Field("time", &FadingArgs<Self>::Time), Field("wait", &FadingArgs<Self>::Wait),
      Field("tweenType", &FadingArgs<Self>::TweenType));
}

template <class Self>
  requires std::is_base_of_v<TintingArgs<Self>, Self>
constexpr auto MsgpackFields(easymsgpack::RecordTag<Self>) {
  using easymsgpack::Field;
  // The four channels have no value type key beside them, unlike the scale, angle and opacity
  // records; idValueType applies to the id alone.
  return easymsgpack::Record<Self>(
      Self::kRecordName, Field("id", &TintingArgs<Self>::ID), Field("idValueType", &TintingArgs<Self>::IDValueType),
      Field("red", &TintingArgs<Self>::Red), Field("green", &TintingArgs<Self>::Green), Field("blue", &TintingArgs<Self>::Blue),
      Field("gray", &TintingArgs<Self>::Gray), Field("time", &TintingArgs<Self>::Time), Field("wait", &TintingArgs<Self>::Wait),
      Field("tweenType", &TintingArgs<Self>::TweenType));
}

// Pictures and animations do not share a move template because only the picture form has
// movePosType. As a plain overload it needs no constraint and spells out its record name.
constexpr auto MsgpackFields(easymsgpack::RecordTag<CommandArgsMovePicture>) {
  using easymsgpack::Field;
  return easymsgpack::Record<CommandArgsMovePicture>(
      "CommandArgsMovePicture", Field("id", &CommandArgsMovePicture::ID),
      Field("idValueType", &CommandArgsMovePicture::IDValueType), Field("x", &CommandArgsMovePicture::X),
      Field("y", &CommandArgsMovePicture::Y), Field("movePosType", &CommandArgsMovePicture::MovePosType),
      Field("posValueType", &CommandArgsMovePicture::PosValueType), Field("time", &CommandArgsMovePicture::Time),
      Field("wait", &CommandArgsMovePicture::Wait), Field("tweenType", &CommandArgsMovePicture::TweenType));
}

constexpr auto MsgpackFields(easymsgpack::RecordTag<CommandArgsMoveAnimation>) {
  using easymsgpack::Field;
  // A single posValueType applies to x and y together, as it does for pictures.
  return easymsgpack::Record<CommandArgsMoveAnimation>(
      "CommandArgsMoveAnimation", Field("id", &CommandArgsMoveAnimation::ID),
      Field("idValueType", &CommandArgsMoveAnimation::IDValueType), Field("x", &CommandArgsMoveAnimation::X),
      Field("y", &CommandArgsMoveAnimation::Y), Field("posValueType", &CommandArgsMoveAnimation::PosValueType),
      Field("time", &CommandArgsMoveAnimation::Time), Field("wait", &CommandArgsMoveAnimation::Wait),
      Field("tweenType", &CommandArgsMoveAnimation::TweenType));
}

constexpr auto MsgpackFields(easymsgpack::RecordTag<CommandArgsChangeAnimationSpeed>) {
  using easymsgpack::Field;
  return easymsgpack::Record<CommandArgsChangeAnimationSpeed>(
      "CommandArgsChangeAnimationSpeed", Field("id", &CommandArgsChangeAnimationSpeed::ID),
      Field("idValueType", &CommandArgsChangeAnimationSpeed::IDValueType),
      Field("speed", &CommandArgsChangeAnimationSpeed::Speed),
      Field("speedValueType", &CommandArgsChangeAnimationSpeed::SpeedValueType),
      Field("time", &CommandArgsChangeAnimationSpeed::Time), Field("wait", &CommandArgsChangeAnimationSpeed::Wait),
      Field("tweenType", &CommandArgsChangeAnimationSpeed::TweenType));
}

constexpr auto MsgpackFields(easymsgpack::RecordTag<CommandArgsChangePictureText>) {
  using easymsgpack::Field;
  // The key is "text" although the member is TextID. The member is a UUID, so its bytes go through
  // UUID's own MessagePack methods: 16 binary bytes when written, several forms accepted when
  // read.
  return easymsgpack::Record<CommandArgsChangePictureText>(
      "CommandArgsChangePictureText", Field("id", &CommandArgsChangePictureText::ID),
      Field("idValueType", &CommandArgsChangePictureText::IDValueType),
      Field("text", &CommandArgsChangePictureText::TextID));
}

}  // namespace data

// Each line here pairs with an EASYMSGPACK_EXTERN_RECORD line in the header, so a new record needs
// both, as well as a MsgpackFields overload that matches it. The names are qualified because these
// lines stand outside namespace data.
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsErasePicture);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsEraseAnimation);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsMovePicture);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsMoveAnimation);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsScalePicture);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsScaleAnimation);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsRotatePicture);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsRotateAnimation);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsFadePicture);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsFadeAnimation);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsTintPicture);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsTintAnimation);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsChangeAnimationSpeed);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsChangePictureText);
