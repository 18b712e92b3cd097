/*
 * Checks how event commands are read from MessagePack, written back, copied and moved. Most tests
 * build a Value tree, pass it to Read, and compare the fields of the result, or the tree that
 * Written gives for it, with what is expected. Errors are compared as exact text, byte offsets
 * included, so rewording a message or changing an encoding shows up here. The later tests look at
 * ownership: who holds an argument record, a block of branches or the arena of a read. Two
 * counters, live_records and yields, are shared at namespace scope, and the tests that use them
 * set them to zero first.
 */
#include "internal/data/command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/testing.h"
#include "internal/data/args_test_util.h"
#include "internal/data/command_args_holder.h"
#include "internal/data/flow_args.h"
#include "internal/data/message_args.h"
#include "internal/data/switch_permanent_args.h"

namespace data::testing {
namespace {

// The defaults give a command with null arguments and no branches. IsFolded and IsNull keep
// whatever a fresh Command starts with, so a test that needs another value sets it afterwards.
Command MakeCommand(CommandName name, CommandArgsPtr args = nullptr,
                    std::vector<CommandList> branches = {}) {
  Command command;
  command.Name = name;
  command.Args = std::move(args);
  command.Branches = std::move(branches);
  return command;
}

// Walks the numbers instead of the table's rows, so a number that has lost its name is noticed as
// well as a wrong name. A number either has no text and must be one of the gaps, or has a text
// that must lead back to the same number.
TEST(CommandNameTest, EveryWireNameReadsAndWritesItsNumber) {
  int names = 0;
  for (int number = 0; number < CommandNameLimit; ++number) {
    // The enum has int as its fixed underlying type, so the cast is well defined even for 46, 53
    // and 54, which no enumerator carries.
    const auto name = static_cast<CommandName>(number);
    const std::string_view text = CommandNameText(name);
    if (text.empty()) {
      // The three gaps write nothing.
      EXPECT_TRUE(number == 46 || number == 53 || number == 54) << number;
      // Writing a gap has to fail rather than produce an empty name. The writer's error shows the
      // number, as in "unexpected command name: 46", while the reader's error quotes the text it
      // found.
      Command command;
      command.Name = name;
      base::Result<std::string> written = easymsgpack::Marshal(command);
      ASSERT_FALSE(written);
      EXPECT_EQ(written.error().Message(), "data: unexpected command name: " + std::to_string(number));
      continue;
    }
    // Reached only for numbers with a name, since the gaps leave the loop body through continue.
    ++names;
    // Every command with arguments has its record registered.
    EXPECT_NE(CommandHasNoArgs(name), CommandArgsRegistry().Find(name) != nullptr) << text;
    // The map holds a name and no arguments. A command that has a record still gets one from such
    // a map, so Args is null exactly for the commands that CommandHasNoArgs reports.
    base::Result<Command> read = Read<Command>(Map({{"name", Str(std::string(text))}}));
    ASSERT_TRUE(read) << text << ": " << read.error().Message();
    EXPECT_EQ(read->Name, name) << text;
    EXPECT_EQ(read->Args == nullptr, CommandHasNoArgs(name)) << text;
    EXPECT_EQ(*Written(*read).Find("name"), Str(std::string(text)));
  }
  EXPECT_EQ(names, 103);
  EXPECT_EQ(CommandNameText(CommandNamePlaySE), "play_se");
  EXPECT_EQ(CommandNameText(CommandNameAutoSave), "autosave");
  EXPECT_EQ(CommandNameText(CommandNameExecEventHere), "exec_event_here");
  // Show minigame comes right after the gaps 53 and 54. Closing the gaps by renumbering the rows
  // would change this value.
  EXPECT_EQ(static_cast<int>(CommandNameShowMinigame), 55);
}

// The loop goes up by number, so the expected list is in number order, not in alphabetical order.
// A command that gains or loses its record has to be added or removed at its place in that order.
TEST(CommandNameTest, FourteenCommandsHaveNoArguments) {
  std::vector<std::string_view> without;
  for (int number = 0; number < CommandNameLimit; ++number) {
    const auto name = static_cast<CommandName>(number);
    if (!CommandNameText(name).empty() && CommandHasNoArgs(name)) without.push_back(CommandNameText(name));
  }
  EXPECT_EQ(without, (std::vector<std::string_view>{
                         "nop", "break", "continue", "erase_event", "show_hint", "clear_self_switches", "save",
                         "game_clear", "cancel_touch_move", "request_review", "hide_item", "hide_inventory",
                         "finish_player_moving_by_user_input", "exec_event_here"}));
}

// The other three keys may be missing. Save has no record, so its arguments stay null; wait, read
// the same way, would get a record.
TEST(CommandReadTest, OnlyANameReadsWithoutArgumentsOrBranches) {
  base::Result<Command> command = Read<Command>(Map({{"name", Str("save")}}));
  ASSERT_TRUE(command) << command.error().Message();
  EXPECT_EQ(command->Name, CommandNameSave);
  EXPECT_EQ(command->Args, nullptr);
  EXPECT_TRUE(command->Branches.empty());
  EXPECT_FALSE(command->IsFolded);
}

// The arguments here are a well-formed map, yet nothing of them is kept, because game_clear has no
// record to hold them. The fold flag is read as true and dropped too.
TEST(CommandReadTest, ArgumentsOfACommandWithoutRecordAreDropped) {
  base::Result<Command> command =
      Read<Command>(Map({{"name", Str("game_clear")}, {"args", Map({{"x", Int(1)}})}, {"isFolded", true}}));
  ASSERT_TRUE(command) << command.error().Message();
  EXPECT_EQ(command->Args, nullptr);
  EXPECT_FALSE(command->IsFolded);
  // The written form has four keys even when there is nothing to say: null arguments become nil,
  // missing branches an empty array.
  EXPECT_EQ(Written(*command), Map({{"name", Str("game_clear")},
                                    {"args", Nil()},
                                    {"branches", Value::Array{}},
                                    {"isFolded", false}}));
}

// Nil can stand at three depths, with different results: for the whole branches key it means no
// branches, for one branch an empty list, and for one command a null command that keeps its place.
TEST(CommandReadTest, NullBranchesAndNullCommands) {
  const Value save = Map({{"name", Str("save")}});
  base::Result<Command> command =
      Read<Command>(Map({{"name", Str("nop")}, {"branches", Array({Nil(), Array({}), Array({Nil(), save})})}}));
  ASSERT_TRUE(command) << command.error().Message();
  ASSERT_EQ(command->Branches.size(), 3u);
  EXPECT_TRUE(command->Branches[0].empty());
  EXPECT_TRUE(command->Branches[1].empty());
  // The null command counts, so save stays at index 1. Dropping it would shift the commands after
  // it.
  ASSERT_EQ(command->Branches[2].size(), 2u);
  EXPECT_TRUE(command->Branches[2][0].IsNull);
  ASSERT_FALSE(command->Branches[2][1].IsNull);
  EXPECT_EQ(command->Branches[2][1].Name, CommandNameSave);
  // A null branch is written as an empty one, a null command as nil.
  const Value written_save =
      Map({{"name", Str("save")}, {"args", Nil()}, {"branches", Value::Array{}}, {"isFolded", false}});
  EXPECT_EQ(*Written(*command).Find("branches"), Array({Array({}), Array({}), Array({Nil(), written_save})}));

  base::Result<Command> nil_branches = Read<Command>(Map({{"name", Str("nop")}, {"branches", Nil()}}));
  ASSERT_TRUE(nil_branches);
  EXPECT_TRUE(nil_branches->Branches.empty());
}

// The name decides which record the arguments are read into. When args comes first, as in the
// reversed map, its type is not known yet, so the two reads agree only if the arguments are typed
// after the name has been seen.
TEST(CommandReadTest, KeyOrderDoesNotMatter) {
  const Value tree = Map({{"name", Str("wait")},
                          {"args", Map({{"time", Int(30)}, {"timeValueType", Str("variable")}})},
                          {"branches", Array({Array({Map({{"name", Str("break")}})})})},
                          {"isFolded", false}});
  base::Result<Command> forward = Read<Command>(tree);
  base::Result<Command> backward = Read<Command>(testing::Reversed(tree));
  ASSERT_TRUE(forward) << forward.error().Message();
  ASSERT_TRUE(backward) << backward.error().Message();
  EXPECT_EQ(*forward, *backward);
  const auto* wait = forward->Args->As<CommandArgsWait>();
  ASSERT_NE(wait, nullptr);
  EXPECT_EQ(wait->Time, 30);
  EXPECT_EQ(wait->TimeValueType, ValueTypeVariable);
  // As checks the record's type: asking a wait record for a memo gives null, not a wrongly typed
  // pointer.
  EXPECT_EQ(forward->Args->As<CommandArgsMemo>(), nullptr);
}

// Nil arguments are not the same as null Args. Because wait has a record, callers may use As on it
// without first testing whether the file held any arguments.
TEST(CommandReadTest, NilArgumentsGiveAnAllZeroRecord) {
  base::Result<Command> command = Read<Command>(Map({{"name", Str("wait")}, {"args", Nil()}}));
  ASSERT_TRUE(command) << command.error().Message();
  ASSERT_NE(command->Args, nullptr);
  EXPECT_EQ(*command->Args->As<CommandArgsWait>(), CommandArgsWait{});
}

// Two command names lead to one record type, so the records alone cannot tell the commands apart.
// The arguments compare equal while the commands differ, which shows that the comparison of
// commands includes the name.
TEST(CommandReadTest, ClearSwitchesAndClearVariablesShareTheirRecord) {
  const Value args = Map({{"mode", Str("all")}, {"groups", Array({Int(2)})}});
  base::Result<Command> switches = Read<Command>(Map({{"name", Str("clear_switches")}, {"args", args}}));
  base::Result<Command> variables = Read<Command>(Map({{"name", Str("clear_variables")}, {"args", args}}));
  ASSERT_TRUE(switches && variables);
  ASSERT_NE(switches->Args->As<CommandArgsClearVariables>(), nullptr);
  EXPECT_TRUE(switches->Args->Equals(*variables->Args));
  EXPECT_FALSE(*switches == *variables);
}

// The older words left and right are stored as start and end, and an empty text as start. Code
// that uses the record therefore meets just start, center and end.
TEST(CommandReadTest, ShowMessageTextAlignIsNormalised) {
  const struct {
    const char* read;
    const char* stored;
  } cases[] = {{"", "start"},     {"left", "start"}, {"right", "end"},
               {"start", "start"}, {"center", "center"}, {"end", "end"}};
  for (const auto& c : cases) {
    base::Result<Command> command =
        Read<Command>(Map({{"name", Str("show_message")}, {"args", Map({{"textAlign", Str(c.read)}})}}));
    ASSERT_TRUE(command) << c.read << ": " << command.error().Message();
    EXPECT_EQ(command->Args->As<CommandArgsShowMessage>()->TextAlign, c.stored) << c.read;
  }
  // A missing key is the empty text.
  base::Result<Command> missing = Read<Command>(Map({{"name", Str("show_message")}, {"args", Map({})}}));
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->Args->As<CommandArgsShowMessage>()->TextAlign, "start");

  // The match is exact: "left" is accepted above, but "Left" with a capital is an error and is
  // quoted as it was read.
  for (const char* bad : {"Left", "justify", "middle"}) {
    base::Result<Command> command =
        Read<Command>(Map({{"name", Str("show_message")}, {"args", Map({{"textAlign", Str(bad)}})}}));
    ASSERT_FALSE(command) << bad;
    EXPECT_EQ(command.error().Message(), std::string("data: invalid text align: \"") + bad + "\"");
  }
}

// Offsets count bytes from the start of the encoded map. For a name that is the integer 3, the map
// header is byte 0, the key's header byte 1, its four letters bytes 2 to 5, so the bad value is at
// 6. With a valid "save" before it, an eight-letter key ends at byte 19 and its value starts at
// 20.
TEST(CommandReadTest, Failures) {
  const Value save = Map({{"name", Str("save")}});
  const struct {
    const char* what;
    Value tree;
    // An unknown key is an "invalid command structure", other failures of the command's own keys
    // are "failed:" followed by the cause. Failures inside the arguments start with the record's
    // name instead, as in "CommandArgsWait.time". A failing nested command repeats the prefix once
    // for each command around it, with the branch and command index between.
    std::string error;
  } cases[] = {
      {"fifth key", With(save, "extra", Int(1)), "data: Command.DecodeMsgpack: invalid command structure: \"extra\""},
      // Bytes from the file are quoted: no control byte or invalid UTF-8
      // reaches the text.
      {"raw bytes in a key", With(save, "\x01\xff", Int(1)),
       "data: Command.DecodeMsgpack: invalid command structure: \"\\x01\\xff\""},
      {"unknown name", Map({{"name", Str("Save")}}), "data: Command.DecodeMsgpack failed: data: unexpected command name: \"Save\""},
      {"empty name", Map({{"name", Str("")}}), "data: Command.DecodeMsgpack failed: data: unexpected command name: \"\""},
      {"nil name", Map({{"name", Nil()}}), "data: Command.DecodeMsgpack failed: data: unexpected command name: \"\""},
      {"name not a text", Map({{"name", Int(3)}}),
       "data: Command.DecodeMsgpack failed: msgpack: expected a string, found positive fixint (0x03) at offset 6"},
      {"branches not a list", With(save, "branches", Str("x")),
       "data: Command.DecodeMsgpack failed: msgpack: expected an array, found fixstr (0xa1) at offset 20"},
      {"isFolded not a bool", With(save, "isFolded", Int(1)),
       "data: Command.DecodeMsgpack failed: msgpack: expected a boolean, found positive fixint (0x01) at offset 20"},
      {"nested failure", With(save, "branches", Array({Array({Map({{"name", Str("jump")}})})})),
       "data: Command.DecodeMsgpack failed: command at branches [0][0]: data: Command.DecodeMsgpack failed: "
       "data: unexpected command name: \"jump\""},
      {"wrong argument type", Map({{"name", Str("wait")}, {"args", Map({{"time", 1.5}})}}),
       "CommandArgsWait.time: msgpack: expected an integer, found float64 (0xcb) at offset 22"},
      {"arguments not a map", Map({{"name", Str("wait")}, {"args", Int(3)}}),
       "CommandArgsWait: msgpack: expected a map, found positive fixint (0x03) at offset 16"},
  };
  ExpectReadErrors<Command>(cases);
}

// The unknown key alone would give the "invalid command structure" error, as the fifth key case
// above shows. Here the earlier failure of the name wins.
TEST(CommandReadTest, AKeyAfterAFailureReportsTheFailure) {
  // "name" fails; the unknown key after it must not hide that failure.
  base::Result<Command> command = Read<Command>(Map({{"name", Str("nope")}, {"extra", Int(1)}}));
  ASSERT_FALSE(command);
  EXPECT_EQ(command.error().Message(), "data: Command.DecodeMsgpack failed: data: unexpected command name: \"nope\"");
}

// Each turn puts a map and two arrays around the tree, so 2000 turns nest about 6000 levels, far
// past the limit of 512. The read must end with an error before recursion uses up the stack.
TEST(CommandReadTest, DeepNestingFailsInsteadOfOverflowing) {
  Value tree = Map({{"name", Str("save")}});
  for (int i = 0; i < 2000; ++i) {
    Value::Array branch;
    // Each level is moved into the next. A braced list would copy its elements, and with them the
    // whole tree built so far, on each turn.
    branch.push_back(std::move(tree));
    Value::Array branches;
    branches.emplace_back(std::move(branch));
    Value::Map command;
    command.emplace_back("name", Str("if"));
    command.emplace_back("branches", std::move(branches));
    tree = std::move(command);
  }
  base::Result<Command> command = Read<Command>(tree);
  ASSERT_FALSE(command);
  // Only part of the message is matched, since each enclosing command adds its own prefix. The
  // same growth is why a failure prints just the first 300 characters.
  EXPECT_NE(command.error().Message().find("msgpack: data nested deeper than 512 levels"), std::string::npos)
      << command.error().Message().substr(0, 300);
}

// The three branches cover different shapes: a command followed by a null one, an empty list, and
// a single command.
TEST(CommandWriteTest, RoundTripKeepsNameArgumentsAndBranches) {
  CommandArgsIf condition_args;
  Condition switch_on;
  // ID can hold several types, and int64_t{4} selects the integer one, which is what a read of a
  // switch's id gives.
  switch_on.ID = int64_t{4};
  switch_on.Value = true;
  condition_args.Conditions = {switch_on};
  condition_args.MatchType = "and";
  CommandArgsSetSwitch set;
  set.ID = 9;
  set.IDType = "group";
  set.Value = true;
  set.Internal = true;
  CommandArgsWait wait;
  // 70000 is above 65535, so it needs a 32-bit integer in MessagePack and tests more than the
  // one-byte form that small numbers take.
  wait.Time = 70000;

  const Command command = MakeCommand(
      CommandNameIf, MakeCommandArgs(condition_args),
      {{MakeCommand(CommandNameSetSwitch, MakeCommandArgs(set)), Command::Null()}, {}, {MakeCommand(CommandNameWait, MakeCommandArgs(wait))}});
  const Value written = Written(command);
  EXPECT_EQ(testing::Keys(written), (std::vector<std::string>{"name", "args", "branches", "isFolded"}));
  base::Result<Command> read = Read<Command>(written);
  ASSERT_TRUE(read) << read.error().Message();
  EXPECT_EQ(*read, command);

  // The comparison looks into the records; a copy's branches are its own.
  Command changed = command;
  wait.Time = 1;
  // Replacing the command in the copy must not touch the original. The record made earlier from
  // wait also keeps 70000, although the local variable now says 1.
  changed.Branches[2][0] = MakeCommand(CommandNameWait, MakeCommandArgs(wait));
  EXPECT_FALSE(*read == changed);
  EXPECT_EQ(*read, command);
}

// A record counted in references: made when the test says, destroyed once
// with the last reference.
int live_records = 0;
// The count goes up in both constructors and down in the destructor, so it equals the number of
// objects alive at that moment, temporaries included.
struct CountedRecord {
  int64_t Value = 0;
  CountedRecord() { ++live_records; }
  // Declaring this copy constructor leaves the type without a move constructor. A move therefore
  // copies and is counted as well, so no object escapes the count.
  CountedRecord(const CountedRecord& other) : Value(other.Value) { ++live_records; }
  ~CountedRecord() { --live_records; }
  base::Result<> EncodeMsgpack(easymsgpack::Writer& writer) const {
    writer.WriteInt(Value);
    return {};
  }
  friend bool operator==(const CountedRecord&, const CountedRecord&) = default;
};

TEST(CommandArgsPtrTest, TheLastReferenceEndsTheRecord) {
  live_records = 0;
  {
    // The temporary is gone by the end of this statement, which leaves only the record that the
    // pointer holds.
    CommandArgsPtr first = MakeCommandArgs(CountedRecord{});
    ASSERT_EQ(live_records, 1);
    CommandArgsPtr second = first;
    EXPECT_EQ(second, first);
    EXPECT_NE(second->As<CountedRecord>(), nullptr);
    // Giving up one of two references leaves the record alive. The move below hands the remaining
    // reference on without adding one, so the count stays at 1 until the block ends.
    first = nullptr;
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(live_records, 1);
    CommandArgsPtr moved = std::move(second);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(live_records, 1);
  }
  EXPECT_EQ(live_records, 0);
}

TEST(CommandBranchesTest, OnlyReadBranchesAreHeld) {
  EXPECT_TRUE(CommandBranches().empty());
  // The begin and end come from two separate empty objects, so they are equal only if an empty
  // range does not depend on the object it belongs to.
  EXPECT_EQ(CommandBranches().begin(), CommandBranches().end());
  EXPECT_TRUE(CommandBranches(std::vector<CommandList>{}).empty());
  CommandBranches two = {CommandList{}, CommandList{MakeCommand(CommandNameSave)}};
  ASSERT_EQ(two.size(), 2u);
  EXPECT_TRUE(two[0].empty());
  two.push_back(CommandList{});
  EXPECT_EQ(two.size(), 3u);
  size_t commands = 0;
  // Walks the lists after push_back has added a third: 0 + 1 + 0 commands give the total of 1.
  for (const CommandList& branch : two) commands += branch.size();
  EXPECT_EQ(commands, 1u);
}

// The lists live in one block: a copy makes a block of its own, growing
// it keeps the lists already held, and a move leaves the source empty.
TEST(CommandBranchesTest, CopiesAreDeepAndGrowingKeepsTheLists) {
  CommandBranches original = {CommandList{MakeCommand(CommandNameSave), MakeCommand(CommandNameSave)},
                              CommandList{MakeCommand(CommandNameGameClear)}};
  CommandBranches copy = original;
  // Changes one command and then adds a list, both on the copy only. The original must still have
  // two lists with save at [0][1], while the copy has three, with its untouched commands in their
  // places.
  copy[0][1] = MakeCommand(CommandNameGameClear);
  copy.push_back(CommandList{MakeCommand(CommandNameSave)});
  ASSERT_EQ(original.size(), 2u);
  EXPECT_EQ(original[0][1].Name, CommandNameSave);
  ASSERT_EQ(copy.size(), 3u);
  EXPECT_EQ(copy[0][0].Name, CommandNameSave);
  EXPECT_EQ(copy[0][1].Name, CommandNameGameClear);
  EXPECT_EQ(copy[1][0].Name, CommandNameGameClear);
  EXPECT_EQ(copy[2][0].Name, CommandNameSave);
  CommandBranches moved = std::move(copy);
  EXPECT_TRUE(copy.empty());  // NOLINT: the moved-from state is part of the type's promise
  EXPECT_EQ(moved.size(), 3u);
  // Copies over a target that already holds three lists. It must end with the two of the original,
  // with none of its former lists left behind.
  moved = original;
  ASSERT_EQ(moved.size(), 2u);
  EXPECT_EQ(moved[0].size(), 2u);
}

// A list read in an arena, its branches' lists and their long texts lie in
// the read's arena; a copy lies on the heap and keeps everything after the
// read's records, and with them the arena, are gone.
TEST(CommandListTest, ReadListsLieInTheArenaAndCopiesOutliveIt) {
  // Forty characters, because a short text could be kept inside the string object itself and would
  // then say little about where its storage lies.
  const std::string note(40, 'n');
  const Value memo = Map({{"name", Str("memo")}, {"args", Map({{"content", Str(note)}, {"log", true}})}});
  const Value tree = Array({Map({{"name", Str("loop")}, {"branches", Array({Array({memo, Nil()})})}}), memo});
  base::Result<CommandList> read = Read<CommandList>(tree);
  ASSERT_TRUE(read) << read.error().Message();
  ASSERT_EQ(read->size(), 2u);
  EXPECT_NE(read->get_allocator().arena(), nullptr);
  ASSERT_EQ((*read)[0].Branches.size(), 1u);
  // The inner list has to use the very arena of the outer one, not merely some arena, so that one
  // read has one arena.
  EXPECT_EQ((*read)[0].Branches[0].get_allocator().arena(), read->get_allocator().arena());

  CommandList copy = *read;
  // Overwrites the result before the copy is examined. From here on the checks on the copy cannot
  // lean on the list that was read.
  read = CommandList();
  EXPECT_EQ(copy.get_allocator().arena(), nullptr);
  ASSERT_EQ(copy[0].Branches.size(), 1u);
  EXPECT_EQ(copy[0].Branches[0].get_allocator().arena(), nullptr);
  const auto* args = copy[1].Args->As<CommandArgsMemo>();
  ASSERT_NE(args, nullptr);
  EXPECT_EQ(args->Content, note);
  const Value written_memo = Map({{"name", Str("memo")},
                                  {"args", Map({{"content", Str(note)}, {"log", true}})},
                                  {"branches", Value::Array{}},
                                  {"isFolded", false}});
  EXPECT_EQ(Written(copy[0].Branches[0][0]), written_memo);
  EXPECT_TRUE(copy[0].Branches[0][1].IsNull);
}

// The block of branches read in an arena lies in it and keeps it: a
// command moved out of its list keeps its branches after the list, the
// only other holder of the arena here, is gone.
TEST(CommandListTest, ReadBranchesKeepTheirArena) {
  // Both branches are empty lists, so the test concerns the block that holds the lists, not the
  // storage of commands in them.
  const Value tree = Array({Map({{"name", Str("save")}, {"branches", Array({Array({}), Array({})})}})});
  base::Result<CommandList> read = Read<CommandList>(tree);
  ASSERT_TRUE(read) << read.error().Message();
  ASSERT_EQ(read->size(), 1u);
  // The command has to be taken out before read is overwritten, since the list owns it until then.
  Command moved = std::move((*read)[0]);
  read = CommandList();
  ASSERT_EQ(moved.Branches.size(), 2u);
  EXPECT_TRUE(moved.Branches[0].empty());
  EXPECT_TRUE(moved.Branches[1].empty());
  EXPECT_EQ(*Written(moved).Find("branches"), Array({Array({}), Array({})}));
}

// The flag is still checked when read: the Failures test expects an error for an integer there. A
// valid boolean is accepted and its value ignored, so a command comes back unfolded.
TEST(CommandWriteTest, IsFoldedIsWrittenButNeverRead) {
  Command command = MakeCommand(CommandNameSave);
  command.IsFolded = true;
  const Value written = Written(command);
  EXPECT_EQ(*written.Find("isFolded"), Value(true));
  base::Result<Command> read = Read<Command>(written);
  ASSERT_TRUE(read);
  EXPECT_FALSE(read->IsFolded);
}

// The hook is a plain function without state of its own, so its count is kept in a variable
// outside it.
int yields = 0;
void CountYield() { ++yields; }

TEST(CommandReadTest, YieldsAfterEveryEighthCommandRead) {
  // A count of reads of this test's own, from zero.
  base::FreshState<CreateState, SetCurrentState, DestroyState> fresh;
  SetCommandReadYield(&CountYield);
  const Value save = Map({{"name", Str("save")}});
  // The 8th read yields and the seven before it do not; failed reads do not
  // count.
  yields = 0;
  std::vector<int> yielded_at;
  for (int i = 1; i <= 16; ++i) {
    // One failed read comes before each successful one. If failures counted too, the eighth read
    // would fall on turn 4 and the list would begin with 4 instead of 8.
    ASSERT_FALSE(Read<Command>(Map({{"name", Str("bad")}})));
    // Taken after the failed read, so a turn is recorded only when its successful read yields.
    const int before = yields;
    ASSERT_TRUE(Read<Command>(save));
    if (yields != before) yielded_at.push_back(i);
  }
  EXPECT_EQ(yielded_at, (std::vector<int>{8, 16}));

  // A nested command counts as one of its own.
  yields = 0;
  // Each turn reads two commands, nop and the save inside it, so four turns make eight and yield
  // once. The sixteen successful reads before left the count at a multiple of eight.
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(Read<Command>(Map({{"name", Str("nop")}, {"branches", Array({Array({save})})}})));
  }
  EXPECT_EQ(yields, 1);
}

}  // namespace
}  // namespace data::testing
