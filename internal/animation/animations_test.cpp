// The manager's ids, places, tweens, play types, removal and events.
#include "internal/animation/animations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>

#include "base/testing.h"
#include "internal/animation/asset_manager.h"
#include "internal/animation/testing/scripted_game.h"
#include "internal/effectrand/effectrand.h"
#include "internal/gamelog/testing/log_capture.h"
#include "tessivo/animation.h"
#include "veskel/glframe/glframe.h"
#include "veskel/image.h"

namespace animation {
namespace {

// Initialized at namespace scope, so the environment is added before main starts the tests.
const auto* const environment = veskel::glframe::AddEnvironment();

// An alpha list that keeps a timeline shown until `frames`.
std::string Held(const std::string& name, int64_t frames, const std::string& more = "") {
  // Builds one timeline object. Text in `more` lands inside that object, after the closing bracket
  // of "alpha", so it has to start with a comma to stay valid JSON.
  return R"({"name": ")" + name + R"(", "alpha": [{"frameNo": 0, "value": 255, "tween": "fix"}, {"frameNo": )" +
         std::to_string(frames) + R"(, "value": 255, "tween": "fix"}])" + more + "}";
}

using gamelog::testing::LogCapture;

// Runs a real manager and asset manager on documents the test writes itself. ScriptedGame stands
// on the other side: the tests move its characters, pictures and offset, and read back the shakes,
// sounds and event values that the manager handed to it.
class AnimationsTest : public testing::Test {
 protected:
  void SetUp() override {
    // The offsets in "hand" (7, 9) and the event frames in "events" and "last frames" are what
    // later expectations count on. Changing one here changes the numbers in the tests.
    files_.Set({
        {"still", Document(Layer(Held("body", 20)))},
        {"hand", Document(Layer(Held("hand", 20,
                                     R"(, "positionX": [{"frameNo": 0, "value": 7, "tween": "fix"}],
                                        "positionY": [{"frameNo": 0, "value": 9, "tween": "fix"}])")))},
        {"events", Document(Layer(Held("body", 20)),
                            R"({"frameNo": 1, "name": "shake", "args": {"power": 5, "speed": 5, "duration": 60}},
                               {"frameNo": 1, "name": "sound", "args": {"name": "hit", "volume": 80}},
                               {"frameNo": 1, "name": "keyvalue", "args": {"key": "peak", "value": 3}})")},
        {"spark",
         Document(Layer(Held("leaf", 9)), R"({"frameNo": 0, "name": "keyvalue", "args": {"key": "k", "value": 7}})")},
        {"emitter",
         Document(Layer(
             Held("source", 30,
                  R"(, "source": [{"frameNo": 0, "type": "Animation", "id": "spark", "emitter": true, "speed": 100},
                                                        {"frameNo": 30, "wait": true}])")))},
        {"ember", Document(Layer(Held("leaf", 9)),
                           R"({"frameNo": 0, "name": "keyvalue", "args": {"key": "ember", "value": 1}})")},
        {"self", Document(Layer(Held("t", 4, R"(, "source": [{"frameNo": 0, "type": "Animation", "id": "self"}])")))},
        {"last frames", Document(Layer(Held("body", 11, R"(, "source": [{"frameNo": 0, "wait": true},
                                           {"frameNo": 9, "type": "Animation", "id": "ember", "emitter": true}])")),
                                 R"({"frameNo": 9, "name": "keyvalue", "args": {"key": "f", "value": 9}},
                                    {"frameNo": 10, "name": "keyvalue", "args": {"key": "f", "value": 10}},
                                    {"frameNo": 11, "name": "keyvalue", "args": {"key": "f", "value": 11}})")},
    });
    // Character 3 is the default caller of Play, so an origin of kind "character" without an id
    // resolves to (24, 32).
    game_.characters[-1] = {40, 64};
    game_.characters[3] = {24, 32};
    animations_.Update(game_);
  }

  // Takes its arguments in another order than PlayAnimation: the id comes first and the caller
  // last, so that tests can leave out what they don't care about. The speed is fixed at 1; a test
  // that needs another one calls PlayAnimation directly.
  base::Result<int64_t> Play(int64_t id, const std::string& name, const AnimationPosition& origin,
                             const std::string& playType = "loop", const std::string& priority = "top",
                             const AnimationPosition& target = Position("none"), int64_t caller = 3) {
    return animations_.PlayAnimation(game_, caller, id, name, origin, target, priority, playType, 1);
  }
  // Dereferences the result of Find unchecked, so the id must still be in the manager. A finished
  // oneshot or a removed id would crash here instead of failing an expectation.
  tessivo::Node& Root(int64_t id) { return animations_.Find(id)->Tessivo->Root(); }
  // The casts cut off fractions, so a position of 75.9 would compare equal to 75. The expected
  // positions in these tests are whole numbers.
  Point RootPosition(int64_t id) {
    const tessivo::Node& root = Root(id);
    return {static_cast<int64_t>(root.position.x), static_cast<int64_t>(root.position.y)};
  }
  // At speed 1 an update advances an animation by 0.49 frames: two ticks reach 0.98, still frame
  // 0, and the third reaches 1.47, in frame 1. The tick counts in the tests follow from this step.
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) animations_.Update(game_);
  }
  // Draws one priority's pass onto a throwaway image. The pixels don't matter; what counts is that
  // drawing lays animations out, which is when their events are delivered and their emissions
  // made.
  void Draw(std::string_view priority = "top") {
    veskel::glframe::Frame frame;
    auto dst = veskel::NewImage(16, 16);
    animations_.DrawAnimations(*dst, priority, 0, 0);
  }

  // Declaration order matters: the asset manager takes the store of files_, and animations_ is
  // built from assets_, game_ and its generator. Members are destroyed in reverse, so the manager
  // goes before what it refers to.
  TestStore files_;
  AssetManager assets_{files_.store()};
  ScriptedGame game_;
  Animations animations_{assets_, game_, game_.effects};
};

TEST_F(AnimationsTest, AutomaticIdsCountFromTenThousandAndGivenIdsReplace) {
  EXPECT_EQ(Play(0, "still", Position("map")), 10000);
  EXPECT_EQ(Play(0, "still", Position("map")), 10001);
  // Ground animations draw from the same counter as id 0 does, hence 10002.
  EXPECT_EQ(animations_.PlayGroundAnimation("still", "background"), 10002);
  EXPECT_EQ(Play(5, "still", Position("map", 1, 2)), 5);
  // Six ticks of 0.49 bring the time to 2.94, so a time of 0 after the second Play can't be the
  // old animation's.
  Ticks(6);
  EXPECT_GT(animations_.Find(5)->Tessivo->Time(), 2.9);
  EXPECT_EQ(Play(5, "still", Position("map", 8, 9)), 5);
  EXPECT_EQ(animations_.Find(5)->Tessivo->Time(), 0) << "the new one starts at frame 0";
  EXPECT_EQ(RootPosition(5), (Point{8, 9}));
  animations_.Remove(5);
  EXPECT_EQ(animations_.Find(5), nullptr) << "the old one went with the replacement";
  // The given id 5 was played twice in between without advancing the automatic counter.
  EXPECT_EQ(Play(0, "still", Position("map")), 10003);
}

TEST_F(AnimationsTest, OriginsArePlacedByTheirKind) {
  game_.pictures[2] = {50, 60};
  // The offset is subtracted from screen positions to get map pixels, and leaves the map, picture
  // and character origins below as they are.
  game_.offset = {30, 10};
  Play(1, "still", Position("map", 5, 6));
  Play(2, "still", Position("picture", 0, 0, 2));
  Play(3, "still", Position("character"));  // the calling event, 3
  Play(4, "still", Position("character", 0, 0, -1));
  Play(5, "still", Position("none"));
  AnimationPosition centre = Position("screen");
  centre.AnchorX = centre.AnchorY = 0.5;
  Play(6, "still", centre);
  Play(7, "hand", Position("map", 100, 200));
  Ticks(1);
  animations_.Find(7)->Tessivo->CreateSprites(true, 0, 2147483647);  // lays out the node graph
  // Has to follow the layout of animation 7, because the origin is resolved while Play runs. The
  // node sits at (7, 9) inside an animation at (100, 200), which gives (107, 209).
  Play(8, "still", [] {
    AnimationPosition p = Position("animation_node", 0, 0, 7);
    p.Name = "hand";
    return p;
  }());
  EXPECT_EQ(RootPosition(1), (Point{5, 6}));
  EXPECT_EQ(RootPosition(2), (Point{50, 60}));
  EXPECT_EQ(RootPosition(3), (Point{24, 32}));
  EXPECT_EQ(animations_.Find(3)->OriginID, 3) << "the resolved event id";
  EXPECT_EQ(RootPosition(4), (Point{40, 64}));
  EXPECT_EQ(RootPosition(5), (Point{0, 0}));
  EXPECT_EQ(RootPosition(6), (Point{160 - 30, 120 - 10})) << "the screen's centre in map pixels";
  EXPECT_EQ(RootPosition(8), (Point{107, 209}));
  EXPECT_EQ(animations_.AnimationNodePosition(7, "hand"), (Point{107, 209}));
  EXPECT_EQ(animations_.AnimationNodePosition(7, "foot"), std::nullopt);
  EXPECT_EQ(animations_.AnimationNodePosition(9, "hand"), std::nullopt);

  // The screen origin stays on the screen while the map scrolls.
  game_.offset = {90, 40};
  Ticks(1);
  // The same screen point, (160, 120), is now (70, 80) on the map instead of (130, 110), so a
  // screen origin is worked out again in an update although it isn't attached.
  EXPECT_EQ(RootPosition(6), (Point{160 - 90, 120 - 40}));
  EXPECT_EQ(RootPosition(1), (Point{5, 6}));
}

TEST_F(AnimationsTest, AnAttachedOriginFollowsItsEntityPlusTheMovedOffset) {
  game_.pictures[2] = {50, 60};
  // The last argument attaches the origin; without it the position found at the start would stay,
  // as for the map target in the next test.
  Play(1, "still", Position("picture", 0, 0, 2, true));
  EXPECT_EQ(RootPosition(1), (Point{50, 60}));
  game_.pictures[2] = {70, 65};
  Ticks(1);
  EXPECT_EQ(RootPosition(1), (Point{70, 65}));
  // Two ticks of tween give three values: offset (0, 0), then (5, -2), then (10, -4). They are
  // added to the picture's place (70, 65), giving (75, 63) and (80, 61), so following and moving
  // work together.
  animations_.MoveTo(1, 10, -4, 2, "linear");
  Ticks(1);
  EXPECT_EQ(RootPosition(1), (Point{70, 65})) << "a tween's first value is its start";
  Ticks(1);
  EXPECT_EQ(RootPosition(1), (Point{75, 63}));
  Ticks(1);
  EXPECT_EQ(RootPosition(1), (Point{80, 61}));

  // A character that left the room, and a node of an animation that ended,
  // leave their animations where they were.
  Play(2, "still", Position("character", 0, 0, 3, true));
  game_.characters.erase(3);
  Ticks(1);
  EXPECT_EQ(RootPosition(2), (Point{24, 32}));
  Play(4, "hand", Position("map", 100, 200), "oneshot");
  Ticks(1);
  animations_.Find(4)->Tessivo->CreateSprites(true, 0, 2147483647);
  AnimationPosition node = Position("animation_node", 0, 0, 4, true);
  node.Name = "hand";
  Play(5, "still", node);
  EXPECT_EQ(RootPosition(5), (Point{107, 209}));
  // 100 ticks are 49 frames, well past the 20 of "hand", so the oneshot is gone and animation 5
  // has lost the node it was attached to.
  Ticks(100);
  ASSERT_EQ(animations_.Find(4), nullptr);
  EXPECT_EQ(RootPosition(5), (Point{107, 209}));
}

// Both animations have a map origin, so only their targets differ: the attached one takes the
// picture's new place, the plain map one keeps (11, 12).
TEST_F(AnimationsTest, AnAttachedTargetFollowsItsEntity) {
  game_.pictures[2] = {50, 60};
  Play(1, "still", Position("map"), "loop", "top", Position("picture", 0, 0, 2, true));
  Play(2, "still", Position("map"), "loop", "top", Position("map", 11, 12));
  game_.pictures[2] = {1, 2};
  Ticks(1);
  EXPECT_EQ(animations_.Find(1)->Tessivo->target().X, 1);
  EXPECT_EQ(animations_.Find(1)->Tessivo->target().Y, 2);
  EXPECT_EQ(animations_.Find(2)->Tessivo->target().X, 11);
  EXPECT_EQ(animations_.Find(2)->Tessivo->target().Y, 12);
}

TEST_F(AnimationsTest, AMissingCharacterLogsAndStartsNothing) {
  LogCapture log;
  Play(5, "still", Position("map"));
  // A missing character is not an error to the caller: the id comes back as given although nothing
  // plays. Compare the unknown kinds in the next test, which return an error.
  EXPECT_EQ(Play(5, "still", Position("character", 0, 0, 8)), 5);
  EXPECT_FALSE(animations_.IsPlaying(5)) << "the one it would replace is gone too";
  // Here it is the target that can't be resolved, as caller 9 has no character. The log names the
  // id as passed, 0, and not the caller, and the returned id is 0 as well.
  EXPECT_EQ(Play(0, "still", Position("map"), "loop", "top", Position("character", 0, 0, 0), 9), 0);
  EXPECT_EQ(Play(0, "still", Position("map")), 10000) << "no automatic id was taken";
  EXPECT_EQ(log.Lines(),
            (std::vector<std::string>{"animation: EventID=8 does not exist", "animation: EventID=0 does not exist"}));
}

// The checks run in a fixed order: the kinds of origin and target, then the removal of the old
// animation, then the play type. A failed call therefore keeps or loses the old animation
// depending on which argument was wrong.
TEST_F(AnimationsTest, UnknownKindsAndPlayTypesAreErrors) {
  ASSERT_TRUE(Play(1, "still", Position("map")));
  base::Result<int64_t> kind = Play(1, "still", Position("room"));
  ASSERT_FALSE(kind);
  EXPECT_EQ(kind.error().Message(), "animation: entity.Type=room does not exist");
  EXPECT_NE(animations_.Find(1), nullptr) << "nothing changes before the kinds are known";
  base::Result<int64_t> target = Play(1, "still", Position("map"), "loop", "top", Position("room"));
  ASSERT_FALSE(target);
  EXPECT_EQ(target.error().Message(), "animation: entity.Type=room does not exist");
  Play(2, "still", Position("map"));
  base::Result<int64_t> play = Play(2, "still", Position("map"), "twice");
  ASSERT_FALSE(play);
  EXPECT_EQ(play.error().Message(), "animation: PlayType=twice does not exist");
  EXPECT_EQ(animations_.Find(2), nullptr) << "removed before the play type was checked";
}

TEST_F(AnimationsTest, ATweenOfAnUnknownKindIsAnErrorForAnAnimationThatPlays) {
  ASSERT_TRUE(Play(1, "still", Position("map")));
  base::Result<> moved = animations_.MoveTo(1, 10, 10, 5, "banana");
  ASSERT_FALSE(moved);
  EXPECT_EQ(moved.error().Message(), "interpolation: unsupported tweenType banana");
  EXPECT_FALSE(animations_.Find(1)->X.IsChanging()) << "nothing changes";
  EXPECT_TRUE(animations_.MoveTo(1, 10, 10, 0, "banana")) << "no course: the kind is not read";
  EXPECT_TRUE(animations_.Fade(9, 0, 5, "banana")) << "no animation of the id: nothing runs";
  // No expectation follows: after the refused tween an update and a draw just have to run to their
  // end.
  Ticks(1);
  Draw();
}

TEST_F(AnimationsTest, AMissingDocumentPlaysNothingAndIsLogged) {
  gamelog::testing::LogCapture log;
  // The log line carries two prefixes, the manager's own and the one in the library's text.
  Play(3, "nothing", Position("map"));
  EXPECT_EQ(animations_.Find(3), nullptr);
  EXPECT_EQ(log.Lines(), std::vector<std::string>{"animation: tessivo: no animation \"nothing\""});
}

// Nested documents are read when their keys are first shown: a document
// that plays itself inside itself starts, and stops the game at its first
// layout.
TEST_F(AnimationsTest, ADocumentThatPlaysItselfInsideItselfStopsTheGameWhenShown) {
  EXPECT_EQ(Play(4, "self", Position("map")), 4);
  EXPECT_TRUE(animations_.IsPlaying(4));
  // The update and the draw both run inside the lambda, so the test passes whichever of the two
  // does the first layout. The message spells out the chain of ids that closes the loop.
  EXPECT_EQ(base::PanicMessage([&] {
              Ticks(1);
              Draw();
            }),
            "tessivo: animation \"self\" plays itself inside itself: self -> self");
}

TEST_F(AnimationsTest, AFadeOverThirtyTicksReachesZeroOnTheThirtyFirst) {
  Play(1, "still", Position("map"));
  Ticks(3);
  animations_.Fade(1, 0, 30, "linear");
  // A tween of 30 ticks has 31 values, its start included: tick 1 gives 30/30, tick 16 gives
  // 15/30, tick 30 gives 1/30 and tick 31 gives 0. The end is compared exactly, so a rounding
  // leftover there would fail.
  for (int tick = 1; tick <= 31; ++tick) {
    Ticks(1);
    const double alpha = Root(1).alpha;
    if (tick == 1) {
      EXPECT_EQ(alpha, 1) << "the old opacity in the next tick";
    }
    if (tick < 31) {
      EXPECT_GT(alpha, 0) << tick;
    } else {
      EXPECT_EQ(alpha, 0);
    }
    EXPECT_NEAR(alpha, (31.0 - tick) / 30, 1e-12) << tick;
  }
  // The value must hold once the tween is over, without running on below 0.
  Ticks(5);
  EXPECT_EQ(Root(1).alpha, 0);
}

TEST_F(AnimationsTest, TweensSetTheRootsPropertiesFromTheNextTick) {
  Play(1, "still", Position("map", 10, 10));
  // Id 99 plays nothing, so the same calls also show that tweens of an unknown id are harmless.
  // With a duration of 0 the empty tween kind is not read.
  for (int64_t id : {1, 99}) {
    animations_.MoveTo(id, 20, 30, 0, "");
    animations_.Scale(id, 2, 3, 0, "");
    animations_.Rotate(id, std::numbers::pi, 0, "");
    animations_.Tint(id, 0.5, -0.5, 0.25, 1, 0, "");
    animations_.ChangeAnimationSpeed(id, 2, 0, "");
  }
  // The setters change nothing by themselves; the next update carries the values to the root.
  EXPECT_EQ(RootPosition(1), (Point{10, 10}));
  Ticks(1);
  EXPECT_EQ(RootPosition(1), (Point{20, 30}));
  const tessivo::Node& root = Root(1);
  EXPECT_EQ(root.scale.x, 2);
  EXPECT_EQ(root.scale.y, 3);
  EXPECT_EQ(root.rotation, std::numbers::pi);
  EXPECT_EQ(root.color, (std::array<double, 3>{0.5, -0.5, 0.25}));
  EXPECT_EQ(animations_.Find(1)->Tessivo->SpeedScale(), 2);
  // One tick at speed 2 is 2 * 0.49 = 0.98, so the new speed is applied before the time advances
  // within the same update.
  EXPECT_DOUBLE_EQ(animations_.Find(1)->Tessivo->Time(), 0.98) << "the tick's step at the new speed";
}

TEST_F(AnimationsTest, ANewAnimationTakesItsColourShiftFromTheSecondTick) {
  Play(1, "still", Position("map"));
  // Read from the manager's own Tint, because the root's color has three values and no place for
  // the gray.
  EXPECT_EQ(animations_.Find(1)->Tint.Current(), (std::array<double, 4>{0, 0, 0, 0}));
  Ticks(1);
  EXPECT_EQ(animations_.Find(1)->Tint.Current(), (std::array<double, 4>{0, 0, 0, 1})) << "gray goes to 1";
}

TEST_F(AnimationsTest, PlayTypesEndAsTheyShould) {
  Play(1, "still", Position("map"), "oneshot");
  Play(2, "still", Position("map"), "freeze");
  Play(3, "still", Position("map"), "loop");
  const int64_t duration = animations_.Find(1)->Tessivo->Duration();
  // The first tick at which the time reaches the duration. For a duration of 20, 40 ticks make
  // 19.6 and the 41st makes 20.09, so the animations still play one tick earlier.
  const int ticks = static_cast<int>(std::ceil(static_cast<double>(duration) / 0.49));
  Ticks(ticks - 1);
  EXPECT_TRUE(animations_.IsPlaying(1));
  EXPECT_TRUE(animations_.IsPlaying(2));
  Ticks(1);
  EXPECT_FALSE(animations_.IsPlaying(1));
  EXPECT_EQ(animations_.Find(1), nullptr) << "a finished oneshot is dropped";
  // IsPlaying and Find part ways here: a frozen animation no longer counts as playing, yet it is
  // kept and can still be found until it is removed.
  EXPECT_FALSE(animations_.IsPlaying(2));
  EXPECT_NE(animations_.Find(2), nullptr) << "a frozen one stays on its last frame";
  Ticks(500);
  EXPECT_TRUE(animations_.IsPlaying(3));
  EXPECT_FALSE(animations_.IsPlaying(42));
}

// "middle" names no pass, and "origin" belongs to the character and picture passes, which don't
// take an animation with a map origin. As events are delivered by drawing, neither animation hands
// any over, while updates still run both to their end.
TEST_F(AnimationsTest, AnUnknownPriorityUpdatesAndEndsButIsNeverDrawnNorDeliversEvents) {
  Play(1, "events", Position("map"), "oneshot", "middle");
  Play(2, "events", Position("map"), "oneshot", "origin");
  // Five ticks reach 2.45, past frame 1 where the events of the document lie.
  for (int i = 0; i < 5; ++i) {
    Ticks(1);
    veskel::glframe::Frame frame;
    auto dst = veskel::NewImage(16, 16);
    for (const char* pass : {"bottom", "top", "overlay"}) animations_.DrawAnimations(*dst, pass, 0, 0);
    animations_.DrawCharacterOriginAnimations(*dst, 0, 0, 0);
    animations_.DrawPictureOriginAnimations(*dst, 0, 0, 0);
    for (const char* ground : {"background", "foreground"}) animations_.DrawGroundAnimations(*dst, ground, 0, 0);
  }
  EXPECT_TRUE(game_.shakes.empty());
  EXPECT_TRUE(game_.sounds.empty());
  Ticks(100);
  EXPECT_EQ(animations_.Find(1), nullptr);
  EXPECT_EQ(animations_.Find(2), nullptr);
}

TEST_F(AnimationsTest, EventsShakeTheScreenPlaySoundsAndKeepValues) {
  Play(6, "events", Position("map"), "oneshot");
  Ticks(2);  // frame 0
  Draw();
  EXPECT_TRUE(game_.shakes.empty());
  Ticks(1);  // time 1.47: frame 1 entered
  Draw();
  // The document gives no direction for the shake; "horizontal" is filled in. The volume of 80
  // arrives as 0.8, and the event value carries the id of the animation that sent it.
  EXPECT_EQ(game_.shakes, (std::vector<ScriptedGame::Shake>{{5, 5, 60, "horizontal"}}));
  EXPECT_EQ(game_.sounds, (std::vector<ScriptedGame::Sound>{{"hit", 0.8}}));
  EXPECT_EQ(game_.eventValues, (std::vector<ScriptedGame::EventValue>{{6, "peak", 3}}));
  Draw();
  EXPECT_EQ(game_.shakes.size(), 1u) << "a second draw of the tick delivers nothing";
  Ticks(1);
  Draw();
  EXPECT_EQ(game_.shakes.size(), 1u);
}

// Frame 1's events come at the first draw after the ticks that entered it,
// however many ticks that draw follows; a draw that leaves the animation out
// (its character not drawn) drops them.
TEST_F(AnimationsTest, EventsComeAtTheFirstDrawThatLaysTheirAnimationOut) {
  struct Case {
    const char* what;
    bool drawnWithout;  // a draw of other animations between the ticks and the character's
    size_t shakes;
  };
  for (const Case& c : {Case{"three ticks, then the draw", false, 1}, Case{"a draw without it between", true, 0}}) {
    game_.shakes.clear();
    // Starts the second case without the first one's animation, whose state would otherwise carry
    // over.
    animations_.RemoveAll();
    Play(8, "events", Position("character", 0, 0, 3), "oneshot", "origin");
    Ticks(3);  // 1.47: frames 0 and 1
    // The "top" pass leaves out an animation of priority "origin". That draw still counts as the
    // first one after frame 1 was entered, so the pending events are lost.
    if (c.drawnWithout) Draw();
    // 1.96 is still within frame 1, so this tick brings no new events that could hide the loss.
    Ticks(1);  // 1.96
    veskel::glframe::Frame frame;
    auto dst = veskel::NewImage(16, 16);
    animations_.DrawCharacterOriginAnimations(*dst, 3, 0, 0);
    EXPECT_EQ(game_.shakes.size(), c.shakes) << c.what;
  }
}

// A oneshot whose last update enters frames no draw has laid out yet hands
// their events and emissions over at the next draw, however many ticks come
// before it. Meanwhile no lookup sees it, but the removals reach it: removed
// or replaced in the tick it ends (after that tick's update, as a command
// does), it hands over nothing more. "last frames" has the events of its
// frames 9, 10 and 11 and emits an "ember" on each, whose own first frame
// has an event.
TEST_F(AnimationsTest, AOneshotThatEndsInATickHandsOverItsLastFramesAtTheNextDrawUnlessRemoved) {
  enum class Ending { kNone, kReplayed, kRemoved, kAllRemoved };
  struct Case {
    const char* what;
    double speed;
    int ticksPerDraw;
    Ending ending;  // what comes in the tick the animation ends, after the update
    std::vector<int64_t> frames;  // whose events were handed over
    size_t embers;                // children that were laid out
  };
  const std::vector<int64_t> all{9, 10, 11};
  // Embers are laid out one draw after they were emitted, so their count depends on what the
  // removal reaches. Remove and a replay take the parent alone, and the ember of frame 9 lives on
  // under its own id; RemoveAll takes it too. In the last case the embers of frames 9 and 10 were
  // laid out at the draw at 11.76, but the one of frame 11 was made in that draw and removed
  // before the next.
  for (const Case& c : {Case{"speed 5", 5, 1, Ending::kNone, all, 3}, Case{"speed 3", 3, 1, Ending::kNone, all, 3},
                        Case{"five ticks a draw", 1, 5, Ending::kNone, all, 3},
                        Case{"three ticks a draw", 1, 3, Ending::kNone, all, 3},
                        Case{"speed 3, three ticks a draw", 3, 3, Ending::kNone, all, 3},
                        // 12.25: frames 10 and 11 entered by the last update;
                        // the ember of frame 9 made at the draw before.
                        Case{"speed 5, replayed", 5, 1, Ending::kReplayed, {9}, 1},
                        Case{"speed 5, removed", 5, 1, Ending::kRemoved, {9}, 1},
                        Case{"speed 5, all removed", 5, 1, Ending::kAllRemoved, {9}, 0},
                        // Frames 10 and 11 entered after the draw at 9.8.
                        Case{"five ticks a draw, removed", 1, 5, Ending::kRemoved, {9}, 1},
                        Case{"five ticks a draw, all removed", 1, 5, Ending::kAllRemoved, {9}, 0},
                        // Every frame laid out before the last update.
                        Case{"three ticks a draw, all removed", 1, 3, Ending::kAllRemoved, all, 2}}) {
    game_.eventValues.clear();
    animations_.RemoveAll();
    animations_.PlayAnimation(game_, 3, 7, "last frames", Position("map"), Position("none"), "top", "oneshot",
                              c.speed);
    // True while the case's removal or replay is still to come; cleared below so that it happens
    // once.
    bool ending = c.ending != Ending::kNone;
    // Even the slowest case advances 1.47 frames between draws, so 60 draws cover 88 frames and
    // leave ample room for the last frames and the embers.
    for (int draw = 0; draw < 60; ++draw) {
      for (int i = 0; i < c.ticksPerDraw; ++i) {
        Ticks(1);
        // The first tick after which id 7 no longer plays is the one the animation ended in. The
        // action comes right after that update and before the next draw, the moment when its last
        // frames are still waiting.
        if (!ending || animations_.IsPlaying(7)) continue;
        EXPECT_EQ(animations_.Find(7), nullptr) << c.what;
        if (c.ending == Ending::kReplayed) {
          // "still" has no events and goes to the "bottom" pass, which Draw doesn't draw here, so
          // whatever is recorded comes from "last frames" or its embers.
          animations_.PlayAnimation(game_, 3, 7, "still", Position("map"), Position("none"), "bottom", "loop", 1);
        } else if (c.ending == Ending::kRemoved) {
          animations_.Remove(7);
        } else {
          animations_.RemoveAll();
        }
        ending = false;
      }
      Draw();
    }
    std::vector<int64_t> frames;
    size_t embers = 0;
    for (const ScriptedGame::EventValue& v : game_.eventValues) {
      if (v.key == "f") frames.push_back(v.value);
      embers += v.key == "ember";
    }
    // Compares order and number as well, so a frame handed over twice or out of turn would fail.
    EXPECT_EQ(frames, c.frames) << c.what;
    EXPECT_EQ(embers, c.embers) << c.what;
  }
}

TEST_F(AnimationsTest, AnEmittedChildKeepsItsValuesUnderItsOwnId) {
  Play(1, "emitter", Position("map", 30, 40), "loop", "top");
  Ticks(1);
  Draw();  // emits the first child
  // The child takes the first automatic id, as its parent was given id 1. Its priority and origin
  // type below are the parent's.
  const Animation* child = animations_.Find(10000);
  ASSERT_NE(child, nullptr);
  EXPECT_TRUE(child->Emitted);
  EXPECT_EQ(child->Priority, "top");
  EXPECT_EQ(child->OriginType, "map");
  EXPECT_TRUE(game_.eventValues.empty()) << "the child was not there when the pass began";
  Draw();  // a later pass of the same frame lays the child out
  Ticks(1);
  Draw();
  ASSERT_FALSE(game_.eventValues.empty());
  // The value is reported under the child's id, 10000, and not under the emitter's 1.
  EXPECT_EQ(game_.eventValues[0], (ScriptedGame::EventValue{10000, "k", 7}));
}

TEST_F(AnimationsTest, EmittedAnimationsTakeTheirSpeedAndDirectionFromTheGivenGenerator) {
  files_.Set({{"spark", Document(Layer(Held("leaf", 9)))},
              {"fan", Document(Layer(Held("source", 30, R"(, "source": [{"frameNo": 0, "type": "Animation",
                 "id": "spark", "emitter": true, "speed": 100, "minEmitSpeed": 10, "maxEmitSpeed": 30,
                 "minEmitAngle": 0, "maxEmitAngle": 90}, {"frameNo": 30, "wait": true}])")))}});
  Play(1, "fan", Position("map"));
  Ticks(1);
  Draw();
  const Animation* child = animations_.Find(MinSeqID);
  ASSERT_NE(child, nullptr);
  effectrand::Generator fresh;  // as the game's, seeded with 1
  const double r1 = fresh.Uniform(), r2 = fresh.Uniform();
  // The order of the two draws is part of the result: the first number sets the speed, the second
  // the angle. With 0.5 for both, the speed would be (10 + 20 * 0.5) / 10 = 2 and the angle 45
  // degrees.
  const double speed = (10 + 20 * r1) / 10, angle = r2 * 90 * std::numbers::pi / 180;
  EXPECT_DOUBLE_EQ(child->Tessivo->Root().velocity.x, std::cos(angle) * speed);
  EXPECT_DOUBLE_EQ(child->Tessivo->Root().velocity.y, std::sin(angle) * speed);
  // Equal third numbers show that neither more nor fewer than two were taken.
  EXPECT_EQ(game_.effects.Uniform(), fresh.Uniform()) << "two numbers drawn from the game's generator";
}

TEST_F(AnimationsTest, EmittedAnimationsAreCappedPerManagerAndTheCapLoggedOnce) {
  // Children of speed 0 never end; 40 emitters of 64 timelines each emit
  // 2,560 children a frame, from families below the library's own cap.
  std::string timelines;
  for (int t = 0; t < 64; ++t) {
    timelines += (t ? "," : "") +
                 Held("e" + std::to_string(t), 30,
                      R"(, "source": [{"frameNo": 0, "type": "Animation", "id": "spark", "emitter": true, "speed": 0},
                                                       {"frameNo": 30, "wait": true}])");
  }
  files_.Set({{"still", Document(Layer(Held("body", 20)))},
              {"spark", Document(Layer(Held("leaf", 9)))},
              {"fountain", Document(Layer(timelines))}});
  LogCapture log;
  // The emitters have given ids, so the automatic ids go to their children alone. 40 * 64 = 2,560
  // children fit under the cap of 4,096, and a second frame's would make 5,120.
  for (int64_t id = 1; id <= 40; ++id) Play(id, "fountain", Position("map"));
  for (int frame = 0; frame < 4; ++frame) {
    Ticks(3);
    Draw();
  }
  // Dropped emissions use up no id: after 4,096 children the next automatic id is exactly the cap
  // past MinSeqID.
  EXPECT_EQ(Play(0, "still", Position("map")), MinSeqID + MaxEmittedAnimations) << "every id up to the cap was taken";
  EXPECT_NE(animations_.Find(MinSeqID + MaxEmittedAnimations - 1), nullptr);
  const std::vector<std::string> lines = log.Lines();
  EXPECT_EQ(lines, (std::vector<std::string>{"animation: 4096 emitted animations play at once; further emissions are "
                                             "dropped"}));
  animations_.RemoveAll();
  Play(1, "fountain", Position("map"));
  Ticks(1);
  Draw();
  // The counter isn't reset by RemoveAll. "still" took the id at MinSeqID + MaxEmittedAnimations,
  // so the first new child gets the one after it.
  EXPECT_NE(animations_.Find(MinSeqID + MaxEmittedAnimations + 1), nullptr) << "room again once they are gone";
}

TEST_F(AnimationsTest, RemoveAllKeepsTheGroundAnimations) {
  const int64_t background = animations_.PlayGroundAnimation("still", "background");
  const int64_t foreground = animations_.PlayGroundAnimation("still", "foreground");
  Play(1, "still", Position("map"));
  Play(0, "still", Position("screen"));
  animations_.RemoveAll();
  EXPECT_TRUE(animations_.IsPlaying(background));
  EXPECT_TRUE(animations_.IsPlaying(foreground));
  EXPECT_FALSE(animations_.IsPlaying(1));
  // The ground name "background" is stored as priority "bottom".
  EXPECT_EQ(animations_.Find(background)->Priority, "bottom");
  // RemoveAll spares ground animations, but Remove with their id does end them.
  animations_.Remove(background);
  EXPECT_FALSE(animations_.IsPlaying(background));
  EXPECT_TRUE(animations_.IsPlaying(foreground));
}

}  // namespace
}  // namespace animation
