#include "internal/data/sound_share_character_args.h"

#include <string_view>

#include "internal/data/command_family.h"
#include "internal/data/value_text.h"
#include "internal/easymsgpack/decoder.h"
#include "internal/easymsgpack/encoder.h"

namespace data {


namespace {

// The invalid-type texts of the sound records name the key "image" too.
constexpr FileValueRule kPlaySEName{"CommandArgsPlaySE", "name", "image", AbsentName::kNoValue, false};
constexpr FileValueRule kPlayBGMName{"CommandArgsPlayBGM", "name", "image", AbsentName::kNoValue, false};
constexpr FileValueRule kShareImage{"CommandArgsShare", "image", "image", AbsentName::kEmpty, false};
constexpr FileValueRule kShareImageOverlay{"CommandArgsShare", "imageOverlay", "imageOverlay", AbsentName::kEmpty,
                                           false};
constexpr FileValueRule kSetCharacterImage{"CommandArgsSetCharacterImage", "image", "image", AbsentName::kNoValue,
                                           false};

bool IsFlagProperty(std::string_view type) {
  return type == "dir_fix" || type == "through" || type == "walking" || type == "stepping" || type == "visibility";
}

}  // namespace

base::Result<> CommandArgsPlaySE::EncodeMsgpack(easymsgpack::Writer& writer) const {
  easymsgpack::Encoder enc = easymsgpack::NewEncoder(writer);
  enc.BeginMap();
  enc.EncodeString("nameValueType");
  enc.EncodeInterface(&NameValueType);
  enc.EncodeString("name");
  EncodeFileValue(enc, Name);
  enc.EncodeString("volume");
  enc.EncodeInt(Volume);
  enc.EndMap();
  return enc.Flush();
}

base::Result<> CommandArgsPlaySE::DecodeMsgpack(easymsgpack::Reader& reader) {
  *this = CommandArgsPlaySE{};
  easymsgpack::Decoder dec = easymsgpack::NewDecoder(reader);
  easymsgpack::Value name;
  const int n = dec.DecodeMapLen();
  for (int i = 0; i < n; ++i) {
    const std::string_view key = dec.DecodeStringView();
    if (key == "name") {
      dec.DecodeAny(&name);
    } else if (key == "volume") {
      Volume = dec.DecodeInt();
    } else if (key == "nameValueType") {
      dec.DecodeInterface(&NameValueType);
    } else if (dec.Error()) {
      break;
    } else {
      return base::Fail("data: CommandArgsPlaySE.DecodeMsgpack: invalid argument: %q", key);
    }
  }
  return FinishFileValue(dec, kPlaySEName, NameValueType, name, Name);
}

base::Result<> CommandArgsPlayBGM::EncodeMsgpack(easymsgpack::Writer& writer) const {
  easymsgpack::Encoder enc = easymsgpack::NewEncoder(writer);
  enc.BeginMap();
  enc.EncodeString("nameValueType");
  enc.EncodeInterface(&NameValueType);
  enc.EncodeString("volume");
  enc.EncodeInt(Volume);
  enc.EncodeString("fadeTime");
  enc.EncodeInt(FadeTime);
  enc.EncodeString("name");
  EncodeFileValue(enc, Name);
  enc.EncodeString("playType");
  enc.EncodeString(PlayType);
  enc.EndMap();
  return enc.Flush();
}

base::Result<> CommandArgsPlayBGM::DecodeMsgpack(easymsgpack::Reader& reader) {
  *this = CommandArgsPlayBGM{};
  PlayType = "start";
  easymsgpack::Decoder dec = easymsgpack::NewDecoder(reader);
  easymsgpack::Value name;
  const int n = dec.DecodeMapLen();
  for (int i = 0; i < n; ++i) {
    const std::string_view key = dec.DecodeStringView();
    if (key == "name") {
      dec.DecodeAny(&name);
    } else if (key == "volume") {
      Volume = dec.DecodeInt();
    } else if (key == "fadeTime") {
      FadeTime = dec.DecodeInt();
    } else if (key == "playType") {
      PlayType = dec.DecodeString();
    } else if (key == "nameValueType") {
      dec.DecodeInterface(&NameValueType);
    } else if (dec.Error()) {
      break;
    } else {
      return base::Fail("data: CommandArgsPlayBGM.DecodeMsgpack: invalid argument: %q", key);
    }
  }
  return FinishFileValue(dec, kPlayBGMName, NameValueType, name, Name);
}

base::Result<> CommandArgsShare::EncodeMsgpack(easymsgpack::Writer& writer) const {
  easymsgpack::Encoder enc = easymsgpack::NewEncoder(writer);
  enc.BeginMap();
  enc.EncodeString("text");
  enc.EncodeString(TextID.String());
  enc.EncodeString("imageValueType");
  enc.EncodeInterface(&ImageValueType);
  enc.EncodeString("image");
  EncodeFileValue(enc, Image);
  enc.EncodeString("imageOverlayValueType");
  enc.EncodeInterface(&ImageOverlayValueType);
  enc.EncodeString("imageOverlay");
  EncodeFileValue(enc, ImageOverlay);
  enc.EndMap();
  return enc.Flush();
}

base::Result<> CommandArgsShare::DecodeMsgpack(easymsgpack::Reader& reader) {
  *this = CommandArgsShare{};
  easymsgpack::Decoder dec = easymsgpack::NewDecoder(reader);
  easymsgpack::Value image;
  easymsgpack::Value overlay;
  const int n = dec.DecodeMapLen();
  for (int i = 0; i < n; ++i) {
    const std::string_view key = dec.DecodeStringView();
    if (key == "text" || key == "textID") {
      const std::string_view text = dec.DecodeStringView();
      if (dec.Error()) break;
      base::Result<UUID> id = UUIDFromString(text);
      if (!id) return base::Fail("data: CommandArgsShare.DecodeMsgpack invalid UUID: %w", id.error());
      TextID = *id;
    } else if (key == "image") {
      dec.DecodeAny(&image);
    } else if (key == "imageOverlay") {
      dec.DecodeAny(&overlay);
    } else if (key == "imageValueType") {
      dec.DecodeInterface(&ImageValueType);
    } else if (key == "imageOverlayValueType") {
      dec.DecodeInterface(&ImageOverlayValueType);
    } else if (dec.Error()) {
      break;
    } else {
      return base::Fail("data: CommandArgsShare.DecodeMsgpack: invalid argument: %q", key);
    }
  }
  if (base::Result<> typed = FinishFileValue(dec, kShareImage, ImageValueType, image, Image); !typed) return typed;
  return FinishFileValue(dec, kShareImageOverlay, ImageOverlayValueType, overlay, ImageOverlay);
}

base::Result<> CommandArgsSetCharacterProperty::EncodeMsgpack(easymsgpack::Writer& writer) const {
  easymsgpack::Encoder enc = easymsgpack::NewEncoder(writer);
  enc.BeginMap();
  enc.EncodeString("type");
  enc.EncodeString(Type);
  enc.EncodeString("value");
  if (const Speed* speed = std::get_if<Speed>(&Value)) {
    enc.EncodeInt(*speed);
  } else if (const bool* flag = std::get_if<bool>(&Value)) {
    enc.EncodeBool(*flag);
  } else {
    enc.EncodeNil();
  }
  enc.EndMap();
  return enc.Flush();
}

base::Result<> CommandArgsSetCharacterProperty::DecodeMsgpack(easymsgpack::Reader& reader) {
  *this = CommandArgsSetCharacterProperty{};
  easymsgpack::Decoder dec = easymsgpack::NewDecoder(reader);
  easymsgpack::Value value;
  const int n = dec.DecodeMapLen();
  for (int i = 0; i < n; ++i) {
    const std::string_view key = dec.DecodeStringView();
    if (key == "type") {
      Type = dec.DecodeString();
    } else if (key == "value") {
      dec.DecodeAny(&value);
    } else if (dec.Error()) {
      break;
    } else {
      return base::Fail("data: CommandArgsSetCharacterProperty.DecodeMsgpack: invalid argument: %q", key);
    }
  }
  if (dec.Error()) {
    return base::Fail("data: CommandArgsSetCharacterProperty.DecodeMsgpack failed: %w", *dec.Error());
  }
  if (Type == "speed") {
    const auto [speed, ok] = easymsgpack::InterfaceToInt(value);
    if (!ok) {
      return base::Fail("data: CommandArgsSetCharacterProperty.DecodeMsgpack: speed must be an integer; got %v",
                        ValueText(value));
    }
    Value = static_cast<Speed>(speed);
    return {};
  }
  if (IsFlagProperty(Type)) {
    const bool* flag = value.Get<bool>();
    if (flag == nullptr) {
      return base::Fail("data: CommandArgsSetCharacterProperty.DecodeMsgpack: %s must be a bool; got %v", Type,
                        ValueText(value));
    }
    Value = *flag;
    return {};
  }
  return base::Fail("data: CommandArgsSetCharacterProperty.DecodeMsgpack: invalid type: %q", Type);
}

base::Result<> CommandArgsSetCharacterImage::EncodeMsgpack(easymsgpack::Writer& writer) const {
  easymsgpack::Encoder enc = easymsgpack::NewEncoder(writer);
  enc.BeginMap();
  enc.EncodeString("imageType");
  enc.EncodeString(ImageType);
  enc.EncodeString("imageValueType");
  enc.EncodeInterface(&ImageValueType);
  enc.EncodeString("frame");
  enc.EncodeInt(Frame);
  enc.EncodeString("dir");
  enc.EncodeInt(Dir);
  enc.EncodeString("useFrameAndDir");
  enc.EncodeBool(UseFrameAndDir);
  enc.EncodeString("image");
  EncodeFileValue(enc, Image);
  enc.EndMap();
  return enc.Flush();
}

base::Result<> CommandArgsSetCharacterImage::DecodeMsgpack(easymsgpack::Reader& reader) {
  *this = CommandArgsSetCharacterImage{};
  easymsgpack::Decoder dec = easymsgpack::NewDecoder(reader);
  easymsgpack::Value image;
  const int n = dec.DecodeMapLen();
  for (int i = 0; i < n; ++i) {
    const std::string_view key = dec.DecodeStringView();
    if (key == "dir") {
      Dir = static_cast<data::Dir>(dec.DecodeInt());
    } else if (key == "frame") {
      Frame = dec.DecodeInt();
    } else if (key == "image") {
      dec.DecodeAny(&image);
    } else if (key == "imageType") {
      ImageType = dec.DecodeString();
    } else if (key == "imageValueType") {
      dec.DecodeInterface(&ImageValueType);
    } else if (key == "useFrameAndDir") {
      UseFrameAndDir = dec.DecodeBool();
    } else if (dec.Error()) {
      break;
    } else {
      return base::Fail("data: CommandArgsSetCharacterImage.DecodeMsgpack: invalid argument: %q", key);
    }
  }
  return FinishFileValue(dec, kSetCharacterImage, ImageValueType, image, Image);
}

}  // namespace data

DATA_DEFINE_COMMAND_FAMILY(SoundShareCharacter);

EASYMSGPACK_DEFINE_RECORD(data::CommandArgsStopBGM);
