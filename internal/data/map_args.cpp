/*
 * Pairs the names of transfer, route, character, camera and screen commands with the types of
 * their arguments, in a table that the caller passes in.
 */
#include "internal/data/map_args.h"

#include "internal/data/command_args_holder.h"
#include "internal/data/command_name.h"

namespace data {

// Entries are only added; the table stays the caller's. Each pair is written by hand, so an
// argument type must stand beside its own command's name.
void RegisterMapArgs(CommandArgsTable& table) {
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
