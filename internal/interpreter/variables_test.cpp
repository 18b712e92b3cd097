/*
 * Checks index access to interpreter variables and their saved form. The first tests pin that
 * reads extend lists only when a record exists, that bad indices fail without side effects, and
 * that clones are independent. The saved-form tests compare written bytes with a stored sample,
 * read them back, and then feed hand-built maps with reordered, nil or damaged entries to check
 * the error texts and that a failed read keeps the old values.
 */
#include "internal/interpreter/variables.h"

#include <gtest/gtest.h>


#include "base/testing.h"
#include "internal/easymsgpack/reader.h"
#include "internal/easymsgpack/writer.h"

namespace interpreter {
namespace {

// Uses EXPECT because ASSERT cannot be used in a function that returns a value; a bad text marks
// the test failed and the id is still returned.
data::UUID Parse(std::string_view text) {
  data::UUID id;
  EXPECT_TRUE(id.UnmarshalText(text)) << text;
  return id;
}

TEST(VariablesTest, ReadsGrowTheLists) {
  Variables v;
  EXPECT_EQ(v.ArgNumberVariableValue(5).value(), 0);
  EXPECT_EQ(v.ArgStringVariableValue(2).value(), "");
  EXPECT_TRUE(v.ArgUUIDVariableValue(1).value().IsNil());
  EXPECT_EQ(v.LocalNumberVariableValue(4).value(), 0);
  EXPECT_FALSE(v.Args);  // without records nothing is created
  EXPECT_FALSE(v.Locals);

  // From here a record exists, so the same reads now change it: index 5 on two entries makes six.
  v.Args = std::make_unique<InterpreterVariables>();
  v.Args->Numbers = {3, 4};
  EXPECT_EQ(v.ArgNumberVariableValue(5).value(), 0);
  EXPECT_EQ(v.Args->Numbers, (std::vector<int64_t>{3, 4, 0, 0, 0, 0}));
  EXPECT_EQ(v.ArgNumberVariableValue(1).value(), 4);
  EXPECT_EQ(v.ArgStringVariableValue(1).value(), "");
  // Each list grows on its own: reading text 1 makes two texts and leaves the numbers at six.
  EXPECT_EQ(v.Args->Strings.size(), 2u);
  EXPECT_TRUE(v.ArgUUIDVariableValue(0).value().IsNil());
  EXPECT_EQ(v.Args->LocalizedStrings.size(), 1u);

  // The first write creates the locals record and fills the gap with zeros, so index 3 gives {0,
  // 0, 0, 7}.
  ASSERT_TRUE(v.SetLocalNumberVariableValue(3, 7));
  ASSERT_TRUE(v.Locals);
  EXPECT_EQ(v.Locals->Numbers, (std::vector<int64_t>{0, 0, 0, 7}));
  EXPECT_EQ(v.LocalNumberVariableValue(3).value(), 7);
}

// An index that names no variable is an error for reads and writes alike,
// with or without a record, and nothing grows.
TEST(VariablesTest, IndicesOutsideTheVariables) {
  const auto error = [](int64_t index) {
    return "gamestate: the interpreter variable index (" + std::to_string(index) + ") must be in [0, 1048576)";
  };
  Variables v;
  // The nearest index outside the range on each side, so an off-by-one in either bound shows up.
  for (int64_t index : {int64_t{-1}, MaxVariableIndex}) {
    EXPECT_EQ(v.SetLocalNumberVariableValue(index, 5).error().String(), error(index));
    EXPECT_EQ(v.LocalNumberVariableValue(index).error().String(), error(index));
    EXPECT_EQ(v.ArgNumberVariableValue(index).error().String(), error(index));
    EXPECT_EQ(v.ArgStringVariableValue(index).error().String(), error(index));
    EXPECT_EQ(v.ArgUUIDVariableValue(index).error().String(), error(index));
  }
  // The refused writes above must not have created the record.
  EXPECT_FALSE(v.Locals);
  InterpreterVariables vars;
  // The extreme values are included because a cast or an addition made before the check would wrap
  // on them.
  for (int64_t index : {int64_t{-1}, INT64_MIN, MaxVariableIndex, INT64_MAX}) {
    EXPECT_EQ(vars.SetNumberValue(index, 9).error().String(), error(index));
    EXPECT_FALSE(vars.NumberValue(index)) << index;
    EXPECT_FALSE(vars.StringValue(index)) << index;
    EXPECT_FALSE(vars.LocalizedStringValue(index)) << index;
  }
  EXPECT_EQ(vars, InterpreterVariables());
  // The last valid index, 1048575, extends the list to exactly 1048576 entries.
  ASSERT_TRUE(vars.SetNumberValue(MaxVariableIndex - 1, 9));
  EXPECT_EQ(vars.Numbers.size(), static_cast<size_t>(MaxVariableIndex));
}

TEST(VariablesTest, CloneCopies) {
  EXPECT_EQ(Clone(nullptr), nullptr);
  InterpreterVariables vars;
  vars.Numbers = {1};
  vars.Strings = {"a"};
  std::unique_ptr<InterpreterVariables> copy = Clone(&vars);
  ASSERT_TRUE(copy);
  EXPECT_EQ(*copy, vars);
  // Writing through the copy must leave the source at 1, which a shared list would not.
  ASSERT_TRUE(copy->SetNumberValue(0, 2));
  EXPECT_EQ(vars.Numbers[0], 1);
}

// testdata/written.msgpack comes from python3-msgpack.
TEST(VariablesSavedFormTest, WritesAndReadsWhatPythonPacks) {
  InterpreterVariables full;
  full.Numbers = {1, -2};
  // Extends {1, -2} to {1, -2, 0, 0, 0, 0}; the push_back below then adds a seventh number, so the
  // sample has to contain the zeros that the read created.
  ASSERT_TRUE(full.NumberValue(5));  // the read grows the saved list
  full.Numbers.push_back(INT64_MAX);
  full.LocalizedStrings = {data::UUID(), Parse("0123ABCD-4567-89ef-0123-456789ABCDEF")};
  full.Strings = {"", "h\xc3\xa9llo"};
  const InterpreterVariables empty;
  const ReturnVariable returns{-1, "local_variable"};

  easymsgpack::Writer writer;
  // The three records are wrapped in one array so that a single sample holds them all; the reader
  // has to take this header first and then the records in the same order.
  writer.WriteArrayHeader(3);
  ASSERT_TRUE(full.EncodeMsgpack(writer));
  ASSERT_TRUE(empty.EncodeMsgpack(writer));
  ASSERT_TRUE(returns.EncodeMsgpack(writer));
  const std::string bytes = base::ReadTestFile("testdata/written.msgpack");
  // Compares whole bytes, not only values, so a change of integer width, key name or entry order
  // fails here even if the reader would still accept the result.
  EXPECT_EQ(writer.bytes(), bytes);

  easymsgpack::Reader reader(bytes);
  ASSERT_EQ(*reader.ReadArrayLen(), 3);
  InterpreterVariables readFull, readEmpty;
  ReturnVariable readReturns;
  ASSERT_TRUE(readFull.DecodeMsgpack(reader));
  ASSERT_TRUE(readEmpty.DecodeMsgpack(reader));
  ASSERT_TRUE(readReturns.DecodeMsgpack(reader));
  EXPECT_EQ(readFull, full);
  EXPECT_EQ(readEmpty, empty);
  EXPECT_EQ(readReturns, returns);
}

// The keys come in another order than the writer's, and two lists are nil. The old number 5 must
// disappear, since nil means an empty list and not an unchanged one.
TEST(VariablesSavedFormTest, NilListsAndOtherOrders) {
  easymsgpack::Writer writer;
  writer.WriteMapHeader(3);
  writer.WriteString("strings");
  writer.WriteArrayHeader(1);
  writer.WriteString("x");
  writer.WriteString("numbers");
  writer.WriteNil();
  writer.WriteString("localizedStrings");
  writer.WriteNil();
  InterpreterVariables vars;
  vars.Numbers = {5};
  easymsgpack::Reader reader(writer.bytes());
  ASSERT_TRUE(vars.DecodeMsgpack(reader));
  EXPECT_TRUE(vars.Numbers.empty());
  EXPECT_EQ(vars.Strings, std::vector<std::string>{"x"});
}

TEST(VariablesSavedFormTest, DamagedForms) {
  // Builds a map with one entry, so the error can come only from that key or its value.
  auto mapOf = [](std::string_view key, auto writeValue) {
    easymsgpack::Writer writer;
    writer.WriteMapHeader(1);
    writer.WriteString(key);
    writeValue(writer);
    return writer.Take();
  };
  // Well-formed as a list of texts, so it passes the list reader and fails only when the ids are
  // parsed.
  const std::string badUUID = mapOf("localizedStrings", [](easymsgpack::Writer& w) {
    w.WriteArrayHeader(1);
    w.WriteString("not-a-uuid");
  });
  // The key alone is the error here; the nil value plays no part.
  const std::string unknown = mapOf("locals", [](easymsgpack::Writer& w) { w.WriteNil(); });
  // A text where a number belongs, so the failure comes from the reader and gets the record's
  // prefix.
  const std::string wrong = mapOf("numbers", [](easymsgpack::Writer& w) {
    w.WriteArrayHeader(1);
    w.WriteString("1");
  });
  const std::pair<std::string, std::string> cases[] = {
      {badUUID, "gameState: interpreterVariables invalid UUID not-a-uuid"},
      {unknown, "gamestate: interpreterVariables.DecodeMsgpack failed: invalid key: locals"},
      {wrong, "gamestate: interpreterVariables.DecodeMsgpack failed: msgpack: "},
  };
  for (const auto& [bytes, error] : cases) {
    InterpreterVariables vars;
    // A value set beforehand shows whether a failed read touched the target.
    vars.Numbers = {1};
    easymsgpack::Reader reader(bytes);
    base::Result<> read = vars.DecodeMsgpack(reader);
    ASSERT_FALSE(read) << error;
    // Only the start is compared, because the reader's own wording follows "msgpack: " and is not
    // pinned here.
    EXPECT_EQ(read.error().String().substr(0, error.size()), error);
    EXPECT_EQ(vars.Numbers, std::vector<int64_t>{1});  // unchanged
  }
  // Keys are case-sensitive, so "ID" is refused although "id" is known. The last case leaves out
  // "idType", which shows that the type is checked even when its key is absent.
  const std::pair<std::string, std::string> returnCases[] = {
      {mapOf("ID", [](easymsgpack::Writer& w) { w.WriteInt(1); }),
       "gamestate: ReturnVariable.DecodeMsgpack failed: invalid key: ID"},
      {mapOf("idType", [](easymsgpack::Writer& w) { w.WriteBool(true); }),
       "gamestate: ReturnVariable.DecodeMsgpack failed: msgpack: "},
      // Nothing could store into these when the sub-interpreter ends.
      {mapOf("idType", [](easymsgpack::Writer& w) { w.WriteString("arg_variable"); }),
       "gamestate: ReturnVariable.DecodeMsgpack failed: idType: unknown type \"arg_variable\""},
      {mapOf("id", [](easymsgpack::Writer& w) { w.WriteInt(1); }),
       "gamestate: ReturnVariable.DecodeMsgpack failed: idType: unknown type \"\""},
  };
  for (const auto& [bytes, error] : returnCases) {
    ReturnVariable variable;
    easymsgpack::Reader reader(bytes);
    base::Result<> read = variable.DecodeMsgpack(reader);
    ASSERT_FALSE(read) << error;
    EXPECT_EQ(read.error().String().substr(0, error.size()), error);
  }
}

}  // namespace
}  // namespace interpreter
