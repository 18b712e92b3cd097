// Argument records of the commands that erase playing pictures and
// animations or change them over time: erase_picture, move_picture,
// scale_picture, rotate_picture, fade_picture, tint_picture,
// change_picture_text, erase_animation, move_animation, scale_animation,
// rotate_animation, fade_animation, tint_animation, change_animation_speed.
//
// All are read and written generically by their fields, in the order
// declared. ID names the picture or the playing animation; scales and speeds
// are percent, angles degrees, opacity 0 to 255, tint channels are divided by
// 255. Time counts frames; Wait makes the command wait until the change has
// run its Time; TweenType names the easing ("linear", "easeIn", "easeOut",
// "easeInEaseOut"; "" eases linearly).
//
// The picture and animation forms of erase, scale, rotate, fade and tint
// share their fields (the templates below) but are distinct records.
#pragma once

#include <string>
#include <string_view>

#include "internal/data/uuid.h"
#include "internal/data/value_types.h"
#include "internal/easymsgpack/record_codec.h"
#include "internal/easymsgpack/text.h"
#include "internal/easymsgpack/value.h"

namespace data {

// What to erase, by SelectType: "single" (ID is one number), "multi" (ID is
// a list of two numbers, the first and the last id of a range; both read
// through IDValueType) or "all" (ID is ignored: every picture, or every
// playing animation but those on the ground layers). ID is kept as read, in
// any number width, and written back so; the interpreter takes its numbers
// with InterfaceToInt.
template <class Self>
struct ErasingArgs {
  easymsgpack::Value ID;
  data::ValueType IDValueType = ValueTypeConstant;
  easymsgpack::Text SelectType;

  friend bool operator==(const ErasingArgs&, const ErasingArgs&) = default;
};

template <class Self>
struct ScalingArgs {
  int64_t ID = 0;
  data::ValueType IDValueType = ValueTypeConstant;
  int64_t ScaleX = 0;
  int64_t ScaleY = 0;
  data::ValueType ScaleValueType = ValueTypeConstant;
  int64_t Time = 0;
  bool Wait = false;
  easymsgpack::Text TweenType;

  friend bool operator==(const ScalingArgs&, const ScalingArgs&) = default;
};

template <class Self>
struct RotatingArgs {
  int64_t ID = 0;
  data::ValueType IDValueType = ValueTypeConstant;
  int64_t Angle = 0;
  data::ValueType AngleValueType = ValueTypeConstant;
  int64_t Time = 0;
  bool Wait = false;
  easymsgpack::Text TweenType;

  friend bool operator==(const RotatingArgs&, const RotatingArgs&) = default;
};

template <class Self>
struct FadingArgs {
  int64_t ID = 0;
  data::ValueType IDValueType = ValueTypeConstant;
  int64_t Opacity = 0;
  data::ValueType OpacityValueType = ValueTypeConstant;
  int64_t Time = 0;
  bool Wait = false;
  easymsgpack::Text TweenType;

  friend bool operator==(const FadingArgs&, const FadingArgs&) = default;
};

template <class Self>
struct TintingArgs {
  int64_t ID = 0;
  data::ValueType IDValueType = ValueTypeConstant;
  int64_t Red = 0;
  int64_t Green = 0;
  int64_t Blue = 0;
  int64_t Gray = 0;
  int64_t Time = 0;
  bool Wait = false;
  easymsgpack::Text TweenType;

  friend bool operator==(const TintingArgs&, const TintingArgs&) = default;
};

struct CommandArgsErasePicture : ErasingArgs<CommandArgsErasePicture> {
  static constexpr std::string_view kRecordName = "CommandArgsErasePicture";
  friend bool operator==(const CommandArgsErasePicture&, const CommandArgsErasePicture&) = default;
};
struct CommandArgsEraseAnimation : ErasingArgs<CommandArgsEraseAnimation> {
  static constexpr std::string_view kRecordName = "CommandArgsEraseAnimation";
  friend bool operator==(const CommandArgsEraseAnimation&, const CommandArgsEraseAnimation&) = default;
};

struct CommandArgsMovePicture {
  int64_t ID = 0;
  data::ValueType IDValueType = ValueTypeConstant;
  int64_t X = 0;
  int64_t Y = 0;
  easymsgpack::Text MovePosType;  // MovePosType: "relative" moves by X and Y; any other text moves to them
  data::ValueType PosValueType = ValueTypeConstant;
  int64_t Time = 0;
  bool Wait = false;
  easymsgpack::Text TweenType;

  friend bool operator==(const CommandArgsMovePicture&, const CommandArgsMovePicture&) = default;
};

struct CommandArgsMoveAnimation {
  int64_t ID = 0;
  data::ValueType IDValueType = ValueTypeConstant;
  int64_t X = 0;
  int64_t Y = 0;
  data::ValueType PosValueType = ValueTypeConstant;
  int64_t Time = 0;
  bool Wait = false;
  easymsgpack::Text TweenType;

  friend bool operator==(const CommandArgsMoveAnimation&, const CommandArgsMoveAnimation&) = default;
};

struct CommandArgsScalePicture : ScalingArgs<CommandArgsScalePicture> {
  static constexpr std::string_view kRecordName = "CommandArgsScalePicture";
  friend bool operator==(const CommandArgsScalePicture&, const CommandArgsScalePicture&) = default;
};
struct CommandArgsScaleAnimation : ScalingArgs<CommandArgsScaleAnimation> {
  static constexpr std::string_view kRecordName = "CommandArgsScaleAnimation";
  friend bool operator==(const CommandArgsScaleAnimation&, const CommandArgsScaleAnimation&) = default;
};

struct CommandArgsRotatePicture : RotatingArgs<CommandArgsRotatePicture> {
  static constexpr std::string_view kRecordName = "CommandArgsRotatePicture";
  friend bool operator==(const CommandArgsRotatePicture&, const CommandArgsRotatePicture&) = default;
};
struct CommandArgsRotateAnimation : RotatingArgs<CommandArgsRotateAnimation> {
  static constexpr std::string_view kRecordName = "CommandArgsRotateAnimation";
  friend bool operator==(const CommandArgsRotateAnimation&, const CommandArgsRotateAnimation&) = default;
};

struct CommandArgsFadePicture : FadingArgs<CommandArgsFadePicture> {
  static constexpr std::string_view kRecordName = "CommandArgsFadePicture";
  friend bool operator==(const CommandArgsFadePicture&, const CommandArgsFadePicture&) = default;
};
struct CommandArgsFadeAnimation : FadingArgs<CommandArgsFadeAnimation> {
  static constexpr std::string_view kRecordName = "CommandArgsFadeAnimation";
  friend bool operator==(const CommandArgsFadeAnimation&, const CommandArgsFadeAnimation&) = default;
};

struct CommandArgsTintPicture : TintingArgs<CommandArgsTintPicture> {
  static constexpr std::string_view kRecordName = "CommandArgsTintPicture";
  friend bool operator==(const CommandArgsTintPicture&, const CommandArgsTintPicture&) = default;
};
struct CommandArgsTintAnimation : TintingArgs<CommandArgsTintAnimation> {
  static constexpr std::string_view kRecordName = "CommandArgsTintAnimation";
  friend bool operator==(const CommandArgsTintAnimation&, const CommandArgsTintAnimation&) = default;
};

struct CommandArgsChangeAnimationSpeed {
  int64_t ID = 0;
  data::ValueType IDValueType = ValueTypeConstant;
  int64_t Speed = 0;
  data::ValueType SpeedValueType = ValueTypeConstant;
  int64_t Time = 0;
  bool Wait = false;
  easymsgpack::Text TweenType;

  friend bool operator==(const CommandArgsChangeAnimationSpeed&, const CommandArgsChangeAnimationSpeed&) = default;
};

// The new text of a text picture.
struct CommandArgsChangePictureText {
  int64_t ID = 0;
  data::ValueType IDValueType = ValueTypeConstant;
  UUID TextID;  // "text"

  friend bool operator==(const CommandArgsChangePictureText&, const CommandArgsChangePictureText&) = default;
};

}  // namespace data

// Compiled once, in tween_args.cpp.
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsErasePicture);
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsEraseAnimation);
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsMovePicture);
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsMoveAnimation);
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsScalePicture);
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsScaleAnimation);
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsRotatePicture);
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsRotateAnimation);
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsFadePicture);
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsFadeAnimation);
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsTintPicture);
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsTintAnimation);
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsChangeAnimationSpeed);
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsChangePictureText);
