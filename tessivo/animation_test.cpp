#include "tessivo/animation.h"

#include <gtest/gtest.h>

#include <any>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/fatal.h"

#include "tessivo/scripted_host_test.h"

namespace tessivo {
namespace {

// Two frames long: an alpha key at 0 and one at 1 (which lasts a frame).
constexpr const char* kTwoFrames = R"({"layers": [{"timelines": [{"name": "t",
  "alpha": [{"frameNo": 0, "value": 0, "tween": "linear"}, {"frameNo": 1, "value": 255, "tween": "fix"}]}]}],
  "events": [{"frameNo": 1, "name": "keyvalue", "args": {"key": "k", "value": 1}}]})";

// Updates then lays out once per tick, as the host does; the times laid out.
std::vector<double> Tick(Animation& a, int ticks, std::vector<bool>* done = nullptr) {
  std::vector<double> laid_out;
  for (int i = 0; i < ticks; ++i) {
    a.Update();
    if (done != nullptr) done->push_back(a.IsDone());
    if (a.IsDone()) continue;
    a.CreateSprites(true, 0, 2147483647);
    const Node& t = *a.Root().children().at(0);
    laid_out.push_back(t.alpha);
  }
  return laid_out;
}

TEST(Animation, OneshotEndsOnTheFifthUpdate) {
  ScriptedHost host;
  host.documents["a"] = kTwoFrames;
  auto a = host.Play("a", "oneshot");
  EXPECT_EQ(a->Duration(), 2);
  std::vector<bool> done;
  std::vector<double> alphas = Tick(*a, 6, &done);
  EXPECT_EQ(done, (std::vector<bool>{false, false, false, false, true, true}));
  // Laid out at 0.49, 0.98, 1.47 and 1.96.
  ASSERT_EQ(alphas.size(), 4u);
  EXPECT_NEAR(alphas[0], 0.49, 1e-12);
  EXPECT_NEAR(alphas[1], 0.98, 1e-12);
  EXPECT_EQ(alphas[2], 1);
  EXPECT_NEAR(a->Time(), 2.45, 1e-12);  // the time stays once out of its span
  EXPECT_FALSE(a->IsPlaying());
}

TEST(Animation, FreezeHoldsTheLastFrameAndFiresItsEventsOnce) {
  ScriptedHost host;
  host.documents["a"] = kTwoFrames;
  auto a = host.Play("a", "freeze");
  std::vector<size_t> events_after;
  for (int i = 0; i < 8; ++i) {
    a->Update();
    a->CreateSprites(true, 0, 2147483647);
    events_after.push_back(host.events.size());
    EXPECT_FALSE(a->IsDone());
  }
  // Frame 1 is entered on the third update (1.47); the fifth (2.45) leaves
  // the duration and enters no frame of it, though the layout shows frame 1.
  EXPECT_EQ(events_after, (std::vector<size_t>{0, 0, 1, 1, 1, 1, 1, 1}));
  EXPECT_EQ(host.events[0].animation, "a");
  EXPECT_EQ(std::get<KeyValueArgs>(host.events[0].event.Args).Key, "k");
  EXPECT_EQ(a->Root().children()[0]->alpha, 1);
  EXPECT_NEAR(a->Time(), 2.45, 1e-12);
}

TEST(Animation, LoopsRepeatEveryDurationLessOne) {
  ScriptedHost host;
  host.documents["a"] = R"({"layers": [{"timelines": [{"name": "t",
    "positionX": [{"frameNo": 0, "value": 0, "tween": "linear"}, {"frameNo": 10, "value": 100, "tween": "fix"}]}]}],
    "events": [{"frameNo": 4, "name": "a"}, {"frameNo": 4, "name": "b"}, {"frameNo": 10, "name": "never"},
               {"frameNo": 40, "name": "beyond"}]})";
  auto a = host.Play("a", "loop");
  EXPECT_EQ(a->Duration(), kInfinity);
  for (double t : {0.0, 10.0, 20.0}) {
    a->SetTime(t + 3);
    a->CreateSprites(true, 0, 0);
    EXPECT_DOUBLE_EQ(a->Root().children()[0]->position.x, 30) << t;
  }
  a->SetTime(0);
  for (int i = 0; i < 60; ++i) {  // to time 29.4
    a->Update();
    a->CreateSprites(true, 0, 0);
  }
  std::vector<std::string> names;
  for (const auto& e : host.events) names.push_back(e.event.Name);
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "a", "b", "a", "b"}));
  EXPECT_FALSE(a->IsDone());
}

TEST(Animation, BackwardPlayStartsAtTheEndAndStopsBelowZero) {
  ScriptedHost host;
  host.documents["a"] = R"({"layers": [{"timelines": [{"name": "t",
    "positionX": [{"frameNo": 0, "value": 0, "tween": "linear"}, {"frameNo": 4, "value": 4, "tween": "fix"}]}]}]})";
  auto a = host.Play("a", "oneshot", -1);
  EXPECT_EQ(a->Time(), 4);  // duration 5, less one
  int updates = 0;
  double last_x = 99;
  while (!a->IsDone()) {
    a->Update();
    ++updates;
    if (a->IsDone()) break;
    a->CreateSprites(true, 0, 0);
    double x = a->Root().children()[0]->position.x;
    EXPECT_LT(x, last_x);
    last_x = x;
  }
  EXPECT_EQ(updates, 9);  // 4 - 9 * 0.49 < 0
  EXPECT_LT(a->Time(), 0);
}

TEST(Animation, SpeedZeroStandsStillAndFiresNothingAfterTheFirstCycle) {
  ScriptedHost host;
  host.documents["a"] = R"({"layers": [{"timelines": [{"name": "t",
    "alpha": [{"frameNo": 0, "value": 255, "tween": "fix"}, {"frameNo": 5, "value": 255, "tween": "fix"}]}]}],
    "events": [{"frameNo": 0, "name": "start"}]})";
  auto a = host.Play("a", "oneshot", 0);
  a->CreateSprites(true, 0, 0);
  EXPECT_EQ(host.events.size(), 0u);  // no delegate before the first update
  std::vector<size_t> events_after;
  for (int i = 0; i < 5; ++i) {
    a->Update();
    a->CreateSprites(true, 0, 0);
    events_after.push_back(host.events.size());
  }
  EXPECT_EQ(a->Time(), 0);
  // The first update enters frame 0, where it starts; no later one enters a
  // frame.
  EXPECT_EQ(events_after, (std::vector<size_t>{1, 1, 1, 1, 1}));
  EXPECT_FALSE(a->IsDone());
}

constexpr const char* kEmitterDoc = R"({"layers": [{"priority": 3, "timelines": [{"name": "gun",
  "positionX": [{"frameNo": 0, "value": 50, "tween": "fix"}, {"frameNo": 9, "value": 50, "tween": "fix"}],
  "source": [{"frameNo": 0, "type": "Animation", "id": "bullet", "emitter": true, "speed": 100,
              "minEmitSpeed": 10, "maxEmitSpeed": 10, "minEmitAngle": 90, "maxEmitAngle": 90},
             {"frameNo": 9, "type": "Animation", "id": "bullet", "emitter": true, "speed": 100}]}]}]})";
constexpr const char* kBulletDoc = R"({"layers": [{"timelines": [{"name": "b",
  "alpha": [{"frameNo": 0, "value": 255, "tween": "fix"}, {"frameNo": 30, "value": 255, "tween": "fix"}]}]}]})";

TEST(Animation, EmittersHandOverOneChildPerFrameEntered) {
  ScriptedHost host;
  host.documents["a"] = kEmitterDoc;
  host.documents["bullet"] = kBulletDoc;
  auto a = host.Play("a", "oneshot");
  while (!a->IsDone()) {
    a->Update();
    if (!a->IsDone()) a->CreateSprites(true, 0, 0);
  }
  // Frames 0 to 9 lie in the position keys' spans; the first update enters
  // frame 0, where the animation starts.
  ASSERT_EQ(host.emitted.size(), 10u);
  Animation& child = *host.emitted[0];
  EXPECT_EQ(child.ID(), "bullet");
  EXPECT_EQ(child.PlayType(), "oneshot");
  EXPECT_DOUBLE_EQ(child.Root().priority, 0.03);
  EXPECT_EQ(child.Root().rootDepth, 1);
  // Speed 10 tenths at 90 degrees: down the screen, 0.49 pixel per tick.
  EXPECT_NEAR(child.Root().velocity.x, 0, 1e-12);
  EXPECT_NEAR(child.Root().velocity.y, 1, 1e-12);
  child.Update();
  child.CreateSprites(true, 0, 0);
  EXPECT_NEAR(child.Root().TransformMatrix().m[2][0], 50, 1e-9);
  EXPECT_NEAR(child.Root().TransformMatrix().m[2][1], 0.49, 1e-9);
  child.Update();
  EXPECT_NEAR(child.Root().TransformMatrix().m[2][1], 0.98, 1e-9);
  // The child's nodes sort below the emitter's place.
  EXPECT_DOUBLE_EQ(child.Root().children()[0]->absPriority(), 0.03);
}

// A host that retags an animation at each of its events, which come
// during a layout, before the layout's emissions are handed over.
class RetaggingHost : public ScriptedHost {
 public:
  int retags = 0;
  void HandleEvent(Animation& animation, const AnimationEvent& event) override {
    ScriptedHost::HandleEvent(animation, event);
    animation.SetTag(++retags);
  }
};

// An emitted animation takes the tag its emitter had when the layout that
// emitted it began; a tag set during that layout goes to the emissions of
// later layouts. The emitter emits once in each of the frames 0 to 9, and
// is retagged in frames 0 and 2.
TEST(Animation, EmissionsTakeTheTagOfTheirLayoutsStart) {
  RetaggingHost host;
  std::string doc = kEmitterDoc;
  doc.insert(doc.size() - 1, R"(, "events": [{"frameNo": 0, "name": "x"}, {"frameNo": 2, "name": "y"}])");
  host.documents["a"] = doc;
  host.documents["bullet"] = kBulletDoc;
  auto a = host.Play("a", "oneshot");
  a->SetTag(0);
  while (!a->IsDone()) {
    a->Update();
    if (!a->IsDone()) a->CreateSprites(true, 0, 0);
  }
  std::vector<int> tags;
  for (const auto& child : host.emitted) tags.push_back(std::any_cast<int>(child->Tag()));
  EXPECT_EQ(tags, (std::vector<int>{0, 1, 1, 2, 2, 2, 2, 2, 2, 2}));
  EXPECT_EQ(host.retags, 2);
}

TEST(Animation, EmittersOnATimelineWithoutActiveAttributesEmitNothing) {
  ScriptedHost host;
  host.documents["a"] = R"({"layers": [{"timelines": [{"source": [{"frameNo": 0, "type": "Animation",
    "id": "bullet", "emitter": true}, {"frameNo": 20, "wait": true}]}]}]})";
  host.documents["bullet"] = kBulletDoc;
  auto a = host.Play("a", "oneshot");
  for (int i = 0; i < 20; ++i) {
    a->Update();
    a->CreateSprites(true, 0, 0);
  }
  EXPECT_TRUE(host.emitted.empty());
  // Laid out as a still, an emitter shows the first frame of what it emits.
  a->CreateSprites(false, 0, 0);
  ASSERT_EQ(a->Root().children().size(), 1u);
  ASSERT_EQ(a->Root().children()[0]->children().size(), 1u);
  EXPECT_EQ(a->Root().children()[0]->children()[0]->name, "b");
}

TEST(Animation, EmissionsOfAFamilyAreCapped) {
  ScriptedHost host;
  // Every child emits itself on every frame it plays.
  host.documents["a"] = R"({"layers": [{"timelines": [{"name": "g",
    "alpha": [{"frameNo": 0, "value": 255, "tween": "fix"}, {"frameNo": 200, "value": 255, "tween": "fix"}],
    "source": [{"frameNo": 0, "type": "Animation", "id": "a", "emitter": true, "speed": 100},
               {"frameNo": 200, "type": "Animation", "id": "a", "emitter": true, "speed": 100}]}]}]})";
  auto a = host.Play("a", "oneshot");
  for (int tick = 0; tick < 40; ++tick) {
    a->Update();
    a->CreateSprites(true, 0, 0);
    size_t n = host.emitted.size();
    for (size_t i = 0; i < n; ++i) {
      host.emitted[i]->Update();
      host.emitted[i]->CreateSprites(true, 0, 0);
    }
  }
  EXPECT_EQ(static_cast<int64_t>(host.emitted.size()), kMaxEmittedAnimations);
  // Dropping children makes room again.
  host.emitted.resize(100);
  a->SetTime(50);
  a->Update();
  a->CreateSprites(true, 0, 0);
  EXPECT_EQ(host.emitted.size(), 101u);
}

TEST(Animation, NodePositionGoesThroughTheParent) {
  ScriptedHost host;
  host.documents["a"] = R"({"layers": [{"timelines": [{"name": "hand",
    "positionX": [{"frameNo": 0, "value": 10.7, "tween": "fix"}], "positionY": [{"frameNo": 0, "value": -3.9, "tween": "fix"}]},
    {"name": "late", "alpha": [{"frameNo": 5, "value": 1, "tween": "fix"}]}]}]})";
  auto a = host.Play("a", "freeze");
  a->Root().position = {100, 200};
  a->Update();
  a->CreateSprites(true, 0, 0);
  NodePlace p = a->NodePosition("hand");
  EXPECT_TRUE(p.found);
  EXPECT_EQ(p.x, 110);
  EXPECT_EQ(p.y, 196);  // 196.1 cut toward zero
  EXPECT_FALSE(a->NodePosition("late").found);
  EXPECT_FALSE(a->NodePosition("").found);
  EXPECT_FALSE(a->NodePosition("nobody").found);
}

TEST(Animation, MissingDocumentsFailToPlay) {
  ScriptedHost host;
  auto a = Animation::New(host, "ghost", "loop", Animation::Base{}, nullptr, 1);
  ASSERT_FALSE(a.has_value());
  EXPECT_NE(a.error().Message().find("\"ghost\""), std::string::npos);
}

}  // namespace
}  // namespace tessivo

namespace tessivo {
namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream content;
  content << file.rdbuf();
  return content.str();
}

// The seed of the reader's fuzz target, played through as a host would.
TEST(Animation, SampleDocumentPlaysThrough) {
  ScriptedHost host;
  host.documents["spark"] = ReadFile("testdata/fuzz/seed-spark.json");
  ASSERT_FALSE(host.documents["spark"].empty());
  host.documents["puff"] = kBulletDoc;
  host.images["spark"] = ImageInfo{16, 16, 4, 1, kRepeatTypeLoop};
  auto a = host.Play("spark", "oneshot", 1, NewTarget(0, 40));
  EXPECT_EQ(a->Duration(), 25);
  EXPECT_EQ(a->Type(), "effect");
  int ticks = 0;
  std::vector<int64_t> columns;
  while (!a->IsDone()) {
    a->Update();
    ++ticks;
    if (a->IsDone()) break;
    std::vector<Sprite> sprites = a->CreateSprites(true, 0, 2147483647);
    if (!sprites.empty()) {
      EXPECT_EQ(sprites[0].srcPath, "spark");
      EXPECT_EQ(sprites[0].node->blendType, "add");
      int64_t column = sprites[0].srcRect.x / 16;
      if (columns.empty() || columns.back() != column) columns.push_back(column);
    }
  }
  EXPECT_EQ(ticks, 52);  // 25 / 0.49 rounded up
  EXPECT_EQ(columns, (std::vector<int64_t>{0, 1, 2}));  // a cell per 10 frames up to frame 24
  std::vector<std::string> names;
  for (const auto& e : host.events) names.push_back(e.event.Name);
  EXPECT_EQ(names, (std::vector<std::string>{"sound", "keyvalue", "shake", "flash"}));
  EXPECT_EQ(std::get<ShakeArgs>(host.events[2].event.Args).Power, 3);
  // The last source key emits on frame 24, entered once.
  EXPECT_EQ(host.emitted.size(), 1u);
}

// Every saved input of the fuzz target (seeds and faults found once) reads
// without a fault of the reader itself, and any document it gives plays.
TEST(Animation, SavedFuzzInputsReadAndPlay) {
  int replayed = 0;
  for (const auto& entry : std::filesystem::directory_iterator("testdata/fuzz")) {
    if (!entry.is_regular_file()) continue;
    ++replayed;
    ScriptedHost host;
    host.documents["a"] = ReadFile(entry.path().string());
    if (!ReadAnimation(host.documents["a"])) continue;
    auto a = Animation::New(host, "a", "freeze", Animation::Base{}, nullptr, 1);
    if (!a) continue;
    for (int i = 0; i < 10; ++i) {
      (*a)->Update();
      try {
        (*a)->CreateSprites(true, 0, 0);
      } catch (const base::Panic& p) {
        EXPECT_NE(std::string(p.what()).find("unsupported tweenType"), std::string::npos) << entry.path();
        break;
      }
    }
  }
  EXPECT_GT(replayed, 0) << "no saved inputs in testdata/fuzz";
}

}  // namespace
}  // namespace tessivo
