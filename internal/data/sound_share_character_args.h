// Argument records of the commands that play a sound effect or music, share
// a text with images, and change a character's property or image: play_se,
// play_bgm, share, set_character_property, set_character_image (own
// codecs) and stop_bgm (generic).
//
// The own codecs hold the values whose type depends on another key (a file
// name under its FileValueType, a property value under the property's name)
// as read, and type them after the last key, so the keys may come in any
// order. Unlike generic records the readers fail on a key they do not know:
// "data: <record>.DecodeMsgpack: invalid argument: <key>"; a failure of the
// MessagePack reader comes back as "data: <record>.DecodeMsgpack failed:
// <failure>".
#pragma once

#include <string>
#include <variant>

#include "internal/data/file_value.h"
#include "internal/data/motion.h"
#include "internal/data/uuid.h"
#include "internal/data/value_types.h"
#include "internal/easymsgpack/record_codec.h"
#include "internal/easymsgpack/text.h"

namespace data {

// File names of these records are constant or table; an absent constant
// name is no value.
struct CommandArgsPlaySE {
  FileValueType NameValueType = FileValueTypeConstant;
  FileValue Name;  // the sound effect under the audio folder for sound effects
  int64_t Volume = 0;  // percent, times the project's volume for the name

  // "nameValueType", "name", "volume".
  base::Result<> EncodeMsgpack(easymsgpack::Writer& writer) const;
  base::Result<> DecodeMsgpack(easymsgpack::Reader& reader);

  friend bool operator==(const CommandArgsPlaySE&, const CommandArgsPlaySE&) = default;
};

struct CommandArgsPlayBGM {
  FileValue Name;  // the piece of music
  FileValueType NameValueType = FileValueTypeConstant;
  // BGMPlayType: "start" (from the beginning; when the key is absent) or
  // "resume" (where the piece was paused).
  easymsgpack::Text PlayType;
  int64_t Volume = 0;    // percent, times the project's volume for the name
  int64_t FadeTime = 0;  // frames of the fade to the new volume

  // "nameValueType", "volume", "fadeTime", "name", "playType".
  base::Result<> EncodeMsgpack(easymsgpack::Writer& writer) const;
  base::Result<> DecodeMsgpack(easymsgpack::Reader& reader);

  friend bool operator==(const CommandArgsPlayBGM&, const CommandArgsPlayBGM&) = default;
};

struct CommandArgsStopBGM {
  int64_t FadeTime = 0;  // frames of the fade-out before the music pauses

  friend bool operator==(const CommandArgsStopBGM&, const CommandArgsStopBGM&) = default;
};

struct CommandArgsShare {
  UUID TextID;  // "text": shared in the current interface language
  // The picture shared (a name under "pictures/"; "" for none, also when
  // absent) or a TableValueArgs; the same for the image drawn over it.
  FileValue Image;
  FileValueType ImageValueType = FileValueTypeConstant;
  FileValue ImageOverlay;
  FileValueType ImageOverlayValueType = FileValueTypeConstant;

  // "text" (the 36-character form), "imageValueType", "image",
  // "imageOverlayValueType", "imageOverlay".
  base::Result<> EncodeMsgpack(easymsgpack::Writer& writer) const;
  // Takes the text id under "text" or "textID", parsed when read; a bad one
  // fails with "data: CommandArgsShare.DecodeMsgpack invalid UUID: <error>".
  base::Result<> DecodeMsgpack(easymsgpack::Reader& reader);

  friend bool operator==(const CommandArgsShare&, const CommandArgsShare&) = default;
};

struct CommandArgsSetCharacterProperty {
  // SetCharacterPropertyType: "speed", "dir_fix", "through", "walking",
  // "stepping" or "visibility".
  easymsgpack::Text Type;
  // The speed for "speed" (1 to 7 move, 0 never moves), a bool for the five
  // others.
  std::variant<std::monostate, Speed, bool> Value;

  // "type", "value" (the integer or the bool held; nil for none).
  base::Result<> EncodeMsgpack(easymsgpack::Writer& writer) const;
  // Fails with "...: speed must be an integer; got <value>", "...: <type>
  // must be a bool; got <value>" or "...: invalid type: <type>".
  base::Result<> DecodeMsgpack(easymsgpack::Reader& reader);

  friend bool operator==(const CommandArgsSetCharacterProperty&, const CommandArgsSetCharacterProperty&) = default;
};

struct CommandArgsSetCharacterImage {
  FileValue Image;        // a name (absent: no value) or a TableValueArgs
  easymsgpack::Text ImageType;  // ImageType: "character" (a sheet) or "icon" (a 16-pixel icon)
  FileValueType ImageValueType = FileValueTypeConstant;
  int64_t Frame = 0;  // Frame and Dir are set only with UseFrameAndDir
  data::Dir Dir = DirUp;
  bool UseFrameAndDir = false;

  // "imageType", "imageValueType", "frame", "dir", "useFrameAndDir",
  // "image".
  base::Result<> EncodeMsgpack(easymsgpack::Writer& writer) const;
  base::Result<> DecodeMsgpack(easymsgpack::Reader& reader);

  friend bool operator==(const CommandArgsSetCharacterImage&, const CommandArgsSetCharacterImage&) = default;
};

}  // namespace data

// Compiled once, in sound_share_character_args.cpp.
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsStopBGM);
