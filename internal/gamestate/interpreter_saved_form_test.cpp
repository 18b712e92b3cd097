// The interpreter's saved form: the bytes python3-msgpack packs for a known
// interpreter with its sub (testdata/interpreter_saved_form.py), an older
// form with the keys a reader passes over, the keys it refuses, and what a
// loaded interpreter does again (the window rule, its platform request).
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/testing.h"
#include "internal/data/flow_args.h"
#include "internal/data/switch_permanent_args.h"
#include "internal/easymsgpack/hex_test_util.h"
#include "internal/easymsgpack/reader.h"
#include "internal/easymsgpack/writer.h"
#include "internal/gamestate/interpreter_test_util.h"
#include "internal/gamestate/saved_references_test_util.h"

namespace gamestate {
namespace {

using testutil::Command;

// The keys are written in a fixed order, so equal records give equal bytes; the tests below
// compare whole interpreters through this string.
std::string Saved(const InterpreterInterface& interpreter) {
  easymsgpack::Writer writer;
  EXPECT_TRUE(interpreter.EncodeMsgpack(writer));
  return writer.Take();
}

// The saved form read into a record of the game's pool, in its main set.
base::Result<Interpreter*> Load(testutil::ScriptedGameServices& game, const std::string& bytes) {
  // A blank record already has its pool, which the reader needs to get records for nested subs. If
  // the read fails, the record ends here and the game's set stays as it was.
  std::unique_ptr<Interpreter> record = game.Pool.Blank();
  easymsgpack::Reader reader(bytes);
  if (base::Result<> read = record->DecodeMsgpack(reader); !read) return base::Fail(read.error());
  Interpreter* loaded = record.get();
  // The raw pointer is taken beforehand because the move empties `record`. From here the set owns
  // the interpreter, under the id found in the bytes, and an entry with the same id is replaced.
  game.Main[loaded->ID()] = std::move(record);
  return loaded;
}

data::Command Wait(int64_t time) { return Command(data::CommandNameWait, data::CommandArgsWait{time}); }

// The interpreter of interpreter_saved_form.py, two ticks into its sub's
// wait.
Interpreter& KnownInterpreter(testutil::ScriptedGameServices& game) {
  // The called event waits 5: the first tick makes the sub and leaves a count of 5, the second
  // leaves 4. The form then holds a caller without a count and a nested sub with one.
  auto common = std::make_shared<data::CommonEvent>();
  common->ID = 1;
  common->Commands = {Wait(5)};
  game.Project.CommonEvents.push_back(common);
  data::CommandArgsCallCommonEvent call;
  call.EventID = 1;
  data::CallEventArg seven;
  seven.ArgType = "number";
  seven.Value = int64_t{7};
  call.Args = {seven};
  call.Returns = {{"variable", 3}};
  auto args = std::make_unique<interpreter::InterpreterVariables>();
  args->Numbers = {9};
  args->Strings = {"hi"};
  game.LastInterpreterID = 2;
  base::Result<std::unique_ptr<Interpreter>> made = game.Pool.New(
      game.Manager, game.GameServices,
      {1, 2, 5, 1, testutil::SharedCommands({Command(data::CommandNameCallCommonEvent, call), Wait(2)}), std::move(args), {}});
  EXPECT_TRUE(made);
  // The reference is taken before ownership passes to the set. Moving the pointer leaves the
  // record where it is, so the reference holds for as long as the interpreter stays in the set.
  Interpreter& known = **made;
  EXPECT_TRUE(known.SetLocalNumberVariableValue(1, -3));
  game.Main[known.ID()] = *std::move(made);
  EXPECT_TRUE(game.Tick());
  EXPECT_TRUE(game.Tick());
  return known;
}

TEST(InterpreterSavedFormTest, WritesTheBytesPythonPacksAndReadsThemBack) {
  testutil::ScriptedGameServices game;
  Interpreter& known = KnownInterpreter(game);
  const std::string committed = base::ReadTestFile("testdata/interpreter_saved.msgpack");
  EXPECT_EQ(easymsgpack::testutil::ToHex(Saved(known)), easymsgpack::testutil::ToHex(committed));

  testutil::ScriptedGameServices loadedGame;
  loadedGame.Project.CommonEvents = game.Project.CommonEvents;
  base::Result<Interpreter*> loaded = Load(loadedGame, committed);
  ASSERT_TRUE(loaded) << loaded.error().String();
  ASSERT_NE((*loaded)->Sub(), nullptr);
  // The link to the superior is not part of the form. The reader sets it once the fields are moved
  // in; without that the sub would not know its caller.
  EXPECT_EQ((*loaded)->Sub()->Superior(), *loaded);
  EXPECT_EQ(Saved(**loaded), committed);
  // Both go on alike, the loaded one in the tree it was saved with.
  game.Project.CommonEvents.clear();
  // Four ticks of the sub's wait are left, so it ends in the fourth pass, where the caller goes
  // straight on to its wait of 2. That ends in the sixth pass, and the last two run with both sets
  // empty.
  for (int tick = 0; tick < 8; ++tick) {
    ASSERT_TRUE(game.Tick());
    ASSERT_TRUE(loadedGame.Tick());
    ASSERT_EQ(game.Main.size(), loadedGame.Main.size()) << tick;
    if (!game.Main.empty()) {
      EXPECT_EQ(Saved(*game.Main.begin()->second), Saved(*loadedGame.Main.begin()->second));
    }
  }
  EXPECT_TRUE(game.Main.empty());
}

TEST(InterpreterSavedFormTest, ReadsAnOlderFormWithTheKeysItPassesOver) {
  testutil::ScriptedGameServices game;
  base::Result<Interpreter*> loaded = Load(game, base::ReadTestFile("testdata/interpreter_older.msgpack"));
  ASSERT_TRUE(loaded) << loaded.error().String();
  Interpreter& older = **loaded;
  EXPECT_EQ(older.ID(), 12);
  EXPECT_EQ(older.EventID(), 7);
  EXPECT_EQ(older.PageIndex(), -1);
  // The three old markers are read beside the saved fields and kept apart from them, so they can
  // be asked for here but are not written again.
  const LegacySetMarks marks = older.LegacyMarks();
  EXPECT_TRUE(marks.Route);
  EXPECT_FALSE(marks.PageRoute);
  EXPECT_TRUE(marks.Parallel);
  EXPECT_EQ(older.ReturnVariables(),
            (std::vector<interpreter::ReturnVariable>{{0, ""}, {2, "local_variable"}}));
  EXPECT_FALSE(older.IsTerminated());
  // Its wait goes on with two ticks left; then it repeats its list.
  ASSERT_TRUE(game.Tick());
  ASSERT_TRUE(game.Tick());
  ASSERT_TRUE(game.Tick());
  // `older` may be read here only because the interpreter repeats; a finished one would have left
  // the set and its record gone to the pool.
  EXPECT_FALSE(older.IsTerminated());
  EXPECT_EQ(game.Windows.Calls, (std::vector<std::string>{"close 12", "close 12", "close 12"}));
}

TEST(InterpreterSavedFormTest, RefusesUnknownKeysAndChangesNothing) {
  testutil::ScriptedGameServices game;
  Interpreter& known = KnownInterpreter(game);
  const std::string before = Saved(known);
  easymsgpack::Writer writer;
  // The known key stands before the unknown one, so 40 has been read when the read fails. It does
  // not reach the interpreter, because the fields are gathered in a separate record that is moved
  // in only after the whole map was read.
  writer.WriteMapHeader(2);
  writer.WriteString("id");
  writer.WriteInt(40);
  writer.WriteString("future");
  writer.WriteBool(true);
  const std::string form = writer.Take();
  easymsgpack::Reader reader(form);
  base::Result<> read = known.DecodeMsgpack(reader);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().String(), "gamestate: Interpreter.DecodeMsgpack failed: invalid key: future");
  EXPECT_EQ(Saved(known), before);
}

TEST(InterpreterSavedFormTest, AFormWithoutIteratorIsFinished) {
  testutil::ScriptedGameServices game;
  easymsgpack::Writer writer;
  // The form has no "terminated" key. The reader sets that flag itself when there is no iterator,
  // since there is no list left to run.
  writer.WriteMapHeader(2);
  writer.WriteString("id");
  writer.WriteInt(6);
  writer.WriteString("commandIterator");
  writer.WriteNil();
  base::Result<Interpreter*> loaded = Load(game, writer.Take());
  ASSERT_TRUE(loaded);
  EXPECT_TRUE((*loaded)->IsTerminated());
  (*loaded)->Abort(game.Windows);
  EXPECT_EQ(game.Windows.Calls, std::vector<std::string>{"abort 6"});
  ASSERT_TRUE(game.Tick());
  EXPECT_TRUE(game.Main.empty());
}

TEST(InterpreterSavedFormTest, SubsNestedDeeperThanTheCapFailTheRead) {
  testutil::ScriptedGameServices game;
  // Common event 4 calls 3, which calls 2, which waits: three subs.
  auto callOf = [](int64_t id, data::CommandList commands) {
    auto common = std::make_shared<data::CommonEvent>();
    common->ID = id;
    common->Commands = std::move(commands);
    return common;
  };
  auto call = [](int64_t id) {
    data::CommandArgsCallCommonEvent args;
    args.EventID = id;
    return Command(data::CommandNameCallCommonEvent, args);
  };
  game.Project.CommonEvents = {callOf(2, {Wait(9)}), callOf(3, {call(2)}), callOf(4, {call(3)})};
  Interpreter& chain = game.Start({call(4)});
  ASSERT_TRUE(game.Tick());
  ASSERT_NE(chain.Sub()->Sub()->Sub(), nullptr);
  const std::string bytes = Saved(chain);

  // The reader counts the first sub as depth 1, the next as 2 and the innermost as 3. A cap of 2
  // refuses the third (3 > 2); the cap of 3 further down lets it pass, as the cap itself is
  // allowed.
  testutil::ScriptedGameServices shallow(InterpreterPool::Limits{1000, 2});
  base::Result<Interpreter*> refused = Load(shallow, bytes);
  ASSERT_FALSE(refused);
  // The message is searched for and not compared whole, because each level of the nested read puts
  // its own prefix in front.
  EXPECT_NE(refused.error().String().find("calls nest more than 2 levels deep"), std::string::npos)
      << refused.error().String();
  testutil::ScriptedGameServices deep(InterpreterPool::Limits{1000, 3});
  EXPECT_TRUE(Load(deep, bytes));
}

TEST(InterpreterSavedFormTest, AChainOfSubsAsDeepAsTheCapSavesAndLoads) {
  testutil::ScriptedGameServices game;
  // Common event 1 calls itself until variable 1 reaches the cap, then
  // waits: the top interpreter and 256 subs below it.
  auto common = std::make_shared<data::CommonEvent>();
  common->ID = 1;
  data::CommandArgsCallCommonEvent self;
  self.EventID = 1;
  data::CommandArgsIf below;
  // Each sub raises variable 1 before it tests it, so sub n sees n: subs 1 to 255 take the second
  // branch and call again, and sub 256 takes the first and waits. The top interpreter only calls.
  below.Conditions = {testutil::VariableIs(1, 256)};
  below.MatchType = "and";
  common->Commands = {testutil::SetVariableCommand(1, "+", 1),
                      Command(data::CommandNameIf, below, {{Wait(100)}, {Command(data::CommandNameCallCommonEvent, self)}})};
  game.Project.CommonEvents = {common};
  Interpreter& top = game.Start({Command(data::CommandNameCallCommonEvent, self)});
  ASSERT_TRUE(game.Tick());
  const std::string bytes = Saved(top);

  testutil::ScriptedGameServices loaded;
  base::Result<Interpreter*> read = Load(loaded, bytes);
  ASSERT_TRUE(read) << read.error().String();
  int64_t depth = 0;
  // The pool's default cap is 256 as well, so this is the deepest chain the reader accepts.
  for (InterpreterInterface* sub = (*read)->Sub(); sub != nullptr; sub = sub->Sub()) ++depth;
  EXPECT_EQ(depth, 256);
  EXPECT_EQ(Saved(**read), bytes);
}

TEST(InterpreterSavedFormTest, ALoadedInterpreterAppliesTheWindowRuleAndSendsItsRequestAgain) {
  testutil::ScriptedGameServices game;
  Interpreter& saving = game.Start({Command(data::CommandNameSavePermanent, data::CommandArgsSavePermanent{1, 2})});
  ASSERT_TRUE(game.Tick());
  EXPECT_EQ(game.Manager.TakeLog(), std::vector<std::string>{"save permanent 1 2=0"});
  const std::string bytes = Saved(saving);

  testutil::ScriptedGameServices loaded;
  // The request number is not in the form and is cleared by the load. With the counter at 6, the
  // repeated request comes out as 7; an interpreter still waiting for its old request 1 would send
  // nothing.
  loaded.Manager.LastRequestID = 6;
  ASSERT_TRUE(Load(loaded, bytes));
  ASSERT_TRUE(loaded.Tick());
  EXPECT_EQ(loaded.Manager.TakeLog(), std::vector<std::string>{"save permanent 7 2=0"});

  Interpreter& waiting = game.Start({Wait(10)});
  ASSERT_TRUE(game.Tick());
  game.Windows.Calls.clear();
  // This interpreter is the second of its game, so it has id 2 and joins the loaded interpreter 1
  // without replacing it. Its close appears again because the load forgets the command to which
  // the window rule was last applied.
  ASSERT_TRUE(Load(loaded, Saved(waiting)));
  ASSERT_TRUE(loaded.Tick());
  EXPECT_EQ(loaded.Windows.Calls, std::vector<std::string>{"close 2"});
}

// The saved form with the `nth` "waitingCount" (0: the interpreter's own, 1:
// its sub's) set to `count`.
std::string WithWaitingCount(std::string bytes, int64_t count, int nth = 0) {
  // 0xac is the msgpack header of a 12-byte string, the length of this key. The escape ends before
  // the `w`, which is no hex digit.
  const std::string key = "\xacwaitingCount";
  size_t at = bytes.find(key);
  // A caller's count is written before its "sub", so the first hit is the interpreter's own and
  // the next one its sub's.
  for (int i = 0; i < nth && at != std::string::npos; ++i) at = bytes.find(key, at + 1);
  EXPECT_NE(at, std::string::npos);
  // The expectation records the failure but does not leave the function, and `npos` must not be
  // used as a position below.
  if (at == std::string::npos) return bytes;
  at += key.size();
  easymsgpack::Reader reader(std::string_view(bytes).substr(at));
  base::Result<std::string_view> old = reader.ReadRaw();
  EXPECT_TRUE(old);
  easymsgpack::Writer value;
  value.WriteInt(count);
  // The old and new numbers may differ in width: 200 takes two bytes, 2^62 takes nine. The form
  // stays valid, because msgpack maps state their number of entries and not of bytes, so no header
  // around the value has to change.
  bytes.replace(at, old ? old->size() : 0, value.Take());
  return bytes;
}

// A saved tick count is at most the wait that its command asks for, as the
// wait left it (its first tick leaves the whole length); a longer one (2^62
// held the player for ever) or one below 0 is refused by the check, whatever
// the wait's length is read from, and a count at a command that counts
// nothing is too (the caller of a sub, here).
TEST(InterpreterSavedFormTest, ASavedCountLongerThanItsCommandsWaitIsRefused) {
  auto wait = [](int64_t time, data::ValueType type) {
    data::CommandArgsWait args;
    args.Time = time;
    args.TimeValueType = type;
    return Command(data::CommandNameWait, args);
  };
  struct Case {
    const char* name;
    data::Command command;
    std::optional<int64_t> count;  // none: as the first tick left it
    bool good;
  };
  const Case cases[] = {
      {"a wait of 200 after its first tick", wait(200, data::ValueTypeConstant), std::nullopt, true},
      {"a wait of 200 with 1 left", wait(200, data::ValueTypeConstant), 1, true},
      {"a wait of 200 with 201 left", wait(200, data::ValueTypeConstant), 201, false},
      {"a wait of 200 with 2^62 left", wait(200, data::ValueTypeConstant), int64_t{1} << 62, false},
      {"a wait of 200 with -1 left", wait(200, data::ValueTypeConstant), -1, false},
      {"a wait of variable 4 (90) with 90 left", wait(4, data::ValueTypeVariable), 90, true},
      {"a wait of variable 4 (90) with 91 left", wait(4, data::ValueTypeVariable), 91, false},
      {"a wait of argument 0 (12) with 12 left", wait(0, data::ValueTypeArgVariable), 12, true},
      {"a wait of argument 0 (12) with 13 left", wait(0, data::ValueTypeArgVariable), 13, false},
      {"a wait of local 1 (7) with 7 left", wait(1, data::ValueTypeLocalVariable), 7, true},
      {"a wait of local 1 (7) with 8 left", wait(1, data::ValueTypeLocalVariable), 8, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testutil::ScriptedGameServices game;
    // The 90 is needed in two places: the wait reads the game's variable when it starts, and the
    // check later reads the one in `refs`.
    ASSERT_TRUE(game.Vars.SetVariableValue(4, 90));
    testutil::ScriptedReferences refs;
    ASSERT_TRUE(refs.Variables.SetVariableValue(4, 90));
    auto args = std::make_unique<interpreter::InterpreterVariables>();
    args->Numbers = {12};
    base::Result<std::unique_ptr<Interpreter>> made = game.Pool.New(
        game.Manager, game.GameServices,
        {1, 1, 5, 0, testutil::SharedCommands({c.command}), std::move(args), {}});
    ASSERT_TRUE(made);
    Interpreter& waiting = **made;
    ASSERT_TRUE(waiting.SetLocalNumberVariableValue(1, 7));
    game.Main[waiting.ID()] = *std::move(made);
    ASSERT_TRUE(game.Tick());
    const std::string saved = c.count ? WithWaitingCount(Saved(waiting), *c.count) : Saved(waiting);
    testutil::ScriptedGameServices loadedGame;
    base::Result<Interpreter*> loaded = Load(loadedGame, saved);
    // A count out of range still loads. The reader takes the number as it is, and only the check
    // compares it with the command.
    ASSERT_TRUE(loaded) << loaded.error().String();
    base::Result<> checked = (*loaded)->CheckSaved(refs);
    EXPECT_EQ(checked.has_value(), c.good) << (checked ? "" : checked.error().String());
  }

  // The caller of a sub waits for the sub, not on its count; the sub's own
  // count is checked too.
  testutil::ScriptedGameServices game;
  const std::string calling = Saved(KnownInterpreter(game));
  // The untouched caller has a count of 0, which passes before its command is looked at. A count
  // of 3 is measured against a call, whose limit is 0, and 2^62 against the sub's wait of 5; that
  // error names the path through both records.
  const struct {
    std::string bytes;
    const char* error;  // null: it passes
  } chains[] = {
      {calling, nullptr},
      {WithWaitingCount(calling, 3),
       "Interpreter.waitingCount: 3 ticks left of the command call_common_event, which waits 0 at most"},
      {WithWaitingCount(calling, int64_t{1} << 62, 1),
       "Interpreter.sub: Interpreter.waitingCount: 4611686018427387904 ticks left of the command wait, which waits 5 "
       "at most"},
  };
  for (const auto& c : chains) {
    testutil::ScriptedGameServices loadedGame;
    loadedGame.Project.CommonEvents = game.Project.CommonEvents;
    base::Result<Interpreter*> loaded = Load(loadedGame, c.bytes);
    ASSERT_TRUE(loaded) << loaded.error().String();
    base::Result<> checked = (*loaded)->CheckSaved(testutil::ScriptedReferences());
    if (c.error == nullptr) {
      EXPECT_TRUE(checked) << checked.error().String();
    } else {
      ASSERT_FALSE(checked);
      EXPECT_EQ(checked.error().String(), c.error);
    }
  }
}

}  // namespace
}  // namespace gamestate
