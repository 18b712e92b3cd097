// The two small records that survive a new game: the user's settings
// (volumes, vibration, gamepad button style, fullscreen) and the permanent
// data (permanent number variables and each minigame's state), with their
// saved forms. Both are MessagePack maps of the keys below, in this order;
// a reader takes the keys in any order, skips keys it does not know and
// leaves a missing key's field at its zero value. An empty list is written
// as nil and nil reads as an empty list.
//
//   settings  {"bgmMute": int, "seMute": int, "vibrationDisabled": bool,
//              "gamepadStyle": string, "fullscreen": bool}
//   permanent {"minigame": [{"score": int, "lastActiveAt": int64} or nil],
//              "variables": [int64]}
//
// int fields take the shortest integer form, int64 values the nine-byte
// form (0xd3 and eight bytes); readers accept any integer form.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/error.h"

namespace scene {

struct Settings {
  int64_t BGMMute = 0;  // 100 minus the music volume (0 to 100)
  int64_t SEMute = 0;   // 100 minus the sound-effect volume
  bool VibrationDisabled = false;
  std::string GamepadStyle;  // "bottom-action" or "right-action"; "" reads as "bottom-action"
  bool Fullscreen = false;   // the landscape window was last fullscreen
  friend bool operator==(const Settings&, const Settings&) = default;
};

struct MinigameData {
  int64_t Score = 0;
  int64_t LastActiveAt = 0;  // Unix seconds
  friend bool operator==(const MinigameData&, const MinigameData&) = default;
};

struct Permanent {
  std::vector<std::optional<MinigameData>> Minigames;  // by minigame id; none where a minigame has no record
  std::vector<int64_t> Variables;                      // by permanent variable id
  friend bool operator==(const Permanent&, const Permanent&) = default;
};

std::vector<uint8_t> EncodeSettings(const Settings& settings);
std::vector<uint8_t> EncodePermanent(const Permanent& permanent);
// A document of exactly one record: bytes after it are damage too.
base::Result<Settings> DecodeSettings(std::span<const uint8_t> bytes);
base::Result<Permanent> DecodePermanent(std::span<const uint8_t> bytes);

// The checks by which the loader tells a damaged file from a good one: the
// decoding above, and for the settings the volumes' range (CheckVolumes).
// An empty settings file is no damage: the manager reads it as no record
// at all (the defaults). An empty permanent file is: every save writes the
// whole record, so its backup is worth more.
base::Result<void> CheckSettings(std::span<const uint8_t> bytes);
// A mute is 100 minus a volume of 0 to 100: any other is damage (a stored
// -1000 would play at 11 times full scale; one near the int's ends would
// overflow the volume's subtraction).
base::Result<void> CheckVolumes(const Settings& settings);
base::Result<void> CheckPermanent(std::span<const uint8_t> bytes);

}  // namespace scene
