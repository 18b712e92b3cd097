/*
 * Ties the fields of the goto_title to special argument records to the msgpack keys they are
 * stored under, so that the codec handles them without code of their own. Each MsgpackFields
 * overload is picked by its RecordTag and returns a constexpr table of keys and member pointers.
 * The EASYMSGPACK_DEFINE_RECORD lines at the end build on those tables, so the tables come first.
 * Nothing here keeps state or checks a value.
 */
#include "internal/data/game_platform_args.h"

#include "internal/data/command_family.h"
#include "internal/easymsgpack/codec.h"

DATA_DEFINE_COMMAND_FAMILY(GamePlatform);

namespace data {

// The tag carries only a type, so the argument has no name. The record is a template argument of
// RecordTag, which lets a call from easymsgpack code find this overload in namespace data by
// argument-dependent lookup.
constexpr auto MsgpackFields(easymsgpack::RecordTag<CommandArgsGotoTitle>) {
  using easymsgpack::Field;
  // The key is part of the stored format and the member name is not: Save can be renamed freely,
  // while a change to "save" would no longer match existing data.
  return easymsgpack::Record<CommandArgsGotoTitle>("CommandArgsGotoTitle",
                                                   Field("save", &CommandArgsGotoTitle::Save));
}

constexpr auto MsgpackFields(easymsgpack::RecordTag<CommandArgsAutoSave>) {
  using easymsgpack::Field;
  return easymsgpack::Record<CommandArgsAutoSave>("CommandArgsAutoSave",
                                                  Field("enabled", &CommandArgsAutoSave::Enabled));
}

constexpr auto MsgpackFields(easymsgpack::RecordTag<CommandArgsHeaderControl>) {
  using easymsgpack::Field;
  return easymsgpack::Record<CommandArgsHeaderControl>("CommandArgsHeaderControl",
                                                       Field("enabled", &CommandArgsHeaderControl::Enabled));
}

// Four records here use the single key "enabled", so {"enabled": true} alone doesn't say which
// command it belongs to; the type the caller decodes into decides.
constexpr auto MsgpackFields(easymsgpack::RecordTag<CommandArgsPlayerControl>) {
  using easymsgpack::Field;
  return easymsgpack::Record<CommandArgsPlayerControl>("CommandArgsPlayerControl",
                                                       Field("enabled", &CommandArgsPlayerControl::Enabled));
}

constexpr auto MsgpackFields(easymsgpack::RecordTag<CommandArgsBackButtonMenuEnabled>) {
  using easymsgpack::Field;
  return easymsgpack::Record<CommandArgsBackButtonMenuEnabled>(
      "CommandArgsBackButtonMenuEnabled", Field("enabled", &CommandArgsBackButtonMenuEnabled::Enabled));
}

constexpr auto MsgpackFields(easymsgpack::RecordTag<CommandArgsPlayerSpeed>) {
  using easymsgpack::Field;
  return easymsgpack::Record<CommandArgsPlayerSpeed>("CommandArgsPlayerSpeed",
                                                     Field("value", &CommandArgsPlayerSpeed::Value));
}

constexpr auto MsgpackFields(easymsgpack::RecordTag<CommandArgsControlHint>) {
  using easymsgpack::Field;
  // Two fields make a map of two entries: ID 3 with Type "start" is stored as {"id": 3, "type":
  // "start"}.
  return easymsgpack::Record<CommandArgsControlHint>("CommandArgsControlHint",
                                                     Field("id", &CommandArgsControlHint::ID),
                                                     Field("type", &CommandArgsControlHint::Type));
}

constexpr auto MsgpackFields(easymsgpack::RecordTag<CommandArgsUnlockAchievement>) {
  using easymsgpack::Field;
  return easymsgpack::Record<CommandArgsUnlockAchievement>("CommandArgsUnlockAchievement",
                                                           Field("key", &CommandArgsUnlockAchievement::Key));
}

constexpr auto MsgpackFields(easymsgpack::RecordTag<CommandArgsShowAds>) {
  using easymsgpack::Field;
  return easymsgpack::Record<CommandArgsShowAds>("CommandArgsShowAds", Field("type", &CommandArgsShowAds::Type),
                                                 Field("forceAds", &CommandArgsShowAds::ForceAds));
}

constexpr auto MsgpackFields(easymsgpack::RecordTag<CommandArgsOpenLink>) {
  using easymsgpack::Field;
  // What Data means depends on Type, yet the table treats them as two independent texts, so a
  // mismatched pair is not noticed here.
  return easymsgpack::Record<CommandArgsOpenLink>("CommandArgsOpenLink", Field("type", &CommandArgsOpenLink::Type),
                                                  Field("data", &CommandArgsOpenLink::Data));
}

constexpr auto MsgpackFields(easymsgpack::RecordTag<CommandArgsSendAnalytics>) {
  using easymsgpack::Field;
  return easymsgpack::Record<CommandArgsSendAnalytics>("CommandArgsSendAnalytics",
                                                       Field("eventName", &CommandArgsSendAnalytics::EventName));
}

constexpr auto MsgpackFields(easymsgpack::RecordTag<CommandArgsShowMinigame>) {
  using easymsgpack::Field;
  return easymsgpack::Record<CommandArgsShowMinigame>("CommandArgsShowMinigame",
                                                      Field("id", &CommandArgsShowMinigame::ID),
                                                      Field("reqScore", &CommandArgsShowMinigame::ReqScore));
}

constexpr auto MsgpackFields(easymsgpack::RecordTag<CommandArgsVibrate>) {
  using easymsgpack::Field;
  return easymsgpack::Record<CommandArgsVibrate>("CommandArgsVibrate", Field("type", &CommandArgsVibrate::Type));
}

constexpr auto MsgpackFields(easymsgpack::RecordTag<CommandArgsSpecial>) {
  using easymsgpack::Field;
  // Content is stored as one string and its JSON is not looked into here, so malformed JSON
  // doesn't fail the decoding.
  return easymsgpack::Record<CommandArgsSpecial>("CommandArgsSpecial",
                                                 Field("content", &CommandArgsSpecial::Content));
}

}  // namespace data

// Each line pairs with an EASYMSGPACK_EXTERN_RECORD in the header; a new record needs both, and a
// MsgpackFields above. A function returning auto can't be used before its body is seen, hence the
// place after the overloads.
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsGotoTitle);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsAutoSave);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsHeaderControl);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsPlayerControl);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsBackButtonMenuEnabled);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsPlayerSpeed);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsControlHint);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsUnlockAchievement);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsShowAds);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsOpenLink);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsSendAnalytics);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsShowMinigame);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsVibrate);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsSpecial);
