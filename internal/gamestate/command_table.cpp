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
#include "internal/gamestate/command_step.h"
#include "internal/gamestate/commands.h"
#include "internal/gamestate/commands_effects.h"

namespace data {
// Every record of the data model's table (CommandArgsNoArgs for the
// commands without one, a name that is never defined).
#define PLAYER_DECLARE_COMMAND_RECORD(number, name, wire, record, family) struct CommandArgs##record;
DATA_COMMANDS(PLAYER_DECLARE_COMMAND_RECORD)
#undef PLAYER_DECLARE_COMMAND_RECORD
}  // namespace data

namespace gamestate {
namespace {

// The argument record the data model reads for a command.
template <data::CommandName>
struct RecordOf;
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

template <class F>
struct HandlerOf;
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
  if constexpr (Handling::Form == Shape::NoRecord) {
    return Handler(step);
  } else {
    using R = typename Handling::Record;
    const R* args = command.Args ? command.Args->template As<R>() : nullptr;
    if (args == nullptr && command.Args) {
      return base::Fail("gamestate: the %s command holds the arguments of another command",
                        data::CommandNameText(Name));
    }
    if constexpr (Handling::Form == Shape::RecordOrNull) {
      return Handler(step, args);
    } else {
      if (args != nullptr) return Handler(step, *args);
      const R zero{};
      return Handler(step, zero);
    }
  }
}

// Whether a command keeps its interpreter's message windows open when it
// becomes current (a message followed by a choice stays up; a message
// followed by a wait closes).
enum class WindowRule { Keep, Close };

template <data::CommandName Name, auto Handler, WindowRule Windows>
constexpr CommandRow Row() {
  using Handling = HandlerOf<decltype(Handler)>;
  static_assert(std::is_same_v<typename Handling::Record, typename RecordOf<Name>::Type>,
                "the handler takes another argument record than the command's");
  return {Name, data::CommandNameText(Name), &Invoke<Name, Handler>, Windows == WindowRule::Keep};
}

using enum data::CommandName;
constexpr WindowRule Keep = WindowRule::Keep;
constexpr WindowRule Close = WindowRule::Close;

// One row per command, in number order.
constexpr CommandRow Rows[] = {
    Row<CommandNameNop, &command::Nop, Keep>(),
    Row<CommandNameMemo, &command::Memo, Keep>(),
    Row<CommandNameIf, &command::If, Keep>(),
    Row<CommandNameLoop, &command::Loop, Keep>(),
    Row<CommandNameBreak, &command::Break, Keep>(),
    Row<CommandNameContinue, &command::Continue, Keep>(),
    Row<CommandNameGroup, &command::Group, Keep>(),
    Row<CommandNameLabel, &command::Label, Keep>(),
    Row<CommandNameGoto, &command::Goto, Keep>(),
    Row<CommandNameCallEvent, &command::CallEvent, Keep>(),
    Row<CommandNameCallCommonEvent, &command::CallCommonEvent, Keep>(),
    Row<CommandNameReturn, &command::Return, Keep>(),
    Row<CommandNameEraseEvent, &command::EraseEvent, Close>(),
    Row<CommandNameWait, &command::Wait, Close>(),
    Row<CommandNameWaitIf, &command::WaitIf, Close>(),
    Row<CommandNameShowBalloon, &command::ShowBalloon, Close>(),
    Row<CommandNameShowMessage, &command::ShowMessage, Close>(),
    Row<CommandNameShowHint, &command::ShowHint, Close>(),
    Row<CommandNameShowChoices, &command::ShowChoices, Keep>(),
    Row<CommandNameSetSwitch, &command::SetSwitch, Keep>(),
    Row<CommandNameSetSelfSwitch, &command::SetSelfSwitch, Keep>(),
    Row<CommandNameSetVariable, &command::SetVariable, Keep>(),
    Row<CommandNameClearVariables, &command::ClearVariables, Keep>(),
    Row<CommandNameClearSwitches, &command::ClearSwitches, Keep>(),
    Row<CommandNameClearSelfSwitches, &command::ClearSelfSwitches, Keep>(),
    Row<CommandNameSavePermanent, &command::SavePermanent, Keep>(),
    Row<CommandNameLoadPermanent, &command::LoadPermanent, Keep>(),
    Row<CommandNameTransfer, &command::Transfer, Close>(),
    Row<CommandNameSetRoute, &command::SetRoute, Keep>(),
    Row<CommandNameFadeScreen, &command::FadeScreen, Close>(),
    Row<CommandNameTintScreen, &command::TintScreen, Close>(),
    Row<CommandNameShake, &command::Shake, Close>(),
    Row<CommandNamePlaySE, &command::PlaySE, Close>(),
    Row<CommandNamePlayBGM, &command::PlayBGM, Close>(),
    Row<CommandNameStopBGM, &command::StopBGM, Close>(),
    Row<CommandNameSave, &command::Save, Keep>(),
    Row<CommandNameGotoTitle, &command::GotoTitle, Close>(),
    Row<CommandNameAutoSave, &command::AutoSave, Keep>(),
    Row<CommandNameGameClear, &command::GameClear, Keep>(),
    Row<CommandNameHeaderControl, &command::HeaderControl, Keep>(),
    Row<CommandNamePlayerControl, &command::PlayerControl, Keep>(),
    Row<CommandNameBackButtonMenuEnabled, &command::BackButtonMenuEnabled, Close>(),
    Row<CommandNamePlayerSpeed, &command::PlayerSpeed, Keep>(),
    Row<CommandNameCancelTouchMove, &command::CancelTouchMove, Keep>(),
    Row<CommandNameWeather, &command::Weather, Close>(),
    Row<CommandNameControlHint, &command::ControlHint, Keep>(),
    Row<CommandNameUnlockAchievement, &command::UnlockAchievement, Close>(),
    Row<CommandNameShowAds, &command::ShowAds, Close>(),
    Row<CommandNameOpenLink, &command::OpenLink, Close>(),
    Row<CommandNameShare, &command::Share, Close>(),
    Row<CommandNameRequestReview, &command::RequestReview, Close>(),
    Row<CommandNameSendAnalytics, &command::SendAnalytics, Keep>(),
    Row<CommandNameShowMinigame, &command::ShowMinigame, Close>(),
    Row<CommandNameVibrate, &command::Vibrate, Close>(),
    Row<CommandNameMoveCamera, &command::MoveCamera, Close>(),
    Row<CommandNameAddItem, &command::AddItem, Keep>(),
    Row<CommandNameRemoveItem, &command::RemoveItem, Keep>(),
    Row<CommandNameReplaceItem, &command::ReplaceItem, Close>(),
    Row<CommandNameShowItem, &command::ShowItem, Close>(),
    Row<CommandNameHideItem, &command::HideItem, Close>(),
    Row<CommandNameShowInventory, &command::ShowInventory, Close>(),
    Row<CommandNameHideInventory, &command::HideInventory, Close>(),
    Row<CommandNameShowPicture, &command::ShowPicture, Close>(),
    Row<CommandNameShowTextPicture, &command::ShowTextPicture, Close>(),
    Row<CommandNameErasePicture, &command::ErasePicture, Close>(),
    Row<CommandNameMovePicture, &command::MovePicture, Close>(),
    Row<CommandNameScalePicture, &command::ScalePicture, Close>(),
    Row<CommandNameRotatePicture, &command::RotatePicture, Close>(),
    Row<CommandNameFadePicture, &command::FadePicture, Close>(),
    Row<CommandNameTintPicture, &command::TintPicture, Close>(),
    Row<CommandNameChangePictureImage, &command::ChangePictureImage, Close>(),
    Row<CommandNameChangePictureText, &command::ChangePictureText, Close>(),
    Row<CommandNameChangeBackground, &command::ChangeBackground, Close>(),
    Row<CommandNameChangeForeground, &command::ChangeForeground, Close>(),
    Row<CommandNamePlayAnimation, &command::PlayAnimation, Close>(),
    Row<CommandNameEraseAnimation, &command::EraseAnimation, Close>(),
    Row<CommandNameMoveAnimation, &command::MoveAnimation, Close>(),
    Row<CommandNameScaleAnimation, &command::ScaleAnimation, Close>(),
    Row<CommandNameRotateAnimation, &command::RotateAnimation, Close>(),
    Row<CommandNameFadeAnimation, &command::FadeAnimation, Close>(),
    Row<CommandNameTintAnimation, &command::TintAnimation, Close>(),
    Row<CommandNameChangeAnimationSpeed, &command::ChangeAnimationSpeed, Close>(),
    Row<CommandNameListPushBack, &command::ListPushBack, Keep>(),
    Row<CommandNameListPopBack, &command::ListPopBack, Keep>(),
    Row<CommandNameListSize, &command::ListSize, Keep>(),
    Row<CommandNameListGet, &command::ListGet, Keep>(),
    Row<CommandNameListInsert, &command::ListInsert, Keep>(),
    Row<CommandNameListSet, &command::ListSet, Keep>(),
    Row<CommandNameListDelete, &command::ListDelete, Keep>(),
    Row<CommandNameListSort, &command::ListSort, Keep>(),
    Row<CommandNameListFindIndex, &command::ListFindIndex, Keep>(),
    Row<CommandNameListShuffle, &command::ListShuffle, Keep>(),
    Row<CommandNameListClear, &command::ListClear, Keep>(),
    Row<CommandNameMoveCharacter, &command::MoveCharacter, Close>(),
    Row<CommandNameTurnCharacter, &command::TurnCharacter, Close>(),
    Row<CommandNameRotateCharacter, &command::RotateCharacter, Close>(),
    Row<CommandNameSetCharacterProperty, &command::SetCharacterProperty, Close>(),
    Row<CommandNameSetCharacterImage, &command::SetCharacterImage, Close>(),
    Row<CommandNameSetCharacterOpacity, &command::SetCharacterOpacity, Close>(),
    Row<CommandNameSetCharacterTint, &command::SetCharacterTint, Close>(),
    Row<CommandNameSpecial, &command::Special, Close>(),
    Row<CommandNameFinishPlayerMovingByUserInput, &command::FinishPlayerMovingByUserInput, Keep>(),
    Row<CommandNameExecEventHere, &command::ExecEventHere, Keep>(),
};

// Every command of the data model has exactly one row.
constexpr bool CoversEveryCommand() {
  std::array<int, data::kCommandNameLimit> rows{};
  for (const CommandRow& row : Rows) ++rows[static_cast<size_t>(row.Number)];
  size_t commands = 0;
  bool once = true;
#define PLAYER_ROW_ONCE(number, name, wire, record, family) \
  ++commands;                                              \
  once = once && rows[number] == 1;
  DATA_COMMANDS(PLAYER_ROW_ONCE)
#undef PLAYER_ROW_ONCE
  return once && commands == std::size(Rows);
}
static_assert(CoversEveryCommand(), "every command needs one row in the command table");

}  // namespace

constexpr std::array<const CommandRow*, data::kCommandNameLimit> CommandRowsByNumber = [] {
  std::array<const CommandRow*, data::kCommandNameLimit> byNumber{};
  for (const CommandRow& row : Rows) byNumber[static_cast<size_t>(row.Number)] = &row;
  return byNumber;
}();

}  // namespace gamestate
