// The handlers of the event commands, by family, as the command table
// (command_table.cpp) names them: one per command, taking the command's
// argument record (none for the commands without one; a pointer where a
// missing record means something of its own). Each answers how its
// interpreter moves on (command_step.h). A family's file defines its
// handlers: commands_flow.cpp, commands_message.cpp,
// commands_switch_variable.cpp, commands_item.cpp, commands_list.cpp,
// commands_movement.cpp, commands_character.cpp, commands_audio_flow.cpp,
// commands_platform.cpp, commands_special.cpp (the effect commands'
// are in commands_effects.h). Beside each handler that needs one is the
// check of its record for a saved game (namespace check).
#pragma once

#include "base/error.h"

namespace data {
struct Command;
// The declarations below take the records by reference or pointer, so the names are enough here. A
// file that reads a record's fields includes the data header that defines it, as
// commands_audio_flow.cpp does with sound_share_character_args.h.
struct CommandArgsAddItem;
struct CommandArgsAutoSave;
struct CommandArgsBackButtonMenuEnabled;
struct CommandArgsCallCommonEvent;
struct CommandArgsCallEvent;
struct CommandArgsClearVariables;
struct CommandArgsControlHint;
struct CommandArgsGoto;
struct CommandArgsGotoTitle;
struct CommandArgsGroup;
struct CommandArgsHeaderControl;
struct CommandArgsIf;
struct CommandArgsLabel;
struct CommandArgsListClear;
struct CommandArgsListDelete;
struct CommandArgsListFindIndex;
struct CommandArgsListGet;
struct CommandArgsListInsert;
struct CommandArgsListPopBack;
struct CommandArgsListPushBack;
struct CommandArgsListSet;
struct CommandArgsListShuffle;
struct CommandArgsListSize;
struct CommandArgsListSort;
struct CommandArgsLoadPermanent;
struct CommandArgsLoop;
struct CommandArgsMemo;
struct CommandArgsMoveCharacter;
struct CommandArgsOpenLink;
struct CommandArgsPlayBGM;
struct CommandArgsPlaySE;
struct CommandArgsPlayerControl;
struct CommandArgsPlayerSpeed;
struct CommandArgsRemoveItem;
struct CommandArgsReplaceItem;
struct CommandArgsReturn;
struct CommandArgsRotateCharacter;
struct CommandArgsSavePermanent;
struct CommandArgsSendAnalytics;
struct CommandArgsSetCharacterImage;
struct CommandArgsSetCharacterOpacity;
struct CommandArgsSetCharacterProperty;
struct CommandArgsSetCharacterTint;
struct CommandArgsSetRoute;
struct CommandArgsSetSelfSwitch;
struct CommandArgsSetSwitch;
struct CommandArgsSetVariable;
struct CommandArgsShare;
struct CommandArgsShowAds;
struct CommandArgsShowBalloon;
struct CommandArgsShowChoices;
struct CommandArgsShowInventory;
struct CommandArgsShowItem;
struct CommandArgsShowMessage;
struct CommandArgsShowMinigame;
struct CommandArgsSpecial;
struct CommandArgsStopBGM;
struct CommandArgsTransfer;
struct CommandArgsTurnCharacter;
struct CommandArgsUnlockAchievement;
struct CommandArgsVibrate;
struct CommandArgsWait;
struct CommandArgsWaitIf;
}  // namespace data

namespace gamestate {

// A handler's answer: Advance goes on to the next command, StopForTick ends the tick with the
// cursor where it is, and CallSub runs another page first. A failed Result instead ends the game's
// update with that error. Declaring a return of base::Result<Move> needs no full type; defining or
// calling a handler does.
class Move;
// A handler is entered anew at each tick while its command stands at the cursor, so it keeps
// nothing of its own between ticks. What has to last, such as the WaitingCommand flag or the state
// of a running move, is held through Step, and a handler clears it before it moves on, or the next
// command would find it.
class Step;
// What a check gets in place of a Step: no interpreter is running yet, so it can look up the
// game's files through Refs but cannot read a value known only at run time.
struct CommandCheck;

namespace command {

// Flow, calls and waits, and the commands the iterator carries out itself
// (loop, break, continue and goto never stand at the cursor: an error).
base::Result<Move> Nop(Step& step);
base::Result<Move> Memo(Step& step, const data::CommandArgsMemo& args);
base::Result<Move> If(Step& step, const data::CommandArgsIf& args);
base::Result<Move> Loop(Step& step, const data::CommandArgsLoop& args);
base::Result<Move> Break(Step& step);
base::Result<Move> Continue(Step& step);
base::Result<Move> Group(Step& step, const data::CommandArgsGroup& args);
base::Result<Move> Label(Step& step, const data::CommandArgsLabel& args);
base::Result<Move> Goto(Step& step, const data::CommandArgsGoto& args);
base::Result<Move> CallEvent(Step& step, const data::CommandArgsCallEvent& args);
base::Result<Move> CallCommonEvent(Step& step, const data::CommandArgsCallCommonEvent& args);
// Null: a return without values, which leaves the return values as they are.
base::Result<Move> Return(Step& step, const data::CommandArgsReturn* args);
base::Result<Move> EraseEvent(Step& step);
base::Result<Move> Wait(Step& step, const data::CommandArgsWait& args);
base::Result<Move> WaitIf(Step& step, const data::CommandArgsWaitIf& args);
base::Result<Move> ShowHint(Step& step);
base::Result<Move> FinishPlayerMovingByUserInput(Step& step);
base::Result<Move> ExecEventHere(Step& step);

// Messages and choices.
base::Result<Move> ShowBalloon(Step& step, const data::CommandArgsShowBalloon& args);
base::Result<Move> ShowMessage(Step& step, const data::CommandArgsShowMessage& args);
base::Result<Move> ShowChoices(Step& step, const data::CommandArgsShowChoices& args);

// Switches, variables and permanent values.
base::Result<Move> SetSwitch(Step& step, const data::CommandArgsSetSwitch& args);
base::Result<Move> SetSelfSwitch(Step& step, const data::CommandArgsSetSelfSwitch& args);
base::Result<Move> SetVariable(Step& step, const data::CommandArgsSetVariable& args);
base::Result<Move> ClearVariables(Step& step, const data::CommandArgsClearVariables& args);
// Takes the record type of clear_variables, so a change to that record reaches both handlers and
// both checks.
base::Result<Move> ClearSwitches(Step& step, const data::CommandArgsClearVariables& args);
base::Result<Move> ClearSelfSwitches(Step& step);
base::Result<Move> SavePermanent(Step& step, const data::CommandArgsSavePermanent& args);
base::Result<Move> LoadPermanent(Step& step, const data::CommandArgsLoadPermanent& args);

// Items, the inventory and hints.
base::Result<Move> ControlHint(Step& step, const data::CommandArgsControlHint& args);
base::Result<Move> AddItem(Step& step, const data::CommandArgsAddItem& args);
base::Result<Move> RemoveItem(Step& step, const data::CommandArgsRemoveItem& args);
base::Result<Move> ReplaceItem(Step& step, const data::CommandArgsReplaceItem& args);
base::Result<Move> ShowItem(Step& step, const data::CommandArgsShowItem& args);
base::Result<Move> HideItem(Step& step);
base::Result<Move> ShowInventory(Step& step, const data::CommandArgsShowInventory& args);
base::Result<Move> HideInventory(Step& step);

// Lists.
base::Result<Move> ListPushBack(Step& step, const data::CommandArgsListPushBack& args);
base::Result<Move> ListPopBack(Step& step, const data::CommandArgsListPopBack& args);
base::Result<Move> ListSize(Step& step, const data::CommandArgsListSize& args);
base::Result<Move> ListGet(Step& step, const data::CommandArgsListGet& args);
base::Result<Move> ListInsert(Step& step, const data::CommandArgsListInsert& args);
base::Result<Move> ListSet(Step& step, const data::CommandArgsListSet& args);
base::Result<Move> ListDelete(Step& step, const data::CommandArgsListDelete& args);
base::Result<Move> ListSort(Step& step, const data::CommandArgsListSort& args);
base::Result<Move> ListFindIndex(Step& step, const data::CommandArgsListFindIndex& args);
base::Result<Move> ListShuffle(Step& step, const data::CommandArgsListShuffle& args);
base::Result<Move> ListClear(Step& step, const data::CommandArgsListClear& args);

// Transfers, routes and how the player moves. The character commands act
// on the interpreter's own event in its map and room and move on without
// effect when that character is not there.
base::Result<Move> Transfer(Step& step, const data::CommandArgsTransfer& args);
base::Result<Move> SetRoute(Step& step, const data::CommandArgsSetRoute& args);
base::Result<Move> PlayerControl(Step& step, const data::CommandArgsPlayerControl& args);
base::Result<Move> PlayerSpeed(Step& step, const data::CommandArgsPlayerSpeed& args);
base::Result<Move> CancelTouchMove(Step& step);
// Teleport is done at once and advances. Another type builds its move state at the first step,
// updates it in each tick and stops for the tick until the move has ended. If the move bumps into
// the player and the event's current page has the trigger "event", the player's walk is cancelled
// and that page is called as a sub, unless a main-sequence event is running.
base::Result<Move> MoveCharacter(Step& step, const data::CommandArgsMoveCharacter& args);
// Waits for a running step to end, then works out the direction, so "toward" and "against" use the
// positions of that moment. For these two the value is the other character's id; for another type
// it is the direction itself. The facing is set in one tick and the command advances in a later
// one, with WaitingCommand telling the two apart.
base::Result<Move> TurnCharacter(Step& step, const data::CommandArgsTurnCharacter& args);
// Takes the same two ticks as a turn. The angle divided by 90 gives the quarter turns clockwise:
// 270 from up-right is 3 places on among the four diagonals, up-left. An angle other than 0, 90,
// 180 or 270, so also 360 or -90, is an error.
base::Result<Move> RotateCharacter(Step& step, const data::CommandArgsRotateCharacter& args);
// Speed needs a speed value in range, the other five properties a bool; a value of the wrong kind
// or an unknown type is an error. When the character is not there the record is not looked at, so
// a wrong one passes.
base::Result<Move> SetCharacterProperty(Step& step, const data::CommandArgsSetCharacterProperty& args);
// The name is resolved and the image type checked before anything is set, so an error leaves the
// character as it was. An empty name passes with any type. The frame and the direction change only
// with UseFrameAndDir.
base::Result<Move> SetCharacterImage(Step& step, const data::CommandArgsSetCharacterImage& args);
// Starts the change at the first step. Without Wait the command advances at once and the change
// runs on; with it the command stops each tick until the change has ended, or until the character
// is no longer there.
base::Result<Move> SetCharacterOpacity(Step& step, const data::CommandArgsSetCharacterOpacity& args);
// Waits in the same way as the opacity, but the time and tween type are checked before the change
// starts, and a bad pair is an error.
base::Result<Move> SetCharacterTint(Step& step, const data::CommandArgsSetCharacterTint& args);

// Sounds and music, saving, the title and the game's flags.
base::Result<Move> PlaySE(Step& step, const data::CommandArgsPlaySE& args);
// The volume is the project's volume for the piece times the command's: 60 and 50 give 0.3. The
// play type has to be "start" or "resume"; another one is an error before the audio is touched.
base::Result<Move> PlayBGM(Step& step, const data::CommandArgsPlayBGM& args);
// Pauses the music with the given fade and advances without waiting for the fade to end.
base::Result<Move> StopBGM(Step& step, const data::CommandArgsStopBGM& args);
// Advances the interpreter itself before it asks for the save, so the save holds the cursor on the
// following command. It then answers StopForTick, since a second Advance would pass over that
// command.
base::Result<Move> Save(Step& step);
// Ends the step with the error value GoToTitle (go_to_title.h).
base::Result<Move> GotoTitle(Step& step, const data::CommandArgsGotoTitle& args);
// Sets whether the game may save by itself; it makes no save.
base::Result<Move> AutoSave(Step& step, const data::CommandArgsAutoSave& args);
// Marks the game as cleared, which the saved game carries, and goes on with the next command.
base::Result<Move> GameClear(Step& step);
base::Result<Move> HeaderControl(Step& step, const data::CommandArgsHeaderControl& args);
base::Result<Move> BackButtonMenuEnabled(Step& step, const data::CommandArgsBackButtonMenuEnabled& args);

// The platform's requests: achievements, advertisements, links, sharing,
// reviews, analytics, the minigame, vibration; and "special".
base::Result<Move> UnlockAchievement(Step& step, const data::CommandArgsUnlockAchievement& args);
base::Result<Move> ShowAds(Step& step, const data::CommandArgsShowAds& args);
base::Result<Move> OpenLink(Step& step, const data::CommandArgsOpenLink& args);
base::Result<Move> Share(Step& step, const data::CommandArgsShare& args);
base::Result<Move> RequestReview(Step& step);
base::Result<Move> SendAnalytics(Step& step, const data::CommandArgsSendAnalytics& args);
base::Result<Move> ShowMinigame(Step& step, const data::CommandArgsShowMinigame& args);
base::Result<Move> Vibrate(Step& step, const data::CommandArgsVibrate& args);
base::Result<Move> Special(Step& step, const data::CommandArgsSpecial& args);

}  // namespace command

// The checks of the commands' records before a saved game that carries them
// is resumed (command_check.h), as the command table names them, each in
// its handler's file; the commands that name nothing outside the save have
// none.
namespace check {

// A check answers success or the error, and has the name of its handler in the namespace command.
// Where a handler refuses a record, its check should refuse it too, so the two change together:
// both PlayBGM functions accept the same two play types.
base::Result<> If(const CommandCheck& check, const data::CommandArgsIf& args);
// Loop has a check although it never stands at the cursor: a saved command list still carries its
// record.
base::Result<> Loop(const CommandCheck& check, const data::CommandArgsLoop& args);
base::Result<> CallEvent(const CommandCheck& check, const data::CommandArgsCallEvent& args);
base::Result<> CallCommonEvent(const CommandCheck& check, const data::CommandArgsCallCommonEvent& args);
// Takes a reference where the handler takes a pointer, so it can be called only for a return that
// has a record.
base::Result<> Return(const CommandCheck& check, const data::CommandArgsReturn& args);
base::Result<> Wait(const CommandCheck& check, const data::CommandArgsWait& args);
base::Result<> WaitIf(const CommandCheck& check, const data::CommandArgsWaitIf& args);

base::Result<> ShowBalloon(const CommandCheck& check, const data::CommandArgsShowBalloon& args);
base::Result<> ShowMessage(const CommandCheck& check, const data::CommandArgsShowMessage& args);
base::Result<> ShowChoices(const CommandCheck& check, const data::CommandArgsShowChoices& args);

base::Result<> SetSwitch(const CommandCheck& check, const data::CommandArgsSetSwitch& args);
base::Result<> SetSelfSwitch(const CommandCheck& check, const data::CommandArgsSetSelfSwitch& args);
base::Result<> SetVariable(const CommandCheck& check, const data::CommandArgsSetVariable& args);
base::Result<> ClearVariables(const CommandCheck& check, const data::CommandArgsClearVariables& args);
// The record is that of clear_variables here as well.
base::Result<> ClearSwitches(const CommandCheck& check, const data::CommandArgsClearVariables& args);
base::Result<> SavePermanent(const CommandCheck& check, const data::CommandArgsSavePermanent& args);
base::Result<> LoadPermanent(const CommandCheck& check, const data::CommandArgsLoadPermanent& args);

base::Result<> AddItem(const CommandCheck& check, const data::CommandArgsAddItem& args);
base::Result<> RemoveItem(const CommandCheck& check, const data::CommandArgsRemoveItem& args);
base::Result<> ReplaceItem(const CommandCheck& check, const data::CommandArgsReplaceItem& args);
base::Result<> ShowItem(const CommandCheck& check, const data::CommandArgsShowItem& args);

base::Result<> ListPushBack(const CommandCheck& check, const data::CommandArgsListPushBack& args);
base::Result<> ListPopBack(const CommandCheck& check, const data::CommandArgsListPopBack& args);
base::Result<> ListSize(const CommandCheck& check, const data::CommandArgsListSize& args);
base::Result<> ListGet(const CommandCheck& check, const data::CommandArgsListGet& args);
base::Result<> ListInsert(const CommandCheck& check, const data::CommandArgsListInsert& args);
base::Result<> ListSet(const CommandCheck& check, const data::CommandArgsListSet& args);
base::Result<> ListDelete(const CommandCheck& check, const data::CommandArgsListDelete& args);
base::Result<> ListSort(const CommandCheck& check, const data::CommandArgsListSort& args);
base::Result<> ListFindIndex(const CommandCheck& check, const data::CommandArgsListFindIndex& args);
base::Result<> ListShuffle(const CommandCheck& check, const data::CommandArgsListShuffle& args);
base::Result<> ListClear(const CommandCheck& check, const data::CommandArgsListClear& args);

base::Result<> Transfer(const CommandCheck& check, const data::CommandArgsTransfer& args);
base::Result<> SetRoute(const CommandCheck& check, const data::CommandArgsSetRoute& args);
base::Result<> PlayerSpeed(const CommandCheck& check, const data::CommandArgsPlayerSpeed& args);

// The type has to be "teleport" or one that movecharacterstate knows, and for "direction" the
// direction has to be in range. X and Y are checked for each type, both under the one ValueType.
base::Result<> MoveCharacter(const CommandCheck& check, const data::CommandArgsMoveCharacter& args);
// Checks the value alone. The type needs no check, as the handler reads an unknown one as a plain
// direction.
base::Result<> TurnCharacter(const CommandCheck& check, const data::CommandArgsTurnCharacter& args);
// Uses the same angle test as the handler, so the two cannot disagree.
base::Result<> RotateCharacter(const CommandCheck& check, const data::CommandArgsRotateCharacter& args);
// Has no character to look for, so it also refuses a wrong record that the handler would pass over
// for a missing character.
base::Result<> SetCharacterProperty(const CommandCheck& check, const data::CommandArgsSetCharacterProperty& args);
// Only a fixed name can be looked up; one read at run time passes here and is tested by the
// handler. Icons are looked for among "icons", other images among "characters".
base::Result<> SetCharacterImage(const CommandCheck& check, const data::CommandArgsSetCharacterImage& args);
// Checks the time and tween type. Opacity has no check beside it, since its handler refuses
// nothing.
base::Result<> SetCharacterTint(const CommandCheck& check, const data::CommandArgsSetCharacterTint& args);

// A constant name has to be a sound the game has; a constant that holds no string counts as the
// empty name. A name read at run time passes.
base::Result<> PlaySE(const CommandCheck& check, const data::CommandArgsPlaySE& args);
// The play type is tested for each record, the piece only when its name is constant.
base::Result<> PlayBGM(const CommandCheck& check, const data::CommandArgsPlayBGM& args);

base::Result<> Vibrate(const CommandCheck& check, const data::CommandArgsVibrate& args);
base::Result<> Special(const CommandCheck& check, const data::CommandArgsSpecial& args);

}  // namespace check
}  // namespace gamestate
