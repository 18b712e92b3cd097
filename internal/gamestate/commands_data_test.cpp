// The commands that change the game's data: switches and variables with the
// limit of the runtime's own ids (also through references), groups, the
// clear commands, permanent values, hints, items, the inventory and lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/data/game_platform_args.h"
#include "internal/data/item_args.h"
#include "internal/data/list_args.h"
#include "internal/data/switch_permanent_args.h"
#include "internal/gamestate/interpreter_test_util.h"

namespace gamestate {
namespace {

using testutil::Command;
using testutil::SetVariableCommand;

// Drives single interpreters against scripted services instead of a whole game. The variables,
// inventory, hints and lists live in `game` and carry over from one Run to the next within a test,
// so later steps build on earlier ones.
class DataCommandsTest : public ::testing::Test {
 protected:
  int64_t Variable(int64_t id) { return *game.Vars.VariableValue(id); }
  bool Switch(int64_t id) { return *game.Vars.SwitchValue(id); }
  // Runs the list for one tick: the first error, else the empty text.
  std::string Run(data::CommandList commands) {
    // Interpreters left from an earlier run, such as one stopped by an error, are dropped first so
    // that this tick belongs to the new list alone.
    game.Main.clear();
    game.Start(std::move(commands));
    base::Result<> ticked = game.Tick();
    return ticked ? std::string() : ticked.error().String();
  }
  // The value is always true, so a test sees a refused or skipped command as a switch that stayed
  // false.
  data::Command SetSwitch(int64_t id, std::string idType, bool internal = false) {
    data::CommandArgsSetSwitch args;
    args.ID = id;
    args.IDType = std::move(idType);
    args.Value = true;
    args.Internal = internal;
    return Command(data::CommandNameSetSwitch, std::move(args));
  }
  // Adds a group to the project's system data, either to the switches or to the variables. The two
  // have separate IDs: a group 1 of switches and a group 1 of variables can stand side by side.
  void AddGroup(bool switches, int64_t id, std::vector<int64_t> items) {
    auto group = std::make_shared<data::VariableData>();
    group->ID = id;
    for (const int64_t item : items) group->Items.push_back(std::make_shared<data::VariableItem>(data::VariableItem{item, ""}));
    (switches ? game.Project.System->Switches : game.Project.System->Variables).push_back(group);
  }
  data::Command Clear(data::CommandName name, std::string mode, std::vector<int64_t> groups) {
    return Command(name, data::CommandArgsClearVariables{std::move(mode), std::move(groups)});
  }

  testutil::ScriptedGameServices game;
};

TEST_F(DataCommandsTest, TheRuntimesOwnIDsAreRefusedUnlessInternal) {
  // 4095 is the last ID a command may use by itself and 4096 the first it may not, so these two
  // pin the limit from both sides.
  EXPECT_EQ(Run({SetVariableCommand(4095, "=", 1)}), "");
  EXPECT_EQ(Variable(4095), 1);
  EXPECT_EQ(Run({SetVariableCommand(4096, "=", 1)}), "gamestate: the variable ID (4096) must be < 4096");
  // The helper has no parameter for the internal flag, so its arguments are copied out, changed
  // and wrapped in a new command.
  data::Command internal = SetVariableCommand(4100, "=", 2);
  data::CommandArgsSetVariable args = *internal.Args->As<data::CommandArgsSetVariable>();
  args.Internal = true;
  EXPECT_EQ(Run({Command(data::CommandNameSetVariable, args)}), "");
  EXPECT_EQ(Variable(4100), 2);
  EXPECT_EQ(Run({SetSwitch(4096, "")}), "gamestate: the switch ID (4096) must be < 4096");
  EXPECT_EQ(Run({SetSwitch(4096, "", true)}), "");
  EXPECT_TRUE(Switch(4096));
}

TEST_F(DataCommandsTest, IDsTakenThroughReferencesKeepTheLimit) {
  // Variable 1 holds an ID past the limit and variable 2 one within it. With "ref" the command's
  // own ID names the variable to read, and the number found there is the target.
  ASSERT_TRUE(game.Vars.SetVariableValue(1, 4097));
  ASSERT_TRUE(game.Vars.SetVariableValue(2, 10));
  // The command's ID 1 is well below the limit; the error names 4097, so the check is made on the
  // ID after it was looked up.
  EXPECT_EQ(Run({SetVariableCommand(1, "=", 5, "ref")}), "gamestate: the variable ID (4097) must be < 4096");
  EXPECT_EQ(Run({SetSwitch(1, "ref")}), "gamestate: the switch ID (4097) must be < 4096");
  EXPECT_EQ(Run({SetVariableCommand(2, "=", 5, "ref"), SetSwitch(2, "ref")}), "");
  EXPECT_EQ(Variable(10), 5);
  EXPECT_TRUE(Switch(10));

  // With "local_ref" the target's ID comes from the interpreter's own number variable 0. Start
  // does not run anything yet, so the local can still be set before the tick.
  Interpreter& local = game.Start({SetVariableCommand(0, "=", 6, "local_ref"), SetSwitch(0, "local_ref")});
  ASSERT_TRUE(local.SetLocalNumberVariableValue(0, 4096));
  base::Result<> refused = game.Tick();
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().String(), "gamestate: the variable ID (4096) must be < 4096");
  // The refused interpreter must go first, or the next tick would run it along with the new one.
  game.Main.clear();
  // The local 0 is set to 11, so the first two commands reach variable 11 and switch 11. The
  // "local_val" command has no value checked here, only that it runs without an error.
  Interpreter& allowed = game.Start({SetVariableCommand(0, "=", 6, "local_ref"), SetSwitch(0, "local_ref"),
                                     SetVariableCommand(3, "=", 8, "local_val")});
  ASSERT_TRUE(allowed.SetLocalNumberVariableValue(0, 11));
  ASSERT_TRUE(game.Tick());
  EXPECT_EQ(Variable(11), 6);
  EXPECT_TRUE(Switch(11));
}

TEST_F(DataCommandsTest, GroupsChangeEveryMemberAndNothingElse) {
  AddGroup(true, 1, {3, 5});
  AddGroup(false, 2, {6, 7});
  // The ID is that of a group, not of a switch or variable. Group 9 does not exist, and the
  // command passes over it without an error, so the variable command after it still runs.
  EXPECT_EQ(Run({SetSwitch(1, "group"), SetSwitch(9, "group"), SetVariableCommand(2, "=", 4, "group")}), "");
  EXPECT_TRUE(Switch(3));
  EXPECT_TRUE(Switch(5));
  // Switch 1 and variable 2 share their number with the groups used, and would have changed if the
  // group ID had been taken as a plain ID.
  EXPECT_FALSE(Switch(1));
  EXPECT_FALSE(Switch(4));
  EXPECT_EQ(Variable(6), 4);
  EXPECT_EQ(Variable(7), 4);
  EXPECT_EQ(Variable(2), 0);
  // The limit holds for the group's ID as well, before it matters whether such a group exists.
  EXPECT_EQ(Run({SetSwitch(4096, "group")}), "gamestate: the switch ID (4096) must be < 4096");
}

TEST_F(DataCommandsTest, ClearByGroups) {
  AddGroup(false, 1, {1, 2});
  AddGroup(false, 2, {3});
  AddGroup(true, 1, {1});
  AddGroup(true, 2, {2});
  // Variable 4, and switches 3 and 4, are in no group; they show what the modes leave alone.
  for (int64_t id = 1; id <= 4; ++id) {
    ASSERT_TRUE(game.Vars.SetVariableValue(id, 9));
    ASSERT_TRUE(game.Vars.SetSwitchValue(id, true));
  }
  // "exclude" of no group clears every variable of a group, none other.
  EXPECT_EQ(Run({Clear(data::CommandNameClearVariables, "exclude", {})}), "");
  EXPECT_EQ((std::vector<int64_t>{Variable(1), Variable(2), Variable(3), Variable(4)}),
            (std::vector<int64_t>{0, 0, 0, 9}));
  // "include" clears the members of the named groups only: group 2 holds switch 2. The "exclude"
  // after it clears those of the other groups, which leaves group 1 with switch 1.
  EXPECT_EQ(Run({Clear(data::CommandNameClearSwitches, "include", {2})}), "");
  EXPECT_EQ((std::vector<bool>{Switch(1), Switch(2), Switch(3)}), (std::vector<bool>{true, false, true}));
  EXPECT_EQ(Run({Clear(data::CommandNameClearSwitches, "exclude", {2})}), "");
  EXPECT_FALSE(Switch(1));
  // Only "all" reaches variable 4, which no group holds and which "exclude" therefore left at 9.
  EXPECT_EQ(Run({Clear(data::CommandNameClearVariables, "all", {})}), "");
  EXPECT_EQ(Variable(4), 0);
  EXPECT_EQ(Run({Clear(data::CommandNameClearVariables, "some", {})}), "gamestate: unexpected ClearVariableMode: some");
  // An empty mode is refused like an unknown one; it does not stand for "all".
  EXPECT_EQ(Run({Clear(data::CommandNameClearSwitches, "", {})}), "gamestate: unexpected ClearVariableMode: ");
}

TEST_F(DataCommandsTest, SelfSwitchesOfTheOwnEvent) {
  game.Main.clear();
  // The 5 is the event the interpreter runs for, and the command takes the event of the self
  // switch from it, as its arguments hold just the switch 2 and the value.
  game.Start({Command(data::CommandNameSetSelfSwitch, data::CommandArgsSetSelfSwitch{2, true})}, 5);
  ASSERT_TRUE(game.Tick());
  EXPECT_TRUE(*game.Vars.SelfSwitchValue(1, 2, 5, 2));
  // This run is started without naming an event, yet it clears the self switch that was set for
  // event 5.
  EXPECT_EQ(Run({Command(data::CommandNameClearSelfSwitches)}), "");
  EXPECT_FALSE(*game.Vars.SelfSwitchValue(1, 2, 5, 2));
}

TEST_F(DataCommandsTest, PermanentValuesSaveWithARequestAndLoadAtOnce) {
  ASSERT_TRUE(game.Vars.SetVariableValue(1, 77));
  // Variable 1 is saved to the permanent value 3, and the next command loads that same value into
  // variable 2.
  game.Start({Command(data::CommandNameSavePermanent, data::CommandArgsSavePermanent{1, 3}),
              Command(data::CommandNameLoadPermanent, data::CommandArgsLoadPermanent{2, 3})});
  ASSERT_TRUE(game.Tick());
  // The first tick sends request 1 with the value 77 and then holds the interpreter until the
  // answer arrives.
  EXPECT_EQ(game.Manager.TakeLog(), std::vector<std::string>{"save permanent 1 3=77"});
  // Without an answer another tick changes nothing, so variable 2 is still 0 and the load has not
  // run.
  ASSERT_TRUE(game.Tick());
  EXPECT_EQ(Variable(2), 0);
  // Once the request is answered a single tick finishes the save, does the load and ends the
  // interpreter: the load sends no request to wait for.
  game.Manager.Answer(1, scene::RequestTypeSavePermanent);
  ASSERT_TRUE(game.Tick());
  EXPECT_EQ(Variable(2), 77);
  EXPECT_TRUE(game.Main.empty());
}

TEST_F(DataCommandsTest, Hints) {
  auto control = [](int64_t id, std::string type) {
    return Command(data::CommandNameControlHint, data::CommandArgsControlHint{id, std::move(type)});
  };
  // Hint 3 is started and then paused, which takes it back to inactive. The type "other" on hint 4
  // is passed over without an error and leaves the hint as it was.
  EXPECT_EQ(Run({control(1, "start"), control(2, "start"), control(2, "complete"), control(3, "start"),
                 control(3, "pause"), control(4, "other")}),
            "");
  EXPECT_EQ(game.HintStates.State(1), hints::HintStateActiveUnread);
  EXPECT_EQ(game.HintStates.State(2), hints::HintStateCompleted);
  EXPECT_EQ(game.HintStates.State(3), hints::HintStateInactive);
  EXPECT_EQ(game.HintStates.State(4), hints::HintStateInactive);
}

TEST_F(DataCommandsTest, Items) {
  // The items go from 1, 2, 3 to 1, 5, 6, 3, since the replacements take the place of item 2 and
  // keep their order. Item 9 is not owned, so 7 is not added, and removing 1 leaves 5, 6, 3.
  EXPECT_EQ(Run({Command(data::CommandNameAddItem, data::CommandArgsAddItem{1}),
                 Command(data::CommandNameAddItem, data::CommandArgsAddItem{2}),
                 Command(data::CommandNameAddItem, data::CommandArgsAddItem{3}),
                 Command(data::CommandNameReplaceItem, data::CommandArgsReplaceItem{2, {5, 6}}),
                 Command(data::CommandNameReplaceItem, data::CommandArgsReplaceItem{9, {7}}),
                 Command(data::CommandNameRemoveItem, data::CommandArgsRemoveItem{1})}),
            "");
  EXPECT_EQ(game.Inventory.OwnedIDs(), (std::vector<int64_t>{5, 6, 3}));

  // Sets a combine item so that the zero checked below shows that displaying an item clears it.
  game.Inventory.SetCombineItem(6);
  ASSERT_TRUE(game.Vars.SetVariableValue(1, 3));
  // The 1 is a variable's ID here, not an item's: variable 1 holds 3, so item 3 is shown and
  // becomes the active one.
  EXPECT_EQ(Run({Command(data::CommandNameShowItem, data::CommandArgsShowItem{1, data::ValueTypeVariable})}), "");
  EXPECT_EQ(game.Inventory.EventItem(), 3);
  EXPECT_EQ(game.Inventory.ActiveItem(), 3);
  EXPECT_EQ(game.Inventory.CombineItem(), 0);
  // Item 8 is not in the inventory. After it is shown and hidden the event item is 0, while the
  // active item is still 3.
  EXPECT_EQ(Run({Command(data::CommandNameShowItem, data::CommandArgsShowItem{8}), Command(data::CommandNameHideItem)}), "");
  EXPECT_EQ(game.Inventory.EventItem(), 0);
  EXPECT_EQ(game.Inventory.ActiveItem(), 3);
}

TEST_F(DataCommandsTest, ShowInventoryWithWaitKeepsTheInterpreterUntilTheInventoryCloses) {
  game.Start({Command(data::CommandNameShowInventory, data::CommandArgsShowInventory{2, true, true, false}),
              SetVariableCommand(1, "=", 1)});
  ASSERT_TRUE(game.Tick());
  // A second tick makes sure that the wait lasts, and was not just the end of one tick.
  ASSERT_TRUE(game.Tick());
  EXPECT_TRUE(game.InventoryShown);
  EXPECT_TRUE(game.Inventory.ChoiceCancelable());
  EXPECT_EQ(Variable(1), 0);
  // Stands for the player closing the inventory; the interpreter notices in its next tick and
  // moves on to the variable.
  game.InventoryShown = false;
  ASSERT_TRUE(game.Tick());
  EXPECT_EQ(Variable(1), 1);

  // Without the wait the following command runs in the same tick, although the inventory is open.
  EXPECT_EQ(Run({Command(data::CommandNameShowInventory, data::CommandArgsShowInventory{3, false, true, true}),
                 SetVariableCommand(1, "=", 2)}),
            "");
  EXPECT_EQ(Variable(1), 2);
  EXPECT_FALSE(game.Inventory.ChoiceCancelable());
  EXPECT_EQ(Run({Command(data::CommandNameHideInventory)}), "");
  EXPECT_FALSE(game.InventoryShown);
}

TEST_F(DataCommandsTest, Lists) {
  using data::ListArgs;
  using data::ListReturn;
  // Adds a record with the keys a and b to the end of list 1.
  const auto push = [](int64_t a, int64_t b) {
    data::CommandArgsListPushBack args;
    args.ListID = 1;
    args.Args = {ListArgs{"a", data::ValueTypeConstant, a}, ListArgs{"b", data::ValueTypeConstant, b}};
    return Command(data::CommandNameListPushBack, args);
  };
  // No index is set, so the record goes to the front. Its value for a is read from variable 9,
  // which holds 7 by the time the list runs, and it has no b.
  data::CommandArgsListInsert insert;
  insert.ListID = 1;
  insert.Args = {ListArgs{"a", data::ValueTypeVariable, 9}};
  // Only b is given, so the record at index 1 gets b = 50 and keeps its a = 1.
  data::CommandArgsListSet set;
  set.ListID = 1;
  set.Index = 1;
  set.Args = {ListArgs{"b", data::ValueTypeConstant, 50}};
  data::CommandArgsListSort sort;
  sort.ListID = 1;
  sort.SortConditions = {{"a", "desc"}};
  data::CommandArgsListGet get;
  get.ListID = 1;
  get.Index = 2;
  get.Returns = {ListReturn{"a", "variable", 20}, ListReturn{"b", "variable", 21}, ListReturn{"c", "variable", 22}};
  data::CommandArgsListFindIndex find;
  find.ListID = 1;
  find.MatchConditions = {{"a", data::ValueTypeConstant, 2}};
  find.ReturnValueType = "variable";
  find.Return = 23;
  // Searches for a value that no record has; its result goes to another variable, so the two
  // searches do not overwrite each other.
  data::CommandArgsListFindIndex missing = find;
  missing.MatchConditions = {{"a", data::ValueTypeConstant, 99}};
  missing.Return = 24;
  data::CommandArgsListSize size;
  size.ListID = 1;
  size.ReturnValueType = "variable";
  size.Return = 25;
  // List 40 was never filled; asking for its size gives 0 and no error.
  data::CommandArgsListSize beyond = size;
  beyond.ListID = 40;
  beyond.Return = 26;
  data::CommandArgsListPopBack pop;
  pop.ListID = 1;
  pop.Returns = {ListReturn{"b", "variable", 27}, ListReturn{"z", "variable", 28}};
  ASSERT_TRUE(game.Vars.SetVariableValue(9, 7));
  // Starts at 5 so that the 0 expected later must have been written by the pop, which a variable
  // still at its starting value could not show.
  ASSERT_TRUE(game.Vars.SetVariableValue(28, 5));
  EXPECT_EQ(Run({push(1, 10), push(2, 20), Command(data::CommandNameListInsert, insert),
                 Command(data::CommandNameListSet, set), Command(data::CommandNameListSort, sort),
                 Command(data::CommandNameListGet, get), Command(data::CommandNameListFindIndex, find),
                 Command(data::CommandNameListFindIndex, missing), Command(data::CommandNameListSize, size),
                 Command(data::CommandNameListSize, beyond), Command(data::CommandNameListPopBack, pop)}),
            "");
  // [a7] [a1 b50] [a2 b20] sorted by a descending: [a7] [a2 b20] [a1 b50].
  EXPECT_EQ((std::vector<int64_t>{Variable(20), Variable(21), Variable(22)}), (std::vector<int64_t>{1, 50, 0}));
  // The search runs after the sort, where the record with a = 2 is at index 1.
  EXPECT_EQ(Variable(23), 1);
  EXPECT_EQ(Variable(24), -1);
  EXPECT_EQ(Variable(25), 3);
  EXPECT_EQ(Variable(26), 0);
  // The pop takes the last record, a = 1 and b = 50, after the size of 3 was stored. Two records
  // remain for the next part.
  EXPECT_EQ(Variable(27), 50);
  EXPECT_EQ(Variable(28), 0);  // a key the record lacks stores 0

  data::CommandArgsListShuffle shuffle;
  shuffle.ListID = 1;
  data::CommandArgsListDelete remove;
  remove.ListID = 1;
  // The scripted shuffle reverses the list, which makes the result fixed: a = 7, a = 2 becomes a =
  // 2, a = 7. The delete without an index then takes the first, so a = 7 is left.
  EXPECT_EQ(Run({Command(data::CommandNameListShuffle, shuffle), Command(data::CommandNameListDelete, remove)}), "");
  EXPECT_EQ(game.Vars.ListGet(1, 0, "a"), 7);  // reversed, then the first removed
  data::CommandArgsListClear clear;
  clear.ListID = 1;
  EXPECT_EQ(Run({Command(data::CommandNameListClear, clear)}), "");
  EXPECT_EQ(game.Vars.ListSize(1), 0);
  // The list is empty now, so index 3 is out of range. The error ends the run before the next
  // command, and variable 30 stays 0.
  remove.Index = 3;
  EXPECT_EQ(Run({Command(data::CommandNameListDelete, remove), SetVariableCommand(30, "=", 1)}),
            "variables: the list length (0) must be greater than the index (3) but not");
  EXPECT_EQ(Variable(30), 0);
}

}  // namespace
}  // namespace gamestate
