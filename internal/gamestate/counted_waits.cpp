/*
 * Works out the most ticks a command can leave on the interpreter's waiting count. The command's
 * name selects the args type to read; a wait resolves its length through the caller's number
 * reader, while picture and animation changes use their stored time directly. Commands that do not
 * count give 0.
 */
#include "internal/gamestate/counted_waits.h"

#include <algorithm>

#include "internal/data/flow_args.h"
#include "internal/data/tween_args.h"

namespace gamestate {
namespace {

// A change over time counts its time when it waits for it.
template <class Args>
int64_t ChangeLength(const data::Command& command) {
  // The name and the args are separate data, so args may be missing or not of this type; such a
  // command gives 0 and not an error.
  const Args* args = command.Args ? command.Args->As<Args>() : nullptr;
  if (args == nullptr || !args->Wait) return 0;
  // A time of -3 gives 0, so the result is never negative.
  return std::max<int64_t>(args->Time, 0);
}

}  // namespace

base::Result<int64_t> LongestWaitingCount(const data::Command& command, const CommandNumber& number) {
  switch (command.Name) {
    case data::CommandNameWait: {
      const auto* args = command.Args ? command.Args->As<data::CommandArgsWait>() : nullptr;
      if (args == nullptr) return 0;
      // The length may be a variable's ID and not a number of ticks: 4 with the variable type
      // gives what variable 4 holds. The clamp must therefore follow this read.
      base::Result<int64_t> time = number(args->TimeValueType, args->Time);
      if (!time) return base::Fail(time.error());
      return std::max<int64_t>(*time, 0);
    }
    case data::CommandNameMovePicture: return ChangeLength<data::CommandArgsMovePicture>(command);
    case data::CommandNameScalePicture: return ChangeLength<data::CommandArgsScalePicture>(command);
    case data::CommandNameRotatePicture: return ChangeLength<data::CommandArgsRotatePicture>(command);
    case data::CommandNameFadePicture: return ChangeLength<data::CommandArgsFadePicture>(command);
    case data::CommandNameTintPicture: return ChangeLength<data::CommandArgsTintPicture>(command);
    case data::CommandNameMoveAnimation: return ChangeLength<data::CommandArgsMoveAnimation>(command);
    case data::CommandNameScaleAnimation: return ChangeLength<data::CommandArgsScaleAnimation>(command);
    case data::CommandNameRotateAnimation: return ChangeLength<data::CommandArgsRotateAnimation>(command);
    case data::CommandNameFadeAnimation: return ChangeLength<data::CommandArgsFadeAnimation>(command);
    case data::CommandNameTintAnimation: return ChangeLength<data::CommandArgsTintAnimation>(command);
    case data::CommandNameChangeAnimationSpeed: return ChangeLength<data::CommandArgsChangeAnimationSpeed>(command);
    default: return 0;
  }
}

}  // namespace gamestate
