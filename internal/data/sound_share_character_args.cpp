/*
 * Writes and reads the MessagePack maps of command arguments, mostly ones where one key decides
 * the type of another. An encoder writes its keys in a fixed order straight from the record. A
 * decoder goes through a staging struct derived from the record: its field list takes the
 * undecided values in raw form, and a hook on the whole list then types them into the record's own
 * members. A type key may therefore follow the value it governs. The record that stops music has
 * no such value and uses a generic field list.
 */
#include "internal/data/sound_share_character_args.h"

#include <string>
#include <string_view>
#include <utility>

#include "internal/data/args_reading.h"
#include "internal/data/command_family.h"
#include "internal/data/value_text.h"
#include "internal/easymsgpack/codec.h"
#include "internal/easymsgpack/encoder.h"

namespace data {


namespace {

// The invalid-type texts of the sound records name the key "image" too.
constexpr FileValueRule kPlaySEName{"CommandArgsPlaySE", "name", "image", AbsentName::kNoValue, false};
constexpr FileValueRule kPlayBGMName{"CommandArgsPlayBGM", "name", "image", AbsentName::kNoValue, false};
// kEmpty makes an absent share image read as the empty name, which is written back as "". Under
// kNoValue it would be no value and be written as nil.
constexpr FileValueRule kShareImage{"CommandArgsShare", "image", "image", AbsentName::kEmpty, false};
// Carries its own key in both name slots, so a bad overlay is told apart from a bad image, as in
// "imageOverlay must be a string but 3".
constexpr FileValueRule kShareImageOverlay{"CommandArgsShare", "imageOverlay", "imageOverlay", AbsentName::kEmpty,
                                           false};
constexpr FileValueRule kSetCharacterImage{"CommandArgsSetCharacterImage", "image", "image", AbsentName::kNoValue,
                                           false};

// Properties whose value must be a bool. "speed" is not among them because TypeValue deals with it
// before asking here. The encoder goes by the value held, so it does not consult this list.
bool IsFlagProperty(std::string_view type) {
  return type == "dir_fix" || type == "through" || type == "walking" || type == "stepping" || type == "visibility";
}

using easymsgpack::Computed;
using easymsgpack::Field;
using easymsgpack::kOwnCodec;

// The staging records: the file values and the property value are held as
// read and typed after the last key.
struct PlaySEReading : CommandArgsPlaySE {
  // The raw value under "name"; it stays nil when the key is absent, and the kNoValue rule then
  // applies to a constant name.
  easymsgpack::Value name;

  // Needs the final NameValueType, so it must run after the last key. Under the constant type
  // "door" becomes a string name and the integer 5 fails; under the table type a map becomes a
  // TableValueArgs.
  base::Result<> TypeName() { return SetFileValue(kPlaySEName, NameValueType, name, Name); }
  static constexpr auto MsgpackFields() {
    using R = CommandArgsPlaySE;
    // "name" is bound to the raw member of the staging struct. The record's own Name has no key
    // here and is filled by TypeName.
    return ArgsReading<PlaySEReading>("CommandArgsPlaySE", Field("name", &PlaySEReading::name),
                                      Field("volume", &R::Volume),
                                      Field("nameValueType", &R::NameValueType, kOwnCodec), Computed(&R::Name))
        .AfterRead<&PlaySEReading::TypeName>();
  }
};

struct PlayBGMReading : CommandArgsPlayBGM {
  easymsgpack::Value name;

  base::Result<> TypeName() { return SetFileValue(kPlayBGMName, NameValueType, name, Name); }
  static constexpr auto MsgpackFields() {
    using R = CommandArgsPlayBGM;
    // An absent "playType" leaves the member as it was, so its default comes from the staging
    // object that DecodeMsgpack prepares.
    return ArgsReading<PlayBGMReading>(
               "CommandArgsPlayBGM", Field("name", &PlayBGMReading::name), Field("volume", &R::Volume),
               Field("fadeTime", &R::FadeTime), Field("playType", &R::PlayType),
               Field("nameValueType", &R::NameValueType, kOwnCodec), Computed(&R::Name))
        .AfterRead<&PlayBGMReading::TypeName>();
  }
};

struct ShareReading : CommandArgsShare {
  std::string text;  // under "text" or "textID"; parsed as it is read
  easymsgpack::Value image;
  easymsgpack::Value overlay;

  // Hooked to the field, not to the whole list, so it runs only when a text key is present. An
  // empty map leaves TextID nil, while a present "" fails as a UUID of length 0.
  base::Result<> ParseText() {
    base::Result<UUID> id = UUIDFromString(text);
    if (!id) return base::Fail("data: CommandArgsShare.DecodeMsgpack invalid UUID: %w", id.error());
    TextID = *id;
    return {};
  }
  // Types the picture first and returns at its failure, so when both images are bad the error
  // names "image" whatever the key order.
  base::Result<> TypeImages() {
    if (base::Result<> typed = SetFileValue(kShareImage, ImageValueType, image, Image); !typed) return typed;
    return SetFileValue(kShareImageOverlay, ImageOverlayValueType, overlay, ImageOverlay);
  }
  static constexpr auto MsgpackFields() {
    using R = CommandArgsShare;
    // The id depends on no other key and is parsed at once, while the images wait for their type
    // keys. "textID" is accepted for reading only; the encoder writes "text".
    return ArgsReading<ShareReading>(
               "CommandArgsShare",
               Field("text", &ShareReading::text).Alias("textID").AfterRead<&ShareReading::ParseText>(),
               Field("image", &ShareReading::image), Field("imageOverlay", &ShareReading::overlay),
               Field("imageValueType", &R::ImageValueType, kOwnCodec),
               Field("imageOverlayValueType", &R::ImageOverlayValueType, kOwnCodec), Computed(&R::TextID),
               Computed(&R::Image), Computed(&R::ImageOverlay))
        .AfterRead<&ShareReading::TypeImages>();
  }
};

struct SetCharacterPropertyReading : CommandArgsSetCharacterProperty {
  easymsgpack::Value held;  // "value", typed by "type"

  // Type is settled by now, whichever key came first. If "type" was absent it is empty, matches no
  // branch and ends in the invalid type failure.
  base::Result<> TypeValue() {
    if (Type == "speed") {
      // Accepts floats and cuts the fraction, so 7.9 becomes 7 and then Speed7. A bool, a string
      // or nil is refused.
      const auto [speed, ok] = easymsgpack::InterfaceToInt(held);
      if (!ok) {
        return base::Fail("data: CommandArgsSetCharacterProperty.DecodeMsgpack: speed must be an integer; got %v",
                          ValueText(held));
      }
      // The integer is cast without a range check: 1 << 40 is held as that number and written back
      // unchanged.
      Value = static_cast<Speed>(speed);
      return {};
    }
    if (IsFlagProperty(Type)) {
      // Tests the pointer, not the bool, so a held false is a good value. Numbers are not
      // converted: 1 for "through" fails.
      const bool* flag = held.Get<bool>();
      if (flag == nullptr) {
        return base::Fail("data: CommandArgsSetCharacterProperty.DecodeMsgpack: %s must be a bool; got %v", Type,
                          ValueText(held));
      }
      Value = *flag;
      return {};
    }
    return base::Fail("data: CommandArgsSetCharacterProperty.DecodeMsgpack: invalid type: %q", Type);
  }
  static constexpr auto MsgpackFields() {
    using R = CommandArgsSetCharacterProperty;
    return ArgsReading<SetCharacterPropertyReading>("CommandArgsSetCharacterProperty", Field("type", &R::Type),
                                                    Field("value", &SetCharacterPropertyReading::held),
                                                    Computed(&R::Value))
        .AfterRead<&SetCharacterPropertyReading::TypeValue>();
  }
};

struct SetCharacterImageReading : CommandArgsSetCharacterImage {
  easymsgpack::Value image;

  base::Result<> TypeImage() { return SetFileValue(kSetCharacterImage, ImageValueType, image, Image); }
  static constexpr auto MsgpackFields() {
    using R = CommandArgsSetCharacterImage;
    // "frame" is bound straight to an integer member, so a float such as 1.0 fails here, unlike a
    // speed, which is converted from a raw value.
    return ArgsReading<SetCharacterImageReading>(
               "CommandArgsSetCharacterImage", Field("dir", &R::Dir), Field("frame", &R::Frame),
               Field("image", &SetCharacterImageReading::image), Field("imageType", &R::ImageType),
               Field("imageValueType", &R::ImageValueType, kOwnCodec),
               Field("useFrameAndDir", &R::UseFrameAndDir), Computed(&R::Image))
        .AfterRead<&SetCharacterImageReading::TypeImage>();
  }
};

}  // namespace

base::Result<> CommandArgsPlaySE::EncodeMsgpack(easymsgpack::Writer& writer) const {
  easymsgpack::Encoder enc = easymsgpack::NewEncoder(writer);
  enc.BeginMap();
  enc.EncodeString("nameValueType");
  enc.EncodeInterface(&NameValueType);
  enc.EncodeString("name");
  // Writes nil when Name holds no value, so an absent constant name comes out as an explicit nil.
  EncodeFileValue(enc, Name);
  enc.EncodeString("volume");
  enc.EncodeInt(Volume);
  enc.EndMap();
  return enc.Flush();
}

base::Result<> CommandArgsPlaySE::DecodeMsgpack(easymsgpack::Reader& reader) {
  return easymsgpack::ReadStaged<PlaySEReading>(reader, *this);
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
  PlayBGMReading staging;
  // Set before reading so that an absent "playType" means "start". A key that holds "" overwrites
  // it and stays empty. ReadStaged is handed this prepared object because a default one would lack
  // the preset.
  staging.PlayType = "start";
  return easymsgpack::ReadStaged(reader, *this, std::move(staging));
}

base::Result<> CommandArgsShare::EncodeMsgpack(easymsgpack::Writer& writer) const {
  easymsgpack::Encoder enc = easymsgpack::NewEncoder(writer);
  enc.BeginMap();
  enc.EncodeString("text");
  // A nil id is still written in the 36-character form, all zeros, not as nil or "".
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
  return easymsgpack::ReadStaged<ShareReading>(reader, *this);
}

base::Result<> CommandArgsSetCharacterProperty::EncodeMsgpack(easymsgpack::Writer& writer) const {
  easymsgpack::Encoder enc = easymsgpack::NewEncoder(writer);
  enc.BeginMap();
  enc.EncodeString("type");
  enc.EncodeString(Type);
  enc.EncodeString("value");
  // Goes by the alternative held and never looks at Type. With no value held it writes nil, which
  // TypeValue refuses for every property.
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
  return easymsgpack::ReadStaged<SetCharacterPropertyReading>(reader, *this);
}

base::Result<> CommandArgsSetCharacterImage::EncodeMsgpack(easymsgpack::Writer& writer) const {
  easymsgpack::Encoder enc = easymsgpack::NewEncoder(writer);
  enc.BeginMap();
  enc.EncodeString("imageType");
  enc.EncodeString(ImageType);
  enc.EncodeString("imageValueType");
  enc.EncodeInterface(&ImageValueType);
  enc.EncodeString("frame");
  // Frame and direction are written even when UseFrameAndDir is false, so a round trip keeps them.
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
  return easymsgpack::ReadStaged<SetCharacterImageReading>(reader, *this);
}

}  // namespace data

DATA_DEFINE_COMMAND_FAMILY(SoundShareCharacter);

namespace data {

// As a generic record this one passes over unknown keys, where the staged readers above fail on
// them.
constexpr auto MsgpackFields(easymsgpack::RecordTag<CommandArgsStopBGM>) {
  return easymsgpack::Record<CommandArgsStopBGM>("CommandArgsStopBGM",
                                                 easymsgpack::Field("fadeTime", &CommandArgsStopBGM::FadeTime));
}

}  // namespace data

EASYMSGPACK_DEFINE_RECORD(data::CommandArgsStopBGM);
