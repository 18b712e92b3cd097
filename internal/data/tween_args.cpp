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

EASYMSGPACK_DEFINE_RECORD(data::CommandArgsErasePicture);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsEraseAnimation);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsMovePicture);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsMoveAnimation);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsScalePicture);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsScaleAnimation);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsRotatePicture);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsRotateAnimation);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsFadePicture);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsFadeAnimation);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsTintPicture);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsTintAnimation);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsChangeAnimationSpeed);
EASYMSGPACK_DEFINE_RECORD(data::CommandArgsChangePictureText);
