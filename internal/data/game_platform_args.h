// Argument records of game flow, input and platform requests: goto_title,
// autosave, header_control, player_control, back_button_menu_enabled,
// player_speed, control_hint, unlock_achievement, show_ads, open_link,
// send_analytics, show_minigame, vibrate, special. All are read and written
// generically by their fields.
#pragma once

#include <string>

#include "internal/easymsgpack/codec.h"

namespace data {

struct CommandArgsGotoTitle {
  bool Save = false;  // save the game first

  static constexpr auto MsgpackFields() {
    using easymsgpack::Field;
    return easymsgpack::Record<CommandArgsGotoTitle>("CommandArgsGotoTitle",
                                                     Field("save", &CommandArgsGotoTitle::Save));
  }
  friend bool operator==(const CommandArgsGotoTitle&, const CommandArgsGotoTitle&) = default;
};

struct CommandArgsAutoSave {
  bool Enabled = false;

  static constexpr auto MsgpackFields() {
    using easymsgpack::Field;
    return easymsgpack::Record<CommandArgsAutoSave>("CommandArgsAutoSave",
                                                    Field("enabled", &CommandArgsAutoSave::Enabled));
  }
  friend bool operator==(const CommandArgsAutoSave&, const CommandArgsAutoSave&) = default;
};

struct CommandArgsHeaderControl {
  bool Enabled = false;

  static constexpr auto MsgpackFields() {
    using easymsgpack::Field;
    return easymsgpack::Record<CommandArgsHeaderControl>("CommandArgsHeaderControl",
                                                         Field("enabled", &CommandArgsHeaderControl::Enabled));
  }
  friend bool operator==(const CommandArgsHeaderControl&, const CommandArgsHeaderControl&) = default;
};

struct CommandArgsPlayerControl {
  bool Enabled = false;

  static constexpr auto MsgpackFields() {
    using easymsgpack::Field;
    return easymsgpack::Record<CommandArgsPlayerControl>("CommandArgsPlayerControl",
                                                         Field("enabled", &CommandArgsPlayerControl::Enabled));
  }
  friend bool operator==(const CommandArgsPlayerControl&, const CommandArgsPlayerControl&) = default;
};

struct CommandArgsBackButtonMenuEnabled {
  bool Enabled = false;

  static constexpr auto MsgpackFields() {
    using easymsgpack::Field;
    return easymsgpack::Record<CommandArgsBackButtonMenuEnabled>(
        "CommandArgsBackButtonMenuEnabled", Field("enabled", &CommandArgsBackButtonMenuEnabled::Enabled));
  }
  friend bool operator==(const CommandArgsBackButtonMenuEnabled&, const CommandArgsBackButtonMenuEnabled&) = default;
};

struct CommandArgsPlayerSpeed {
  int64_t Value = 0;  // the player's Speed level

  static constexpr auto MsgpackFields() {
    using easymsgpack::Field;
    return easymsgpack::Record<CommandArgsPlayerSpeed>("CommandArgsPlayerSpeed",
                                                       Field("value", &CommandArgsPlayerSpeed::Value));
  }
  friend bool operator==(const CommandArgsPlayerSpeed&, const CommandArgsPlayerSpeed&) = default;
};

struct CommandArgsControlHint {
  int64_t ID = 0;
  easymsgpack::Text Type;  // ControlHintType: "start", "pause" or "complete"

  static constexpr auto MsgpackFields() {
    using easymsgpack::Field;
    return easymsgpack::Record<CommandArgsControlHint>("CommandArgsControlHint",
                                                       Field("id", &CommandArgsControlHint::ID),
                                                       Field("type", &CommandArgsControlHint::Type));
  }
  friend bool operator==(const CommandArgsControlHint&, const CommandArgsControlHint&) = default;
};

struct CommandArgsUnlockAchievement {
  easymsgpack::Text Key;

  static constexpr auto MsgpackFields() {
    using easymsgpack::Field;
    return easymsgpack::Record<CommandArgsUnlockAchievement>("CommandArgsUnlockAchievement",
                                                             Field("key", &CommandArgsUnlockAchievement::Key));
  }
  friend bool operator==(const CommandArgsUnlockAchievement&, const CommandArgsUnlockAchievement&) = default;
};

struct CommandArgsShowAds {
  easymsgpack::Text Type;  // ShowAdsType: "rewarded" or "interstitial"
  bool ForceAds = false;

  static constexpr auto MsgpackFields() {
    using easymsgpack::Field;
    return easymsgpack::Record<CommandArgsShowAds>("CommandArgsShowAds", Field("type", &CommandArgsShowAds::Type),
                                                   Field("forceAds", &CommandArgsShowAds::ForceAds));
  }
  friend bool operator==(const CommandArgsShowAds&, const CommandArgsShowAds&) = default;
};

struct CommandArgsOpenLink {
  easymsgpack::Text Type;  // OpenLinkType: "fb", "qq", "app", "url", "more", "weibo", "review", ...
  easymsgpack::Text Data;  // the address, account, game key, or "true" (show_credit: closable)

  static constexpr auto MsgpackFields() {
    using easymsgpack::Field;
    return easymsgpack::Record<CommandArgsOpenLink>("CommandArgsOpenLink", Field("type", &CommandArgsOpenLink::Type),
                                                    Field("data", &CommandArgsOpenLink::Data));
  }
  friend bool operator==(const CommandArgsOpenLink&, const CommandArgsOpenLink&) = default;
};

struct CommandArgsSendAnalytics {
  easymsgpack::Text EventName;

  static constexpr auto MsgpackFields() {
    using easymsgpack::Field;
    return easymsgpack::Record<CommandArgsSendAnalytics>("CommandArgsSendAnalytics",
                                                         Field("eventName", &CommandArgsSendAnalytics::EventName));
  }
  friend bool operator==(const CommandArgsSendAnalytics&, const CommandArgsSendAnalytics&) = default;
};

struct CommandArgsShowMinigame {
  int64_t ID = 0;  // the minigame's slot in the permanent data
  int64_t ReqScore = 0;

  static constexpr auto MsgpackFields() {
    using easymsgpack::Field;
    return easymsgpack::Record<CommandArgsShowMinigame>("CommandArgsShowMinigame",
                                                        Field("id", &CommandArgsShowMinigame::ID),
                                                        Field("reqScore", &CommandArgsShowMinigame::ReqScore));
  }
  friend bool operator==(const CommandArgsShowMinigame&, const CommandArgsShowMinigame&) = default;
};

struct CommandArgsVibrate {
  easymsgpack::Text Type;  // "weak" or "strong"

  static constexpr auto MsgpackFields() {
    using easymsgpack::Field;
    return easymsgpack::Record<CommandArgsVibrate>("CommandArgsVibrate", Field("type", &CommandArgsVibrate::Type));
  }
  friend bool operator==(const CommandArgsVibrate&, const CommandArgsVibrate&) = default;
};

struct CommandArgsSpecial {
  easymsgpack::Text Content;  // a JSON object as text, parsed when the command runs

  static constexpr auto MsgpackFields() {
    using easymsgpack::Field;
    return easymsgpack::Record<CommandArgsSpecial>("CommandArgsSpecial",
                                                   Field("content", &CommandArgsSpecial::Content));
  }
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
