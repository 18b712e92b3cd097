#include "internal/data/picture_animation_args.h"

#include <utility>

#include "internal/data/command_family.h"
#include "internal/easymsgpack/decoder.h"
#include "internal/easymsgpack/encoder.h"

namespace data {


namespace {

constexpr FileValueRule kShowPictureImage{"CommandArgsShowPicture", "image", "image", AbsentName::kEmpty, true};
constexpr FileValueRule kChangePictureImage{"CommandArgsChangePictureImage", "image", "image",
                                            AbsentName::kNoValue, true};
constexpr FileValueRule kChangeBackgroundImage{"CommandArgsChangeBackground", "image", "image",
                                               AbsentName::kNoValue, false};
constexpr FileValueRule kChangeForegroundImage{"CommandArgsChangeForeground", "image", "image",
                                               AbsentName::kNoValue, false};
// The invalid-type text of play_animation names the key "image" too.
constexpr FileValueRule kPlayAnimationFile{"CommandArgsPlayAnimation", "animation", "image", AbsentName::kFails,
                                           true};

// change_background and change_foreground read and write alike.
template <class R>
base::Result<> EncodeRoomImage(const R& args, easymsgpack::Writer& writer) {
  easymsgpack::Encoder enc = easymsgpack::NewEncoder(writer);
  enc.BeginMap();
  enc.EncodeString("imageValueType");
  enc.EncodeInterface(&args.ImageValueType);
  enc.EncodeString("image");
  EncodeFileValue(enc, args.Image);
  enc.EndMap();
  return enc.Flush();
}

template <class R>
base::Result<> DecodeRoomImage(R& args, easymsgpack::Reader& reader, const FileValueRule& rule) {
  args = R{};
  easymsgpack::Decoder dec = easymsgpack::NewDecoder(reader);
  easymsgpack::Value image;
  const int n = dec.DecodeMapLen();
  for (int i = 0; i < n; ++i) {
    const std::string_view key = dec.DecodeStringView();
    if (key == "image") {
      dec.DecodeAny(&image);
    } else if (key == "imageValueType") {
      dec.DecodeInterface(&args.ImageValueType);
    } else if (dec.Error()) {
      break;
    } else {
      return base::Fail("data: %s.DecodeMsgpack: invalid argument: %q", rule.record, key);
    }
  }
  return FinishFileValue(dec, rule, args.ImageValueType, image, args.Image);
}

}  // namespace

bool ShowPictureCommonArgs::DecodeCommonKey(easymsgpack::Decoder& dec, std::string_view key) {
  if (key == "x") {
    X = dec.DecodeInt();
  } else if (key == "y") {
    Y = dec.DecodeInt();
  } else if (key == "z") {
    Z = dec.DecodeInt();
  } else if (key == "id") {
    ID = dec.DecodeInt();
  } else if (key == "angle") {
    Angle = dec.DecodeInt();
  } else if (key == "scaleX") {
    ScaleX = dec.DecodeInt();
  } else if (key == "scaleY") {
    ScaleY = dec.DecodeInt();
  } else if (key == "opacity") {
    Opacity = dec.DecodeInt();
  } else if (key == "originX") {
    OriginX = dec.DecodeFloat64();
  } else if (key == "originY") {
    OriginY = dec.DecodeFloat64();
  } else if (key == "anchorX") {
    AnchorX = dec.DecodeFloat64();
  } else if (key == "anchorY") {
    AnchorY = dec.DecodeFloat64();
  } else if (key == "blendType") {
    BlendType = dec.DecodeString();
  } else if (key == "touchable") {
    Touchable = dec.DecodeBool();
  } else if (key == "zValueType") {
    dec.DecodeInterface(&ZValueType);
  } else if (key == "idValueType") {
    dec.DecodeInterface(&IDValueType);
  } else if (key == "posValueType") {
    dec.DecodeInterface(&PosValueType);
  } else if (key == "coordinateType") {
    CoordinateType = dec.DecodeString();
  } else {
    return false;
  }
  return true;
}

void ShowPictureCommonArgs::EncodeCommon(easymsgpack::Encoder& enc) const {
  enc.EncodeString("idValueType");
  enc.EncodeInterface(&IDValueType);
  enc.EncodeString("id");
  enc.EncodeInt(ID);
  enc.EncodeString("originX");
  enc.EncodeFloat64(OriginX);
  enc.EncodeString("originY");
  enc.EncodeFloat64(OriginY);
  enc.EncodeString("posValueType");
  enc.EncodeInterface(&PosValueType);
  enc.EncodeString("x");
  enc.EncodeInt(X);
  enc.EncodeString("y");
  enc.EncodeInt(Y);
  enc.EncodeString("zValueType");
  enc.EncodeInterface(&ZValueType);
  enc.EncodeString("z");
  enc.EncodeInt(Z);
  enc.EncodeString("scaleX");
  enc.EncodeInt(ScaleX);
  enc.EncodeString("scaleY");
  enc.EncodeInt(ScaleY);
  enc.EncodeString("angle");
  enc.EncodeInt(Angle);
  enc.EncodeString("opacity");
  enc.EncodeInt(Opacity);
  enc.EncodeString("coordinateType");
  enc.EncodeString(CoordinateType);
  enc.EncodeString("anchorX");
  enc.EncodeFloat64(AnchorX);
  enc.EncodeString("anchorY");
  enc.EncodeFloat64(AnchorY);
  enc.EncodeString("blendType");
  enc.EncodeString(BlendType);
  enc.EncodeString("touchable");
  enc.EncodeBool(Touchable);
}

base::Result<> CommandArgsShowPicture::EncodeMsgpack(easymsgpack::Writer& writer) const {
  easymsgpack::Encoder enc = easymsgpack::NewEncoder(writer);
  enc.BeginMap();
  EncodeCommon(enc);
  enc.EncodeString("imageValueType");
  enc.EncodeInterface(&ImageValueType);
  enc.EncodeString("image");
  EncodeFileValue(enc, Image);
  enc.EncodeString("shader");
  enc.EncodeAny(Shader);
  enc.EncodeString("animationSpeed");
  enc.EncodeInt(AnimationSpeed);
  enc.EncodeString("priority");
  enc.EncodeString(Priority);
  enc.EncodeString("widthValueType");
  enc.EncodeInterface(&WidthValueType);
  enc.EncodeString("width");
  enc.EncodeInt(Width);
  enc.EncodeString("heightValueType");
  enc.EncodeInterface(&HeightValueType);
  enc.EncodeString("height");
  enc.EncodeInt(Height);
  enc.EncodeString("renderMode");
  enc.EncodeString(RenderMode);
  enc.EndMap();
  return enc.Flush();
}

base::Result<> CommandArgsShowPicture::DecodeMsgpack(easymsgpack::Reader& reader) {
  *this = CommandArgsShowPicture{};
  RenderMode = "regular";
  easymsgpack::Decoder dec = easymsgpack::NewDecoder(reader);
  easymsgpack::Value image;
  const int n = dec.DecodeMapLen();
  for (int i = 0; i < n; ++i) {
    const std::string_view key = dec.DecodeStringView();
    if (DecodeCommonKey(dec, key)) continue;
    if (key == "image") {
      dec.DecodeAny(&image);
    } else if (key == "width") {
      Width = dec.DecodeInt();
    } else if (key == "height") {
      Height = dec.DecodeInt();
    } else if (key == "shader") {
      dec.DecodeAny(&Shader);
    } else if (key == "priority") {
      Priority = dec.DecodeString();
    } else if (key == "renderMode") {
      RenderMode = dec.DecodeString();
    } else if (key == "animationSpeed") {
      AnimationSpeed = static_cast<Speed>(dec.DecodeInt());
    } else if (key == "imageValueType") {
      dec.DecodeInterface(&ImageValueType);
    } else if (key == "widthValueType") {
      dec.DecodeInterface(&WidthValueType);
    } else if (key == "heightValueType") {
      dec.DecodeInterface(&HeightValueType);
    } else if (key == "text" || key == "sourceType") {
      // Keys of older editors, without meaning here.
      dec.Skip();
    } else if (dec.Error()) {
      break;
    } else {
      return base::Fail("data: CommandArgsShowPicture.DecodeMsgpack: invalid argument: %q", key);
    }
  }
  return FinishFileValue(dec, kShowPictureImage, ImageValueType, image, Image);
}

base::Result<> CommandArgsShowPicture::Normalize() {
  if (Priority.empty()) Priority = "overlay";
  return {};
}

base::Result<> CommandArgsShowTextPicture::EncodeMsgpack(easymsgpack::Writer& writer) const {
  easymsgpack::Encoder enc = easymsgpack::NewEncoder(writer);
  enc.BeginMap();
  EncodeCommon(enc);
  enc.EncodeString("text");
  enc.EncodeString(TextID.String());
  enc.EncodeString("speakerEventId");
  enc.EncodeInt(SpeakerEventID);
  enc.EncodeString("speakerEventIdValueType");
  enc.EncodeInterface(&SpeakerEventIDValueType);
  enc.EncodeString("speakerPictureId");
  enc.EncodeInt(SpeakerPictureID);
  enc.EncodeString("speakerPictureIdValueType");
  enc.EncodeInterface(&SpeakerPictureIDValueType);
  enc.EncodeString("messageStyleId");
  enc.EncodeInt(MessageStyleID);
  enc.EncodeString("messageStyleIdValueType");
  enc.EncodeInterface(&MessageStyleIDValueType);
  enc.EncodeString("usesMessageStyle");
  enc.EncodeBool(UsesMessageStyle);
  enc.EncodeString("controlledByInput");
  enc.EncodeBool(ControlledByInput);
  enc.EncodeString("waitForCompletion");
  enc.EncodeBool(WaitForCompletion);
  enc.EndMap();
  return enc.Flush();
}

base::Result<> CommandArgsShowTextPicture::DecodeMsgpack(easymsgpack::Reader& reader) {
  *this = CommandArgsShowTextPicture{};
  easymsgpack::Decoder dec = easymsgpack::NewDecoder(reader);
  const int n = dec.DecodeMapLen();
  for (int i = 0; i < n; ++i) {
    const std::string_view key = dec.DecodeStringView();
    if (DecodeCommonKey(dec, key)) continue;
    if (key == "text") {
      const std::string_view text = dec.DecodeStringView();
      if (dec.Error()) break;
      base::Result<UUID> id = UUIDFromString(text);
      if (!id) return base::Fail("data: CommandArgsShowTextPicture.DecodeMsgpack invalid UUID: %w", id.error());
      TextID = *id;
    } else if (key == "messageStyleId") {
      MessageStyleID = dec.DecodeInt();
    } else if (key == "speakerEventId") {
      SpeakerEventID = dec.DecodeInt();
    } else if (key == "speakerPictureId") {
      SpeakerPictureID = dec.DecodeInt();
    } else if (key == "usesMessageStyle") {
      UsesMessageStyle = dec.DecodeBool();
    } else if (key == "controlledByInput") {
      ControlledByInput = dec.DecodeBool();
    } else if (key == "waitForCompletion") {
      WaitForCompletion = dec.DecodeBool();
    } else if (key == "messageStyleIdValueType") {
      dec.DecodeInterface(&MessageStyleIDValueType);
    } else if (key == "speakerEventIdValueType") {
      dec.DecodeInterface(&SpeakerEventIDValueType);
    } else if (key == "speakerPictureIdValueType") {
      dec.DecodeInterface(&SpeakerPictureIDValueType);
    } else if (dec.Error()) {
      break;
    } else {
      return base::Fail("data: CommandArgsShowTextPicture.DecodeMsgpack: invalid argument: %q", key);
    }
  }
  if (dec.Error()) return base::Fail("data: CommandArgsShowTextPicture.DecodeMsgpack failed: %w", *dec.Error());
  return {};
}

base::Result<> CommandArgsChangePictureImage::EncodeMsgpack(easymsgpack::Writer& writer) const {
  easymsgpack::Encoder enc = easymsgpack::NewEncoder(writer);
  enc.BeginMap();
  enc.EncodeString("id");
  enc.EncodeInt(ID);
  enc.EncodeString("idValueType");
  enc.EncodeInterface(&IDValueType);
  enc.EncodeString("imageValueType");
  enc.EncodeInterface(&ImageValueType);
  enc.EncodeString("image");
  EncodeFileValue(enc, Image);
  enc.EndMap();
  return enc.Flush();
}

base::Result<> CommandArgsChangePictureImage::DecodeMsgpack(easymsgpack::Reader& reader) {
  *this = CommandArgsChangePictureImage{};
  easymsgpack::Decoder dec = easymsgpack::NewDecoder(reader);
  easymsgpack::Value image;
  const int n = dec.DecodeMapLen();
  for (int i = 0; i < n; ++i) {
    const std::string_view key = dec.DecodeStringView();
    if (key == "id") {
      ID = dec.DecodeInt();
    } else if (key == "image") {
      dec.DecodeAny(&image);
    } else if (key == "idValueType") {
      dec.DecodeInterface(&IDValueType);
    } else if (key == "imageValueType") {
      dec.DecodeInterface(&ImageValueType);
    } else if (dec.Error()) {
      break;
    } else {
      return base::Fail("data: CommandArgsChangePictureImage.DecodeMsgpack: invalid argument: %q", key);
    }
  }
  return FinishFileValue(dec, kChangePictureImage, ImageValueType, image, Image);
}

base::Result<> CommandArgsChangeBackground::EncodeMsgpack(easymsgpack::Writer& writer) const {
  return EncodeRoomImage(*this, writer);
}
base::Result<> CommandArgsChangeBackground::DecodeMsgpack(easymsgpack::Reader& reader) {
  return DecodeRoomImage(*this, reader, kChangeBackgroundImage);
}
base::Result<> CommandArgsChangeForeground::EncodeMsgpack(easymsgpack::Writer& writer) const {
  return EncodeRoomImage(*this, writer);
}
base::Result<> CommandArgsChangeForeground::DecodeMsgpack(easymsgpack::Reader& reader) {
  return DecodeRoomImage(*this, reader, kChangeForegroundImage);
}

base::Result<> CommandArgsPlayAnimation::EncodeMsgpack(easymsgpack::Writer& writer) const {
  easymsgpack::Encoder enc = easymsgpack::NewEncoder(writer);
  enc.BeginMap();
  enc.EncodeString("idValueType");
  enc.EncodeInterface(&IDValueType);
  enc.EncodeString("id");
  enc.EncodeInt(ID);
  enc.EncodeString("animationValueType");
  enc.EncodeInterface(&AnimationValueType);
  enc.EncodeString("animation");
  EncodeFileValue(enc, Animation);
  enc.EncodeString("origin");
  enc.EncodeAny(Origin);
  enc.EncodeString("target");
  enc.EncodeAny(Target);
  enc.EncodeString("priority");
  enc.EncodeString(Priority);
  enc.EncodeString("playType");
  enc.EncodeString(PlayType);
  enc.EncodeString("wait");
  enc.EncodeBool(Wait);
  enc.EncodeString("speed");
  enc.EncodeInt(Speed);
  enc.EncodeString("speedValueType");
  enc.EncodeInterface(&SpeedValueType);
  enc.EndMap();
  return enc.Flush();
}

base::Result<> CommandArgsPlayAnimation::DecodeMsgpack(easymsgpack::Reader& reader) {
  *this = CommandArgsPlayAnimation{};
  easymsgpack::Decoder dec = easymsgpack::NewDecoder(reader);
  easymsgpack::Value animation;
  const int n = dec.DecodeMapLen();
  for (int i = 0; i < n; ++i) {
    const std::string_view key = dec.DecodeStringView();
    if (key == "id") {
      ID = dec.DecodeInt();
    } else if (key == "wait") {
      Wait = dec.DecodeBool();
    } else if (key == "speed") {
      Speed = dec.DecodeInt();
    } else if (key == "origin") {
      dec.DecodeAny(&Origin);
    } else if (key == "target") {
      dec.DecodeAny(&Target);
    } else if (key == "playType") {
      PlayType = dec.DecodeString();
    } else if (key == "priority") {
      Priority = dec.DecodeString();
    } else if (key == "animation") {
      dec.DecodeAny(&animation);
    } else if (key == "idValueType") {
      dec.DecodeInterface(&IDValueType);
    } else if (key == "speedValueType") {
      dec.DecodeInterface(&SpeedValueType);
    } else if (key == "animationValueType") {
      dec.DecodeInterface(&AnimationValueType);
    } else if (dec.Error()) {
      break;
    } else {
      return base::Fail("data: CommandArgsPlayAnimation.DecodeMsgpack: invalid argument: %q", key);
    }
  }
  return FinishFileValue(dec, kPlayAnimationFile, AnimationValueType, animation, Animation);
}

}  // namespace data

DATA_DEFINE_COMMAND_FAMILY(PictureAnimation);

EASYMSGPACK_DEFINE_RECORD(data::AnimationPosition);
