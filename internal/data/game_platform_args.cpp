#include "internal/data/game_platform_args.h"

#include "internal/data/command_args_holder.h"
#include "internal/data/command_name.h"

namespace data {

void RegisterGamePlatformArgs(CommandArgsTable& table) {
  AddCommandArgs<CommandArgsGotoTitle>(table, CommandNameGotoTitle);
  AddCommandArgs<CommandArgsAutoSave>(table, CommandNameAutoSave);
  AddCommandArgs<CommandArgsHeaderControl>(table, CommandNameHeaderControl);
  AddCommandArgs<CommandArgsPlayerControl>(table, CommandNamePlayerControl);
  AddCommandArgs<CommandArgsBackButtonMenuEnabled>(table, CommandNameBackButtonMenuEnabled);
  AddCommandArgs<CommandArgsPlayerSpeed>(table, CommandNamePlayerSpeed);
  AddCommandArgs<CommandArgsControlHint>(table, CommandNameControlHint);
  AddCommandArgs<CommandArgsUnlockAchievement>(table, CommandNameUnlockAchievement);
  AddCommandArgs<CommandArgsShowAds>(table, CommandNameShowAds);
  AddCommandArgs<CommandArgsOpenLink>(table, CommandNameOpenLink);
  AddCommandArgs<CommandArgsSendAnalytics>(table, CommandNameSendAnalytics);
  AddCommandArgs<CommandArgsShowMinigame>(table, CommandNameShowMinigame);
  AddCommandArgs<CommandArgsVibrate>(table, CommandNameVibrate);
  AddCommandArgs<CommandArgsSpecial>(table, CommandNameSpecial);
}

}  // namespace data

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
