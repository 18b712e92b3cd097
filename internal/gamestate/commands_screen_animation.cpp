// The animation, screen effect and camera commands: fade_screen, tint_screen
// (waits while the tint changes), shake (waits while the shake runs),
// weather, move_camera (waits while the camera glides), play_animation
// (waits while the animation plays), erase_animation, and the animation
// tweens move, scale, rotate, fade, tint and speed (each a tick countdown
// over its time); the checks of their records for a saved game.
#include <string>
#include <string_view>

#include "base/format.h"
#include "internal/animation/animations.h"
#include "internal/data/character_screen_args.h"
#include "internal/data/picture_animation_args.h"
#include "internal/data/tween_args.h"
#include "internal/gamestate/command_check.h"
#include "internal/gamestate/command_step.h"
#include "internal/gamestate/commands_effects.h"
#include "internal/gamestate/services.h"
#include "internal/interpolation/interpolation.h"
#include "internal/interpreter/services.h"

namespace gamestate::command {
namespace {

// An animation's origin or target with its numbers resolved.
base::Result<animation::AnimationPosition> PositionOf(Step& step, const data::AnimationPosition& given) {
  // X and Y share PosValueType while the id has a type of its own. All three are read whatever the
  // kind of place, so a bad reference in an unused number still fails the command; AnimationPlace
  // below checks the same three.
  base::Result<int64_t> x = step.Value(given.PosValueType, given.X);
  if (!x) return base::Fail(x.error());
  base::Result<int64_t> y = step.Value(given.PosValueType, given.Y);
  if (!y) return base::Fail(y.error());
  base::Result<int64_t> id = step.Value(given.IDValueType, given.ID);
  if (!id) return base::Fail(id.error());
  return animation::AnimationPosition{
      std::string(given.Type), *x, *y, *id, std::string(given.Name), given.Attach, given.AnchorX, given.AnchorY};
}

// Starts the camera's glide to the command's target; false when the target
// is a character that is not in the interpreter's room.
base::Result<bool> FocusCamera(Step& step, const data::CommandArgsMoveCamera& args) {
  base::Result<int64_t> id = step.Value(args.TargetIDValueType, args.TargetID);
  if (!id) return base::Fail(id.error());
  Services& game = step.Game();
  const std::string_view type = args.TargetType;
  base::Result<> focused;
  if (type == "map") {
    base::Result<int64_t> x = step.Value(args.PosValueType, args.X);
    if (!x) return base::Fail(x.error());
    base::Result<int64_t> y = step.Value(args.PosValueType, args.Y);
    if (!y) return base::Fail(y.error());
    focused = game.Screen.CameraFocusMap(*x, *y, args.MoveValueType, args.MoveValue, args.TweenType, args.CenterX,
                                         args.CenterY);
  } else if (type == "character") {
    // Id 0 stands for the event that runs the command: 0 in event 4 focuses character 4. Other ids
    // go through unchanged, and the lookup below settles whether there is such a character.
    const int64_t eventID = *id == 0 ? step.EventID() : *id;
    // This must come before the focus call: returning here leaves the camera on its present
    // target, and MoveCamera then moves the list on.
    if (game.Map.Character(step.MapID(), step.RoomID(), eventID) == nullptr) return false;
    focused =
        game.Screen.CameraFocusCharacter(eventID, args.MoveValueType, args.MoveValue, args.TweenType, args.Follow);
  } else if (type == "animation_node") {
    focused = game.Screen.CameraFocusAnimationNode(*id, args.TargetName, args.MoveValueType, args.MoveValue,
                                                   args.TweenType, args.Follow);
  } else {
    return base::Fail("gamestate: CommandNameMoveCamera invalid targetType %s", type);
  }
  if (!focused) return base::Fail(focused.error());
  return true;
}

}  // namespace

// Projects may hold the command, but it has never had an effect of its own
// (a fading transfer fades through the screen): it is stepped over with a
// log line rather than ending the game.
base::Result<Move> FadeScreen(Step& step, const data::CommandArgsFadeScreen&) {
  step.Game().Log.Log(base::Sprintf("gamestate: fade_screen has no effect; event %d of map %d, room %d",
                                    step.EventID(), step.MapID(), step.RoomID()));
  return Move::Advance();
}

base::Result<Move> TintScreen(Step& step, const data::CommandArgsTintScreen& args) {
  ScreenServices& screen = step.Game().Screen;
  // Set means an earlier tick has started the tint and this call is just asking whether it is
  // over. Without the flag each tick would start the tint afresh and the wait would not end.
  if (!step.WaitingCommand()) {
    if (base::Result<> course = interpolation::CheckCourse(args.Time, args.TweenType); !course) {
      return base::Fail(course.error());
    }
    // The colours are plain numbers out of 255, scaled to parts of 1: 51 becomes 0.2 and -255
    // becomes -1.
    screen.StartTint(args.Time, args.TweenType, Fraction255(args.Red), Fraction255(args.Green), Fraction255(args.Blue),
                     Fraction255(args.Gray));
    if (!args.Wait) return Move::Advance();
    step.WaitingCommand() = true;
  }
  // Also reached in the tick that started the tint, so a tint that is over at once costs no extra
  // tick. The flag has to be cleared on the way out, or the next command that reads it would skip
  // its own start.
  if (screen.IsChangingTint()) return Move::StopForTick();
  step.WaitingCommand() = false;
  return Move::Advance();
}

// A time of 0 stops the shake; any time below 0 shakes without end, which
// no wait could outlast, so the command moves on at once.
base::Result<Move> Shake(Step& step, const data::CommandArgsShake& args) {
  ScreenServices& screen = step.Game().Screen;
  if (!step.WaitingCommand()) {
    if (args.Time != 0) {
      screen.StartShaking(args.Power, args.Speed, args.Time, args.Direction);
    } else {
      screen.StopShaking();
    }
    // Wait is passed over for a time below 0: IsShaking would stay true and hold the list here for
    // good. A time of 0 with Wait falls through and leaves by the last line, as nothing is shaking
    // any more.
    if (!args.Wait || args.Time < 0) return Move::Advance();
    step.WaitingCommand() = true;
  }
  if (screen.IsShaking()) return Move::StopForTick();
  step.WaitingCommand() = false;
  return Move::Advance();
}

base::Result<Move> Weather(Step& step, const data::CommandArgsWeather& args) {
  step.Game().Screen.SetWeather(args.Type);
  return Move::Advance();
}

base::Result<Move> MoveCamera(Step& step, const data::CommandArgsMoveCamera& args) {
  if (!step.WaitingCommand()) {
    base::Result<bool> focused = FocusCamera(step, args);
    if (!focused) return base::Fail(focused.error());
    if (!*focused) return Move::Advance();
    // Set after the focus has succeeded, so that an error does not leave a wait behind. Without
    // Wait the flag is false, the test below is skipped and the glide goes on while the list runs.
    step.WaitingCommand() = args.Wait;
  }
  if (step.WaitingCommand() && step.Game().Screen.CameraIsMoving()) return Move::StopForTick();
  step.WaitingCommand() = false;
  return Move::Advance();
}

base::Result<Move> PlayAnimation(Step& step, const data::CommandArgsPlayAnimation& args) {
  PictureServices& animations = step.Game().Pictures;
  if (!step.WaitingCommand()) {
    // The id, speed, places and name are all read before the play call, so a bad reference starts
    // no animation. They may come from variables, and a later change of those has no effect on the
    // call made here.
    base::Result<int64_t> id = step.Value(args.IDValueType, args.ID);
    if (!id) return base::Fail(id.error());
    base::Result<int64_t> speed = step.Value(args.SpeedValueType, args.Speed);
    if (!speed) return base::Fail(speed.error());
    base::Result<animation::AnimationPosition> origin = PositionOf(step, args.Origin);
    if (!origin) return base::Fail(origin.error());
    base::Result<animation::AnimationPosition> target = PositionOf(step, args.Target);
    if (!target) return base::Fail(target.error());
    base::Result<std::string> name = interpreter::FileValue(step.Game().Tables, step.Interpreters(), step.ID(),
                                                            args.AnimationValueType, args.Animation);
    if (!name) return base::Fail(name.error());
    // The id that comes back may differ from the one given: 0 asks for an automatic id, 10000 for
    // the first one in the tests. That is why the wait below goes by *played and not by *id. The
    // speed is a percentage, 250 giving 2.5.
    base::Result<int64_t> played = animations.PlayAnimation(step.EventID(), *id, *name, *origin, *target, args.Priority,
                                                            args.PlayType, Percent(*speed));
    if (!played) return base::Fail(played.error());
    // Kept in the interpreter's state and not in a local, since later ticks, or a game loaded in
    // the middle of the wait, come back in with the flag set and skip the block that knows the id.
    step.WaitingID() = *played;
    step.WaitingCommand() = args.Wait;
  }
  if (step.WaitingCommand() && animations.Animations().IsPlaying(step.WaitingID())) return Move::StopForTick();
  // Reached without Wait as well, where the id stored a few lines above must not stay behind for
  // the next command.
  step.WaitingID() = 0;
  step.WaitingCommand() = false;
  return Move::Advance();
}

base::Result<Move> EraseAnimation(Step& step, const data::CommandArgsEraseAnimation& args) {
  // SelectType decides how ID is read: one id for "single", a pair of first and last for "multi",
  // nothing for "all". Erase does the reading and takes the animations away through the remover.
  return Erase(step, step.Game().Pictures.AnimationRemover(), args.ID, args.IDValueType, args.SelectType);
}

base::Result<Move> MoveAnimation(Step& step, const data::CommandArgsMoveAnimation& args) {
  // Tween looks after the parts that the six tweens have in common, such as the animation's id and
  // the wait. The lambda adds just its own numbers and the call that starts the course; it holds
  // step and args by reference, so it must not outlive this call.
  return Tween(step, step.Game().Pictures.Animations(), args,
               [&](animation::Animations& animations, int64_t id) -> base::Result<> {
                 base::Result<int64_t> x = step.Value(args.PosValueType, args.X);
                 if (!x) return base::Fail(x.error());
                 base::Result<int64_t> y = step.Value(args.PosValueType, args.Y);
                 if (!y) return base::Fail(y.error());
                 return animations.MoveTo(id, static_cast<double>(*x), static_cast<double>(*y), args.Time,
                                          args.TweenType);
               });
}

base::Result<Move> ScaleAnimation(Step& step, const data::CommandArgsScaleAnimation& args) {
  return Tween(step, step.Game().Pictures.Animations(), args,
               [&](animation::Animations& animations, int64_t id) -> base::Result<> {
                 base::Result<int64_t> x = step.Value(args.ScaleValueType, args.ScaleX);
                 if (!x) return base::Fail(x.error());
                 base::Result<int64_t> y = step.Value(args.ScaleValueType, args.ScaleY);
                 if (!y) return base::Fail(y.error());
                 return animations.Scale(id, Percent(*x), Percent(*y), args.Time, args.TweenType);
               });
}

base::Result<Move> RotateAnimation(Step& step, const data::CommandArgsRotateAnimation& args) {
  // The angle is given in degrees and the animation turns in radians: 45 becomes pi / 4.
  return Tween(step, step.Game().Pictures.Animations(), args,
               [&](animation::Animations& animations, int64_t id) -> base::Result<> {
                 base::Result<int64_t> angle = step.Value(args.AngleValueType, args.Angle);
                 if (!angle) return base::Fail(angle.error());
                 return animations.Rotate(id, Radians(*angle), args.Time, args.TweenType);
               });
}

base::Result<Move> FadeAnimation(Step& step, const data::CommandArgsFadeAnimation& args) {
  return Tween(step, step.Game().Pictures.Animations(), args,
               [&](animation::Animations& animations, int64_t id) -> base::Result<> {
                 base::Result<int64_t> opacity = step.Value(args.OpacityValueType, args.Opacity);
                 if (!opacity) return base::Fail(opacity.error());
                 return animations.Fade(id, Fraction255(*opacity), args.Time, args.TweenType);
               });
}

base::Result<Move> TintAnimation(Step& step, const data::CommandArgsTintAnimation& args) {
  // The colours have no value type, so unlike its neighbours this lambda resolves nothing and can
  // fail just in the Tint call.
  return Tween(step, step.Game().Pictures.Animations(), args,
               [&](animation::Animations& animations, int64_t id) -> base::Result<> {
                 return animations.Tint(id, Fraction255(args.Red), Fraction255(args.Green), Fraction255(args.Blue),
                                        Fraction255(args.Gray), args.Time, args.TweenType);
               });
}

base::Result<Move> ChangeAnimationSpeed(Step& step, const data::CommandArgsChangeAnimationSpeed& args) {
  return Tween(step, step.Game().Pictures.Animations(), args,
               [&](animation::Animations& animations, int64_t id) -> base::Result<> {
                 base::Result<int64_t> speed = step.Value(args.SpeedValueType, args.Speed);
                 if (!speed) return base::Fail(speed.error());
                 return animations.ChangeAnimationSpeed(id, Percent(*speed), args.Time, args.TweenType);
               });
}

}  // namespace gamestate::command

namespace gamestate::check {
namespace {

// An origin or target of a kind the animations place, its numbers read by
// their value types.
base::Result<> AnimationPlace(const data::AnimationPosition& place) {
  if (!OneOf("position type", place.Type, {"map", "screen", "none", "picture", "character", "animation_node"})) {
    return base::Fail("animation: entity.Type=%s does not exist", std::string_view(place.Type));
  }
  // The id is checked even for "map" or "none", because PositionOf reads it for those too.
  for (const auto& [type, value] : {std::pair{place.PosValueType, place.X}, std::pair{place.PosValueType, place.Y},
                                    std::pair{place.IDValueType, place.ID}}) {
    if (base::Result<> checked = Value(type, value); !checked) return checked;
  }
  return {};
}

// A tween of an animation: where its numbers are read from, its course.
template <class Args>
base::Result<> AnimationTween(const Args& args, std::initializer_list<std::pair<data::ValueType, int64_t>> values) {
  // Works for args types with the members IDValueType, ID, Time and TweenType; values holds the
  // further numbers, each paired with its value type. The first failure is returned, and the
  // course comes last.
  if (base::Result<> checked = Value(args.IDValueType, args.ID); !checked) return checked;
  for (const auto& [type, value] : values) {
    if (base::Result<> checked = Value(type, value); !checked) return checked;
  }
  return Course(args.Time, args.TweenType);
}

}  // namespace

base::Result<> TintScreen(const CommandCheck&, const data::CommandArgsTintScreen& args) {
  return Course(args.Time, args.TweenType);
}

// A target of a known kind; a glide of a known kind of length, along a
// kind of tween that runs where a glide takes ticks.
base::Result<> MoveCamera(const CommandCheck&, const data::CommandArgsMoveCamera& args) {
  // Follows FocusCamera: the same three kinds and the same message, with X and Y looked at for a
  // map alone. Whether a character is in the room is not asked, since at run time its absence just
  // moves the list on.
  const std::string_view type = args.TargetType;
  if (type != "map" && type != "character" && type != "animation_node") {
    return base::Fail("gamestate: CommandNameMoveCamera invalid targetType %s", type);
  }
  if (base::Result<> checked = Value(args.TargetIDValueType, args.TargetID); !checked) return checked;
  if (type == "map") {
    if (base::Result<> checked = Value(args.PosValueType, args.X); !checked) return checked;
    if (base::Result<> checked = Value(args.PosValueType, args.Y); !checked) return checked;
  }
  const std::string_view length = args.MoveValueType;
  if (length == "time") return Course(args.MoveValue, args.TweenType);
  // How many ticks a speed takes depends on the distance, which is not known here. Any speed above
  // 0 stands as one tick, so 8 has its tween type checked as Course(1, ...), while 0 or less
  // counts as no glide, Course(0, ...).
  if (length == "speed") return Course(args.MoveValue > 0 ? 1 : 0, args.TweenType);
  return base::Fail("camera: invalid valueType: %s", length);
}

base::Result<> PlayAnimation(const CommandCheck& check, const data::CommandArgsPlayAnimation& args) {
  if (base::Result<> checked = Value(args.IDValueType, args.ID); !checked) return checked;
  if (base::Result<> checked = Value(args.SpeedValueType, args.Speed); !checked) return checked;
  for (const data::AnimationPosition* place : {&args.Origin, &args.Target}) {
    if (base::Result<> checked = AnimationPlace(*place); !checked) return checked;
  }
  const std::string_view playType = args.PlayType;
  if (playType != "loop" && playType != "oneshot" && playType != "freeze") {
    return base::Fail("animation: PlayType=%s does not exist", playType);
  }
  // A null name means that the command does not fix one, for instance because it comes from a
  // variable; which file is meant is then known when the command runs, and the check passes.
  const std::string* name = FixedName(args.AnimationValueType, args.Animation);
  // The name is a path below animations/ without its ending: "spark" has to exist as
  // animations/spark.json.
  if (name != nullptr && !check.Refs.FileExists("animations/" + *name + ".json")) {
    return base::Fail("animation: the game has no animation %q", *name);
  }
  return {};
}

base::Result<> EraseAnimation(const CommandCheck&, const data::CommandArgsEraseAnimation& args) {
  return Selection(args.ID, args.IDValueType, args.SelectType);
}

base::Result<> MoveAnimation(const CommandCheck&, const data::CommandArgsMoveAnimation& args) {
  return AnimationTween(args, {{args.PosValueType, args.X}, {args.PosValueType, args.Y}});
}

base::Result<> ScaleAnimation(const CommandCheck&, const data::CommandArgsScaleAnimation& args) {
  return AnimationTween(args, {{args.ScaleValueType, args.ScaleX}, {args.ScaleValueType, args.ScaleY}});
}

base::Result<> RotateAnimation(const CommandCheck&, const data::CommandArgsRotateAnimation& args) {
  return AnimationTween(args, {{args.AngleValueType, args.Angle}});
}

base::Result<> FadeAnimation(const CommandCheck&, const data::CommandArgsFadeAnimation& args) {
  return AnimationTween(args, {{args.OpacityValueType, args.Opacity}});
}

base::Result<> TintAnimation(const CommandCheck&, const data::CommandArgsTintAnimation& args) {
  // The empty list leaves the id and the course to be checked, as the colours are plain numbers.
  return AnimationTween(args, {});
}

base::Result<> ChangeAnimationSpeed(const CommandCheck&, const data::CommandArgsChangeAnimationSpeed& args) {
  return AnimationTween(args, {{args.SpeedValueType, args.Speed}});
}

}  // namespace gamestate::check
