// Argument records of game flow, input and platform requests: goto_title,
// autosave, header_control, player_control, back_button_menu_enabled,
// player_speed, control_hint, unlock_achievement, show_ads, open_link,
// send_analytics, show_minigame, vibrate, special. All are read and written
// generically by their fields.
#pragma once

#include <string>

#include "internal/easymsgpack/record_codec.h"
#include "internal/easymsgpack/text.h"

namespace data {

struct CommandArgsGotoTitle {
  bool Save = false;  // save the game first

  friend bool operator==(const CommandArgsGotoTitle&, const CommandArgsGotoTitle&) = default;
};

struct CommandArgsAutoSave {
  bool Enabled = false;

  friend bool operator==(const CommandArgsAutoSave&, const CommandArgsAutoSave&) = default;
};

struct CommandArgsHeaderControl {
  bool Enabled = false;

  friend bool operator==(const CommandArgsHeaderControl&, const CommandArgsHeaderControl&) = default;
};

struct CommandArgsPlayerControl {
  bool Enabled = false;

  friend bool operator==(const CommandArgsPlayerControl&, const CommandArgsPlayerControl&) = default;
};

struct CommandArgsBackButtonMenuEnabled {
  bool Enabled = false;

  friend bool operator==(const CommandArgsBackButtonMenuEnabled&, const CommandArgsBackButtonMenuEnabled&) = default;
};

struct CommandArgsPlayerSpeed {
  int64_t Value = 0;  // the player's Speed level

  friend bool operator==(const CommandArgsPlayerSpeed&, const CommandArgsPlayerSpeed&) = default;
};

struct CommandArgsControlHint {
  int64_t ID = 0;
  easymsgpack::Text Type;  // ControlHintType: "start", "pause" or "complete"

  friend bool operator==(const CommandArgsControlHint&, const CommandArgsControlHint&) = default;
};

struct CommandArgsUnlockAchievement {
  easymsgpack::Text Key;

  friend bool operator==(const CommandArgsUnlockAchievement&, const CommandArgsUnlockAchievement&) = default;
};

struct CommandArgsShowAds {
  easymsgpack::Text Type;  // ShowAdsType: "rewarded" or "interstitial"
  bool ForceAds = false;

  friend bool operator==(const CommandArgsShowAds&, const CommandArgsShowAds&) = default;
};

struct CommandArgsOpenLink {
  easymsgpack::Text Type;  // OpenLinkType: "fb", "qq", "app", "url", "more", "weibo", "review", ...
  easymsgpack::Text Data;  // the address, account, game key, or "true" (show_credit: closable)

  friend bool operator==(const CommandArgsOpenLink&, const CommandArgsOpenLink&) = default;
};

struct CommandArgsSendAnalytics {
  easymsgpack::Text EventName;

  friend bool operator==(const CommandArgsSendAnalytics&, const CommandArgsSendAnalytics&) = default;
};

struct CommandArgsShowMinigame {
  int64_t ID = 0;  // the minigame's slot in the permanent data
  int64_t ReqScore = 0;

  friend bool operator==(const CommandArgsShowMinigame&, const CommandArgsShowMinigame&) = default;
};

struct CommandArgsVibrate {
  easymsgpack::Text Type;  // "weak" or "strong"

  friend bool operator==(const CommandArgsVibrate&, const CommandArgsVibrate&) = default;
};

struct CommandArgsSpecial {
  easymsgpack::Text Content;  // a JSON object as text, parsed when the command runs

  friend bool operator==(const CommandArgsSpecial&, const CommandArgsSpecial&) = default;
};

}  // namespace data

// Compiled once, in game_platform_args.cpp.
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsGotoTitle);
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsAutoSave);
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsHeaderControl);
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsPlayerControl);
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsBackButtonMenuEnabled);
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsPlayerSpeed);
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsControlHint);
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsUnlockAchievement);
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsShowAds);
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsOpenLink);
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsSendAnalytics);
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsShowMinigame);
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsVibrate);
EASYMSGPACK_EXTERN_RECORD(data::CommandArgsSpecial);
