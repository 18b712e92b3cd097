// The character commands, each on the interpreter's own event in its map
// and room: move_character (the move state until it ends; "teleport" at
// once), turn_character and rotate_character (both always end the tick),
// set_character_property, set_character_image, and set_character_opacity
// and set_character_tint (started-flag waits); the checks of their records
// for a saved game.
#include <memory>
#include <string_view>
#include <utility>
#include <variant>

#include "internal/character/character.h"
#include "internal/data/character_screen_args.h"
#include "internal/data/project.h"
#include "internal/data/sound_share_character_args.h"
#include "internal/gamestate/command_check.h"
#include "internal/gamestate/command_step.h"
#include "internal/gamestate/commands.h"
#include "internal/gamestate/commands_effects.h"
#include "internal/gamestate/services.h"
#include "internal/interpolation/interpolation.h"
#include "internal/movecharacterstate/movecharacterstate.h"

namespace gamestate::command {
namespace {

// The interpreter's own character; null when it is not in the current room.
character::Character* Own(Step& step) { return step.Game().Map.Character(step.MapID(), step.RoomID(), step.EventID()); }

// The page of the interpreter's event when the move has bumped into the
// player and that page runs on "event" touch: it starts as the
// interpreter's sub (the player's walk is cut short). None otherwise: for
// the player's own moves, while a main-sequence event runs, and for
// other pages.
base::Result<std::optional<InterpreterStart>> EventTriggeredByMove(Step& step,
                                                                    const movecharacterstate::State& move) {
  Services& game = step.Game();
  if (step.EventID() == character::PlayerEventID || game.Map.IsMainSequenceEventExecuting()) return std::nullopt;
  const movecharacterstate::State::Conflict conflict = move.ConflictingPosition();
  const character::Point player = game.Map.PlayerPosition();
  if (!conflict.Conflicting || conflict.X != player.X || conflict.Y != player.Y) return std::nullopt;
  character::Character* own = Own(step);
  if (own == nullptr) return std::nullopt;
  const EventPage page = game.Map.CurrentPage(*own);
  if (!page.Page) return base::Fail("gamestate: no page was found at executeEventTriggerEventIfNeeded");
  if (page.Page->Trigger.view() != "event") return std::nullopt;
  if (base::Result<> cancelled = game.Map.CancelTouchMove(); !cancelled) return base::Fail(cancelled.error());
  std::shared_ptr<const data::CommandList> commands(page.Page, &page.Page->Commands);
  return InterpreterStart{0, 0, step.EventID(), page.Index, std::move(commands), nullptr, {}};
}

// Turn and rotate: the new facing waits for a running step to end, is set
// once, and the command moves on in the next tick. `turn` gives the
// direction (DirNone keeps the facing).
template <class Turn>
base::Result<Move> TurnOnce(Step& step, Turn turn) {
  character::Character* own = Own(step);
  if (own == nullptr) {
    step.WaitingCommand() = false;
    return Move::Advance();
  }
  if (own->IsMoving()) return Move::StopForTick();
  if (!step.WaitingCommand()) {
    base::Result<data::Dir> dir = turn(*own);
    if (!dir) return base::Fail(dir.error());
    if (*dir != data::DirNone) own->SetDir(*dir);
    step.WaitingCommand() = true;
    return Move::StopForTick();
  }
  step.WaitingCommand() = false;
  return Move::Advance();
}

// A rotation turns by quarter turns.
base::Result<> AngleAllowed(int64_t angle) {
  if (angle != 0 && angle != 90 && angle != 180 && angle != 270) {
    return base::Fail("gamestate: invalid angle: %d at data.CommandNameRouteCharacter", angle);
  }
  return {};
}

// An image of a kind the character draws.
base::Result<> ImageTypeAllowed(std::string_view type, std::string_view name) {
  if (name.empty() || type == character::ImageTypeCharacter || type == character::ImageTypeIcon) return {};
  return base::Fail("character: invalid image type:%s", type);
}

// The direction `quarters` quarter turns clockwise from `dir`. A diagonal
// facing (which a saved game may hold) turns among the diagonals.
data::Dir Rotated(data::Dir dir, int64_t quarters) {
  if (dir >= data::DirUp && dir <= data::DirLeft) return static_cast<data::Dir>((dir + quarters) % 4);
  constexpr data::Dir Diagonals[] = {data::DirUpRight, data::DirDownRight, data::DirDownLeft, data::DirUpLeft};
  for (int64_t i = 0; i < 4; ++i) {
    if (Diagonals[i] == dir) return Diagonals[(i + quarters) % 4];
  }
  return dir;
}

// A started-flag wait on a change of the own character: `start` at the
// first step (its error ends the step), then, with `wait`, stop while
// `changing` holds.
template <class Start, class Changing>
base::Result<Move> ChangeOwn(Step& step, bool wait, Start start, Changing changing) {
  character::Character* own = Own(step);
  if (!step.WaitingCommand()) {
    if (own == nullptr) return Move::Advance();
    if (base::Result<> started = start(*own); !started) return base::Fail(started.error());
    if (!wait) return Move::Advance();
    step.WaitingCommand() = true;
  }
  if (own != nullptr && changing(*own)) return Move::StopForTick();
  step.WaitingCommand() = false;
  return Move::Advance();
}

}  // namespace

base::Result<Move> MoveCharacter(Step& step, const data::CommandArgsMoveCharacter& args) {
  Services& game = step.Game();
  if (std::string_view(args.Type) == "teleport") {
    if (base::Result<> moved = movecharacterstate::Teleport(game.Moves, step.ID(), step.MapID(), step.RoomID(),
                                                            step.EventID(), args);
        !moved) {
      return base::Fail(moved.error());
    }
    return Move::Advance();
  }
  std::unique_ptr<movecharacterstate::State>& move = step.MoveCharacterState();
  if (!move) {
    base::Result<movecharacterstate::State> made =
        movecharacterstate::New(game.Moves, step.MapID(), step.RoomID(), step.EventID(), args, step.RouteSkip());
    if (!made) return base::Fail(made.error());
    move = std::make_unique<movecharacterstate::State>(*std::move(made));
  }
  if (base::Result<> updated = move->Update(game.Moves, step.ID()); !updated) return base::Fail(updated.error());
  base::Result<std::optional<InterpreterStart>> triggered = EventTriggeredByMove(step, *move);
  if (!triggered) return base::Fail(triggered.error());
  if (*triggered) {
    // The command moves on once the page has run: the move ends here, or a
    // later move_character would go on with it.
    move.reset();
    return Move::CallSub(**std::move(triggered));
  }
  if (!move->IsTerminated(game.Moves)) return Move::StopForTick();
  move.reset();
  return Move::Advance();
}

base::Result<Move> TurnCharacter(Step& step, const data::CommandArgsTurnCharacter& args) {
  return TurnOnce(step, [&](character::Character&) -> base::Result<data::Dir> {
    base::Result<int64_t> value = step.Value(args.ValueType, args.Value);
    if (!value) return base::Fail(value.error());
    const std::string_view type = args.Type;
    if (type != "toward" && type != "against") return static_cast<data::Dir>(*value);
    const data::Dir toward = step.Game().Moves.DirToCharacter(step.MapID(), step.RoomID(), step.EventID(), *value);
    return type == "toward" ? toward : data::Reverse(toward);
  });
}

base::Result<Move> RotateCharacter(Step& step, const data::CommandArgsRotateCharacter& args) {
  return TurnOnce(step, [&](character::Character& own) -> base::Result<data::Dir> {
    if (base::Result<> allowed = AngleAllowed(args.Angle); !allowed) return base::Fail(allowed.error());
    return Rotated(own.Dir(), args.Angle / 90);
  });
}

base::Result<Move> SetCharacterProperty(Step& step, const data::CommandArgsSetCharacterProperty& args) {
  character::Character* own = Own(step);
  if (own == nullptr) return Move::Advance();
  const std::string_view type = args.Type;
  if (type == "speed") {
    const data::Speed* speed = std::get_if<data::Speed>(&args.Value);
    if (speed == nullptr || *speed < data::Speed0 || *speed > data::Speed7) {
      return base::Fail("gamestate: set_character_property speed takes a speed of 1 to 7 (event %d of map %d)",
                        step.EventID(), step.MapID());
    }
    if (base::Result<> set = own->SetSpeed(*speed); !set) return base::Fail(set.error());
    return Move::Advance();
  }
  using Setter = void (character::Character::*)(bool);
  Setter setter = nullptr;
  if (type == "dir_fix") {
    setter = &character::Character::SetDirFix;
  } else if (type == "through") {
    setter = &character::Character::SetThrough;
  } else if (type == "walking") {
    setter = &character::Character::SetWalking;
  } else if (type == "stepping") {
    setter = &character::Character::SetStepping;
  } else if (type == "visibility") {
    setter = &character::Character::SetVisibility;
  } else {
    return base::Fail("invaid set_character_property type: %s", type);
  }
  const bool* on = std::get_if<bool>(&args.Value);
  if (on == nullptr) {
    return base::Fail("gamestate: set_character_property %s takes a bool (event %d of map %d)", type, step.EventID(),
                      step.MapID());
  }
  (own->*setter)(*on);
  return Move::Advance();
}

base::Result<Move> SetCharacterImage(Step& step, const data::CommandArgsSetCharacterImage& args) {
  character::Character* own = Own(step);
  if (own == nullptr) return Move::Advance();
  base::Result<std::string> name = step.FileName(args.ImageValueType, args.Image);
  if (!name) return base::Fail(name.error());
  if (base::Result<> allowed = ImageTypeAllowed(args.ImageType, *name); !allowed) return base::Fail(allowed.error());
  own->SetImage(args.ImageType, *name);
  if (args.UseFrameAndDir) {
    own->SetFrame(args.Frame);
    own->SetDir(args.Dir);
  }
  return Move::Advance();
}

base::Result<Move> SetCharacterOpacity(Step& step, const data::CommandArgsSetCharacterOpacity& args) {
  return ChangeOwn(
      step, args.Wait,
      [&](character::Character& own) -> base::Result<> {
        own.ChangeOpacity(args.Opacity, args.Time);
        return {};
      },
      [](const character::Character& own) { return own.IsChangingOpacity(); });
}

base::Result<Move> SetCharacterTint(Step& step, const data::CommandArgsSetCharacterTint& args) {
  return ChangeOwn(
      step, args.Wait,
      [&](character::Character& own) -> base::Result<> {
        if (base::Result<> course = interpolation::CheckCourse(args.Time, args.TweenType); !course) return course;
        own.ChangeTint(Fraction255(args.Red), Fraction255(args.Green), Fraction255(args.Blue), Fraction255(args.Gray),
                       args.Time, args.TweenType);
        return {};
      },
      [](const character::Character& own) { return own.IsChangingTint(); });
}

}  // namespace gamestate::command

namespace gamestate::check {

base::Result<> MoveCharacter(const CommandCheck&, const data::CommandArgsMoveCharacter& args) {
  const std::string_view type = args.Type;
  if (type != "teleport" && !movecharacterstate::KnownType(type)) {
    return base::Fail("movecharacterstate: invalid type: %s", type);
  }
  if (type == "direction" && (args.Dir < data::DirUp || args.Dir > data::DirDownLeft)) {
    return base::Fail("movecharacterstate: invalid dir: %d", static_cast<int64_t>(args.Dir));
  }
  if (base::Result<> checked = Value(args.ValueType, args.X); !checked) return checked;
  return Value(args.ValueType, args.Y);
}

base::Result<> TurnCharacter(const CommandCheck&, const data::CommandArgsTurnCharacter& args) {
  return Value(args.ValueType, args.Value);
}

base::Result<> RotateCharacter(const CommandCheck&, const data::CommandArgsRotateCharacter& args) {
  return command::AngleAllowed(args.Angle);
}

// A known property with a value of its kind.
base::Result<> SetCharacterProperty(const CommandCheck&, const data::CommandArgsSetCharacterProperty& args) {
  const std::string_view type = args.Type;
  if (type == "speed") {
    const data::Speed* speed = std::get_if<data::Speed>(&args.Value);
    if (speed == nullptr || *speed < data::Speed0 || *speed > data::Speed7) {
      return base::Fail("gamestate: set_character_property speed takes a speed of 1 to 7");
    }
    return {};
  }
  if (!OneOf("character property", type, {"dir_fix", "through", "walking", "stepping", "visibility"})) {
    return base::Fail("invaid set_character_property type: %s", type);
  }
  if (!std::holds_alternative<bool>(args.Value)) {
    return base::Fail("gamestate: set_character_property %s takes a bool", type);
  }
  return {};
}

// A fixed image of a kind the character draws, as the draw finds it.
base::Result<> SetCharacterImage(const CommandCheck& check, const data::CommandArgsSetCharacterImage& args) {
  const std::string* name = FixedName(args.ImageValueType, args.Image);
  if (name == nullptr) return {};
  if (base::Result<> allowed = command::ImageTypeAllowed(args.ImageType, *name); !allowed) return allowed;
  const bool icon = std::string_view(args.ImageType) == character::ImageTypeIcon;
  return Image(check, icon ? "icons" : "characters", args.ImageValueType, args.Image);
}

base::Result<> SetCharacterTint(const CommandCheck&, const data::CommandArgsSetCharacterTint& args) {
  return Course(args.Time, args.TweenType);
}

}  // namespace gamestate::check
