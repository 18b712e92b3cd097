#include "internal/data/tween_args.h"

#include "internal/data/command_args_holder.h"
#include "internal/data/command_name.h"

namespace data {

void RegisterTweenArgs(CommandArgsTable& table) {
  AddCommandArgs<CommandArgsErasePicture>(table, CommandNameErasePicture);
  AddCommandArgs<CommandArgsMovePicture>(table, CommandNameMovePicture);
  AddCommandArgs<CommandArgsScalePicture>(table, CommandNameScalePicture);
  AddCommandArgs<CommandArgsRotatePicture>(table, CommandNameRotatePicture);
  AddCommandArgs<CommandArgsFadePicture>(table, CommandNameFadePicture);
  AddCommandArgs<CommandArgsTintPicture>(table, CommandNameTintPicture);
  AddCommandArgs<CommandArgsChangePictureText>(table, CommandNameChangePictureText);
  AddCommandArgs<CommandArgsEraseAnimation>(table, CommandNameEraseAnimation);
  AddCommandArgs<CommandArgsMoveAnimation>(table, CommandNameMoveAnimation);
  AddCommandArgs<CommandArgsScaleAnimation>(table, CommandNameScaleAnimation);
  AddCommandArgs<CommandArgsRotateAnimation>(table, CommandNameRotateAnimation);
  AddCommandArgs<CommandArgsFadeAnimation>(table, CommandNameFadeAnimation);
  AddCommandArgs<CommandArgsTintAnimation>(table, CommandNameTintAnimation);
  AddCommandArgs<CommandArgsChangeAnimationSpeed>(table, CommandNameChangeAnimationSpeed);
}

}  // namespace data
