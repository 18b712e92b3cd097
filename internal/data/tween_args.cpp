#include "internal/data/tween_args.h"

#include "internal/data/command_family.h"

DATA_DEFINE_COMMAND_FAMILY(Tween);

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
