// The handlers of the event commands, by family, as the command table
// (command_table.cpp) names them: one per command, taking the command's
// argument record (none for the commands without one; a pointer where a
// missing record means something of its own). Each answers how its
// interpreter moves on (command_step.h). A family's file defines its
// handlers: commands_flow.cpp, commands_message.cpp,
// commands_switch_variable.cpp, commands_item.cpp, commands_list.cpp.
#pragma once

#include "base/error.h"

namespace data {
struct Command;
struct CommandArgsAddItem;
struct CommandArgsCallCommonEvent;
struct CommandArgsCallEvent;
struct CommandArgsClearVariables;
struct CommandArgsControlHint;
struct CommandArgsGoto;
struct CommandArgsGroup;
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
struct CommandArgsRemoveItem;
struct CommandArgsReplaceItem;
struct CommandArgsReturn;
struct CommandArgsSavePermanent;
struct CommandArgsSetSelfSwitch;
struct CommandArgsSetSwitch;
struct CommandArgsSetVariable;
struct CommandArgsShowBalloon;
struct CommandArgsShowChoices;
struct CommandArgsShowInventory;
struct CommandArgsShowItem;
struct CommandArgsShowMessage;
struct CommandArgsWait;
struct CommandArgsWaitIf;
}  // namespace data

namespace gamestate {

class Move;
class Step;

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

// The rows of the families that are not built yet: the error value
// "gamestate: the <name> command is not built yet".
base::Result<Move> NotBuiltYet(Step& step, const data::Command& command);

}  // namespace command
}  // namespace gamestate
