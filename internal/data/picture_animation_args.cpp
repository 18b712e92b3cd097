/*
 * Turns the argument records of the picture, room image and animation commands into MessagePack
 * maps and back. Writing puts out the keys in a fixed order and passes back the result of the
 * final flush. Reading goes through a staging record derived from the real one: its field table
 * takes the keys, and a further step types the raw file value or parses the text id. Key names
 * stand twice, in an encoder and in a field table, and must change together, because the command
 * readers reject a key that their table lacks.
 */
#include "internal/data/picture_animation_args.h"

#include <string>
#include <string_view>
#include <utility>

#include "internal/data/args_reading.h"
#include "internal/data/command_family.h"
#include "internal/easymsgpack/codec.h"
#include "internal/easymsgpack/encoder.h"

namespace data {


namespace {

// In order: the record's name for error texts, the key, the key as the invalid-type text names it,
// what an absent constant name becomes, and whether the id of a string argument is accepted. A
// constant show_picture without "image" thus ends up with an empty name.
constexpr FileValueRule kShowPictureImage{"CommandArgsShowPicture", "image", "image", AbsentName::kEmpty, true};
// Unlike show_picture, an absent name becomes no value here, so it stays distinct from a name that
// is present but empty.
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
  // Works for any record with ImageValueType and Image members. The two must agree before writing:
  // the value is written without reference to ImageValueType, while the reader types it by that
  // key.
  easymsgpack::Encoder enc = easymsgpack::NewEncoder(writer);
  enc.BeginMap();
  enc.EncodeString("imageValueType");
  enc.EncodeInterface(&args.ImageValueType);
  enc.EncodeString("image");
  EncodeFileValue(enc, args.Image);
  enc.EndMap();
  return enc.Flush();
}

using easymsgpack::Computed;
using easymsgpack::Field;
using easymsgpack::Ignored;
using easymsgpack::kOwnCodec;

// The staging records: the file value is held as read and typed after the
// last key; the text id is parsed as it is read.

// change_background and change_foreground read alike.
template <class Args, const FileValueRule& kRule>
struct RoomImageReading : Args {
  // The value as the file holds it, kept apart from the typed Image of the base record until the
  // type is known.
  easymsgpack::Value image;

  // The base class depends on a template parameter, so its members are found only through this->.
  base::Result<> TypeImage() { return SetFileValue(kRule, this->ImageValueType, image, this->Image); }
  static constexpr auto MsgpackFields() {
    // The record name comes from the same rule that types the image, so both kinds of failure name
    // the same command. Image is listed as Computed because no key fills it directly; TypeImage
    // does.
    return ArgsReading<RoomImageReading>(kRule.record, Field("image", &RoomImageReading::image),
                                         Field("imageValueType", &Args::ImageValueType, kOwnCodec),
                                         Computed(&Args::Image))
        .template AfterRead<&RoomImageReading::TypeImage>();
  }
};

// The table of a show_picture or show_text_picture staging record R: the
// shared keys, then `more`.
template <class R, class... More>
constexpr auto ShowPictureFields(std::string_view name, More... more) {
  using C = ShowPictureCommonArgs;
  // The eighteen shared keys, the same set that EncodeCommon writes. A key added there but not
  // here would make both show commands fail on reading their own output. The member pointers are
  // taken from the common base, so one list serves both staging records.
  return ArgsReading<R>(name, Field("x", &C::X), Field("y", &C::Y), Field("z", &C::Z), Field("id", &C::ID),
                        Field("angle", &C::Angle), Field("scaleX", &C::ScaleX), Field("scaleY", &C::ScaleY),
                        Field("opacity", &C::Opacity), Field("originX", &C::OriginX), Field("originY", &C::OriginY),
                        Field("anchorX", &C::AnchorX), Field("anchorY", &C::AnchorY),
                        Field("blendType", &C::BlendType), Field("touchable", &C::Touchable),
                        Field("zValueType", &C::ZValueType, kOwnCodec),
                        Field("idValueType", &C::IDValueType, kOwnCodec),
                        Field("posValueType", &C::PosValueType, kOwnCodec),
                        Field("coordinateType", &C::CoordinateType), more...);
}

struct ShowPictureReading : CommandArgsShowPicture {
  // Lowercase image is the raw value from the file; the inherited Image is the typed result.
  easymsgpack::Value image;

  // Must run after the last key. If "image" came before "imageValueType" and were typed at once,
  // ImageValueType would still hold its starting value, constant, and a table image would be
  // judged as a plain name.
  base::Result<> TypeImage() { return SetFileValue(kShowPictureImage, ImageValueType, image, Image); }
  static constexpr auto MsgpackFields() {
    using R = CommandArgsShowPicture;
    // Twelve keys follow the shared ones, but only ten of them are written back: "text" and
    // "sourceType" are accepted on reading and lost on the next write.
    return ShowPictureFields<ShowPictureReading>(
               "CommandArgsShowPicture", Field("image", &ShowPictureReading::image), Field("width", &R::Width),
               Field("height", &R::Height), Field("shader", &R::Shader), Field("priority", &R::Priority),
               Field("renderMode", &R::RenderMode), Field("animationSpeed", &R::AnimationSpeed),
               Field("imageValueType", &R::ImageValueType, kOwnCodec),
               Field("widthValueType", &R::WidthValueType, kOwnCodec),
               Field("heightValueType", &R::HeightValueType, kOwnCodec),
               // Keys of older editors, without meaning here.
               Ignored("text"), Ignored("sourceType"), Computed(&R::Image))
        .AfterRead<&ShowPictureReading::TypeImage>();
  }
};

struct ShowTextPictureReading : CommandArgsShowTextPicture {
  std::string text;

  // TextID is assigned only after the parse has succeeded, so a bad text leaves it as it was.
  base::Result<> ParseText() {
    base::Result<UUID> id = UUIDFromString(text);
    if (!id) return base::Fail("data: CommandArgsShowTextPicture.DecodeMsgpack invalid UUID: %w", id.error());
    TextID = *id;
    return {};
  }
  static constexpr auto MsgpackFields() {
    using R = CommandArgsShowTextPicture;
    // The parsing step hangs on the "text" field, not on the whole record as the image steps do:
    // the id depends on no other key, so it need not wait for the last one.
    return ShowPictureFields<ShowTextPictureReading>(
        "CommandArgsShowTextPicture",
        Field("text", &ShowTextPictureReading::text).AfterRead<&ShowTextPictureReading::ParseText>(),
        Field("messageStyleId", &R::MessageStyleID), Field("speakerEventId", &R::SpeakerEventID),
        Field("speakerPictureId", &R::SpeakerPictureID), Field("usesMessageStyle", &R::UsesMessageStyle),
        Field("controlledByInput", &R::ControlledByInput), Field("waitForCompletion", &R::WaitForCompletion),
        Field("messageStyleIdValueType", &R::MessageStyleIDValueType, kOwnCodec),
        Field("speakerEventIdValueType", &R::SpeakerEventIDValueType, kOwnCodec),
        Field("speakerPictureIdValueType", &R::SpeakerPictureIDValueType, kOwnCodec), Computed(&R::TextID));
  }
};

struct ChangePictureImageReading : CommandArgsChangePictureImage {
  easymsgpack::Value image;

  // Uses the inherited ImageValueType, which describes the image only; IDValueType plays no part
  // in typing it.
  base::Result<> TypeImage() { return SetFileValue(kChangePictureImage, ImageValueType, image, Image); }
  static constexpr auto MsgpackFields() {
    using R = CommandArgsChangePictureImage;
    return ArgsReading<ChangePictureImageReading>(
               "CommandArgsChangePictureImage", Field("id", &R::ID),
               Field("image", &ChangePictureImageReading::image), Field("idValueType", &R::IDValueType, kOwnCodec),
               Field("imageValueType", &R::ImageValueType, kOwnCodec), Computed(&R::Image))
        .AfterRead<&ChangePictureImageReading::TypeImage>();
  }
};

struct PlayAnimationReading : CommandArgsPlayAnimation {
  easymsgpack::Value animation;

  // The rule behind this step makes a constant animation without a name a failure, where the image
  // commands accept one.
  base::Result<> TypeAnimation() {
    return SetFileValue(kPlayAnimationFile, AnimationValueType, animation, Animation);
  }
  static constexpr auto MsgpackFields() {
    using R = CommandArgsPlayAnimation;
    return ArgsReading<PlayAnimationReading>(
               "CommandArgsPlayAnimation", Field("id", &R::ID), Field("wait", &R::Wait), Field("speed", &R::Speed),
               Field("origin", &R::Origin), Field("target", &R::Target), Field("playType", &R::PlayType),
               Field("priority", &R::Priority), Field("animation", &PlayAnimationReading::animation),
               Field("idValueType", &R::IDValueType, kOwnCodec),
               Field("speedValueType", &R::SpeedValueType, kOwnCodec),
               Field("animationValueType", &R::AnimationValueType, kOwnCodec), Computed(&R::Animation))
        .AfterRead<&PlayAnimationReading::TypeAnimation>();
  }
};

}  // namespace

// Writes keys only and neither begins nor ends the map, so the caller can add its own keys to the
// same one. The order here fixes the order in the written bytes, though the readers take the keys
// in any order.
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
  // Must stay between BeginMap and EndMap: the shared keys and the ten below form one flat map of
  // twenty-eight entries, not a nested one.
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
  // The flush result is the only outcome the caller gets from the whole write.
  return enc.Flush();
}

base::Result<> CommandArgsShowPicture::DecodeMsgpack(easymsgpack::Reader& reader) {
  ShowPictureReading staging;
  // Set before reading, so that a map without "renderMode" keeps "regular"; a key that is present
  // replaces it. A default set after reading could not tell an absent key from an empty text.
  staging.RenderMode = "regular";
  return easymsgpack::ReadStaged(reader, *this, std::move(staging));
}

// Tests for emptiness, so an absent "priority" and an empty one both become "overlay", while "top"
// stays "top". Any other text passes unchecked, and the method itself cannot fail.
base::Result<> CommandArgsShowPicture::Normalize() {
  if (Priority.empty()) Priority = "overlay";
  return {};
}

base::Result<> CommandArgsShowTextPicture::EncodeMsgpack(easymsgpack::Writer& writer) const {
  easymsgpack::Encoder enc = easymsgpack::NewEncoder(writer);
  enc.BeginMap();
  EncodeCommon(enc);
  enc.EncodeString("text");
  // Written as text because the reader takes this key as a string and passes it to UUIDFromString.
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
  return easymsgpack::ReadStaged<ShowTextPictureReading>(reader, *this);
}

base::Result<> CommandArgsChangePictureImage::EncodeMsgpack(easymsgpack::Writer& writer) const {
  easymsgpack::Encoder enc = easymsgpack::NewEncoder(writer);
  enc.BeginMap();
  // Here the id comes before its value type, the reverse of the order in EncodeCommon. Swapping
  // them would change the written bytes but not what is read.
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
  return easymsgpack::ReadStaged<ChangePictureImageReading>(reader, *this);
}

base::Result<> CommandArgsChangeBackground::EncodeMsgpack(easymsgpack::Writer& writer) const {
  return EncodeRoomImage(*this, writer);
}
base::Result<> CommandArgsChangeBackground::DecodeMsgpack(easymsgpack::Reader& reader) {
  // The rule is part of the staging type, so background and foreground share the reading code and
  // still report failures under their own names.
  return easymsgpack::ReadStaged<RoomImageReading<CommandArgsChangeBackground, kChangeBackgroundImage>>(reader, *this);
}
base::Result<> CommandArgsChangeForeground::EncodeMsgpack(easymsgpack::Writer& writer) const {
  return EncodeRoomImage(*this, writer);
}
base::Result<> CommandArgsChangeForeground::DecodeMsgpack(easymsgpack::Reader& reader) {
  return easymsgpack::ReadStaged<RoomImageReading<CommandArgsChangeForeground, kChangeForegroundImage>>(reader, *this);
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
  // Origin and Target are whole records, each written as a nested value under its key by the
  // AnimationPosition table at the end.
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
  return easymsgpack::ReadStaged<PlayAnimationReading>(reader, *this);
}

}  // namespace data

DATA_DEFINE_COMMAND_FAMILY(PictureAnimation);

namespace data {

// Found through its tag argument, whose template argument lies in namespace data, so the function
// has to stay in that namespace.
constexpr auto MsgpackFields(easymsgpack::RecordTag<AnimationPosition>) {
  using easymsgpack::Field;
  // One table serves both directions, so unlike the command records there is no separate encoder
  // to keep in step. No member needs typing after the last key, hence no staging record.
  return easymsgpack::Record<AnimationPosition>(
      "AnimationPosition", Field("type", &AnimationPosition::Type),
      Field("posValueType", &AnimationPosition::PosValueType), Field("x", &AnimationPosition::X),
      Field("y", &AnimationPosition::Y), Field("idValueType", &AnimationPosition::IDValueType),
      Field("id", &AnimationPosition::ID), Field("name", &AnimationPosition::Name),
      Field("attach", &AnimationPosition::Attach), Field("anchorX", &AnimationPosition::AnchorX),
      Field("anchorY", &AnimationPosition::AnchorY));
}

}  // namespace data

// The single definition that the header's extern declaration relies on; it follows the field table
// it is built from.
EASYMSGPACK_DEFINE_RECORD(data::AnimationPosition);
