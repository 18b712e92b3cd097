// Argument records of the commands that show a picture or a text picture,
// change a picture's image or the room's background or foreground, and play
// a keyframe animation: show_picture, show_text_picture,
// change_picture_image, change_background, change_foreground,
// play_animation.
//
// All have their own codec: the file value ("image", "animation") is held as
// read and typed by its FileValueType after the last key (file_value.h), so
// the keys may come in any order. Unlike generic records the readers fail on
// a key they do not know: "data: <record>.DecodeMsgpack: invalid argument:
// <key>"; a failure of the MessagePack reader comes back as "data:
// <record>.DecodeMsgpack failed: <failure>".
#pragma once

#include <string>
#include <string_view>

#include "internal/data/file_value.h"
#include "internal/data/motion.h"
#include "internal/data/shader.h"
#include "internal/data/uuid.h"
#include "internal/data/value_types.h"
#include "internal/easymsgpack/record_codec.h"
#include "internal/easymsgpack/text.h"

namespace data {

// The part that show_picture and show_text_picture share: where and how the
// picture stands.
struct ShowPictureCommonArgs {
  data::ValueType IDValueType = ValueTypeConstant;
  int64_t ID = 0;  // the picture's number
  // The point of the image placed at the position: -1 its left (top) edge,
  // 0 its centre, 1 its right (bottom) edge.
  double OriginX = 0;
  double OriginY = 0;
  data::ValueType PosValueType = ValueTypeConstant;
  int64_t X = 0;
  int64_t Y = 0;
  data::ValueType ZValueType = ValueTypeConstant;
  int64_t Z = 0;  // drawing order among pictures, lower first (text pictures take 0)
  int64_t ScaleX = 0;  // percent
  int64_t ScaleY = 0;
  int64_t Angle = 0;    // degrees
  int64_t Opacity = 0;  // 0 to 255
  easymsgpack::Text CoordinateType;  // "screen"; any other text places the picture on the map
  // The point of the screen the position is measured from, as fractions of
  // its width and height.
  double AnchorX = 0;
  double AnchorY = 0;
  easymsgpack::Text BlendType;  // ShowPictureBlendType: "add" draws additively; else normally
  bool Touchable = false;

  // The shared keys, inside the map that the caller has begun.
  void EncodeCommon(easymsgpack::Encoder& enc) const;

  friend bool operator==(const ShowPictureCommonArgs&, const ShowPictureCommonArgs&) = default;
};

struct CommandArgsShowPicture : ShowPictureCommonArgs {
  FileValueType ImageValueType = FileValueTypeConstant;
  // A name (constant; absent reads as ""), a TableValueArgs (table) or the
  // id of a string argument (arg_variable).
  FileValue Image;
  data::Shader Shader;
  Speed AnimationSpeed = Speed0;  // frame speed of an image with several frames
  // PicturePriorityType: "bottom", "top", "overlay" or "text"; empty turns
  // into "overlay" once read (Normalize).
  easymsgpack::Text Priority;
  easymsgpack::Text RenderMode;  // PictureRenderMode: "regular" (when absent) or "nine_patch_scale"
  data::ValueType WidthValueType = ValueTypeConstant;
  int64_t Width = 0;  // the drawn size for "nine_patch_scale"
  data::ValueType HeightValueType = ValueTypeConstant;
  int64_t Height = 0;

  // The shared keys, then "imageValueType", "image", "shader",
  // "animationSpeed", "priority", "widthValueType", "width",
  // "heightValueType", "height", "renderMode".
  base::Result<> EncodeMsgpack(easymsgpack::Writer& writer) const;
  // Also takes "text" and "sourceType" and skips their values.
  base::Result<> DecodeMsgpack(easymsgpack::Reader& reader);
  // An empty Priority becomes "overlay".
  base::Result<> Normalize();

  friend bool operator==(const CommandArgsShowPicture&, const CommandArgsShowPicture&) = default;
};

struct CommandArgsShowTextPicture : ShowPictureCommonArgs {
  UUID TextID;  // "text"
  int64_t SpeakerEventID = 0;
  data::ValueType SpeakerEventIDValueType = ValueTypeConstant;
  int64_t SpeakerPictureID = 0;
  data::ValueType SpeakerPictureIDValueType = ValueTypeConstant;
  int64_t MessageStyleID = 0;
  data::ValueType MessageStyleIDValueType = ValueTypeConstant;
  bool UsesMessageStyle = false;   // types the text out with the style's delay and sound
  bool ControlledByInput = false;  // the typing answers the player's input
  bool WaitForCompletion = false;  // interpreters wait while the text is typed

  // The shared keys, then "text" (the 36-character form),
  // "speakerEventId", "speakerEventIdValueType", "speakerPictureId",
  // "speakerPictureIdValueType", "messageStyleId",
  // "messageStyleIdValueType", "usesMessageStyle", "controlledByInput",
  // "waitForCompletion".
  base::Result<> EncodeMsgpack(easymsgpack::Writer& writer) const;
  // "text" is parsed as the text form when read; a bad one fails with
  // "data: CommandArgsShowTextPicture.DecodeMsgpack invalid UUID: <error>".
  base::Result<> DecodeMsgpack(easymsgpack::Reader& reader);

  friend bool operator==(const CommandArgsShowTextPicture&, const CommandArgsShowTextPicture&) = default;
};

struct CommandArgsChangePictureImage {
  int64_t ID = 0;  // the picture
  data::ValueType IDValueType = ValueTypeConstant;
  FileValue Image;  // as for show_picture; an absent constant is no value
  FileValueType ImageValueType = FileValueTypeConstant;

  // "id", "idValueType", "imageValueType", "image".
  base::Result<> EncodeMsgpack(easymsgpack::Writer& writer) const;
  base::Result<> DecodeMsgpack(easymsgpack::Reader& reader);

  friend bool operator==(const CommandArgsChangePictureImage&, const CommandArgsChangePictureImage&) = default;
};

// The image drawn behind (background) or in front of (foreground) the
// current room. Only constant and table names are taken.
struct CommandArgsChangeBackground {
  FileValue Image;  // a name (absent: no value) or a TableValueArgs
  FileValueType ImageValueType = FileValueTypeConstant;

  // "imageValueType", "image".
  base::Result<> EncodeMsgpack(easymsgpack::Writer& writer) const;
  base::Result<> DecodeMsgpack(easymsgpack::Reader& reader);

  friend bool operator==(const CommandArgsChangeBackground&, const CommandArgsChangeBackground&) = default;
};

struct CommandArgsChangeForeground {
  FileValue Image;
  FileValueType ImageValueType = FileValueTypeConstant;

  base::Result<> EncodeMsgpack(easymsgpack::Writer& writer) const;
  base::Result<> DecodeMsgpack(easymsgpack::Reader& reader);

  friend bool operator==(const CommandArgsChangeForeground&, const CommandArgsChangeForeground&) = default;
};

// Where an animation is placed, or the point its target-relative keys refer
// to.
struct AnimationPosition {
  // AnimationPositionType: "map", "screen", "picture", "character",
  // "animation_node" or "none".
  easymsgpack::Text Type;
  data::ValueType PosValueType = ValueTypeConstant;
  int64_t X = 0;
  int64_t Y = 0;
  data::ValueType IDValueType = ValueTypeConstant;
  int64_t ID = 0;        // the picture, the character's event or the animation
  easymsgpack::Text Name;  // the node of "animation_node"
  bool Attach = false;  // the animation follows the entity
  double AnchorX = 0;
  double AnchorY = 0;

  friend bool operator==(const AnimationPosition&, const AnimationPosition&) = default;
};

struct CommandArgsPlayAnimation {
  data::ValueType IDValueType = ValueTypeConstant;
  int64_t ID = 0;  // the playing animation's number; 0 lets the animation manager pick one
  FileValueType AnimationValueType = FileValueTypeConstant;
  // The animation file's id: a string (constant; required), a
  // TableValueArgs (table) or the id of a string argument (arg_variable).
  FileValue Animation;
  AnimationPosition Origin;
  AnimationPosition Target;
  // PicturePriorityType: "bottom", "top", "overlay" or "origin" (drawn with
  // the origin's character or picture).
  easymsgpack::Text Priority;
  easymsgpack::Text PlayType;  // AnimationPlayType: "loop", "oneshot" or "freeze"
  bool Wait = false;     // wait until the animation ends
  int64_t Speed = 0;         // percent
  data::ValueType SpeedValueType = ValueTypeConstant;

  // "idValueType", "id", "animationValueType", "animation", "origin",
  // "target", "priority", "playType", "wait", "speed", "speedValueType".
  base::Result<> EncodeMsgpack(easymsgpack::Writer& writer) const;
  base::Result<> DecodeMsgpack(easymsgpack::Reader& reader);

  friend bool operator==(const CommandArgsPlayAnimation&, const CommandArgsPlayAnimation&) = default;
};

}  // namespace data

// Compiled once, in picture_animation_args.cpp.
EASYMSGPACK_EXTERN_RECORD(data::AnimationPosition);
