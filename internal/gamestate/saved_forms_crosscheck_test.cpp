// Cross-check of the saved forms with an independent implementation
// (python3-msgpack): testdata/saved_forms.py packed python_saved_forms.msgpack,
// which our readers must read, and checks (the "gamestate_saved_forms_crosscheck"
// test) that python3-msgpack reads encoder_saved_forms.msgpack, which this test
// compares byte for byte with what our writers write.
//
// GAMESTATE_WRITE_FIXTURES=1 makes this test write encoder_saved_forms.msgpack
// afresh instead of comparing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/testing.h"
#include "internal/easymsgpack/decoder.h"
#include "internal/easymsgpack/hex_test_util.h"
#include "internal/easymsgpack/writer.h"
#include "internal/hints/hints.h"
#include "internal/items/items.h"
#include "internal/variables/variables.h"

namespace gamestate {
namespace {

// Encodes a record on its own into msgpack bytes; a failed encode fails the test but does not stop
// it.
template <class T>
std::string Form(const T& record) {
  easymsgpack::Writer writer;
  EXPECT_TRUE(record.EncodeMsgpack(writer));
  return writer.Take();
}

// The states whose forms encoder_saved_forms.msgpack holds, in its order.
std::vector<std::pair<std::string, std::string>> OurForms() {
  variables::Variables v;
  EXPECT_TRUE(v.SetSwitchValue(1, true));
  EXPECT_TRUE(v.SetSelfSwitchValue(1, 2, 3, 2, true));
  // The values reach past 32 bits with 2 to the 40th and down to the lowest 64-bit integer, with
  // ids 0 to 3 in order.
  const int64_t numbers[] = {1, -2, int64_t{1} << 40, INT64_MIN};
  for (int64_t id = 0; id < 4; ++id) EXPECT_TRUE(v.SetVariableValue(id, numbers[id]));
  EXPECT_TRUE(v.ListPushBack(0, {{"k", 300}, {"j", -1}}));
  // List 2 gets one element and loses it again, so it ends up existing but empty, while list 1
  // between them is not touched.
  EXPECT_TRUE(v.ListInsert(2, 0, {}));
  EXPECT_TRUE(v.ListPopBack(2));

  items::Items inventory;
  for (const int64_t id : {3, 200, -1, 70000}) inventory.Add(id);
  inventory.SetActiveItemGroup(2);
  // Item 300 is not among the ids added above, so the form holds an active item that is not owned.
  inventory.Activate(300);
  inventory.SetCombineItem(3);
  inventory.SetEventItem(-40);
  inventory.SetChoiceMode(true, false, true);

  hints::Hints h;
  for (const int64_t id : {-2, 7, 300}) h.Activate(id);
  h.Complete(7);

  return {{"variables", Form(v)}, {"items", Form(inventory)}, {"hints", Form(h)}, {"hints of a new game", Form(hints::Hints())}};
}

// Packs an array of two-element arrays, name then form, the same layout that PythonForms reads.
std::string PackEntries(const std::vector<std::pair<std::string, std::string>>& entries) {
  easymsgpack::Writer writer;
  writer.WriteArrayHeader(entries.size());
  for (const auto& [name, form] : entries) {
    writer.WriteArrayHeader(2);
    writer.WriteString(name);
    // The form is msgpack already; written as a string it would be wrapped as text instead of
    // nested as a value.
    writer.WriteRaw(form);
  }
  return writer.Take();
}

TEST(SavedFormsCrosscheckTest, OurWritersWriteTheCommittedBytes) {
  const std::string packed = PackEntries(OurForms());
  const std::string path = "testdata/encoder_saved_forms.msgpack";
  if (const char* write = std::getenv("GAMESTATE_WRITE_FIXTURES"); write != nullptr && std::string(write) == "1") {
    // The temporary stream closes at the end of this statement, so the writing is over before the
    // skip; binary mode keeps the bytes from being translated.
    std::ofstream(path, std::ios::binary) << packed;
    // The skip leaves the test, so the comparison below does not run against the file just
    // written.
    GTEST_SKIP() << "wrote " << path;
  }
  EXPECT_EQ(easymsgpack::testutil::ToHex(base::ReadTestFile(path)), easymsgpack::testutil::ToHex(packed));
}

// The forms python3-msgpack packed, each by its name.
std::map<std::string, std::string> PythonForms() {
  const std::string bytes = base::ReadTestFile("testdata/python_saved_forms.msgpack");
  std::map<std::string, std::string> forms;
  easymsgpack::Reader reader(bytes);
  // An unreadable header counts as no entries, which the test's check for three forms then
  // catches.
  const int64_t n = reader.ReadArrayLen().value_or(0);
  for (int64_t i = 0; i < n; ++i) {
    EXPECT_EQ(reader.ReadArrayLen().value_or(0), 2);
    const std::string name(reader.ReadString().value_or(""));
    // A repeated name would replace the earlier form and so lower the count the test checks.
    forms[name] = std::string(reader.ReadRaw().value_or(""));
  }
  return forms;
}

template <class T>
void Read(const std::string& form, T& record) {
  easymsgpack::Reader reader(form);
  base::Result<> read = record.DecodeMsgpack(reader);
  // A failure here leaves Read only; the caller carries on with its expectations.
  ASSERT_TRUE(read) << read.error().Message();
}

TEST(SavedFormsCrosscheckTest, OurReadersReadPythonsForms) {
  std::map<std::string, std::string> forms = PythonForms();
  ASSERT_EQ(forms.size(), 3u);

  variables::Variables v;
  Read(forms["variables"], v);
  EXPECT_EQ(v.SwitchValue(1).value(), true);
  EXPECT_EQ(v.SelfSwitchValue(1, 2, 3, 2).value(), true);
  EXPECT_EQ(v.SelfSwitchValue(1, 2, 3, 1).value(), false);
  EXPECT_EQ(v.VariableValue(2).value(), int64_t{1} << 40);
  EXPECT_EQ(v.VariableValue(3).value(), INT64_MIN);
  EXPECT_EQ(v.ListGet(0, 0, "k"), 300);
  EXPECT_EQ(v.ListGet(0, 0, "j"), -1);
  EXPECT_EQ(v.ListSize(1), 0);
  // The nil list 1 stays nil when written back, the empty list 2 empty.
  const std::string lists = Form(v).substr(Form(v).rfind("\xa5lists") + 6);
  // What is compared starts after the six bytes of the key, one for the length and five for its
  // letters. The value 300 ends in 01 2c, which is 256 + 44.
  EXPECT_EQ(easymsgpack::testutil::ToHex(lists), "93 91 82 a1 6a d3 ff ff ff ff ff ff ff ff a1 6b d3 00 00 00 00 00 00 01 2c c0 90");

  items::Items inventory;
  Read(forms["items"], inventory);
  // The order is that of the form, not sorted: -1 stays after 200.
  EXPECT_EQ(inventory.OwnedIDs(), (std::vector<int64_t>{3, 200, -1, 70000}));
  EXPECT_EQ(inventory.ActiveItem(), 300);
  EXPECT_EQ(inventory.CombineItem(), 3);
  EXPECT_EQ(inventory.EventItem(), -40);
  EXPECT_EQ(inventory.ActiveGroup(), 2);
  EXPECT_TRUE(inventory.ChoiceWait());
  EXPECT_FALSE(inventory.ChoiceCancelable());
  EXPECT_TRUE(inventory.ChoiceSkipCommands());

  hints::Hints h;
  Read(forms["hints"], h);
  EXPECT_EQ(h.State(-2), hints::HintStateActiveUnread);
  EXPECT_EQ(h.State(7), hints::HintStateCompleted);
  EXPECT_EQ(h.ActiveHintCount(), 2);
}

}  // namespace
}  // namespace gamestate
