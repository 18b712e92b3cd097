#include "internal/data/character_screen_args.h"

#include "internal/data/command_family.h"

DATA_DEFINE_COMMAND_FAMILY(CharacterScreen);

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
