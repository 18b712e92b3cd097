#include "internal/data/character_screen_args.h"

#include "internal/data/command_args_holder.h"
#include "internal/data/command_name.h"

namespace data {

void RegisterCharacterScreenArgs(CommandArgsTable& table) {
  AddCommandArgs<CommandArgsTransfer>(table, CommandNameTransfer);
  AddCommandArgs<CommandArgsSetRoute>(table, CommandNameSetRoute);
  AddCommandArgs<CommandArgsMoveCharacter>(table, CommandNameMoveCharacter);
  AddCommandArgs<CommandArgsTurnCharacter>(table, CommandNameTurnCharacter);
  AddCommandArgs<CommandArgsRotateCharacter>(table, CommandNameRotateCharacter);
  AddCommandArgs<CommandArgsSetCharacterOpacity>(table, CommandNameSetCharacterOpacity);
  AddCommandArgs<CommandArgsSetCharacterTint>(table, CommandNameSetCharacterTint);
  AddCommandArgs<CommandArgsMoveCamera>(table, CommandNameMoveCamera);
  AddCommandArgs<CommandArgsFadeScreen>(table, CommandNameFadeScreen);
  AddCommandArgs<CommandArgsTintScreen>(table, CommandNameTintScreen);
  AddCommandArgs<CommandArgsShake>(table, CommandNameShake);
  AddCommandArgs<CommandArgsWeather>(table, CommandNameWeather);
}

}  // namespace data

EASYMSGPACK_DEFINE_RECORD(data::CommandArgsTransfer);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsSetRoute);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsMoveCharacter);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsTurnCharacter);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsRotateCharacter);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsSetCharacterOpacity);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsSetCharacterTint);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsMoveCamera);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsFadeScreen);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsTintScreen);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsShake);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsWeather);
