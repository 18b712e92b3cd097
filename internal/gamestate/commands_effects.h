// The handlers of the effect commands, as the command table
// (command_table.cpp) names them: pictures, text pictures and the room's
// background and foreground (commands_picture.cpp); animations, the
// screen's tint and shake, the weather and the camera
// (commands_screen_animation.cpp). Arguments in the project's units (scales
// and speeds in percent, angles in degrees, opacities and colours 0 to 255,
// times in ticks) become the components' (fractions, radians, ticks).
#pragma once

#include <cstdint>
#include <numbers>
#include <string_view>

#include "base/error.h"
#include "internal/gamestate/command_step.h"

namespace data {
struct CommandArgsChangeAnimationSpeed;
struct CommandArgsChangeBackground;
struct CommandArgsChangeForeground;
struct CommandArgsChangePictureImage;
struct CommandArgsChangePictureText;
struct CommandArgsEraseAnimation;
struct CommandArgsErasePicture;
struct CommandArgsFadeAnimation;
struct CommandArgsFadePicture;
struct CommandArgsFadeScreen;
struct CommandArgsMoveAnimation;
struct CommandArgsMoveCamera;
struct CommandArgsMovePicture;
struct CommandArgsPlayAnimation;
struct CommandArgsRotateAnimation;
struct CommandArgsRotatePicture;
struct CommandArgsScaleAnimation;
struct CommandArgsScalePicture;
struct CommandArgsShake;
struct CommandArgsShowPicture;
struct CommandArgsShowTextPicture;
struct CommandArgsTintAnimation;
struct CommandArgsTintPicture;
struct CommandArgsTintScreen;
struct CommandArgsWeather;
}  // namespace data

namespace easymsgpack {
class Value;
}  // namespace easymsgpack

namespace gamestate {
struct CommandCheck;
}  // namespace gamestate

namespace gamestate::command {

// Pictures and the room's images. A text picture that waits for completion
// does not make its command wait: it holds every interpreter at its gate
// until its text has been typed.
base::Result<Move> ShowPicture(Step& step, const data::CommandArgsShowPicture& args);
base::Result<Move> ShowTextPicture(Step& step, const data::CommandArgsShowTextPicture& args);
base::Result<Move> ErasePicture(Step& step, const data::CommandArgsErasePicture& args);
base::Result<Move> MovePicture(Step& step, const data::CommandArgsMovePicture& args);
base::Result<Move> ScalePicture(Step& step, const data::CommandArgsScalePicture& args);
base::Result<Move> RotatePicture(Step& step, const data::CommandArgsRotatePicture& args);
base::Result<Move> FadePicture(Step& step, const data::CommandArgsFadePicture& args);
base::Result<Move> TintPicture(Step& step, const data::CommandArgsTintPicture& args);
base::Result<Move> ChangePictureImage(Step& step, const data::CommandArgsChangePictureImage& args);
base::Result<Move> ChangePictureText(Step& step, const data::CommandArgsChangePictureText& args);
base::Result<Move> ChangeBackground(Step& step, const data::CommandArgsChangeBackground& args);
base::Result<Move> ChangeForeground(Step& step, const data::CommandArgsChangeForeground& args);

// Animations, screen effects, the weather and the camera. fade_screen is
// not part of the player: it stops the program with its text.
base::Result<Move> FadeScreen(Step& step, const data::CommandArgsFadeScreen& args);
base::Result<Move> TintScreen(Step& step, const data::CommandArgsTintScreen& args);
base::Result<Move> Shake(Step& step, const data::CommandArgsShake& args);
base::Result<Move> Weather(Step& step, const data::CommandArgsWeather& args);
base::Result<Move> MoveCamera(Step& step, const data::CommandArgsMoveCamera& args);
base::Result<Move> PlayAnimation(Step& step, const data::CommandArgsPlayAnimation& args);
base::Result<Move> EraseAnimation(Step& step, const data::CommandArgsEraseAnimation& args);
base::Result<Move> MoveAnimation(Step& step, const data::CommandArgsMoveAnimation& args);
base::Result<Move> ScaleAnimation(Step& step, const data::CommandArgsScaleAnimation& args);
base::Result<Move> RotateAnimation(Step& step, const data::CommandArgsRotateAnimation& args);
base::Result<Move> FadeAnimation(Step& step, const data::CommandArgsFadeAnimation& args);
base::Result<Move> TintAnimation(Step& step, const data::CommandArgsTintAnimation& args);
base::Result<Move> ChangeAnimationSpeed(Step& step, const data::CommandArgsChangeAnimationSpeed& args);

// The tick countdown of a change that lasts `time` ticks and has started in
// this step or an earlier one (WaitingCount is 0 at its first step): without
// `wait` it moves on at once; with it, the interpreter moves on in the
// time-th tick after the tick of the command (at once for 0 or less).
Move CountDown(Step& step, int64_t time, bool wait);

// Removes the pictures or animations that an erase command selects
// ("single", "multi" or "all") through `remover`.
base::Result<Move> Erase(Step& step, world::Remover& remover, const easymsgpack::Value& ids,
                         data::ValueType idValueType, std::string_view selectType);

// A change of a picture or an animation over the command's time: `change`
// starts it at the first step on `target` with the id the command names,
// then the countdown runs.
template <class Target, class Args, class Change>
base::Result<Move> Tween(Step& step, Target& target, const Args& args, Change change) {
  if (step.WaitingCount() == 0) {
    base::Result<int64_t> id = step.Value(args.IDValueType, args.ID);
    if (!id) return base::Fail(id.error());
    if (base::Result<> changed = change(target, *id); !changed) return base::Fail(changed.error());
  }
  return CountDown(step, args.Time, args.Wait);
}

// Project units: the share of 255 (opacities, colour components), of 100
// (scales, speeds), and degrees in radians.
inline double Fraction255(int64_t value) { return static_cast<double>(value) / 255; }
inline double Percent(int64_t value) { return static_cast<double>(value) / 100; }
inline double Radians(int64_t degrees) { return static_cast<double>(degrees) * std::numbers::pi / 180; }

}  // namespace gamestate::command

namespace gamestate::check {

// The checks of the effect commands' records for a saved game
// (command_check.h), beside their handlers.
base::Result<> ShowPicture(const CommandCheck& check, const data::CommandArgsShowPicture& args);
base::Result<> ShowTextPicture(const CommandCheck& check, const data::CommandArgsShowTextPicture& args);
base::Result<> ErasePicture(const CommandCheck& check, const data::CommandArgsErasePicture& args);
base::Result<> MovePicture(const CommandCheck& check, const data::CommandArgsMovePicture& args);
base::Result<> ScalePicture(const CommandCheck& check, const data::CommandArgsScalePicture& args);
base::Result<> RotatePicture(const CommandCheck& check, const data::CommandArgsRotatePicture& args);
base::Result<> FadePicture(const CommandCheck& check, const data::CommandArgsFadePicture& args);
base::Result<> TintPicture(const CommandCheck& check, const data::CommandArgsTintPicture& args);
base::Result<> ChangePictureImage(const CommandCheck& check, const data::CommandArgsChangePictureImage& args);
base::Result<> ChangePictureText(const CommandCheck& check, const data::CommandArgsChangePictureText& args);
base::Result<> ChangeBackground(const CommandCheck& check, const data::CommandArgsChangeBackground& args);
base::Result<> ChangeForeground(const CommandCheck& check, const data::CommandArgsChangeForeground& args);

base::Result<> TintScreen(const CommandCheck& check, const data::CommandArgsTintScreen& args);
base::Result<> MoveCamera(const CommandCheck& check, const data::CommandArgsMoveCamera& args);
base::Result<> PlayAnimation(const CommandCheck& check, const data::CommandArgsPlayAnimation& args);
base::Result<> EraseAnimation(const CommandCheck& check, const data::CommandArgsEraseAnimation& args);
base::Result<> MoveAnimation(const CommandCheck& check, const data::CommandArgsMoveAnimation& args);
base::Result<> ScaleAnimation(const CommandCheck& check, const data::CommandArgsScaleAnimation& args);
base::Result<> RotateAnimation(const CommandCheck& check, const data::CommandArgsRotateAnimation& args);
base::Result<> FadeAnimation(const CommandCheck& check, const data::CommandArgsFadeAnimation& args);
base::Result<> TintAnimation(const CommandCheck& check, const data::CommandArgsTintAnimation& args);
base::Result<> ChangeAnimationSpeed(const CommandCheck& check, const data::CommandArgsChangeAnimationSpeed& args);

}  // namespace gamestate::check
