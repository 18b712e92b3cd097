// The picture and background commands: show_picture, show_text_picture,
// erase_picture, the tweens move, scale, rotate, fade and tint (each a tick
// countdown over its time), change_picture_image, change_picture_text,
// change_background and change_foreground; the checks of their records
// for a saved game (picture ids, images and shaders the game has, tween
// kinds).
#include <limits>
#include <memory>
#include <string>
#include <utility>

#include "internal/data/picture_animation_args.h"
#include "internal/data/project.h"
#include "internal/data/tween_args.h"
#include "internal/gamestate/command_check.h"
#include "internal/gamestate/command_step.h"
#include "internal/gamestate/commands_effects.h"
#include "internal/gamestate/services.h"
#include "internal/interpreter/services.h"
#include "internal/messagesyntax/messagesyntax.h"
#include "internal/picture/picture.h"
#include "internal/shader/shader.h"
#include "internal/world/saved_references.h"

namespace gamestate::command {
namespace {

// What the message escapes of a text picture read: the game's values, and
// this interpreter's arguments and locals.
messagesyntax::GameStateValues Values(Step& step) { return {step.Game().Values, step.Interpreters()}; }

// Where and how a shown picture stands; the position by its value type.
base::Result<picture::Placement> PlacementOf(Step& step, const data::ShowPictureCommonArgs& args) {
  // Both coordinates share one value type: either both are constants or both are looked up the
  // same way. They are read first because they are the part of the placement that can fail.
  base::Result<int64_t> x = step.Value(args.PosValueType, args.X);
  if (!x) return base::Fail(x.error());
  base::Result<int64_t> y = step.Value(args.PosValueType, args.Y);
  if (!y) return base::Fail(y.error());
  picture::Placement placement;
  placement.X = *x;
  placement.Y = *y;
  // The record's numbers go through the same conversions as those of the scale, rotate and fade
  // tweens below, so a tween starts from values in the same units as its target. A change to one
  // side has to be made on the other too.
  placement.ScaleX = Percent(args.ScaleX);
  placement.ScaleY = Percent(args.ScaleY);
  placement.Angle = Radians(args.Angle);
  placement.Opacity = Fraction255(args.Opacity);
  placement.OriginX = args.OriginX;
  placement.OriginY = args.OriginY;
  placement.CoordinateType = std::string(args.CoordinateType);
  placement.AnchorX = args.AnchorX;
  placement.AnchorY = args.AnchorY;
  placement.BlendType = std::string(args.BlendType);
  placement.Touchable = args.Touchable;
  return placement;
}

// Shared by both room layers; the member pointer picks the layer to set, and Args needs no more
// than an image and its value type. The image goes to the map and room of the interpreter that
// runs the command. The name is resolved first, so a failure leaves the layer as it was.
template <class Args>
base::Result<Move> SetRoomImage(Step& step, const Args& args,
                                void (ScreenServices::*set)(int64_t, int64_t, std::string)) {
  base::Result<std::string> name = step.FileName(args.ImageValueType, args.Image);
  if (!name) return base::Fail(name.error());
  (step.Game().Screen.*set)(step.MapID(), step.RoomID(), *std::move(name));
  return Move::Advance();
}

}  // namespace

// Holds a command back for `time` ticks when it waits. The count lives in the step and survives
// between ticks, where 0 means that no wait has begun. With time 2 the first call sets 3 and
// counts down to 2, the second reaches 1, and both stop for the tick; the third reaches 0 and
// advances. `wait` is looked at just when a count begins.
Move CountDown(Step& step, int64_t time, bool wait) {
  int64_t& count = step.WaitingCount();
  if (count == 0) {
    if (!wait) return Move::Advance();
    // The extra 1 makes up for the decrement in this same call: time 0 becomes 1, drops to 0 and
    // advances at once. The largest value is kept as it is, since adding 1 to it would overflow a
    // signed integer, which is undefined behaviour.
    count = time == std::numeric_limits<int64_t>::max() ? time : time + 1;
  }
  --count;
  if (count > 0) return Move::StopForTick();
  // A negative time gets here with a count below 0, for example -3 for time -3. Resetting it to 0
  // matters because the next wait takes any other value for a countdown already running.
  count = 0;
  return Move::Advance();
}

// The part of erasing that doesn't depend on the kind of thing erased: the caller supplies the
// remover, and the ids are read by their value type and selection type. It finishes in one call
// and never waits.
base::Result<Move> Erase(Step& step, world::Remover& remover, const easymsgpack::Value& ids,
                         data::ValueType idValueType, std::string_view selectType) {
  if (base::Result<> removed = interpreter::RemoveEntity(step.Game().Values, step.Interpreters(), step.ID(), remover,
                                                         ids, idValueType, selectType);
      !removed) {
    return base::Fail(removed.error());
  }
  return Move::Advance();
}

// Resolves every value that can fail, from the id to the image name, before it touches the
// pictures, so an error on the way adds nothing. Keep Add as the last step when adding a new
// option.
base::Result<Move> ShowPicture(Step& step, const data::CommandArgsShowPicture& args) {
  base::Result<int64_t> id = step.Value(args.IDValueType, args.ID);
  if (!id) return base::Fail(id.error());
  base::Result<picture::Placement> placement = PlacementOf(step, args);
  if (!placement) return base::Fail(placement.error());
  base::Result<int64_t> z = step.Value(args.ZValueType, args.Z);
  if (!z) return base::Fail(z.error());
  base::Result<int64_t> width = step.Value(args.WidthValueType, args.Width);
  if (!width) return base::Fail(width.error());
  base::Result<int64_t> height = step.Value(args.HeightValueType, args.Height);
  if (!height) return base::Fail(height.error());
  base::Result<std::string> name = step.FileName(args.ImageValueType, args.Image);
  if (!name) return base::Fail(name.error());
  picture::ImageOptions image;
  image.Name = *std::move(name);
  image.Shader = args.Shader;
  image.Z = *z;
  // An empty render mode leaves the default of ImageOptions in place instead of overwriting it
  // with an empty string.
  if (!args.RenderMode.view().empty()) image.RenderMode = std::string(args.RenderMode);
  image.Width = *width;
  image.Height = *height;
  image.Priority = std::string(args.Priority);
  image.AnimationSpeed = args.AnimationSpeed;
  if (base::Result<> added = step.Game().Pictures.Pictures().Add(*id, *placement, image); !added) {
    return base::Fail(added.error());
  }
  return Move::Advance();
}

// Works like ShowPicture, with values resolved before the picture is added, but hands over a text
// id with its speaker and style instead of an image. The message's escapes can read the game's
// values and the interpreter's state, which is why AddText also takes Values and the project.
base::Result<Move> ShowTextPicture(Step& step, const data::CommandArgsShowTextPicture& args) {
  base::Result<int64_t> id = step.Value(args.IDValueType, args.ID);
  if (!id) return base::Fail(id.error());
  base::Result<picture::Placement> placement = PlacementOf(step, args);
  if (!placement) return base::Fail(placement.error());
  base::Result<int64_t> speakerEvent = step.Value(args.SpeakerEventIDValueType, args.SpeakerEventID);
  if (!speakerEvent) return base::Fail(speakerEvent.error());
  base::Result<int64_t> speakerPicture = step.Value(args.SpeakerPictureIDValueType, args.SpeakerPictureID);
  if (!speakerPicture) return base::Fail(speakerPicture.error());
  Services& game = step.Game();
  picture::TextOptions text;
  text.TextID = args.TextID;
  // The speaker event is looked up in the interpreter's own map and room.
  text.SpeakerCharacter = game.Pictures.TextPictureSpeaker(step.MapID(), step.RoomID(), *speakerEvent);
  text.SpeakerPictureID = *speakerPicture;
  // The style id is resolved just when the record asks for a style, so an id that can't be read
  // does no harm in a record without one. Otherwise the default of TextOptions stands.
  if (args.UsesMessageStyle) {
    base::Result<int64_t> style = step.Value(args.MessageStyleIDValueType, args.MessageStyleID);
    if (!style) return base::Fail(style.error());
    text.MessageStyle = interpreter::FindMessageStyle(step.Project(), *style);
  }
  text.ControlledByInput = args.ControlledByInput;
  // The wish to wait is just passed on to the picture: this command itself advances in the same
  // call.
  text.WaitForCompletion = args.WaitForCompletion;
  // Ties the text to the interpreter that showed it; ChangePictureText passes its own
  // interpreter's id in the same way.
  text.InterpreterID = step.ID();
  if (base::Result<> added = game.Pictures.Pictures().AddText(*id, *placement, text, Values(step), step.Project());
      !added) {
    return base::Fail(added.error());
  }
  return Move::Advance();
}

base::Result<Move> ErasePicture(Step& step, const data::CommandArgsErasePicture& args) {
  return Erase(step, step.Game().Pictures.PictureRemover(), args.ID, args.IDValueType, args.SelectType);
}

// Tween handles what the tweens have in common, and the callback starts this one for the picture
// id it is given. The coordinates are read inside the callback, so they are looked up when the
// tween starts. The callback holds step and args by reference and must not be kept beyond this
// call.
base::Result<Move> MovePicture(Step& step, const data::CommandArgsMovePicture& args) {
  return Tween(step, step.Game().Pictures.Pictures(), args,
               [&](picture::Pictures& pictures, int64_t id) -> base::Result<> {
                 base::Result<int64_t> x = step.Value(args.PosValueType, args.X);
                 if (!x) return base::Fail(x.error());
                 base::Result<int64_t> y = step.Value(args.PosValueType, args.Y);
                 if (!y) return base::Fail(y.error());
                 // "relative" goes to Move, which takes x and y as an offset; any other position
                 // type goes to MoveTo, which takes them as the target.
                 if (args.MovePosType.view() == "relative") return pictures.Move(id, *x, *y, args.Time, args.TweenType);
                 return pictures.MoveTo(id, *x, *y, args.Time, args.TweenType);
               });
}

// Both axes are read by one value type and converted afterwards, so a variable holds the scale in
// the same unit as a constant in the record.
base::Result<Move> ScalePicture(Step& step, const data::CommandArgsScalePicture& args) {
  return Tween(step, step.Game().Pictures.Pictures(), args,
               [&](picture::Pictures& pictures, int64_t id) -> base::Result<> {
                 base::Result<int64_t> x = step.Value(args.ScaleValueType, args.ScaleX);
                 if (!x) return base::Fail(x.error());
                 base::Result<int64_t> y = step.Value(args.ScaleValueType, args.ScaleY);
                 if (!y) return base::Fail(y.error());
                 return pictures.Scale(id, Percent(*x), Percent(*y), args.Time, args.TweenType);
               });
}

base::Result<Move> RotatePicture(Step& step, const data::CommandArgsRotatePicture& args) {
  return Tween(step, step.Game().Pictures.Pictures(), args,
               [&](picture::Pictures& pictures, int64_t id) -> base::Result<> {
                 base::Result<int64_t> angle = step.Value(args.AngleValueType, args.Angle);
                 if (!angle) return base::Fail(angle.error());
                 // Converted after the lookup, so an angle from a variable is in the same unit as
                 // a fixed one.
                 return pictures.Rotate(id, Radians(*angle), args.Time, args.TweenType);
               });
}

base::Result<Move> FadePicture(Step& step, const data::CommandArgsFadePicture& args) {
  return Tween(step, step.Game().Pictures.Pictures(), args,
               [&](picture::Pictures& pictures, int64_t id) -> base::Result<> {
                 base::Result<int64_t> opacity = step.Value(args.OpacityValueType, args.Opacity);
                 if (!opacity) return base::Fail(opacity.error());
                 // The opacity is on a scale of 255 whether it is fixed or read from a variable:
                 // 255 becomes 1 and 0 stays 0.
                 return pictures.Fade(id, Fraction255(*opacity), args.Time, args.TweenType);
               });
}

// The colour parts carry no value type and come straight from the record, so unlike the other
// tweens this callback has no lookup that could fail.
base::Result<Move> TintPicture(Step& step, const data::CommandArgsTintPicture& args) {
  return Tween(step, step.Game().Pictures.Pictures(), args,
               [&](picture::Pictures& pictures, int64_t id) -> base::Result<> {
                 return pictures.Tint(id, Fraction255(args.Red), Fraction255(args.Green), Fraction255(args.Blue),
                                      Fraction255(args.Gray), args.Time, args.TweenType);
               });
}

// Swaps the image of a picture by id and passes nothing else, neither placement nor size. The id
// and name are both resolved before the change, so a failed lookup leaves the picture alone.
base::Result<Move> ChangePictureImage(Step& step, const data::CommandArgsChangePictureImage& args) {
  base::Result<int64_t> id = step.Value(args.IDValueType, args.ID);
  if (!id) return base::Fail(id.error());
  base::Result<std::string> name = step.FileName(args.ImageValueType, args.Image);
  if (!name) return base::Fail(name.error());
  if (base::Result<> changed = step.Game().Pictures.Pictures().ChangeImage(*id, *name); !changed) {
    return base::Fail(changed.error());
  }
  return Move::Advance();
}

base::Result<Move> ChangePictureText(Step& step, const data::CommandArgsChangePictureText& args) {
  base::Result<int64_t> id = step.Value(args.IDValueType, args.ID);
  if (!id) return base::Fail(id.error());
  // The new text is built with the values and id of the interpreter that runs this command, which
  // need not be the one that showed the picture.
  if (base::Result<> changed =
          step.Game().Pictures.Pictures().ChangeText(*id, args.TextID, step.ID(), Values(step), step.Project());
      !changed) {
    return base::Fail(changed.error());
  }
  return Move::Advance();
}

base::Result<Move> ChangeBackground(Step& step, const data::CommandArgsChangeBackground& args) {
  return SetRoomImage(step, args, &ScreenServices::SetBackground);
}

base::Result<Move> ChangeForeground(Step& step, const data::CommandArgsChangeForeground& args) {
  return SetRoomImage(step, args, &ScreenServices::SetForeground);
}

}  // namespace gamestate::command

namespace gamestate::check {
namespace {

// A picture by its value type: a fixed one has a slot among the pictures.
base::Result<> PictureID(data::ValueType type, int64_t id) {
  // The value type is checked first, whatever it is. The range can be checked for a constant
  // alone, since an id from a variable isn't known until the command runs. Both ends are allowed:
  // 0 and MaxID pass, -1 and MaxID + 1 fail.
  if (base::Result<> checked = Value(type, id); !checked) return checked;
  if (type == data::ValueTypeConstant && (id < 0 || id > picture::MaxID)) {
    return base::Fail("picture: picture id %d is outside 0 to %d", id, picture::MaxID);
  }
  return {};
}

// Covers the fields that both ways of showing a picture look up by a value type. The scale, angle
// and opacity have none: PlacementOf takes them directly from the record.
base::Result<> Placement(const data::ShowPictureCommonArgs& args) {
  if (base::Result<> checked = PictureID(args.IDValueType, args.ID); !checked) return checked;
  if (base::Result<> checked = Value(args.PosValueType, args.X); !checked) return checked;
  return Value(args.PosValueType, args.Y);
}

// A tween of a picture: its id, where its numbers are read from, its course.
template <class Args>
base::Result<> PictureTween(const Args& args, std::initializer_list<std::pair<data::ValueType, int64_t>> values) {
  // `values` pairs each number with the value type it is read by, and must list the same pairs
  // that the command's callback looks up. The first failure ends the check.
  if (base::Result<> checked = PictureID(args.IDValueType, args.ID); !checked) return checked;
  for (const auto& [type, value] : values) {
    if (base::Result<> checked = Value(type, value); !checked) return checked;
  }
  return Course(args.Time, args.TweenType);
}

}  // namespace

// Follows the lookups of the command with the same name: id and position, then depth and size,
// then the image. A new looked-up field in the command needs its entry here.
base::Result<> ShowPicture(const CommandCheck& check, const data::CommandArgsShowPicture& args) {
  if (base::Result<> checked = Placement(args); !checked) return checked;
  for (const auto& [type, value] : {std::pair{args.ZValueType, args.Z}, std::pair{args.WidthValueType, args.Width},
                                    std::pair{args.HeightValueType, args.Height}}) {
    if (base::Result<> checked = Value(type, value); !checked) return checked;
  }
  if (base::Result<> checked = Image(check, "pictures", args.ImageValueType, args.Image); !checked) return checked;
  // An empty shader name means that the picture has no shader, so there is no source file to look
  // for.
  if (!args.Shader.Name.empty() && !check.Refs.FileExists(shader::SourcePath(args.Shader.Name))) {
    return base::Fail("shader: the game has no source %q", shader::SourcePath(args.Shader.Name));
  }
  return {};
}

// Needs nothing from the game's files or map, so the check context stays unnamed. The style's
// value is checked whether or not the record uses a style.
base::Result<> ShowTextPicture(const CommandCheck&, const data::CommandArgsShowTextPicture& args) {
  if (base::Result<> checked = Placement(args); !checked) return checked;
  for (const auto& [type, value] : {std::pair{args.SpeakerEventIDValueType, args.SpeakerEventID},
                                    std::pair{args.SpeakerPictureIDValueType, args.SpeakerPictureID},
                                    std::pair{args.MessageStyleIDValueType, args.MessageStyleID}}) {
    if (base::Result<> checked = Value(type, value); !checked) return checked;
  }
  return {};
}

// Takes the same three fields that Erase passes on, as the ids have to be read together with their
// selection type.
base::Result<> ErasePicture(const CommandCheck&, const data::CommandArgsErasePicture& args) {
  return Selection(args.ID, args.IDValueType, args.SelectType);
}

base::Result<> MovePicture(const CommandCheck&, const data::CommandArgsMovePicture& args) {
  // The one position type appears twice because it governs both coordinates.
  return PictureTween(args, {{args.PosValueType, args.X}, {args.PosValueType, args.Y}});
}

base::Result<> ScalePicture(const CommandCheck&, const data::CommandArgsScalePicture& args) {
  return PictureTween(args, {{args.ScaleValueType, args.ScaleX}, {args.ScaleValueType, args.ScaleY}});
}

base::Result<> RotatePicture(const CommandCheck&, const data::CommandArgsRotatePicture& args) {
  return PictureTween(args, {{args.AngleValueType, args.Angle}});
}

base::Result<> FadePicture(const CommandCheck&, const data::CommandArgsFadePicture& args) {
  return PictureTween(args, {{args.OpacityValueType, args.Opacity}});
}

base::Result<> TintPicture(const CommandCheck&, const data::CommandArgsTintPicture& args) {
  // The list is empty because the tint's colour parts have no value types; the id, time and tween
  // type are still checked.
  return PictureTween(args, {});
}

base::Result<> ChangePictureImage(const CommandCheck& check, const data::CommandArgsChangePictureImage& args) {
  // The id comes first, so a record with both a bad id and a missing image reports the id.
  if (base::Result<> checked = PictureID(args.IDValueType, args.ID); !checked) return checked;
  return Image(check, "pictures", args.ImageValueType, args.Image);
}

base::Result<> ChangePictureText(const CommandCheck&, const data::CommandArgsChangePictureText& args) {
  return PictureID(args.IDValueType, args.ID);
}

namespace {

// The room's layer draws a frame strip of the image as named, or plays the
// animation of that name in its folder.
base::Result<> RoomImage(const CommandCheck& check, std::string_view folder, data::FileValueType type,
                         const data::FileValue& value) {
  // FixedName gives null when the name can't be known from the record, and the animation test is
  // then skipped. For a fixed name "forest" in "backgrounds", the file
  // animations/backgrounds/forest.json is enough to accept it; without that file, Image decides.
  const std::string* name = FixedName(type, value);
  if (name != nullptr && check.Refs.FileExists("animations/" + std::string(folder) + "/" + *name + ".json")) return {};
  // AsGiven has the name checked as it is written, unlike the picture checks above, which leave
  // Image's naming at its default.
  return Image(check, folder, type, value, ImageNaming::AsGiven);
}

}  // namespace

// The folder has to match the layer that the command sets, since it picks both the image folder
// and the animation folder.
base::Result<> ChangeBackground(const CommandCheck& check, const data::CommandArgsChangeBackground& args) {
  return RoomImage(check, "backgrounds", args.ImageValueType, args.Image);
}

base::Result<> ChangeForeground(const CommandCheck& check, const data::CommandArgsChangeForeground& args) {
  return RoomImage(check, "foregrounds", args.ImageValueType, args.Image);
}

}  // namespace gamestate::check
