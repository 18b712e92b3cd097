// Commands whose arguments no game can play, run by a real interpreter in
// a real game: each ends its tick with an error value naming what is wrong
// (which ends the run as an error of the project does, or refuses the save
// it came from), where the program used to stop on them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "internal/data/call_event_arg.h"
#include "internal/data/character_screen_args.h"
#include "internal/data/condition.h"
#include "internal/data/flow_args.h"
#include "internal/data/game_platform_args.h"
#include "internal/data/list_args.h"
#include "internal/data/picture_animation_args.h"
#include "internal/data/sound_share_character_args.h"
#include "internal/data/tween_args.h"
#include "internal/gamestate/effect_commands_test_util.h"
#include "veskel/image.h"

namespace gamestate {
namespace {

using testutil::Command;
using testutil::EffectGame;

// One row of the test: the commands a new game runs and the whole text its tick must end with. The
// text is compared in full, prefixes such as "picture: MoveTo:" included, so a reworded message in
// the game needs the same change here.
struct StopCase {
  const char* name;
  data::CommandList commands;
  const char* error;
};

// Plays the animation "spark" under ID 3, the ID the fade row uses to reach it. The play type and
// the origin come from the caller because each is the bad argument of a row of its own, next to a
// "loop" or "map" that the fade row uses too.
data::Command PlayOf(std::string playType, std::string origin) {
  data::CommandArgsPlayAnimation args;
  args.ID = 3, args.Animation = std::string("spark"), args.PlayType = std::move(playType);
  args.Origin.Type = std::move(origin), args.Target.Type = "none";
  return Command(data::CommandNamePlayAnimation, std::move(args));
}

// Puts up a picture under ID 1, the ID the move row names, so that the move has a picture to act
// on and its tween type is what ends the tick.
data::Command ShowSign() {
  data::CommandArgsShowPicture args;
  args.ID = 1, args.Image = std::string("sign"), args.Opacity = 255, args.ScaleX = 100, args.ScaleY = 100;
  return Command(data::CommandNameShowPicture, std::move(args));
}

// Builds the bad records first, then lists them with the text expected for each, and runs each
// list in a game of its own. Another refused argument is covered by adding a row; the loop needs
// no change.
TEST(CommandErrorsTest, ArgumentsNoGameCanPlayEndTheTickWithAnErrorInsteadOfAStop) {
  data::CommandArgsTintScreen tint;
  tint.Time = 30, tint.TweenType = "banana";
  data::CommandArgsSetCharacterTint ownTint;
  ownTint.Time = 30, ownTint.TweenType = "banana";
  data::CommandArgsMovePicture move;
  move.ID = 1, move.Time = 10, move.TweenType = "banana";
  data::CommandArgsFadeAnimation fade;
  fade.ID = 3, fade.Time = 10, fade.TweenType = "banana";
  data::CommandArgsMoveCamera glide;
  glide.TargetType = "map", glide.MoveValueType = "time", glide.MoveValue = 10, glide.TweenType = "banana";
  // The copy keeps the tween type "banana", so this record is wrong twice. Its row expects the
  // message about the target type, which pins that the target is looked at before the tween type.
  data::CommandArgsMoveCamera sky = glide;
  sky.TargetType = "sky";
  data::CommandArgsCallEvent call;
  data::CallEventArg date;
  date.ArgType = "date";
  call.Args = {date};
  data::CommandArgsIf ifCommon;
  data::Condition common;
  common.Type = data::ConditionTypeCommonEvent;
  ifCommon.Conditions = {common};
  data::CommandArgsListSort sort;
  sort.SortConditions = {{"a", "up"}};
  data::CommandArgsSetCharacterImage portrait;
  portrait.Image = std::string("talk"), portrait.ImageType = "portrait";
  // The rows for a picture's move and an animation's fade hold two commands, since the second
  // needs something under its ID to act on.
  const std::vector<StopCase> cases = {
      {"a tint of no kind",
       {Command(data::CommandNameTintScreen, tint)},
       "interpolation: unsupported tweenType banana"},
      {"the own tint of no kind",
       {Command(data::CommandNameSetCharacterTint, ownTint)},
       "interpolation: unsupported tweenType banana"},
      {"a picture's move of no kind",
       {ShowSign(), Command(data::CommandNameMovePicture, move)},
       "picture: MoveTo: interpolation: unsupported tweenType banana"},
      {"an animation's fade of no kind",
       {PlayOf("loop", "map"), Command(data::CommandNameFadeAnimation, fade)},
       "interpolation: unsupported tweenType banana"},
      {"a camera's glide of no kind",
       {Command(data::CommandNameMoveCamera, glide)},
       "interpolation: unsupported tweenType banana"},
      {"a camera to no kind of target",
       {Command(data::CommandNameMoveCamera, sky)},
       "gamestate: CommandNameMoveCamera invalid targetType sky"},
      {"an animation played no way", {PlayOf("twice", "map")}, "animation: PlayType=twice does not exist"},
      {"an animation from no kind of place", {PlayOf("loop", "room")}, "animation: entity.Type=room does not exist"},
      {"a call with an argument of no kind",
       {Command(data::CommandNameCallEvent, call)},
       "gamestate: ArgType is not implemented: date"},
      {"a branch on a common event",
       {Command(data::CommandNameIf, ifCommon, {{}})},
       "gameState: data.ConditionTypeCommonEvent not implemented"},
      {"a sort in no order",
       {Command(data::CommandNameListSort, sort)},
       "variables: the sort order \"up\" of the key \"a\" is neither asc nor desc"},
      {"an image of no kind",
       {Command(data::CommandNameSetCharacterImage, portrait)},
       "character: invalid image type:portrait"},
      {"player speed 0",
       {Command(data::CommandNamePlayerSpeed, data::CommandArgsPlayerSpeed{.Value = 0})},
       "gamestate: value must not be 0 at SetPlayerSpeed"},
      {"a rotation by 45",
       {Command(data::CommandNameRotateCharacter, data::CommandArgsRotateCharacter{.Angle = 45})},
       "gamestate: invalid angle: 45 at data.CommandNameRouteCharacter"},
  };
  for (const StopCase& c : cases) {
    // A failure below is reported with the row's name, which is needed because the rows share the
    // same expectations.
    SCOPED_TRACE(c.name);
    // A new game for each row keeps the pictures, animations and ended run of one case out of the
    // next.
    EffectGame game;
    game.Run(c.commands);
    EXPECT_EQ(game.OutcomeOfTick(), c.error);
    EXPECT_FALSE(game.Marked());
    // Nothing of the refused command was started: the game draws.
    std::shared_ptr<veskel::Image> map = veskel::NewImage(320, 240);
    std::shared_ptr<veskel::Image> tinted = veskel::NewImage(320, 240);
    std::shared_ptr<veskel::Image> screen = veskel::NewImage(960, 720);
    // No pixel is compared; it is enough that the draw returns, with the map images at 320 by 240
    // and the screen at three times that, 960 by 720.
    game.Root->DrawMap(*map, *tinted, *screen);
  }
}

}  // namespace
}  // namespace gamestate
