// Events and emissions against the frames an animation enters, whatever the
// number of updates per draw, of draws per update and of passes per draw.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tessivo/animation.h"
#include "tessivo/scripted_host_test.h"

namespace tessivo {
namespace {

// Twelve frames. Layer 0 (priority 0) emits "spark" and layer 1 (priority
// 1000) "ember" from timelines active on every frame; an event "f" on every
// frame, and a second one on frame 4 after it.
std::string TwelveFrames() {
  auto layer = [](int priority, const char* emits) {
    return "{\"priority\": " + std::to_string(priority) + R"(, "timelines": [{"name": "t",
      "alpha": [{"frameNo": 0, "value": 255, "tween": "fix"}, {"frameNo": 11, "value": 255, "tween": "fix"}],
      "source": [{"frameNo": 0, "type": "Animation", "id": ")" + emits + R"(", "emitter": true}]}]})";
  };
  std::string events;
  for (int f = 0; f < 12; ++f) {
    events += "{\"frameNo\": " + std::to_string(f) + ", \"name\": \"f\"},";
    if (f == 4) events += R"({"frameNo": 4, "name": "second"},)";
  }
  events.pop_back();
  return "{\"layers\": [" + layer(0, "spark") + ", " + layer(1000, "ember") + "], \"events\": [" + events + "]}";
}

constexpr const char* kStill = R"({"layers": [{"timelines": [{"name": "s",
  "alpha": [{"frameNo": 0, "value": 255, "tween": "fix"}]}]}]})";

struct Range {
  int64_t min, max;
};
const std::vector<Range> kWhole{{0, 2147483647}};
// The two passes of a background ground animation.
const std::vector<Range> kGround{{0, 999}, {1000, 2147483647}};

struct Schedule {
  const char* name;
  const char* playType;
  double speed;
  int ticksPerDraw;
  int drawsPerTick;
  std::vector<Range> passes;
};

void PrintTo(const Schedule& s, std::ostream* os) { *os << s.name; }

// The frames the played time goes through: every whole frame from the
// start to the end, a loop's wrapped by its period of 11.
std::vector<int64_t> FramesGoneThrough(const Schedule& s, int ticks) {
  std::vector<int64_t> frames;
  if (std::string(s.playType) == "loop") {
    const auto last = static_cast<int64_t>(std::floor(0.49 * s.speed * ticks));
    for (int64_t n = 0; n <= last; ++n) frames.push_back(n % 11);
  } else if (s.speed < 0) {
    for (int64_t n = 11; n >= 0; --n) frames.push_back(n);
  } else {
    for (int64_t n = 0; n < 12; ++n) frames.push_back(n);
  }
  return frames;
}

class EnteredFrames : public testing::TestWithParam<Schedule> {};

TEST_P(EnteredFrames, EachFrameHasItsEventsAndEmissionsOnce) {
  const Schedule& s = GetParam();
  constexpr int kTicks = 60;
  ScriptedHost host;
  host.documents["a"] = TwelveFrames();
  host.documents["spark"] = kStill;
  host.documents["ember"] = kStill;
  auto a = host.Play("a", s.playType, s.speed);
  // What each draw handed over: frames of "f" events, sparks, embers.
  struct Draw {
    size_t frames = 0, sparks = 0, embers = 0;
  };
  std::vector<Draw> draws;
  int ticks = 0;
  while (ticks < kTicks && !a->IsDone()) {
    for (int i = 0; i < s.ticksPerDraw && ticks < kTicks && !a->IsDone(); ++i, ++ticks) a->Update();
    if (a->IsDone()) break;
    for (int d = 0; d < s.drawsPerTick; ++d) {
      const size_t events = host.events.size(), emitted = host.emitted.size();
      for (const Range& pass : s.passes) a->CreateSprites(true, pass.min, pass.max);
      Draw& draw = draws.emplace_back();
      for (size_t i = events; i < host.events.size(); ++i) draw.frames += host.events[i].event.Name == "f";
      for (size_t i = emitted; i < host.emitted.size(); ++i) {
        (host.emitted[i]->ID() == "spark" ? draw.sparks : draw.embers) += 1;
      }
    }
  }
  std::vector<std::pair<int64_t, std::string>> want, got;
  for (int64_t f : FramesGoneThrough(s, ticks)) {
    want.emplace_back(f, "f");
    if (f == 4) want.emplace_back(4, "second");
  }
  for (const auto& e : host.events) got.emplace_back(e.event.FrameNo, e.event.Name);
  EXPECT_EQ(got, want);
  // Each layer emits once per frame, in the draw whose layouts dispatch
  // the frame's events.
  for (size_t i = 0; i < draws.size(); ++i) {
    EXPECT_EQ(draws[i].sparks, draws[i].frames) << "draw " << i;
    EXPECT_EQ(draws[i].embers, draws[i].frames) << "draw " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Schedules, EnteredFrames,
    testing::Values(Schedule{"OneTickPerDraw", "oneshot", 1, 1, 1, kWhole},
                    Schedule{"TwoTicksPerDraw", "oneshot", 1, 2, 1, kWhole},
                    Schedule{"ThreeTicksPerDraw", "oneshot", 1, 3, 1, kWhole},
                    Schedule{"TwoDrawsPerTick", "oneshot", 1, 1, 2, kWhole},
                    Schedule{"SpeedThree", "oneshot", 3, 1, 1, kWhole},
                    Schedule{"SpeedThreeTwoDrawsPerTick", "oneshot", 3, 1, 2, kWhole},
                    Schedule{"SpeedThreeTwoTicksPerDraw", "oneshot", 3, 2, 1, kWhole},
                    Schedule{"GroundPasses", "oneshot", 1, 1, 1, kGround},
                    Schedule{"GroundPassesTwoDrawsPerTickSpeedThree", "oneshot", 3, 1, 2, kGround},
                    Schedule{"OnePassTwiceInADraw", "oneshot", 1, 1, 1, {kWhole[0], kWhole[0]}},
                    Schedule{"Backward", "oneshot", -1, 2, 1, kWhole},
                    Schedule{"FreezeHeldPastItsEnd", "freeze", 1, 1, 2, kWhole},
                    Schedule{"Loop", "loop", 1, 2, 1, kWhole},
                    Schedule{"LoopSpeedThreeTwoDrawsPerTick", "loop", 3, 1, 2, kGround}),
    [](const testing::TestParamInfo<Schedule>& info) { return std::string(info.param.name); });

// A draw that leaves a layer out: its emitters emit for nothing the next
// draw's updates did not enter.
TEST(EnteredFramesOfALayer, ALayerLeftOutOfADrawEmitsOnlyForItsOwnFrames) {
  ScriptedHost host;
  host.documents["a"] = TwelveFrames();
  host.documents["spark"] = kStill;
  host.documents["ember"] = kStill;
  auto a = host.Play("a", "oneshot", 3);
  a->Update();  // frames 0 and 1
  a->CreateSprites(true, 0, 999);
  EXPECT_EQ(host.emitted.size(), 2u);
  a->Update();  // frame 2
  a->CreateSprites(true, 0, 2147483647);
  std::vector<std::string> ids;
  for (const auto& child : host.emitted) ids.push_back(child->ID());
  EXPECT_EQ(ids, (std::vector<std::string>{"spark", "spark", "spark", "ember"}));
}

// Frames no layout took before the host drops them are never handed over.
TEST(EnteredFramesOfALayer, DroppedFramesAreNeverHandedOver) {
  ScriptedHost host;
  host.documents["a"] = TwelveFrames();
  host.documents["spark"] = kStill;
  host.documents["ember"] = kStill;
  auto a = host.Play("a", "oneshot", 1);
  for (int i = 0; i < 5; ++i) a->Update();  // to 2.45: frames 0 to 2
  a->DropEnteredFrames();
  a->Update();  // 2.94: none
  a->CreateSprites(true, 0, 2147483647);
  EXPECT_TRUE(host.events.empty());
  EXPECT_TRUE(host.emitted.empty());
  a->Update();  // 3.43: frame 3
  a->CreateSprites(true, 0, 2147483647);
  ASSERT_EQ(host.events.size(), 1u);
  EXPECT_EQ(host.events[0].event.FrameNo, 3);
  EXPECT_EQ(host.emitted.size(), 2u);
}

// A speed far beyond the frames' lengths enters each frame of a oneshot
// once and leaves; a loop's waiting frames are capped.
TEST(EnteredFramesOfALayer, HugeStepsStayBounded) {
  ScriptedHost host;
  host.documents["a"] = TwelveFrames();
  host.documents["spark"] = kStill;
  host.documents["ember"] = kStill;
  auto shot = host.Play("a", "oneshot", 1e15);
  shot->Update();
  EXPECT_TRUE(shot->IsDone());
  auto loop = host.Play("a", "loop", 1e15);
  for (int i = 0; i < 3; ++i) loop->Update();
  loop->CreateSprites(true, 0, 2147483647);
  size_t fs = 0;
  for (const auto& e : host.events) fs += e.event.Name == "f";
  EXPECT_EQ(fs, kMaxEnteredFrames);
  EXPECT_EQ(host.emitted.size(), 2 * kMaxEnteredFrames);
}

}  // namespace
}  // namespace tessivo
