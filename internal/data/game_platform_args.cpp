#include "internal/data/game_platform_args.h"

#include "internal/data/command_family.h"

DATA_DEFINE_COMMAND_FAMILY(GamePlatform);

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
