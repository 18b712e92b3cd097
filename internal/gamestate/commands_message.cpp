// Messages and choices: show_balloon and show_message start a window and
// wait while the interpreter's windows open or type (the gate holds the
// interpreter while they do not let it proceed); show_choices waits for the
// other interpreters' choices to go, shows its own and branches by the pick.
// A window's speaker, picture and style that the game lacks show none or
// the default; the checks of the records for a saved game look at where
// the numbers are read from and at the choices' conditions.
#include <memory>

#include "internal/data/message_args.h"
#include "internal/data/project.h"
#include "internal/gamestate/command_check.h"
#include "internal/gamestate/command_step.h"
#include "internal/gamestate/commands.h"
#include "internal/gamestate/services.h"
#include "internal/interpreter/services.h"

namespace gamestate::command {
namespace {

// Who speaks, from which picture, in which style: the speaker's event by its
// value type, where a constant 0 is the interpreter's own event (a variable
// that holds 0 is event 0); the style by its id's value type.
struct Voice {
  world::Caller Speaker;
  int64_t PictureID = 0;
  std::shared_ptr<const data::MessageStyle> Style;
};

template <class Args>
base::Result<Voice> VoiceOf(Step& step, const Args& args) {
  int64_t eventID = args.EventID;
  if (args.EventIDValueType != data::ValueTypeConstant) {
    base::Result<int64_t> value = step.Value(args.EventIDValueType, args.EventID);
    if (!value) return base::Fail(value.error());
    eventID = *value;
  } else if (eventID == 0) {
    eventID = step.EventID();
  }
  base::Result<int64_t> picture = step.Value(args.PictureIDValueType, args.PictureID);
  if (!picture) return base::Fail(picture.error());
  base::Result<int64_t> style = step.Value(args.MessageStyleIDValueType, args.MessageStyleID);
  if (!style) return base::Fail(style.error());
  return Voice{{step.MapID(), step.RoomID(), eventID, step.ID()},
               *picture,
               interpreter::FindMessageStyle(step.Project(), *style)};
}

// The check of a shown window: the interpreter moves on once none of its
// windows opens, closes or types.
Move AfterWindow(Step& step) {
  if (step.Game().Windows.IsWindowAnimating(step.ID())) return Move::StopForTick();
  step.WaitingCommand() = false;
  return Move::Advance();
}

}  // namespace

base::Result<Move> ShowBalloon(Step& step, const data::CommandArgsShowBalloon& args) {
  if (!step.WaitingCommand()) {
    base::Result<Voice> voice = VoiceOf(step, args);
    if (!voice) return base::Fail(voice.error());
    base::Result<int64_t> x = step.Value(args.PosValueType, args.X);
    if (!x) return base::Fail(x.error());
    base::Result<int64_t> y = step.Value(args.PosValueType, args.Y);
    if (!y) return base::Fail(y.error());
    // No such character: nothing shows, and the check follows at once.
    if (step.Game().Windows.ShowBalloon(voice->Speaker, voice->PictureID, args.ContentID, args.BalloonType,
                                        *voice->Style, args.CoordinateType, *x, *y, args.AnchorX, args.AnchorY)) {
      step.WaitingCommand() = true;
      return Move::StopForTick();
    }
  }
  return AfterWindow(step);
}

base::Result<Move> ShowMessage(Step& step, const data::CommandArgsShowMessage& args) {
  if (step.WaitingCommand()) return AfterWindow(step);
  base::Result<Voice> voice = VoiceOf(step, args);
  if (!voice) return base::Fail(voice.error());
  step.Game().Windows.ShowMessage(voice->Speaker, voice->PictureID, args.ContentID, args.Background,
                                  args.PositionType, args.TextAlign, *voice->Style);
  step.WaitingCommand() = true;
  return Move::StopForTick();
}

base::Result<Move> ShowChoices(Step& step, const data::CommandArgsShowChoices& args) {
  WindowServices& windows = step.Game().Windows;
  // Loaded while it waited for a pick: no choice of it shows any more (the
  // windows are not saved), so it shows its choices again.
  if (step.WaitingCommand() && step.FirstAtCommand() && !windows.HasChosenWindowIndex() &&
      !windows.IsBusyWithChoosing()) {
    step.WaitingCommand() = false;
  }
  if (!step.WaitingCommand()) {
    if (windows.IsBusyWithChoosing()) return Move::StopForTick();
    if (base::Result<> shown = windows.ShowChoices(step.Manager(), step.Caller(), args.ChoiceIDs, args.Conditions,
                                                   args.Cancelable);
        !shown) {
      return base::Fail(shown.error());
    }
    step.WaitingCommand() = true;
    return Move::StopForTick();
  }
  if (!windows.HasChosenWindowIndex() || windows.IsWindowBusy(step.ID())) return Move::StopForTick();
  base::Result<int64_t> picked =
      windows.RealChoiceIndex(step.Manager(), windows.ChosenWindowIndex(), step.Caller(), args.Conditions);
  if (!picked) return base::Fail(picked.error());
  step.WaitingCommand() = false;
  return *picked < 0 ? Move::Advance() : Move::Choose(*picked);
}

}  // namespace gamestate::command

namespace gamestate::check {
namespace {

template <class Args>
base::Result<> VoiceArgs(const Args& args) {
  if (base::Result<> checked = Value(args.EventIDValueType, args.EventID); !checked) return checked;
  if (base::Result<> checked = Value(args.PictureIDValueType, args.PictureID); !checked) return checked;
  return Value(args.MessageStyleIDValueType, args.MessageStyleID);
}

}  // namespace

base::Result<> ShowBalloon(const CommandCheck&, const data::CommandArgsShowBalloon& args) {
  if (base::Result<> checked = VoiceArgs(args); !checked) return checked;
  if (base::Result<> checked = Value(args.PosValueType, args.X); !checked) return checked;
  return Value(args.PosValueType, args.Y);
}

base::Result<> ShowMessage(const CommandCheck&, const data::CommandArgsShowMessage& args) { return VoiceArgs(args); }

base::Result<> ShowChoices(const CommandCheck&, const data::CommandArgsShowChoices& args) {
  for (size_t i = 0; i < args.Conditions.size(); ++i) {
    for (const std::optional<data::Condition>* condition : {&args.Conditions[i].Visible, &args.Conditions[i].Checked}) {
      if (!*condition) continue;
      if (base::Result<> checked = Condition(**condition); !checked) {
        return base::Fail("choice %d: %w", static_cast<int64_t>(i), checked.error());
      }
    }
  }
  return {};
}

}  // namespace gamestate::check
