/*
 * Runs ReadAnimation on JSON literals and compares the records, or the error text, that come out.
 * Documents meant to be read go through MustRead, which hands back plain records for the test to
 * inspect. Documents meant to be refused call ReadAnimation directly, because the error itself is
 * what gets checked. The tests share no state, so each can run alone or in any order.
 */
#include "tessivo/document.h"

#include <gtest/gtest.h>

#include <string>

namespace tessivo {
namespace {

// Records a refusal with EXPECT, because gtest's ASSERT macros only work in functions returning
// void. The test then goes on with an empty document, so a size check before indexing keeps a
// failed read from reaching past an empty list.
AnimationData MustRead(const std::string& json) {
  auto doc = ReadAnimation(json);
  EXPECT_TRUE(doc.has_value()) << (doc ? "" : doc.error().Message());
  return doc ? *doc : AnimationData{};
}

TEST(ReadAnimation, EmptyObjectAndNullAreEmptyDocuments) {
  for (const char* json : {"{}", "null", " { } "}) {
    AnimationData doc = MustRead(json);
    EXPECT_TRUE(doc.Layers.empty()) << json;
    EXPECT_TRUE(doc.Events.empty()) << json;
    EXPECT_EQ(doc.Type, "") << json;
  }
}

TEST(ReadAnimation, KeysMatchWithoutCaseAndTheLastOccurrenceWins) {
  // Both kinds of repeat appear: spellings that differ in case ("TYPE", "type", "Type") and in
  // nested objects too. The unknown key holds an array with an object inside, so skipping it has
  // to step over a whole nested value.
  AnimationData doc = MustRead(R"({"TYPE": "a", "type": "b", "Type": "c",
    "Layers": [{"PRIORITY": 4, "timelines": [{"NAME": "x", "name": "y",
      "alpha": [{"FrameNo": 3, "VALUE": 1.5, "value": 2.5, "Tween": "linear", "unknown": [1, {"a": 2}]}]}]}]})");
  EXPECT_EQ(doc.Type, "c");
  ASSERT_EQ(doc.Layers.size(), 1u);
  EXPECT_EQ(doc.Layers[0].Priority, 4);
  ASSERT_EQ(doc.Layers[0].Timelines.size(), 1u);
  const Timeline& t = doc.Layers[0].Timelines[0];
  EXPECT_EQ(t.Name, "y");
  ASSERT_EQ(t.Alpha.size(), 1u);
  EXPECT_EQ(t.Alpha[0].FrameNo, 3);
  // 2.5 has an exact binary form, so plain equality on the double is enough.
  EXPECT_EQ(t.Alpha[0].Value, 2.5);
  EXPECT_EQ(t.Alpha[0].Tween, "linear");
}

TEST(ReadAnimation, NullMeansDefaultAndNullElementsAreLeftOut) {
  AnimationData doc = MustRead(R"({"type": null, "layers": [null, {"priority": null, "timelines": [null,
    {"name": "a", "hidden": true, "source": [null, {"frameNo": 2, "type": "Image", "id": "spark", "center": [4, -2]}]}]}],
    "events": [null]})");
  EXPECT_EQ(doc.Type, "");
  EXPECT_TRUE(doc.Events.empty());
  // The list held a null and one object. With the null dropped rather than kept as a default
  // layer, the object moves to index 0.
  ASSERT_EQ(doc.Layers.size(), 1u);
  ASSERT_EQ(doc.Layers[0].Timelines.size(), 1u);
  const Timeline& t = doc.Layers[0].Timelines[0];
  EXPECT_TRUE(t.Hidden);
  ASSERT_EQ(t.Source.size(), 1u);
  EXPECT_EQ(t.Source[0].FrameNo, 2);
  EXPECT_EQ(t.Source[0].Center[0], 4);
  EXPECT_EQ(t.Source[0].Center[1], -2);
  EXPECT_EQ(t.Source[0].BlendType, "");
}

TEST(ReadAnimation, ShortCentreListsReadMissingEntriesAsZero) {
  // The three lists cover no entry, one entry and one too many. The second entry of the long list
  // is 0, so the same check on Center[1] fits all three, and a stray 9 would show up.
  for (const char* centre : {"[]", "[7]", "[7, 0, 9]"}) {
    AnimationData doc = MustRead(std::string(R"({"layers": [{"timelines": [{"source": [{"center": )") + centre +
                                 "}]}]}]}");
    const SourceKeyframe& k = doc.Layers[0].Timelines[0].Source[0];
    // The std::string makes this a comparison of text; two const char pointers would compare
    // addresses.
    EXPECT_EQ(k.Center[0], std::string(centre) == "[]" ? 0 : 7) << centre;
    EXPECT_EQ(k.Center[1], 0) << centre;
  }
}

TEST(ReadAnimation, PositionAndFacingFieldsBelongToTheirLists) {
  AnimationData doc = MustRead(R"({"layers": [{"timelines": [{
    "positionX": [{"positionType": "RelativeToTarget", "positionAnchor": [0.5, 1], "facingOption": "LookAtTarget"}],
    "rotation": [{"positionType": "RelativeToTarget", "facingOption": "FaceToMov"}],
    "alpha": [{"positionType": "RelativeToTarget", "facingOption": "FaceToMov", "wait": true}]}]}]})");
  const Timeline& t = doc.Layers[0].Timelines[0];
  EXPECT_EQ(t.PositionX[0].PositionType, "RelativeToTarget");
  EXPECT_EQ(t.PositionX[0].PositionAnchor, (std::vector<double>{0.5, 1}));
  EXPECT_EQ(t.PositionX[0].FacingOption, "");
  EXPECT_EQ(t.Rotation[0].FacingOption, "FaceToMov");
  EXPECT_EQ(t.Rotation[0].PositionType, "");
  EXPECT_EQ(t.Alpha[0].FacingOption, "");
  // Shows that the alpha key itself was read, so the empty field above comes from the list it
  // stands in.
  EXPECT_TRUE(t.Alpha[0].Wait);
}

TEST(ReadAnimation, EventArgumentsAreCutTowardZero) {
  // Event arguments take fractions and exponents, which the integer fields of the records refuse.
  // Cutting toward zero gives -2 for -2.9, where rounding down would give -3, and 1e300 stops at
  // the int64_t limit instead of overflowing in the cast.
  AnimationData doc = MustRead(R"({"events": [
    {"frameNo": 20, "name": "shake", "args": {"power": 2.9, "speed": 5, "duration": -0.5}},
    {"frameNo": 1, "name": "shake", "args": {"power": -2.9, "speed": 1e2, "duration": 1e300}},
    {"name": "sound", "args": {"name": "system/click", "volume": 80.7, "extra": "x"}},
    {"name": "keyvalue", "args": {"key": "peak", "value": 1, "value": 3}},
    {"name": "flash", "args": {"anything": [1, 2]}},
    {"name": "flash"}]})");
  ASSERT_EQ(doc.Events.size(), 6u);
  auto shake = std::get<ShakeArgs>(doc.Events[0].Args);
  EXPECT_EQ(doc.Events[0].FrameNo, 20);
  EXPECT_EQ(shake.Power, 2);
  EXPECT_EQ(shake.Speed, 5);
  EXPECT_EQ(shake.Duration, 0);
  shake = std::get<ShakeArgs>(doc.Events[1].Args);
  EXPECT_EQ(shake.Power, -2);
  EXPECT_EQ(shake.Speed, 100);
  EXPECT_EQ(shake.Duration, INT64_MAX);
  auto sound = std::get<SoundArgs>(doc.Events[2].Args);
  EXPECT_EQ(sound.Name, "system/click");
  EXPECT_EQ(sound.Volume, 80);
  auto kv = std::get<KeyValueArgs>(doc.Events[3].Args);
  EXPECT_EQ(kv.Key, "peak");
  EXPECT_EQ(kv.Value, 3);
  // Arguments of other names are not kept, so "flash" with an object and "flash" without one end
  // up the same.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(doc.Events[4].Args));
  EXPECT_TRUE(std::holds_alternative<std::monostate>(doc.Events[5].Args));
}

TEST(ReadAnimation, FaultsFailTheWholeDocumentAndNameThePlace) {
  struct Case {
    const char* json;
    const char* where;  // a part of the error text
  };
  // Arguments of the known events are required and match by exact case: "Key" leaves args.key
  // missing. Integer fields go by how the number is written, so 0.0 and 1e2 fail although both are
  // whole. 18446744073709551615 is 2^64 - 1, beyond int64_t.
  const Case cases[] = {
      {R"({"events": [{"name": "sound", "args": {"name": "a"}}]})", "document.events[0].args.volume"},
      {R"({"events": [{"name": "sound", "args": {"name": 3, "volume": 1}}]})", "document.events[0].args.name"},
      {R"({"events": [{"name": "shake", "args": {"power": "2", "speed": 1, "duration": 1}}]})", "args.power"},
      {R"({"events": [{"name": "keyvalue"}]})", "args.key"},
      {R"({"events": [{"name": "keyvalue", "args": {"Key": "a", "value": 1}}]})", "args.key"},
      {R"({"events": [{"name": "flash", "args": 5}]})", "document.events[0].args"},
      {R"({"layers": [{"priority": 1.5}]})", "document.layers[0].priority"},
      {R"({"layers": [{"priority": 1e2}]})", "document.layers[0].priority"},
      {R"({"layers": [{"priority": 18446744073709551615}]})", "priority"},
      {R"({"layers": [{"timelines": [{"alpha": [{"frameNo": 0.0}]}]}]})", "alpha[0].frameNo"},
      {R"({"layers": [{"timelines": [{"alpha": [{"value": "1"}]}]}]})", "alpha[0].value"},
      {R"({"layers": [{"timelines": [{"hidden": 1}]}]})", "timelines[0].hidden"},
      {R"({"layers": [{"timelines": [{"source": [{"center": [1.5, 0]}]}]}]})", "center[0]"},
      {R"({"layers": [{"timelines": [{"source": [{"id": 7}]}]}]})", "source[0].id"},
      {R"({"layers": {"timelines": []}})", "document.layers"},
      {R"({"layers": [3]})", "document.layers[0]"},
      {R"({"dependencies": {"a": [1]}})", "dependencies.a"},
      {R"([])", "document"},
      {R"({"layers": [)", "not valid JSON"},
      {R"({"type": "a"} x)", "not valid JSON"},
  };
  for (const Case& c : cases) {
    auto doc = ReadAnimation(c.json);
    // Stops the loop at the first document wrongly accepted, since there is no error to read from
    // it.
    ASSERT_FALSE(doc.has_value()) << c.json;
    EXPECT_NE(doc.error().Message().find(c.where), std::string::npos) << c.json << " -> " << doc.error().Message();
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test.
    EXPECT_EQ(doc.error().Message().rfind("tessivo: ", 0), 0u) << doc.error().Message();
  }
}

TEST(ReadAnimation, DeepNestingIsRefusedWithoutRecursion) {
  // The brackets balance, so the text is valid JSON and only its depth can get it refused. They
  // sit under an unknown key, which shows that the limit also holds for values that are skipped.
  // At 100000 levels, a parser using one call per level could exhaust the stack.
  std::string deep = R"({"type": "a", "x": )" + std::string(100000, '[') + std::string(100000, ']') + "}";
  auto doc = ReadAnimation(deep);
  ASSERT_FALSE(doc.has_value());
  EXPECT_NE(doc.error().Message().find("deeper"), std::string::npos) << doc.error().Message();
  // Unknown keys within the limit are skipped whatever they hold.
  EXPECT_TRUE(ReadAnimation(R"({"x": [[[[{"y": [1, 2.5, "z", null, true]}]]]]})").has_value());
}

}  // namespace
}  // namespace tessivo
