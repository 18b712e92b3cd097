// Events and emissions against the frames an animation enters, whatever the
// number of updates per draw, of draws per update and of passes per draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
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

// Emitters that are not current on every frame, 24 frames long, an event
// "f" on each. Layer 0: "burst" emits "one" on frame 5 alone, "ten" on frames
// 9 to 18 and "tail" from frame 22 on (the last key, which goes on past its
// span); "gated" emits "gate" from a key current throughout, but only on the
// frames its alpha plays (0-3 and 8-11); "host" shows "inner" at
// `nestedSpeed`, whose own emitter gives "nested" on its frame 2 of every
// pass of 5 frames (at speed 100 the animation's frames 2, 7, 12 ...);
// "relay" shows "relay" at `nestedSpeed` too, which shows "relayed" from its
// own frame 2 of every pass of 8 frames on, a key whose clock starts anew in
// each pass (at speed 100 "relay emission" on the animation's frames 4, 12
// and 20).
// Layer 1 (priority 1000): "late" from frame 13 on, its alpha from 10.
// `switching` adds "switch" to layer 0: it shows "first" on frames 0-7,
// "second" on 8-9, nothing on 10-11 (its alpha waits there too, so the
// timeline has no node), "second" again on 12-16 and "first" from 17 on,
// each from its own start (a wait stops the clock of the key before it):
// "early" comes on frames 2, 7 and 19 and "deep" on 9 and 13.
std::string Spans(bool switching = false, int nestedSpeed = 100) {
  constexpr const char* kHeld = R"("alpha": [{"frameNo": 0, "value": 255, "tween": "fix"},
                                             {"frameNo": 23, "value": 255, "tween": "fix"}])";
  auto emitter = [](int frame, const char* id) {
    return "{\"frameNo\": " + std::to_string(frame) + R"(, "type": "Animation", "id": ")" + id +
           R"(", "emitter": true, "speed": 100})";
  };
  auto shows = [](int frame, const char* id, int speed = 100) {
    return "{\"frameNo\": " + std::to_string(frame) + R"(, "type": "Animation", "id": ")" + id +
           R"(", "speed": )" + std::to_string(speed) + "}";
  };
  auto wait = [](int frame) { return "{\"frameNo\": " + std::to_string(frame) + ", \"wait\": true}"; };
  const std::string burst = std::string(R"({"name": "burst", )") + kHeld + R"(, "source": [)" + wait(0) + ", " +
                            emitter(5, "one") + ", " + wait(6) + ", " + emitter(9, "ten") + ", " + wait(19) + ", " +
                            emitter(22, "tail") + "]}";
  const std::string gated = R"({"name": "gated", "alpha": [{"frameNo": 0, "value": 255, "tween": "fix"},
      {"frameNo": 4, "wait": true}, {"frameNo": 8, "value": 255, "tween": "fix"}, {"frameNo": 12, "wait": true}],
      "source": [)" + emitter(0, "gate") + "]}";
  const std::string host =
      std::string(R"({"name": "host", )") + kHeld + R"(, "source": [)" + shows(0, "inner", nestedSpeed) + "]}";
  const std::string relay =
      std::string(R"({"name": "relay", )") + kHeld + R"(, "source": [)" + shows(0, "relay", nestedSpeed) + "]}";
  const std::string late = R"({"name": "late", "alpha": [{"frameNo": 10, "value": 255, "tween": "fix"},
      {"frameNo": 23, "value": 255, "tween": "fix"}], "source": [)" + wait(0) + ", " + emitter(13, "late") + "]}";
  const std::string switched = R"(, {"name": "switch", "alpha": [{"frameNo": 0, "value": 255, "tween": "fix"},
      {"frameNo": 10, "wait": true}, {"frameNo": 12, "value": 255, "tween": "fix"},
      {"frameNo": 23, "value": 255, "tween": "fix"}], "source": [)" + shows(0, "first") + ", " +
                               shows(8, "second") + ", " + wait(10) + ", " + shows(12, "second") + ", " +
                               shows(17, "first") + "]}";
  std::string events;
  for (int f = 0; f < 24; ++f) events += "{\"frameNo\": " + std::to_string(f) + ", \"name\": \"f\"},";
  events.pop_back();
  return R"({"layers": [{"priority": 0, "timelines": [)" + burst + ", " + gated + ", " + host + ", " + relay +
         (switching ? switched : "") + R"(]}, {"priority": 1000, "timelines": [)" + late +
         "]}], \"events\": [" + events + "]}";
}

// Shown inside "host" and "switch": six frames, an emitter of `emits` on
// its frame `frame` alone.
std::string Inner(const char* emits, int frame) {
  return R"({"layers": [{"timelines": [{"name": "i",
  "alpha": [{"frameNo": 0, "value": 255, "tween": "fix"}, {"frameNo": 5, "value": 255, "tween": "fix"}],
  "source": [{"frameNo": 0, "wait": true},
             {"frameNo": )" + std::to_string(frame) + R"(, "type": "Animation", "id": ")" + emits +
         R"(", "emitter": true, "speed": 100},
             {"frameNo": )" + std::to_string(frame + 1) + R"(, "wait": true}]}]}]})";
}

// Shown inside "relay": nine frames that show "relayed" (Inner) from frame 2.
// The wait before lasts two frames, so that a play that enters one frame of
// its holder's in two of its own finds it in each pass.
constexpr const char* kRelay = R"({"layers": [{"timelines": [{"name": "r",
  "alpha": [{"frameNo": 0, "value": 255, "tween": "fix"}, {"frameNo": 8, "value": 255, "tween": "fix"}],
  "source": [{"frameNo": 0, "wait": true}, {"frameNo": 2, "type": "Animation", "id": "relayed", "speed": 100}]}]}]})";

// The played document "a", those shown inside it and those it emits.
std::map<std::string, std::string> Documents(const std::string& played) {
  std::map<std::string, std::string> documents{{"a", played},
                                               {"inner", Inner("nested", 2)},
                                               {"first", Inner("early", 2)},
                                               {"second", Inner("deep", 1)},
                                               {"relay", kRelay},
                                               {"relayed", Inner("relay emission", 2)}};
  for (const char* id : {"spark", "ember", "one", "ten", "tail", "gate", "nested", "late", "early", "deep",
                         "relay emission"}) {
    documents[id] = kStill;
  }
  return documents;
}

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
  // A draw comes before the first tick.
  bool drawnFirst = false;
  // Of the documents with nested animations (Spans): the speed of the keys
  // that show them.
  int nestedSpeed = 100;
};

void PrintTo(const Schedule& s, std::ostream* os) { *os << s.name; }
std::string ScheduleName(const testing::TestParamInfo<Schedule>& info) { return info.param.name; }

// What a play handed over: the events with their frames, and the emitted
// children by the pass that emitted them, each in the order they came.
struct Outcome {
  std::vector<std::pair<int64_t, std::string>> events;
  std::vector<std::pair<size_t, std::string>> children;
};

// A play's draws: each lays the animation out in every pass. A oneshot that
// ends with frames no layout took yet is laid out once more, as its host
// does.
class Player {
 public:
  Player(ScriptedHost& host, Animation& a, const std::vector<Range>& passes) : host_(host), a_(a), passes_(passes) {}

  // What one draw handed over: how many "f" events, and how many children
  // of each id.
  struct Counts {
    size_t frames = 0;
    std::map<std::string, size_t> children;
  };
  Counts Draw() {
    Counts counts;
    const size_t events = host_.events.size();
    for (size_t p = 0; p < passes_.size(); ++p) {
      const size_t emitted = host_.emitted.size();
      a_.CreateSprites(true, passes_[p].min, passes_[p].max);
      for (size_t i = emitted; i < host_.emitted.size(); ++i) {
        outcome.children.emplace_back(p, host_.emitted[i]->ID());
        ++counts.children[host_.emitted[i]->ID()];
      }
    }
    for (size_t i = events; i < host_.events.size(); ++i) {
      outcome.events.emplace_back(host_.events[i].event.FrameNo, host_.events[i].event.Name);
      counts.frames += host_.events[i].event.Name == "f";
    }
    return counts;
  }
  bool Finished() const { return a_.IsDone() && !a_.FramesAwaitLayout(); }

  Outcome outcome;

 private:
  ScriptedHost& host_;
  Animation& a_;
  const std::vector<Range>& passes_;
};

// The same play walked in small steps: at a speed that moves the time less
// than a quarter of a frame a tick, with one layout after each tick, every
// layout finds at most one new frame and lays out a time inside it. The
// walk goes on until the time has left a oneshot's or a freeze's span, or
// has reached the whole frame `lastFrame` of a loop.
Outcome WalkInSmallSteps(const Schedule& s, const std::string& document, int64_t lastFrame) {
  ScriptedHost host;
  host.documents = Documents(document);
  const double steps = std::ceil(std::abs(s.speed) * 0.49 / 0.25);
  auto a = host.Play("a", s.playType, s.speed / steps);
  Player player(host, *a, s.passes);
  const bool loop = std::string(s.playType) == "loop";
  while (loop ? std::floor(a->Time()) < static_cast<double>(lastFrame) : a->IsPlaying()) {
    a->Update();
    player.Draw();
  }
  return player.outcome;
}

// The children of `id` a play owes: one for each frame `on` holds each time
// the play enters it. `inLoops`: in loops too (the clocks of nested
// animations run on over a loop's wrap, so their frames hold in its first
// pass alone).
struct PerFrame {
  const char* id;
  bool (*on)(int64_t frame);
  bool inLoops = true;
};

// Plays `document` (`duration` frames, an event "f" on each) on the
// schedule for 60 ticks or to its end and compares what it handed over with
// the walk in small steps; a play that is no loop has each frame's "f" once,
// in the order it plays them. The children of each id in `perFrame` are
// compared with the frames entered.
void PlayAgainstTheWalk(const Schedule& s, const std::string& document, int64_t duration, bool layersEmitEveryFrame,
                        const std::vector<PerFrame>& perFrame = {}) {
  constexpr int kTicks = 60;
  ScriptedHost host;
  host.documents = Documents(document);
  auto a = host.Play("a", s.playType, s.speed);
  Player player(host, *a, s.passes);
  if (s.drawnFirst) {
    const Player::Counts counts = player.Draw();
    EXPECT_EQ(counts.frames, 0u) << "no frame is entered before the first tick";
    EXPECT_TRUE(counts.children.empty());
  }
  int ticks = 0;
  while (ticks < kTicks && !player.Finished()) {
    for (int i = 0; i < s.ticksPerDraw && ticks < kTicks && !a->IsDone(); ++i, ++ticks) a->Update();
    for (int d = 0; d < s.drawsPerTick && !player.Finished(); ++d) {
      // Each layer emits once per frame, in the draw whose layouts
      // dispatch the frame's events.
      Player::Counts counts = player.Draw();
      if (layersEmitEveryFrame) {
        EXPECT_EQ(counts.children["spark"], counts.frames);
        EXPECT_EQ(counts.children["ember"], counts.frames);
      }
    }
  }
  const Outcome walked = WalkInSmallSteps(s, document, static_cast<int64_t>(std::floor(a->Time())));
  EXPECT_EQ(player.outcome.events, walked.events);
  // The passes of a draw come one after the other, each with the children
  // of all its frames: the order holds within each pass.
  auto byPass = [](std::vector<std::pair<size_t, std::string>> children) {
    std::stable_sort(children.begin(), children.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    return children;
  };
  EXPECT_EQ(byPass(player.outcome.children), byPass(walked.children));
  EXPECT_FALSE(walked.events.empty());
  const bool loop = std::string(s.playType) == "loop";
  if (!loop) {
    std::vector<int64_t> played, each;
    for (const auto& [frame, name] : player.outcome.events) {
      if (name == "f") played.push_back(frame);
    }
    for (int64_t f = 0; f < duration; ++f) each.push_back(s.speed > 0 ? f : duration - 1 - f);
    EXPECT_EQ(played, each);
  }
  for (const PerFrame& p : perFrame) {
    if (loop && !p.inLoops) continue;
    size_t owed = 0, made = 0;
    for (const auto& [frame, name] : player.outcome.events) owed += name == "f" && p.on(frame);
    for (const auto& [pass, id] : player.outcome.children) made += id == p.id;
    EXPECT_EQ(made, owed) << p.id;
  }
}

class EnteredFrames : public testing::TestWithParam<Schedule> {};

TEST_P(EnteredFrames, EachFrameHasItsEventsAndEmissionsOnce) {
  PlayAgainstTheWalk(GetParam(), TwelveFrames(), 12, true);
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
                    Schedule{"SpeedFive", "oneshot", 5, 1, 1, kWhole},
                    Schedule{"FiveTicksPerDraw", "oneshot", 1, 5, 1, kWhole},
                    Schedule{"SpeedThreeThreeTicksPerDraw", "oneshot", 3, 3, 1, kWhole},
                    Schedule{"SpeedFiveGroundPasses", "oneshot", 5, 1, 1, kGround},
                    Schedule{"BackwardSpeedFiveThreeTicksPerDraw", "oneshot", -5, 3, 1, kWhole},
                    Schedule{"FreezeSpeedFive", "freeze", 5, 1, 1, kWhole},
                    Schedule{"LoopSpeedFiveFiveTicksPerDraw", "loop", 5, 5, 1, kWhole},
                    Schedule{"GroundPasses", "oneshot", 1, 1, 1, kGround},
                    Schedule{"GroundPassesTwoDrawsPerTickSpeedThree", "oneshot", 3, 1, 2, kGround},
                    Schedule{"OnePassTwiceInADraw", "oneshot", 1, 1, 1, {kWhole[0], kWhole[0]}},
                    Schedule{"Backward", "oneshot", -1, 2, 1, kWhole},
                    Schedule{"FreezeHeldPastItsEnd", "freeze", 1, 1, 2, kWhole},
                    Schedule{"Loop", "loop", 1, 2, 1, kWhole},
                    Schedule{"LoopSpeedThreeTwoDrawsPerTick", "loop", 3, 1, 2, kGround}),
    ScheduleName);

// The emitters of Spans start, end and wrap inside the frames one draw
// takes; each frame's emissions are those of its current keys.
class EmitterSpans : public testing::TestWithParam<Schedule> {};

// The frames of each emitter of Spans (see there), for the speed of the
// keys showing nested animations. A frame's nested emissions are those of
// the nested animation at the time its clock had when the frame was
// entered: at speed 50 "inner" reaches its frame 2 on the animation's frames
// 4 and 5 of every 10, whichever way it plays; at other speeds but 100 the
// play is compared with the walk alone.
std::vector<PerFrame> SpansFrames(int nestedSpeed) {
  std::vector<PerFrame> frames{
      {"one", [](int64_t f) { return f == 5; }},
      {"ten", [](int64_t f) { return f >= 9 && f <= 18; }},
      {"tail", [](int64_t f) { return f >= 22; }},
      {"gate", [](int64_t f) { return f <= 3 || (f >= 8 && f <= 11); }},
      {"late", [](int64_t f) { return f >= 13; }},
  };
  if (nestedSpeed == 100) {
    frames.push_back({"nested", [](int64_t f) { return f % 5 == 2; }, false});
    frames.push_back({"relay emission", [](int64_t f) { return f % 8 == 4; }, false});
  } else if (nestedSpeed == 50) {
    frames.push_back({"nested", [](int64_t f) { return f % 10 == 4 || f % 10 == 5; }, false});
  }
  return frames;
}

TEST_P(EmitterSpans, EachFrameEmitsFromTheKeysCurrentOnIt) {
  PlayAgainstTheWalk(GetParam(), Spans(false, GetParam().nestedSpeed), 24, false, SpansFrames(GetParam().nestedSpeed));
}

// The nested animations "switch" shows change within the frames one draw
// takes, and the timeline has no node at some layouts that take frames it
// had one on: each frame emits from the emitters of the animation its own
// source key shows, at the time that animation's clock had on the frame.
TEST_P(EmitterSpans, EachFrameEmitsFromTheNestedAnimationItsKeyShows) {
  std::vector<PerFrame> frames = SpansFrames(GetParam().nestedSpeed);
  frames.push_back({"early", [](int64_t f) { return f == 2 || f == 7 || f == 19; }, false});
  frames.push_back({"deep", [](int64_t f) { return f == 9 || f == 13; }, false});
  PlayAgainstTheWalk(GetParam(), Spans(true, GetParam().nestedSpeed), 24, false, frames);
}

INSTANTIATE_TEST_SUITE_P(
    Schedules, EmitterSpans,
    testing::Values(Schedule{"OneTickPerDraw", "oneshot", 1, 1, 1, kWhole},
                    Schedule{"SpeedThree", "oneshot", 3, 1, 1, kWhole},
                    Schedule{"SpeedFive", "oneshot", 5, 1, 1, kWhole},
                    Schedule{"ThreeTicksPerDraw", "oneshot", 1, 3, 1, kWhole},
                    Schedule{"FiveTicksPerDraw", "oneshot", 1, 5, 1, kWhole},
                    Schedule{"SpeedThreeTwoTicksPerDraw", "oneshot", 3, 2, 1, kWhole},
                    Schedule{"SpeedThreeThreeTicksPerDraw", "oneshot", 3, 3, 1, kWhole},
                    Schedule{"SpeedFiveGroundPasses", "oneshot", 5, 1, 1, kGround},
                    Schedule{"SpeedOneAndAHalfTwoDrawsPerTick", "oneshot", 1.5, 1, 2, kWhole},
                    Schedule{"BackwardSpeedThree", "oneshot", -3, 1, 1, kWhole},
                    Schedule{"BackwardSpeedThreeThreeTicksPerDraw", "oneshot", -3, 3, 1, kWhole},
                    Schedule{"FreezeSpeedFive", "freeze", 5, 1, 1, kWhole},
                    Schedule{"LoopSpeedThree", "loop", 3, 1, 1, kWhole},
                    Schedule{"LoopSpeedFiveFiveTicksPerDraw", "loop", 5, 5, 1, kGround},
                    // The source clocks run from the animation's time as a
                    // layout finds it, before its first tick too.
                    Schedule{"BackwardDrawnBeforeItsFirstTick", "oneshot", -1, 1, 1, kWhole, true},
                    Schedule{"BackwardSpeedThreeThreeTicksPerDrawDrawnFirst", "oneshot", -3, 3, 1, kWhole, true},
                    // A clock a layout starts starts as on the first frame
                    // its key stands for, however long after that frame the
                    // layout comes and at whatever time: whole plays in one
                    // draw (the time past the end), loops wrapping within
                    // one, nested keys whose clocks run at another rate than
                    // the animation's.
                    Schedule{"SpeedFiveTenTicksPerDraw", "oneshot", 5, 10, 1, kWhole},
                    Schedule{"LoopSpeedTenFiveTicksPerDraw", "loop", 10, 5, 1, kWhole},
                    Schedule{"NestedAtHalfSpeedSpeedFiveThreeTicksPerDraw", "oneshot", 5, 3, 1, kWhole, false, 50},
                    Schedule{"NestedAtHalfSpeedLoopSpeedFiveThreeTicksPerDraw", "loop", 5, 3, 1, kWhole, false, 50},
                    Schedule{"NestedAtTwiceTheSpeedSpeedThreeTwoTicksPerDraw", "oneshot", 3, 2, 1, kWhole, false, 200},
                    Schedule{"NestedAtTwiceTheSpeedLoopSpeedFiveFiveTicksPerDraw", "loop", 5, 5, 1, kWhole, false,
                             200},
                    Schedule{"NestedAtOneAndAHalfTheSpeedFreezeSpeedFive", "freeze", 5, 1, 1, kWhole, false, 150},
                    Schedule{"NestedBackwardAtHalfSpeedFiveTicksPerDraw", "oneshot", 1, 5, 1, kWhole, false, -50},
                    Schedule{"NestedBackwardAtHalfSpeedSpeedThreeThreeTicksPerDraw", "oneshot", 3, 3, 1, kWhole, false,
                             -50}),
    ScheduleName);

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

// An emission owed to a frame the layout's time has left takes its
// timeline's node as the layout left it, though the node is gone by then.
TEST(EnteredFramesOfALayer, AnEmissionOwedToAnEarlierFrameTakesItsTimelineAsTheLayoutLeftIt) {
  ScriptedHost host;
  host.documents = Documents(R"({"layers": [{"priority": 3, "timelines": [{"name": "keep",
      "alpha": [{"frameNo": 0, "value": 255, "tween": "fix"}, {"frameNo": 11, "value": 255, "tween": "fix"}]},
    {"name": "t", "alpha": [{"frameNo": 0, "value": 255, "tween": "fix"}, {"frameNo": 6, "wait": true}],
     "positionX": [{"frameNo": 0, "value": 7, "tween": "fix"}],
     "source": [{"frameNo": 0, "wait": true}, {"frameNo": 5, "type": "Animation", "id": "one", "emitter": true},
                {"frameNo": 6, "wait": true}]}]}]})");
  auto a = host.Play("a", "oneshot", 5);
  for (int i = 0; i < 3; ++i) a->Update();  // 7.35: frames 0 to 7
  a->CreateSprites(true, 0, 2147483647);
  EXPECT_EQ(a->NodePosition("t").found, false) << "the timeline plays on no key at 7.35";
  ASSERT_EQ(host.emitted.size(), 1u);
  EXPECT_EQ(host.emitted[0]->ID(), "one");
  const Node& root = host.emitted[0]->Root();
  EXPECT_EQ(root.WorldTransform().m[2][0], 7);
  EXPECT_EQ(root.priority, (3 + 1) / 100.0) << "timeline 1 of a layer of priority 3, one level below the root";
}

// An emission that a nested animation owes a frame the layout's time has
// left takes the timeline showing it along, though that timeline's node is
// gone by then: its transform and its priority.
TEST(EnteredFramesOfALayer, ANestedEmissionOwedToAnEarlierFrameTakesTheTimelineShowingItAlong) {
  ScriptedHost host;
  host.documents = Documents(R"({"layers": [{"priority": 3, "timelines": [{"name": "keep",
      "alpha": [{"frameNo": 0, "value": 255, "tween": "fix"}, {"frameNo": 11, "value": 255, "tween": "fix"}]},
    {"name": "t", "alpha": [{"frameNo": 0, "value": 255, "tween": "fix"}, {"frameNo": 6, "wait": true}],
     "positionX": [{"frameNo": 0, "value": 7, "tween": "fix"}],
     "source": [{"frameNo": 0, "type": "Animation", "id": "n", "speed": 100}]}]}]})");
  host.documents["n"] = R"({"layers": [{"priority": 5, "timelines": [{"name": "i",
      "alpha": [{"frameNo": 0, "value": 255, "tween": "fix"}, {"frameNo": 9, "value": 255, "tween": "fix"}],
      "positionX": [{"frameNo": 0, "value": 3, "tween": "fix"}],
      "source": [{"frameNo": 0, "wait": true}, {"frameNo": 5, "type": "Animation", "id": "one", "emitter": true},
                 {"frameNo": 6, "wait": true}]}]}]})";
  auto a = host.Play("a", "oneshot", 5);
  for (int i = 0; i < 3; ++i) a->Update();  // 7.35: frames 0 to 7, "one" owed on frame 5
  a->CreateSprites(true, 0, 2147483647);
  EXPECT_EQ(a->NodePosition("t").found, false) << "the timeline plays on no key at 7.35";
  ASSERT_EQ(host.emitted.size(), 1u);
  EXPECT_EQ(host.emitted[0]->ID(), "one");
  const Node& root = host.emitted[0]->Root();
  EXPECT_EQ(root.WorldTransform().m[2][0], 7 + 3);
  EXPECT_DOUBLE_EQ(root.priority, (3 + 1) / 100.0 + 5 / 10000.0)
      << "timeline 1 of a layer of priority 3, and below it timeline 0 of a nested layer of priority 5";
  EXPECT_EQ(root.rootDepth, 2);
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
