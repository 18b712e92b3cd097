// The argument records of every family against an independent writer:
// testdata/commands.msgpack is packed by python3-msgpack (testdata/
// commands.py, with the keys spelled out there) and must read into exactly
// the commands below; the same commands must survive our own writer and
// reader, and read alike with their keys reversed.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/testing.h"
#include "internal/data/command.h"
#include "internal/data/command_args_holder.h"
#include "internal/data/flow_args.h"
#include "internal/data/game_platform_args.h"
#include "internal/data/item_args.h"
#include "internal/data/list_args.h"
#include "internal/data/message_args.h"
#include "internal/data/msgpack_test_util.h"
#include "internal/data/set_variable_args.h"
#include "internal/data/switch_permanent_args.h"

namespace data {
namespace {

using testing::Value;

const UUID kUUIDA(UUID::Bytes{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
// Each byte is 0x0f more than the one before, from 0x0f to 0xf0. From the ninth byte, 0x87, the
// top bit is set, so this value also covers bytes that would be negative as signed chars, which
// kUUIDA does not.
const UUID kUUIDB(UUID::Bytes{0x0f, 0x1e, 0x2d, 0x3c, 0x4b, 0x5a, 0x69, 0x78, 0x87, 0x96, 0xa5, 0xb4, 0xc3, 0xd2,
                              0xe1, 0xf0});

// Builds a command that has an argument record. T is deduced from the record spelled out at the
// call, and record fields left out there take their defaults, so the comparisons check those
// defaults as well. Each element of branches is one whole command list: {{a, b}} is one branch of
// two commands, {{a}, {}} is two branches with the second empty.
template <class T>
Command C(CommandName name, T args, std::vector<CommandList> branches = {}) {
  Command command;
  command.Name = name;
  // Nothing here ties T to the name, so the caller has to pair them as command_list.h does. The
  // record is not always named after the command: ClearSwitches takes CommandArgsClearVariables,
  // because row 23 names that record.
  command.Args = MakeCommandArgs(std::move(args));
  command.Branches = std::move(branches);
  return command;
}
// For commands whose row says NoArgs, such as Save, Break and GameClear. A call with only a name
// lands here because the template has nothing to deduce T from.
Command C(CommandName name, std::vector<CommandList> branches = {}) {
  Command command;
  command.Name = name;
  // Args is deliberately not set, so it keeps the default of a fresh Command; that is the state
  // the reader has to produce for a command without a record.
  command.Branches = std::move(branches);
  return command;
}

// The defaults cover the commonest case: Cond(ConditionTypeSwitch, int64_t{5}, true) gives ID 5,
// compared for equality with the constant true. ID and Value can each hold several types, so
// callers write int64_t{...}, a bool or std::string(...) to fix which one is meant.
Condition Cond(ConditionType type, ConditionID id, ConditionValue value, ConditionComp comp = ConditionCompEqualTo,
               ConditionValueType value_type = ConditionValueTypeConstant) {
  // Designated initialisers must follow the order in which the fields are declared, which is why
  // Value comes last here although it is the third parameter.
  return Condition{.Type = type, .ID = std::move(id), .Comp = comp, .ValueType = value_type, .Value = std::move(value)};
}

// What commands.py packs, in its order.
CommandList ExpectedCommands() {
  // Every entry has a different condition type, and together they use six comparisons. IDs range
  // over integers, a system variable, strings, a key state struct and a raw array; values over
  // bools, integers and strings. 300 does not fit in one byte and -70000 does not fit in two, so
  // wider integer encodings are read too.
  const std::vector<Condition> if_conditions = {
      Cond(ConditionTypeSwitch, int64_t{5}, true),
      Cond(ConditionTypeVariable, int64_t{300}, int64_t{-70000}, ConditionCompGreaterThanOrEqualTo,
           ConditionValueTypeVariable),
      Cond(ConditionTypeSelfSwitch, int64_t{2}, false, ConditionCompNotEqualTo),
      Cond(ConditionTypeArgVariable, int64_t{1}, int64_t{2}, ConditionCompGreaterThan),
      Cond(ConditionTypeLocalVariable, int64_t{3}, int64_t{4}, ConditionCompLessThanOrEqualTo),
      Cond(ConditionTypeSystemVariable, SystemVariableRoomID, int64_t{9}, ConditionCompLessThan),
      Cond(ConditionTypeCommonEvent, int64_t{7}, int64_t{1}),
      Cond(ConditionTypeItem, int64_t{4}, std::string("own")),
      Cond(ConditionTypeTouchState, std::string("pressed"), true),
      Cond(ConditionTypeKeyState, ConditionKeyStateValue{.Type = "action", .State = "triggered"}, true),
      Cond(ConditionTypeSpecial, Value(Value::Array{Value(int8_t{1}), Value(std::string("x"))}), std::string("demo")),
  };
  // The same Value field holds an integer, a string and a UUID in turn, next to a different
  // ArgType each time, so the reader has to bring back the right kind of value and not just the
  // right bytes.
  const std::vector<CallEventArg> call_args = {
      {.ValueType = ValueTypeVariable, .Value = int64_t{12}, .ArgType = "number", .ArgID = 1},
      {.ValueType = ValueTypeConstant, .Value = std::string("hello"), .ArgType = "string", .ArgID = 2},
      {.ValueType = ValueTypeConstant, .Value = kUUIDB, .ArgType = "localized_string", .ArgID = 3},
  };
  // The tests match entries by position, so a command added here needs its twin at the same place
  // in commands.py. Branches include an empty one after a filled one (If), one before
  // (ShowChoices), and a null command between two others (Loop). The last entries test integer
  // width: 2147483648 is one past the 32-bit signed maximum, -2147483649 one below its minimum,
  // and ReplaceItem holds both 64-bit limits. The lowest is written as -9223372036854775807 - 1
  // because 9223372036854775808 does not fit a signed 64-bit literal.
  return {
      C(CommandNameSave),
      C(CommandNameMemo, CommandArgsMemo{.Content = "note", .Log = true}),
      C(CommandNameIf, CommandArgsIf{.Conditions = if_conditions, .MatchType = "or"},
        {{C(CommandNameWait, CommandArgsWait{.Time = 30, .TimeValueType = ValueTypeConstant})}, {}}),
      C(CommandNameLoop,
        CommandArgsLoop{.Type = "range", .Name = "tbl", .StartValueType = ValueTypeVariable, .Start = 1,
                        .EndValueType = ValueTypeLocalVariable, .End = 10, .EndIncluded = true,
                        .ListIDValueType = ValueTypeArgVariable, .ListID = 6, .Conditions = {}, .MatchType = "and",
                        .CurrentValueType = "local_variable", .Current = 2, .Delta = -1},
        {{C(CommandNameBreak), Command::Null(), C(CommandNameContinue)}}),
      C(CommandNameGroup, CommandArgsGroup{.Name = "g"}),
      C(CommandNameLabel, CommandArgsLabel{.Name = "top"}),
      C(CommandNameGoto, CommandArgsGoto{.Label = "top"}),
      C(CommandNameCallEvent,
        CommandArgsCallEvent{.EventID = 3, .PageIndex = 1, .EventIDValueType = ValueTypeVariable,
                             .PageIndexValueType = ValueTypeConstant, .Args = call_args,
                             .Returns = {{.IDType = "variable", .ID = 8}}, .CallType = "blocking_main"}),
      C(CommandNameCallCommonEvent, CommandArgsCallCommonEvent{.EventID = 2, .CallType = "nonblocking_new"}),
      C(CommandNameReturn, CommandArgsReturn{.Values = {{.ValueType = ValueTypeLocalVariable, .Value = 5}}}),
      C(CommandNameWaitIf,
        CommandArgsWaitIf{.Conditions = {Cond(ConditionTypeSwitch, int64_t{1}, true)}, .MatchType = "and"}),
      C(CommandNameShowBalloon,
        CommandArgsShowBalloon{.EventID = 1, .EventIDValueType = ValueTypeConstant,
                               .PictureIDValueType = ValueTypeVariable, .PictureID = 2, .ContentID = kUUIDA, .BalloonType = "think",
                               .MessageStyleIDValueType = ValueTypeConstant, .MessageStyleID = 4,
                               .CoordinateType = "map", .PosValueType = ValueTypeVariable, .X = 10, .Y = -20,
                               .AnchorX = 0.5, .AnchorY = 1.0}),
      C(CommandNameShowMessage,
        CommandArgsShowMessage{.EventID = 7, .EventIDValueType = ValueTypeLocalVariable,
                               .PictureIDValueType = ValueTypeConstant, .PictureID = 0, .ContentID = kUUIDB,
                               .Background = "banner", .PositionType = "bottom", .TextAlign = "end",
                               .MessageStyleIDValueType = ValueTypeVariable, .MessageStyleID = 3}),
      C(CommandNameShowChoices,
        CommandArgsShowChoices{.ChoiceIDs = {kUUIDA, kUUIDB},
                               .Conditions = {{.Visible = Cond(ConditionTypeSwitch, int64_t{9}, true)}},
                               .Cancelable = true},
        {{}, {C(CommandNameGameClear)}}),
      C(CommandNameSetSwitch, CommandArgsSetSwitch{.ID = 4096, .IDType = "ref", .Value = true, .Internal = false}),
      C(CommandNameSetSelfSwitch, CommandArgsSetSelfSwitch{.ID = 9, .Value = true}),
      C(CommandNameSetVariable, CommandArgsSetVariable{.ID = 2, .IDType = "", .Op = "+",
                                                       .ValueType = SetVariableValueTypeConstant,
                                                       .Value = int64_t{7}, .Internal = true}),
      C(CommandNameSetVariable,
        CommandArgsSetVariable{.ID = 3, .IDType = "local_val", .Op = "=", .ValueType = SetVariableValueTypeRandom,
                               .Value = SetVariableValueRandom{.Begin = 1, .End = 6}}),
      C(CommandNameSetVariable,
        CommandArgsSetVariable{.ID = 4, .IDType = "group", .Op = "*", .ValueType = SetVariableValueTypeSystem,
                               .Value = SystemCurrentInputDevicePointing}),
      C(CommandNameSetVariable,
        CommandArgsSetVariable{.ID = 5, .IDType = "ref", .Op = "=", .ValueType = SetVariableValueTypeTable,
                               .Value = TableValueArgs{.Type = ValueTypeVariable, .Name = "items", .ID = 3,
                                                       .Attr = "price"}}),
      C(CommandNameClearVariables, CommandArgsClearVariables{.Mode = "include", .Groups = {1, 2}}),
      C(CommandNameClearSwitches, CommandArgsClearVariables{.Mode = "exclude", .Groups = {3}}),
      C(CommandNameSavePermanent, CommandArgsSavePermanent{.VariableID = 11, .PermanentVariableID = 2}),
      C(CommandNameLoadPermanent, CommandArgsLoadPermanent{.VariableID = 12, .PermanentVariableID = 3}),
      C(CommandNameGotoTitle, CommandArgsGotoTitle{.Save = true}),
      C(CommandNameAutoSave, CommandArgsAutoSave{.Enabled = true}),
      C(CommandNameHeaderControl, CommandArgsHeaderControl{.Enabled = false}),
      C(CommandNamePlayerControl, CommandArgsPlayerControl{.Enabled = true}),
      C(CommandNameBackButtonMenuEnabled, CommandArgsBackButtonMenuEnabled{.Enabled = true}),
      C(CommandNamePlayerSpeed, CommandArgsPlayerSpeed{.Value = 6}),
      C(CommandNameControlHint, CommandArgsControlHint{.ID = 3, .Type = "complete"}),
      C(CommandNameUnlockAchievement, CommandArgsUnlockAchievement{.Key = "ACH_1"}),
      C(CommandNameShowAds, CommandArgsShowAds{.Type = "rewarded", .ForceAds = true}),
      C(CommandNameOpenLink, CommandArgsOpenLink{.Type = "url", .Data = "https://example.org/"}),
      C(CommandNameSendAnalytics, CommandArgsSendAnalytics{.EventName = "level_done"}),
      C(CommandNameShowMinigame, CommandArgsShowMinigame{.ID = 1, .ReqScore = 250}),
      C(CommandNameVibrate, CommandArgsVibrate{.Type = "strong"}),
      C(CommandNameSpecial, CommandArgsSpecial{.Content = "{\"name\":\"shake_start_game_button\"}"}),
      C(CommandNameAddItem, CommandArgsAddItem{.ID = 5, .IDValueType = ValueTypeVariable}),
      C(CommandNameRemoveItem, CommandArgsRemoveItem{.ID = 6, .IDValueType = ValueTypeConstant}),
      C(CommandNameReplaceItem, CommandArgsReplaceItem{.ID = 7, .ReplaceIDs = {8, 9}}),
      C(CommandNameShowItem, CommandArgsShowItem{.ID = 10, .IDValueType = ValueTypeLocalVariable}),
      C(CommandNameShowInventory,
        CommandArgsShowInventory{.Group = 2, .Wait = true, .Cancelable = true, .SkipCommands = true}),
      C(CommandNameListPushBack,
        CommandArgsListPushBack{.ListIDValueType = ValueTypeVariable, .ListID = 1,
                                .Args = {{.Key = "hp", .ValueType = ValueTypeConstant, .Value = 100}}}),
      C(CommandNameListPopBack,
        CommandArgsListPopBack{.ListID = 2, .Returns = {{.Key = "hp", .ValueType = "local_variable", .Value = 4}}}),
      C(CommandNameListSize, CommandArgsListSize{.ListID = 3, .ReturnValueType = "variable", .Return = 20}),
      C(CommandNameListGet, CommandArgsListGet{.ListID = 4, .IndexValueType = ValueTypeVariable, .Index = 2}),
      C(CommandNameListInsert,
        CommandArgsListInsert{.ListID = 5, .Index = 0,
                              .Args = {{.Key = "k", .ValueType = ValueTypeVariable, .Value = 3}}}),
      C(CommandNameListSet, CommandArgsListSet{.ListID = 6, .Index = 1}),
      C(CommandNameListDelete,
        CommandArgsListDelete{.ListIDValueType = ValueTypeLocalVariable, .ListID = 7, .Index = 3}),
      C(CommandNameListSort, CommandArgsListSort{.ListID = 8, .SortConditions = {{.Key = "hp", .Order = "desc"}}}),
      C(CommandNameListFindIndex,
        CommandArgsListFindIndex{.ListID = 9,
                                 .MatchConditions = {{.Key = "id", .ValueType = ValueTypeConstant, .Value = 42}},
                                 .ReturnValueType = "local_variable", .Return = 1}),
      C(CommandNameListShuffle, CommandArgsListShuffle{.ListID = 10}),
      C(CommandNameListClear, CommandArgsListClear{.ListID = 11}),
      C(CommandNameWait, CommandArgsWait{.Time = 65536, .TimeValueType = ValueTypeVariable}),
      C(CommandNameSetVariable, CommandArgsSetVariable{.ID = 2147483648, .IDType = "", .Op = "=",
                                                       .ValueType = SetVariableValueTypeConstant,
                                                       .Value = int64_t{3000000000}}),
      C(CommandNameSetVariable, CommandArgsSetVariable{.ID = 1, .IDType = "", .Op = "-",
                                                       .ValueType = SetVariableValueTypeConstant,
                                                       .Value = int64_t{-5}}),
      C(CommandNameIf,
        CommandArgsIf{.Conditions = {Cond(ConditionTypeVariable, int64_t{1099511627776}, int64_t{-2147483649},
                                          ConditionCompLessThan)},
                      .MatchType = "and"}),
      C(CommandNameReplaceItem,
        CommandArgsReplaceItem{.ID = 9223372036854775807,
                               .ReplaceIDs = {4294967296, -9223372036854775807 - 1, -9223372036854775807}}),
      C(CommandNameWait, CommandArgsWait{.Time = 2147483648, .TimeValueType = ValueTypeConstant}),
  };
}

// Checks the reader against bytes our writer had no part in. A key misspelled alike in our writer
// and reader would pass the round trip below, but fails here.
TEST(CommandCrosscheckTest, PythonPackedCommandsReadAsExpected) {
  CommandList read;
  base::Result<> result = easymsgpack::Unmarshal(base::ReadTestFile("testdata/commands.msgpack"), read);
  // Stops the test with the reader's own message, since after a failed read there is no list worth
  // comparing.
  ASSERT_TRUE(result) << result.error().Message();
  const CommandList expected = ExpectedCommands();
  // Has to be an ASSERT: the loop indexes read by the size of expected, and would run past the end
  // of a shorter list.
  ASSERT_EQ(read.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    // EXPECT lets the loop go on, so one run lists every command that differs. The index is needed
    // beside the name because names repeat: SetVariable occurs six times. A difference inside a
    // branch is reported under its top-level command.
    EXPECT_TRUE(read[i] == expected[i]) << "command " << i << " (" << CommandNameText(expected[i].Name) << ")";
  }
}

// Needs no test file. Each top-level command is written and read by itself, so a failure points to
// one command instead of the whole list.
TEST(CommandCrosscheckTest, EveryRecordSurvivesOurWriterAndReader) {
  // The loop keeps the returned temporary list alive until it ends, so the reference stays valid.
  for (const Command& command : ExpectedCommands()) {
    base::Result<std::string> written = easymsgpack::Marshal(command);
    ASSERT_TRUE(written) << CommandNameText(command.Name) << ": " << written.error().Message();
    // Declared inside the loop so that nothing is left over from the previous command. A field the
    // writer dropped then comes back as its default and shows up as a difference, unless the
    // expected value is that default.
    Command again;
    base::Result<> read = easymsgpack::Unmarshal(*written, again);
    ASSERT_TRUE(read) << CommandNameText(command.Name) << ": " << read.error().Message();
    EXPECT_TRUE(again == command) << CommandNameText(command.Name);
  }
}

// Maps carry no promised key order, so a reader that relied on one key arriving before another
// would pass the first test and fail here.
TEST(CommandCrosscheckTest, ReversedKeysReadTheSame) {
  // Read as a generic tree first, because the keys can only be rearranged before the data becomes
  // Command objects.
  Value file;
  ASSERT_TRUE(easymsgpack::Unmarshal(base::ReadTestFile("testdata/commands.msgpack"), file));
  const CommandList expected = ExpectedCommands();
  // Refers into file, which therefore has to stay alive and unchanged while the loop runs. The top
  // level has to be an array, one element per command.
  const Value::Array& trees = *file.Get<Value::Array>();
  ASSERT_EQ(trees.size(), expected.size());
  for (size_t i = 0; i < trees.size(); ++i) {
    // A copy, so that rearranging it leaves the tree in file as it was read.
    Value tree = trees[i];
    // Commands without a record may have no "args" key or a value that is not a map; both skip
    // this step, and only their own keys are reversed below.
    if (const Value* args = tree.Find("args"); args != nullptr && args->Get<Value::Map>() != nullptr) {
      // args points into tree, so the new tree is built completely before the assignment replaces
      // the old one; args must not be used after this line.
      tree = testing::With(tree, "args", testing::Reversed(*args));
    }
    // Reverses the command's own map, after the args map was handled separately above.
    base::Result<Command> read = testing::Read<Command>(testing::Reversed(tree));
    ASSERT_TRUE(read) << i << ": " << read.error().Message();
    // Compares with the expected command, not with a second read in the usual order, so an error
    // common to both orders would still be caught.
    EXPECT_TRUE(*read == expected[i]) << "command " << i << " (" << CommandNameText(expected[i].Name) << ")";
  }
}

}  // namespace
}  // namespace data
