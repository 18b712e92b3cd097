/*
 * Builds, at compile time, the table through which an interpreter gets from a command number to
 * code. Handlers and checks take typed argument records, so templates wrap them in functions of
 * one common signature that fetch the record from the command first. Row joins a number with its
 * wrapped handler, window rule and wrapped check, and compares the record types on the way. A
 * count over the rows then proves the table complete, and CommandRowsByNumber holds pointers into
 * it, placed by number, for FindCommand to read.
 */
#include "internal/gamestate/command_table.h"

#include <array>
#include <cstddef>
#include <type_traits>

#include "internal/data/character_screen_args.h"
#include "internal/data/command_list.h"
#include "internal/data/flow_args.h"
#include "internal/data/game_platform_args.h"
#include "internal/data/item_args.h"
#include "internal/data/list_args.h"
#include "internal/data/message_args.h"
#include "internal/data/picture_animation_args.h"
#include "internal/data/set_variable_args.h"
#include "internal/data/sound_share_character_args.h"
#include "internal/data/switch_permanent_args.h"
#include "internal/data/tween_args.h"
#include "internal/gamestate/command_check.h"
#include "internal/gamestate/command_step.h"
#include "internal/gamestate/commands.h"
#include "internal/gamestate/commands_effects.h"

namespace data {
// Every record of the data model's table (CommandArgsNoArgs for the
// commands without one, a name that is never defined).
#define PLAYER_DECLARE_COMMAND_RECORD(number, name, wire, record, family) struct CommandArgs##record;
// These declarations let the templates below name a record without its definition. Commands may
// share a record, as those without arguments share CommandArgsNoArgs, which works because a struct
// may be declared repeatedly.
DATA_COMMANDS(PLAYER_DECLARE_COMMAND_RECORD)
#undef PLAYER_DECLARE_COMMAND_RECORD
}  // namespace data

namespace gamestate {
namespace {

// The argument record the data model reads for a command.
template <data::CommandName>
struct RecordOf;
// Writes one specialisation per command; the one for data::CommandNameWaitIf has the Type
// data::CommandArgsWaitIf. The general template has no body, so a number outside the data model's
// table does not compile.
#define PLAYER_RECORD_OF(number, name, wire, record, family) \
  template <>                                               \
  struct RecordOf<data::CommandName##name> {                \
    using Type = data::CommandArgs##record;                 \
  };
DATA_COMMANDS(PLAYER_RECORD_OF)
#undef PLAYER_RECORD_OF

// The shapes of handlers: without a record, with the record, and with the
// record or null.
enum class Shape { NoRecord, Record, RecordOrNull };

// Takes a handler's pointer type apart by matching it against the three signatures below. The
// general template has no body, so a handler with another signature fails the build.
template <class F>
struct HandlerOf;
// Naming CommandArgsNoArgs as the record makes Row's comparison work here too: a handler without a
// record fits only a command that has none in the data model.
template <>
struct HandlerOf<base::Result<Move> (*)(Step&)> {
  using Record = data::CommandArgsNoArgs;
  static constexpr Shape Form = Shape::NoRecord;
};
template <class R>
struct HandlerOf<base::Result<Move> (*)(Step&, const R&)> {
  using Record = R;
  static constexpr Shape Form = Shape::Record;
};
template <class R>
struct HandlerOf<base::Result<Move> (*)(Step&, const R*)> {
  using Record = R;
  static constexpr Shape Form = Shape::RecordOrNull;
};

// Hands the handler the command's record (the records of the handlers
// built are complete here). A command made without one (by code, not read)
// runs with the zero record.
template <data::CommandName Name, auto Handler>
base::Result<Move> Invoke(Step& step, const data::Command& command) {
  using Handling = HandlerOf<decltype(Handler)>;
  // The choice has to be made at compile time: for a handler without a record, the other branch
  // would create a CommandArgsNoArgs, and that type has no definition. Such a handler runs without
  // a look at the command's arguments.
  if constexpr (Handling::Form == Shape::NoRecord) {
    return Handler(step);
  } else {
    using R = typename Handling::Record;
    // Null has two causes here: the command carries no arguments, or they are of another record
    // type than R. The next test separates them, so that only the second is an error.
    const R* args = command.Args ? command.Args->template As<R>() : nullptr;
    if (args == nullptr && command.Args) {
      return base::Fail("gamestate: the %s command holds the arguments of another command",
                        data::CommandNameText(Name));
    }
    if constexpr (Handling::Form == Shape::RecordOrNull) {
      return Handler(step, args);
    } else {
      if (args != nullptr) return Handler(step, *args);
      // The zero record lives only until the handler returns, so a handler must copy what it needs
      // from its arguments and keep no pointer or reference to them.
      const R zero{};
      return Handler(step, zero);
    }
  }
}

// Whether a command keeps its interpreter's message windows open when it
// becomes current (a message followed by a choice stays up; a message
// followed by a wait closes).
enum class WindowRule { Keep, Close };

// What a command's record must resolve in before a saved game that carries
// the command is resumed: nothing outside the save (NothingToCheck), or a
// check of the record (Checked<&check::Name>, command_check.h). A row
// states one of them: there is no default.
struct NothingToCheck {};
template <auto Check>
struct Checked {};

template <class F>
struct CheckOf;
template <class R>
struct CheckOf<base::Result<> (*)(const CommandCheck&, const R&)> {
  using Record = R;
};

// Gives the rows with nothing to check a function to point to, so their Check is not null. It does
// not look at the arguments, so those of another command pass here and are refused by Invoke when
// the command runs, if its handler takes a record.
base::Result<> PassCheck(const CommandCheck&, const data::Command&) { return {}; }

// Hands the check the command's record; a command made without one is
// checked as the zero record it runs with.
template <data::CommandName Name, auto Check>
base::Result<> InvokeCheck(const CommandCheck& check, const data::Command& command) {
  using R = typename CheckOf<decltype(Check)>::Record;
  // The two causes of null are kept apart as in Invoke and with the same message, so a saved
  // command with a mismatched record is already refused at the check.
  const R* args = command.Args ? command.Args->template As<R>() : nullptr;
  if (args == nullptr && command.Args) {
    return base::Fail("gamestate: the %s command holds the arguments of another command", data::CommandNameText(Name));
  }
  if (args != nullptr) return Check(check, *args);
  const R zero{};
  return Check(check, zero);
}

// Turns the last argument of a row into a function pointer. Only the two specialisations below
// have a body, so a row that gives something other than NothingToCheck or a Checked does not
// compile.
template <data::CommandName Name, class Form>
struct CheckFunction;
template <data::CommandName Name>
struct CheckFunction<Name, NothingToCheck> {
  static constexpr auto Function = &PassCheck;
};
template <data::CommandName Name, auto Check>
struct CheckFunction<Name, Checked<Check>> {
  // Without this comparison, a check written for another command's record would still compile, and
  // InvokeCheck would then refuse the command at run time whenever it carries its proper
  // arguments.
  static_assert(std::is_same_v<typename CheckOf<decltype(Check)>::Record, typename RecordOf<Name>::Type>,
                "the check takes another argument record than the command's");
  static constexpr auto Function = &InvokeCheck<Name, Check>;
};

// Makes one row from compile-time arguments. Because the handler is a template argument and not a
// value, each pair of command and handler gets its own Invoke, and they all share the plain
// signature that CommandRow's Run holds.
template <data::CommandName Name, auto Handler, WindowRule Windows, class Check>
constexpr CommandRow Row() {
  using Handling = HandlerOf<decltype(Handler)>;
  // For WaitIf, both sides must be data::CommandArgsWaitIf. Two handlers that take the same record
  // type, or none, can still be swapped between their rows without an error here, so such rows
  // need care when they are edited.
  static_assert(std::is_same_v<typename Handling::Record, typename RecordOf<Name>::Type>,
                "the handler takes another argument record than the command's");
  // The values follow the order of CommandRow's fields: Number, Name, Run, KeepsWindows, Check.
  // Keep becomes true and Close false.
  return {Name, data::CommandNameText(Name), &Invoke<Name, Handler>, Windows == WindowRule::Keep,
          CheckFunction<Name, Check>::Function};
}

using enum data::CommandName;
constexpr WindowRule Keep = WindowRule::Keep;
constexpr WindowRule Close = WindowRule::Close;

// One row per command, in number order: its handler, its window rule and
// its check.
constexpr CommandRow Rows[] = {
    Row<CommandNameNop, &command::Nop, Keep, NothingToCheck>(),
    Row<CommandNameMemo, &command::Memo, Keep, NothingToCheck>(),
    Row<CommandNameIf, &command::If, Keep, Checked<&check::If>>(),
    Row<CommandNameLoop, &command::Loop, Keep, Checked<&check::Loop>>(),
    Row<CommandNameBreak, &command::Break, Keep, NothingToCheck>(),
    Row<CommandNameContinue, &command::Continue, Keep, NothingToCheck>(),
    Row<CommandNameGroup, &command::Group, Keep, NothingToCheck>(),
    Row<CommandNameLabel, &command::Label, Keep, NothingToCheck>(),
    Row<CommandNameGoto, &command::Goto, Keep, NothingToCheck>(),
    Row<CommandNameCallEvent, &command::CallEvent, Keep, Checked<&check::CallEvent>>(),
    Row<CommandNameCallCommonEvent, &command::CallCommonEvent, Keep, Checked<&check::CallCommonEvent>>(),
    Row<CommandNameReturn, &command::Return, Keep, Checked<&check::Return>>(),
    Row<CommandNameEraseEvent, &command::EraseEvent, Close, NothingToCheck>(),
    Row<CommandNameWait, &command::Wait, Close, Checked<&check::Wait>>(),
    Row<CommandNameWaitIf, &command::WaitIf, Close, Checked<&check::WaitIf>>(),
    Row<CommandNameShowBalloon, &command::ShowBalloon, Close, Checked<&check::ShowBalloon>>(),
    Row<CommandNameShowMessage, &command::ShowMessage, Close, Checked<&check::ShowMessage>>(),
    Row<CommandNameShowHint, &command::ShowHint, Close, NothingToCheck>(),
    Row<CommandNameShowChoices, &command::ShowChoices, Keep, Checked<&check::ShowChoices>>(),
    Row<CommandNameSetSwitch, &command::SetSwitch, Keep, Checked<&check::SetSwitch>>(),
    Row<CommandNameSetSelfSwitch, &command::SetSelfSwitch, Keep, Checked<&check::SetSelfSwitch>>(),
    Row<CommandNameSetVariable, &command::SetVariable, Keep, Checked<&check::SetVariable>>(),
    Row<CommandNameClearVariables, &command::ClearVariables, Keep, Checked<&check::ClearVariables>>(),
    Row<CommandNameClearSwitches, &command::ClearSwitches, Keep, Checked<&check::ClearSwitches>>(),
    Row<CommandNameClearSelfSwitches, &command::ClearSelfSwitches, Keep, NothingToCheck>(),
    Row<CommandNameSavePermanent, &command::SavePermanent, Keep, Checked<&check::SavePermanent>>(),
    Row<CommandNameLoadPermanent, &command::LoadPermanent, Keep, Checked<&check::LoadPermanent>>(),
    Row<CommandNameTransfer, &command::Transfer, Close, Checked<&check::Transfer>>(),
    Row<CommandNameSetRoute, &command::SetRoute, Keep, Checked<&check::SetRoute>>(),
    Row<CommandNameFadeScreen, &command::FadeScreen, Close, NothingToCheck>(),
    Row<CommandNameTintScreen, &command::TintScreen, Close, Checked<&check::TintScreen>>(),
    Row<CommandNameShake, &command::Shake, Close, NothingToCheck>(),
    Row<CommandNamePlaySE, &command::PlaySE, Close, Checked<&check::PlaySE>>(),
    Row<CommandNamePlayBGM, &command::PlayBGM, Close, Checked<&check::PlayBGM>>(),
    Row<CommandNameStopBGM, &command::StopBGM, Close, NothingToCheck>(),
    Row<CommandNameSave, &command::Save, Keep, NothingToCheck>(),
    Row<CommandNameGotoTitle, &command::GotoTitle, Close, NothingToCheck>(),
    Row<CommandNameAutoSave, &command::AutoSave, Keep, NothingToCheck>(),
    Row<CommandNameGameClear, &command::GameClear, Keep, NothingToCheck>(),
    Row<CommandNameHeaderControl, &command::HeaderControl, Keep, NothingToCheck>(),
    Row<CommandNamePlayerControl, &command::PlayerControl, Keep, NothingToCheck>(),
    Row<CommandNameBackButtonMenuEnabled, &command::BackButtonMenuEnabled, Close, NothingToCheck>(),
    Row<CommandNamePlayerSpeed, &command::PlayerSpeed, Keep, Checked<&check::PlayerSpeed>>(),
    Row<CommandNameCancelTouchMove, &command::CancelTouchMove, Keep, NothingToCheck>(),
    Row<CommandNameWeather, &command::Weather, Close, NothingToCheck>(),
    Row<CommandNameControlHint, &command::ControlHint, Keep, NothingToCheck>(),
    Row<CommandNameUnlockAchievement, &command::UnlockAchievement, Close, NothingToCheck>(),
    Row<CommandNameShowAds, &command::ShowAds, Close, NothingToCheck>(),
    Row<CommandNameOpenLink, &command::OpenLink, Close, NothingToCheck>(),
    Row<CommandNameShare, &command::Share, Close, NothingToCheck>(),
    Row<CommandNameRequestReview, &command::RequestReview, Close, NothingToCheck>(),
    Row<CommandNameSendAnalytics, &command::SendAnalytics, Keep, NothingToCheck>(),
    Row<CommandNameShowMinigame, &command::ShowMinigame, Close, NothingToCheck>(),
    Row<CommandNameVibrate, &command::Vibrate, Close, Checked<&check::Vibrate>>(),
    Row<CommandNameMoveCamera, &command::MoveCamera, Close, Checked<&check::MoveCamera>>(),
    Row<CommandNameAddItem, &command::AddItem, Keep, Checked<&check::AddItem>>(),
    Row<CommandNameRemoveItem, &command::RemoveItem, Keep, Checked<&check::RemoveItem>>(),
    Row<CommandNameReplaceItem, &command::ReplaceItem, Close, Checked<&check::ReplaceItem>>(),
    Row<CommandNameShowItem, &command::ShowItem, Close, Checked<&check::ShowItem>>(),
    Row<CommandNameHideItem, &command::HideItem, Close, NothingToCheck>(),
    Row<CommandNameShowInventory, &command::ShowInventory, Close, NothingToCheck>(),
    Row<CommandNameHideInventory, &command::HideInventory, Close, NothingToCheck>(),
    Row<CommandNameShowPicture, &command::ShowPicture, Close, Checked<&check::ShowPicture>>(),
    Row<CommandNameShowTextPicture, &command::ShowTextPicture, Close, Checked<&check::ShowTextPicture>>(),
    Row<CommandNameErasePicture, &command::ErasePicture, Close, Checked<&check::ErasePicture>>(),
    Row<CommandNameMovePicture, &command::MovePicture, Close, Checked<&check::MovePicture>>(),
    Row<CommandNameScalePicture, &command::ScalePicture, Close, Checked<&check::ScalePicture>>(),
    Row<CommandNameRotatePicture, &command::RotatePicture, Close, Checked<&check::RotatePicture>>(),
    Row<CommandNameFadePicture, &command::FadePicture, Close, Checked<&check::FadePicture>>(),
    Row<CommandNameTintPicture, &command::TintPicture, Close, Checked<&check::TintPicture>>(),
    Row<CommandNameChangePictureImage, &command::ChangePictureImage, Close, Checked<&check::ChangePictureImage>>(),
    Row<CommandNameChangePictureText, &command::ChangePictureText, Close, Checked<&check::ChangePictureText>>(),
    Row<CommandNameChangeBackground, &command::ChangeBackground, Close, Checked<&check::ChangeBackground>>(),
    Row<CommandNameChangeForeground, &command::ChangeForeground, Close, Checked<&check::ChangeForeground>>(),
    Row<CommandNamePlayAnimation, &command::PlayAnimation, Close, Checked<&check::PlayAnimation>>(),
    Row<CommandNameEraseAnimation, &command::EraseAnimation, Close, Checked<&check::EraseAnimation>>(),
    Row<CommandNameMoveAnimation, &command::MoveAnimation, Close, Checked<&check::MoveAnimation>>(),
    Row<CommandNameScaleAnimation, &command::ScaleAnimation, Close, Checked<&check::ScaleAnimation>>(),
    Row<CommandNameRotateAnimation, &command::RotateAnimation, Close, Checked<&check::RotateAnimation>>(),
    Row<CommandNameFadeAnimation, &command::FadeAnimation, Close, Checked<&check::FadeAnimation>>(),
    Row<CommandNameTintAnimation, &command::TintAnimation, Close, Checked<&check::TintAnimation>>(),
    Row<CommandNameChangeAnimationSpeed, &command::ChangeAnimationSpeed, Close,
        Checked<&check::ChangeAnimationSpeed>>(),
    Row<CommandNameListPushBack, &command::ListPushBack, Keep, Checked<&check::ListPushBack>>(),
    Row<CommandNameListPopBack, &command::ListPopBack, Keep, Checked<&check::ListPopBack>>(),
    Row<CommandNameListSize, &command::ListSize, Keep, Checked<&check::ListSize>>(),
    Row<CommandNameListGet, &command::ListGet, Keep, Checked<&check::ListGet>>(),
    Row<CommandNameListInsert, &command::ListInsert, Keep, Checked<&check::ListInsert>>(),
    Row<CommandNameListSet, &command::ListSet, Keep, Checked<&check::ListSet>>(),
    Row<CommandNameListDelete, &command::ListDelete, Keep, Checked<&check::ListDelete>>(),
    Row<CommandNameListSort, &command::ListSort, Keep, Checked<&check::ListSort>>(),
    Row<CommandNameListFindIndex, &command::ListFindIndex, Keep, Checked<&check::ListFindIndex>>(),
    Row<CommandNameListShuffle, &command::ListShuffle, Keep, Checked<&check::ListShuffle>>(),
    Row<CommandNameListClear, &command::ListClear, Keep, Checked<&check::ListClear>>(),
    Row<CommandNameMoveCharacter, &command::MoveCharacter, Close, Checked<&check::MoveCharacter>>(),
    Row<CommandNameTurnCharacter, &command::TurnCharacter, Close, Checked<&check::TurnCharacter>>(),
    Row<CommandNameRotateCharacter, &command::RotateCharacter, Close, Checked<&check::RotateCharacter>>(),
    Row<CommandNameSetCharacterProperty, &command::SetCharacterProperty, Close,
        Checked<&check::SetCharacterProperty>>(),
    Row<CommandNameSetCharacterImage, &command::SetCharacterImage, Close, Checked<&check::SetCharacterImage>>(),
    Row<CommandNameSetCharacterOpacity, &command::SetCharacterOpacity, Close, NothingToCheck>(),
    Row<CommandNameSetCharacterTint, &command::SetCharacterTint, Close, Checked<&check::SetCharacterTint>>(),
    Row<CommandNameSpecial, &command::Special, Close, Checked<&check::Special>>(),
    Row<CommandNameFinishPlayerMovingByUserInput, &command::FinishPlayerMovingByUserInput, Keep, NothingToCheck>(),
    Row<CommandNameExecEventHere, &command::ExecEventHere, Keep, NothingToCheck>(),
};

// Every command of the data model has exactly one row.
constexpr bool CoversEveryCommand() {
  // One counter per possible number, all starting at zero. A number at or past the limit would
  // index outside the array, which a constant expression may not do, so that fails the build as
  // well.
  std::array<int, data::CommandNameLimit> rows{};
  for (const CommandRow& row : Rows) ++rows[static_cast<size_t>(row.Number)];
  // Counted so that the total can be compared with the size of Rows: if each command has its one
  // row and the totals agree, no row is left over for a number the data model lacks.
  size_t commands = 0;
  bool once = true;
// Expanded once per command of the data model: a count of 0 means a missing row and 2 a doubled
// one, and either turns once false for good.
#define PLAYER_ROW_ONCE(number, name, wire, record, family) \
  ++commands;                                              \
  once = once && rows[number] == 1;
  DATA_COMMANDS(PLAYER_ROW_ONCE)
#undef PLAYER_ROW_ONCE
  return once && commands == std::size(Rows);
}
// The compiler does the whole count, so none of it runs in the game. The order of the rows is not
// tested, and the lookup below does not depend on it.
static_assert(CoversEveryCommand(), "every command needs one row in the command table");

}  // namespace

// The extern declaration in the header gives this constant external linkage; without it, a
// constexpr variable at namespace scope would be visible in this file only.
constexpr std::array<const CommandRow*, data::CommandNameLimit> CommandRowsByNumber = [] {
  // The empty braces set each entry to null, and the numbers without a command, 46, 53 and 54,
  // stay so; FindCommand hands that null on to its caller.
  std::array<const CommandRow*, data::CommandNameLimit> byNumber{};
  // The loop variable must be a reference: the address stored has to be that of the row in Rows,
  // which lives as long as the program, while a copy would be gone after its round of the loop.
  for (const CommandRow& row : Rows) byNumber[static_cast<size_t>(row.Number)] = &row;
  return byNumber;
}();

}  // namespace gamestate
