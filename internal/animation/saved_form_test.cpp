// The manager's saved form, written and read, against python3-msgpack's
// packing of the same forms (testdata/saved_forms.py).
#include <gtest/gtest.h>

#include <map>

#include "base/testing.h"
#include "internal/animation/animations.h"
#include "internal/animation/asset_manager.h"
#include "internal/animation/testing/scripted_game.h"
#include "internal/easymsgpack/reader.h"
#include "internal/easymsgpack/writer.h"
#include "tessivo/animation.h"

namespace animation {
namespace {

// The forms of testdata/reading.msgpack by case.
std::map<std::string, std::string> ReadingCases() {
  // The file is read once, on the first call, while the map is built anew for each caller. Names
  // and forms are copied into strings, so a caller's map depends on nothing here.
  static const std::string bytes = base::ReadTestFile("testdata/reading.msgpack");
  easymsgpack::Reader reader(bytes);
  std::map<std::string, std::string> cases;
  const int64_t n = *reader.ReadMapLen();
  for (int64_t i = 0; i < n; ++i) {
    const std::string name(*reader.ReadString());
    // ReadRaw takes the next value whole and undecoded, so each case is a complete msgpack form
    // that Decode can be given by itself.
    cases[name] = std::string(*reader.ReadRaw());
  }
  return cases;
}

class SavedFormTest : public testing::Test {
 protected:
  // "still" is the one document the tests here play unless they set the archive anew, and event -1
  // is the character that PlayWritten aims at.
  void SetUp() override {
    files_.Set({{"still", Document(Layer(ImageTimeline("body", "none", 100)))}});
    game_.characters[-1] = {40, 64};
    animations_.Update(game_);
  }
  std::string Encode(const Animations& animations) {
    easymsgpack::Writer writer;
    EXPECT_TRUE(animations.EncodeMsgpack(writer).has_value());
    return writer.bytes();
  }
  base::Result<> Decode(Animations& animations, std::string_view bytes) {
    easymsgpack::Reader reader(bytes);
    return animations.DecodeMsgpack(reader);
  }
  // The two animations of testdata/written.msgpack.
  void PlayWritten() {
    // The calls and Updates must keep this order to match the file's bytes: animation 7 is three
    // Updates old when the form is written, with one of them after its Fade, and the second
    // animation is one Update old.
    animations_.PlayAnimation(game_, 1, 7, "still", Position("map", 3, 4), Position("map", 5, 6), "top", "loop", 1);
    animations_.Update(game_);
    animations_.Update(game_);
    animations_.Fade(7, 0.5, 10, "easeIn");
    AnimationPosition screen = Position("screen", -8, 2);
    screen.AnchorX = 0.5;
    screen.AnchorY = 0.25;
    AnimationPosition player = Position("character", 0, 0, -1);
    player.Attach = true;
    // Id 0 asks for an automatic id. The first one is 10000, under which the test looks this
    // animation up.
    animations_.PlayAnimation(game_, 1, 0, "still", screen, player, "overlay", "oneshot", 1);
    animations_.Update(game_);
  }

  // Members are built in this order and destroyed in reverse: assets_ needs the store in files_,
  // and animations_ needs assets_, game_ and the generator in game_.
  TestStore files_;
  AssetManager assets_{files_.store()};
  ScriptedGame game_;
  Animations animations_{assets_, game_, game_.effects};
};

TEST_F(SavedFormTest, WrittenAsPythonPacksItAndReadBackTheSame) {
  PlayWritten();
  const std::string written = Encode(animations_);
  EXPECT_EQ(written, base::ReadTestFile("testdata/written.msgpack"));

  Animations read(assets_, game_, game_.effects);
  ASSERT_TRUE(Decode(read, written).has_value());
  // A tween at rest has no kind, which reads as "linear"; from then on the
  // form reads back as it was written.
  Animations again(assets_, game_, game_.effects);
  ASSERT_TRUE(Decode(again, Encode(read)).has_value());
  EXPECT_EQ(Encode(again), Encode(read));
  EXPECT_EQ(read.Find(7)->Tessivo->Time(), animations_.Find(7)->Tessivo->Time());
  EXPECT_EQ(read.Find(7)->Tessivo->Root().position.x, 3);
  EXPECT_EQ(read.Find(7)->X.Current(), 3);
  const Animation* screen = read.Find(10000);
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->OriginType, "screen");
  EXPECT_EQ(screen->TargetID, -1);
  EXPECT_TRUE(screen->TargetAttach);
  EXPECT_EQ(screen->Tessivo->PlayType(), "oneshot");
  EXPECT_EQ(screen->Tessivo->target().X, 40);
  EXPECT_EQ(read.Find(7)->Opacity, animations_.Find(7)->Opacity);
  // Reading moves the automatic ids past the highest one read: 10000 was read, so 10001 comes
  // next, and the explicit 7 has no say.
  EXPECT_EQ(read.PlayAnimation(game_, 1, 0, "still", Position("map"), Position("map"), "top", "loop", 1), 10001);
}

TEST_F(SavedFormTest, ReadingTakesAnyKeyOrderPassesOverNilsAndReadsMissingTweensAtRest) {
  ASSERT_TRUE(Decode(animations_, ReadingCases().at("two")).has_value());
  const Animation* looping = animations_.Find(10002);
  const Animation* bare = animations_.Find(12);
  const Animation* partial = animations_.Find(13);
  ASSERT_NE(looping, nullptr);
  ASSERT_NE(bare, nullptr);
  ASSERT_NE(partial, nullptr);
  // Exact equality is meant here: a saved double must come back unchanged. After the Update a sum
  // is compared, so EXPECT_DOUBLE_EQ allows for rounding.
  EXPECT_EQ(looping->Tessivo->Time(), 37.24);
  EXPECT_EQ(looping->Tessivo->Root().position.x, 9);
  EXPECT_EQ(looping->Tessivo->target().X, -3);
  EXPECT_EQ(partial->ScaleX.Src(), 0) << "a tween key is read as a new tween value";
  EXPECT_EQ(partial->ScaleX.Current(), 2);

  animations_.Update(game_);
  EXPECT_DOUBLE_EQ(looping->Tessivo->Time(), 37.24 + 0.49) << "it goes on from its saved time";
  const tessivo::Node& root = bare->Tessivo->Root();
  EXPECT_EQ(root.scale.x, 1);
  EXPECT_EQ(root.scale.y, 1);
  EXPECT_EQ(root.rotation, 0);
  EXPECT_EQ(root.alpha, 1);
  EXPECT_EQ(bare->Tessivo->SpeedScale(), 1);
  EXPECT_DOUBLE_EQ(bare->Tessivo->Time(), 0.49);
  EXPECT_EQ(animations_.PlayAnimation(game_, 1, 0, "still", Position("map"), Position("map"), "top", "loop", 1), 10003)
      << "above the highest id read";
}

TEST_F(SavedFormTest, TheNextAutomaticIdFollowsWhatWasRead) {
  const std::map<std::string, std::string> cases = ReadingCases();
  {
    Animations read(assets_, game_, game_.effects);
    ASSERT_TRUE(Decode(read, cases.at("empty")).has_value());
    // Reading an empty form still moves the counter: the first automatic id is 10001, whereas the
    // manager that reads nil below still starts at 10000.
    EXPECT_EQ(read.PlayAnimation(game_, 1, 0, "still", Position("map"), Position("map"), "top", "loop", 1), 10001);
  }
  {
    Animations read(assets_, game_, game_.effects);
    read.PlayAnimation(game_, 1, 3, "still", Position("map"), Position("map"), "top", "loop", 1);
    ASSERT_TRUE(Decode(read, cases.at("nil")).has_value());
    EXPECT_TRUE(read.IsPlaying(3)) << "nil leaves the animations as they were";
    EXPECT_EQ(read.PlayAnimation(game_, 1, 0, "still", Position("map"), Position("map"), "top", "loop", 1), 10000);
  }
}

TEST_F(SavedFormTest, AResumedRoomTakesUpItsGroundAnimationsRatherThanPlayingThemTwice) {
  // Set replaces the whole archive, so "still" has to be given again beside the new file.
  files_.Set({{"still", Document(Layer(ImageTimeline("body", "none", 100)))},
              {"foregrounds/mist", Document(Layer(ImageTimeline("body", "none", 100)))}});
  const int64_t mist = animations_.PlayGroundAnimation("foregrounds/mist", "foreground");
  const int64_t still = animations_.PlayGroundAnimation("still", "background");
  // Five Updates move the time off its start, so the time compared below tells an animation taken
  // up from one begun again.
  for (int i = 0; i < 5; ++i) animations_.Update(game_);
  Animations read(assets_, game_, game_.effects);
  ASSERT_TRUE(Decode(read, Encode(animations_)).has_value());
  EXPECT_EQ(read.PlayGroundAnimation("foregrounds/mist", "foreground"), mist);
  EXPECT_EQ(read.PlayGroundAnimation("still", "background"), still);
  EXPECT_DOUBLE_EQ(read.Find(mist)->Tessivo->Time(), animations_.Find(mist)->Tessivo->Time()) << "it goes on";
  EXPECT_EQ(read.Find(MinSeqID + 2), nullptr) << "no second one plays";
  // The same file at the other position is another one.
  EXPECT_EQ(read.PlayGroundAnimation("still", "foreground"), MinSeqID + 2);
  // The ground animations no layer took up go; the others stay.
  read.PlayAnimation(game_, 1, 7, "still", Position("map"), Position("map"), "top", "loop", 1);
  // The arguments are the ids to keep. mist is a ground animation not among them and goes; 7 was
  // started by PlayAnimation, so it stays though it is not named.
  read.KeepGroundAnimations(still, MinSeqID + 2);
  EXPECT_EQ(read.Find(mist), nullptr);
  EXPECT_NE(read.Find(still), nullptr);
  EXPECT_NE(read.Find(MinSeqID + 2), nullptr);
  EXPECT_NE(read.Find(7), nullptr);
}

TEST_F(SavedFormTest, DamagedFormsAreRefusedWithTheReadersTextAndChangeNothing) {
  const std::map<std::string, std::string> cases = ReadingCases();
  // With animation 3 playing, a refused form that cleared or half filled the manager would show in
  // the bytes compared below.
  animations_.PlayAnimation(game_, 1, 3, "still", Position("map"), Position("map"), "top", "loop", 1);
  const std::string before = Encode(animations_);
  // A game update may remove a document that a saved animation plays.
  std::string missing = before;
  ASSERT_NE(missing.find("\xa5still"), std::string::npos);
  // \xa5 is msgpack's header for a string of five bytes (0xa0 + 5). "gone_" also has five, so only
  // the name changes and the form stays well formed. A new name must not start with a hex digit,
  // which C++ would read as part of the escape.
  missing.replace(missing.find("\xa5still"), 6, "\xa5gone_");
  struct Case {
    std::string form;
    std::string error;  // the text, or its start when it ends in "..."
  };
  // An error inside one animation carries both prefixes, an error of the manager's own form only
  // the first. 0x92 heads an array of two elements, and none follows.
  const Case damaged[] = {
      {cases.at("invalid key"),
       "animation: Animations.DecodeMsgpack failed: animation: Animation.DecodeMsgpack failed: invalid key: zoom"},
      {cases.at("manager key"), "animation: Animations.DecodeMsgpack failed: invalid key: layers"},
      {cases.at("wrong kind"),
       "animation: Animations.DecodeMsgpack failed: animation: Animation.DecodeMsgpack failed: msgpack: ..."},
      {base::ReadTestFile("testdata/truncated.msgpack"),
       "animation: Animations.DecodeMsgpack failed: animation: Animation.DecodeMsgpack failed: ..."},
      {"\x92", "animation: Animations.DecodeMsgpack failed: msgpack: ..."},
      {missing,
       "animation: Animations.DecodeMsgpack failed: animation: Animation.DecodeMsgpack failed: "
       "tessivo: no animation \"gone_\""},
  };
  for (const Case& c : damaged) {
    base::Result<> r = Decode(animations_, c.form);
    ASSERT_FALSE(r.has_value()) << c.error;
    if (c.error.ends_with("...")) {
      EXPECT_TRUE(r.error().Message().starts_with(c.error.substr(0, c.error.size() - 3))) << r.error().Message();
    } else {
      EXPECT_EQ(r.error().Message(), c.error);
    }
    EXPECT_EQ(Encode(animations_), before);
  }
  // The id counter is checked apart from the bytes: an automatic id of 10000 shows that no refused
  // form moved it.
  EXPECT_EQ(animations_.PlayAnimation(game_, 1, 0, "still", Position("map"), Position("map"), "top", "loop", 1), 10000);
}

}  // namespace
}  // namespace animation
