#include "tessivo/tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>

#include "base/fatal.h"
#include "tessivo/scripted_host_test.h"

namespace tessivo {
namespace {

std::string Key(int frame, double value, const char* tween = "linear") {
  return "{\"frameNo\": " + std::to_string(frame) + ", \"value\": " + std::to_string(value) + ", \"tween\": \"" +
         tween + "\"}";
}
std::string Wait(int frame) { return "{\"frameNo\": " + std::to_string(frame) + ", \"wait\": true}"; }

TEST(Tree, DurationsFollowTheKeys) {
  struct Case {
    const char* what;
    std::string doc;
    int64_t duration;
  };
  const Case cases[] = {
      {"empty document", "{}", 0},
      {"empty lists", OneTimeline(R"("alpha": [], "source": [])"), 0},
      {"keys at 0 and 10", OneTimeline("\"alpha\": [" + Key(0, 0) + ", " + Key(10, 1) + "]"), 11},
      {"one key at 0", OneTimeline("\"scaleX\": [" + Key(0, 100) + "]"), 1},
      {"keys at 5 and 8", OneTimeline("\"alpha\": [" + Key(5, 0) + ", " + Key(8, 1) + "]"), 9},
      {"a value then a wait at 20", OneTimeline("\"alpha\": [" + Key(0, 0) + ", " + Wait(20) + "]"), 20},
      {"keys out of order", OneTimeline("\"alpha\": [" + Key(8, 1) + ", " + Key(0, 0) + ", " + Key(5, 1) + "]"), 9},
      {"a hidden timeline counts",
       R"({"layers": [{"timelines": [{"hidden": true, "rotation": [{"frameNo": 30, "tween": "fix"}]}]}]})", 31},
      {"the longest layer",
       R"({"layers": [{"timelines": [{"alpha": [{"frameNo": 3}]}]}, {"timelines": [{"source": [{"frameNo": 6}]}]}]})",
       7},
  };
  for (const Case& c : cases) {
    ScriptedHost host;
    host.documents["a"] = c.doc;
    auto tree = BuildAnimationTree(host, "a");
    ASSERT_TRUE(tree.has_value()) << c.what;
    EXPECT_EQ((*tree)->Duration(), c.duration) << c.what;
  }
  ScriptedHost host;
  host.documents["a"] = OneTimeline("\"alpha\": [" + Key(0, 0) + ", " + Key(10, 1) + "]");
  auto tree = BuildAnimationTree(host, "a");
  EXPECT_EQ((*tree)->LoopDuration(0), kInfinity);
  EXPECT_EQ((*tree)->LoopDuration(3), 30);
  host.documents["b"] = OneTimeline("\"alpha\": [" + Key(0, 0) + "]");
  EXPECT_EQ((*BuildAnimationTree(host, "b"))->LoopDuration(2), 2);  // max(D - 1, 1)
}

// Lays the animation out at time t, as a paused still (no source clock).
std::unique_ptr<Animation> At(ScriptedHost& host, double t, std::shared_ptr<Target> target = nullptr,
                              int64_t min_priority = 0, int64_t max_priority = 0) {
  auto a = host.Play("a", "freeze", 1, std::move(target));
  a->SetTime(t);
  a->CreateSprites(false, min_priority, max_priority);
  return a;
}
const Node* Timeline0(Animation& a) { return a.Root().children().empty() ? nullptr : a.Root().children()[0].get(); }

TEST(Tree, KeysSetAttributesOnlyWithinTheirSpans) {
  ScriptedHost host;
  // Frames 10, 0 and 10: the second key at 10 is dropped.
  host.documents["a"] = OneTimeline("\"alpha\": [" + Key(10, 51) + ", " + Key(0, 0) + ", " + Key(10, 255) +
                                    "], \"scaleX\": [" + Key(5, 200, "fix") + ", " + Wait(8) + ", " +
                                    Key(12, 50, "fix") + "]");
  struct Case {
    double t;
    double alpha, scale_x;
  };
  const Case cases[] = {
      {0, 0, 1},            // scale not set before its first key
      {5, 25.5 / 255, 2},   // alpha half-way to 51
      {9, 45.9 / 255, 1},   // the wait leaves the scale at its default
      {10.5, 0.2, 1},       // the last key holds its own value
      {12.9, 0.2, 0.5},
  };
  for (const Case& c : cases) {
    auto a = At(host, c.t);
    const Node* n = Timeline0(*a);
    ASSERT_NE(n, nullptr) << c.t;
    EXPECT_NEAR(n->alpha, c.alpha, 1e-12) << c.t;
    EXPECT_EQ(n->scale.x, c.scale_x) << c.t;
  }
  // Past every span the timeline's node is gone, while a longer one lives on.
  host.documents["a"] = R"({"layers": [{"timelines": [{"alpha": [{"frameNo": 0, "tween": "fix"}]},
    {"name": "long", "alpha": [{"frameNo": 20, "tween": "fix"}]}]}]})";
  auto a = At(host, 1.5);
  EXPECT_EQ(a->Root().children().size(), 0u);
  a = At(host, 20.5);
  ASSERT_EQ(a->Root().children().size(), 1u);
  EXPECT_EQ(a->Root().children()[0]->name, "long");
  EXPECT_EQ(a->Root().children()[0]->priority, 1);
}

TEST(Tree, ATimelineExistsOnlyWhileSomeKeyIsActive) {
  ScriptedHost host;
  host.documents["a"] = OneTimeline("\"alpha\": [" + Key(5, 255) + "]");
  EXPECT_EQ(Timeline0(*At(host, 4.9)), nullptr);  // the leading wait
  ASSERT_NE(Timeline0(*At(host, 5)), nullptr);
  EXPECT_EQ(Timeline0(*At(host, 5))->name, "t");

  host.documents["a"] = OneTimeline("\"alpha\": [" + Key(0, 0) + ", " + Wait(20) + "], \"positionX\": [" +
                                    Key(0, 3, "fix") + ", " + Key(30, 3, "fix") + "]");
  auto a = At(host, 25);
  ASSERT_NE(Timeline0(*a), nullptr);
  EXPECT_EQ(Timeline0(*a)->alpha, 1);  // unset in the wait
  EXPECT_EQ(Timeline0(*a)->position.x, 3);
}

TEST(Tree, HiddenTimelinesMakeNoNode) {
  ScriptedHost host;
  host.documents["a"] =
      R"({"layers": [{"timelines": [{"name": "h", "hidden": true, "alpha": [{"frameNo": 0, "value": 9, "tween": "fix"}]}]}]})";
  auto a = At(host, 0);
  EXPECT_TRUE(a->Root().children().empty());
  EXPECT_FALSE(a->NodePosition("h").found);
}

TEST(Tree, LayerPrioritiesSelectLayersAndOrderTimelines) {
  ScriptedHost host;
  std::string tl = R"({"alpha": [{"frameNo": 0, "value": 255, "tween": "fix"}]})";
  host.documents["a"] = R"({"layers": [{"priority": 100, "timelines": [)" + tl + "," + tl + "," + tl +
                        R"(]}, {"priority": 1000, "timelines": [)" + tl + "]}]}";
  struct Case {
    int64_t min, max;
    std::vector<double> priorities;
  };
  const Case cases[] = {
      {0, 999, {100, 101, 102}},
      {1000, 2147483647, {1000}},
      {0, 0, {100, 101, 102, 1000}},
      {101, 0, {1000}},
  };
  for (const Case& c : cases) {
    auto a = At(host, 0, nullptr, c.min, c.max);
    // Laid out while playing, so the range applies.
    a->CreateSprites(true, c.min, c.max);
    std::vector<double> got;
    for (const auto& n : a->Root().children()) got.push_back(n->priority);
    EXPECT_EQ(got, c.priorities) << c.min << ".." << c.max;
  }
}

TEST(Tween, ValuesAlongTheSpan) {
  struct Case {
    Tween tween;
    double t, value;
  };
  const Case cases[] = {
      {Tween::kLinear, 0.5, 50},     {Tween::kEaseIn, 0.5, 12.5},     {Tween::kEaseOut, 0.5, 75},
      {Tween::kEaseInOut, 0.5, 50},  {Tween::kFix, 0.5, 0},           {Tween::kEaseInOut, 0.25, 12.5},
      {Tween::kEaseInOut, 0.75, 87.5}, {Tween::kEaseIn, 0.25, 100.0 / 64}, {Tween::kEaseOut, 0.25, 43.75},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(CompleteTweenValueByRatio(0, 100, c.t, c.tween, ""), c.value)
        << static_cast<int>(c.tween) << " at " << c.t;
  }
  EXPECT_EQ(CompleteTweenValue(3, 9, 5, 0, Tween::kUnknown, "x"), 9);   // no span: the end
  EXPECT_EQ(CompleteTweenValue(3, 9, 5, 5, Tween::kUnknown, "x"), 3);   // past the span: the start
  try {
    CompleteTweenValue(0, 1, 0.5, 1, Tween::kUnknown, "bouncy");
    ADD_FAILURE() << "an unknown tween went through";
  } catch (const base::Panic& p) {
    EXPECT_STREQ(p.what(), "interpolation: unsupported tweenType bouncy");
  }
}

TEST(Tree, UnknownTweensStopOnlyWhenPlayedWithinASpan) {
  ScriptedHost host;
  host.documents["a"] = OneTimeline("\"alpha\": [" + Key(0, 0, "Linear") + ", " + Key(4, 10, "") + "]");
  EXPECT_THROW(At(host, 2), base::Panic);
  EXPECT_THROW(At(host, 4.5), base::Panic);  // the last key's one-frame span
  auto a = host.Play("a", "freeze");
  a->SetTime(99);  // laid out at D - 0.0001, still within the last span
  EXPECT_THROW(a->CreateSprites(false, 0, 0), base::Panic);
}

// A layout the fatal path stopped midway leaves nothing behind for the
// next: the layer priorities still pick the layers of the playing animation.
TEST(Tree, ALayoutAfterAStoppedOneStartsAfresh) {
  ScriptedHost host;
  host.documents["a"] = R"({"layers": [
      {"priority": 0, "timelines": [{"name": "bad", "alpha": [{"frameNo": 0, "value": 0, "tween": "Linear"},
                                                              {"frameNo": 4, "value": 9, "tween": "fix"}]}]},
      {"priority": 5, "timelines": [{"name": "good", "alpha": [{"frameNo": 0, "value": 9, "tween": "fix"},
                                                               {"frameNo": 4, "value": 9, "tween": "fix"}]}]}]})";
  auto a = host.Play("a", "freeze");
  a->SetTime(2);
  EXPECT_THROW(a->CreateSprites(true, 0, 0), base::Panic);
  a->CreateSprites(true, 5, 0);
  ASSERT_EQ(a->Root().children().size(), 1u);
  EXPECT_EQ(a->Root().children()[0]->name, "good");
}

TEST(Tree, AlphaHalfWay) {
  ScriptedHost host;
  host.documents["a"] = OneTimeline("\"alpha\": [" + Key(0, 0) + ", " + Key(10, 255) + "]");
  EXPECT_DOUBLE_EQ(Timeline0(*At(host, 5))->alpha, 0.5);
}

TEST(Tree, PositionsRelativeToTheTarget) {
  ScriptedHost host;
  host.documents["a"] = OneTimeline(R"("positionX": [{"frameNo": 0, "value": 10, "tween": "linear", "positionType": "RelativeToTarget"},
      {"frameNo": 20, "value": 10, "tween": "fix", "positionType": "RelativeToTarget"}],
    "positionY": [{"frameNo": 0, "value": 10, "tween": "linear", "positionType": "RelativeToTargetOrigin"},
      {"frameNo": 20, "value": 10, "tween": "fix", "positionType": "RelativeToTargetOrigin"}])");
  auto target = NewTarget(100, 40);
  auto a = At(host, 3, target);
  EXPECT_NEAR(Timeline0(*a)->position.x, 110, 1e-12);
  EXPECT_NEAR(Timeline0(*a)->position.y, 50, 1e-12);
  target->X = 130;
  target->Y = 90;
  a->SetTime(7);
  a->CreateSprites(false, 0, 0);
  EXPECT_NEAR(Timeline0(*a)->position.x, 140, 1e-12);  // follows the target
  EXPECT_NEAR(Timeline0(*a)->position.y, 50, 1e-12);   // stays at the first point

  // Through a moved and scaled root, the point is taken into the root's space.
  a->Root().position = {100, 0};
  a->Root().scale = {2, 2};
  a->Root().UpdateTransformMatrix(false);
  a->CreateSprites(false, 0, 0);
  EXPECT_NEAR(Timeline0(*a)->position.x, 25, 1e-12);  // (130 - 100) / 2 + 10
}

TEST(Tree, LookAtTargetTurnsTowardsTheTarget) {
  for (auto [value, want] : {std::pair{0.0, 90.0}, {45.0, 135.0}}) {
    ScriptedHost host;
    host.documents["a"] = OneTimeline(R"("rotation": [{"frameNo": 0, "value": )" + std::to_string(value) +
                                      R"(, "tween": "fix", "facingOption": "LookAtTarget"}])");
    auto a = At(host, 0, NewTarget(0, 10));
    EXPECT_NEAR(Timeline0(*a)->rotation, want * std::numbers::pi / 180, 1e-12) << value;
  }
}

TEST(Tree, FaceToMovHidesTheFirstLayoutThenFollowsTheMovement) {
  ScriptedHost host;
  host.documents["a"] = OneTimeline(R"("alpha": [{"frameNo": 0, "value": 255, "tween": "fix"}, {"frameNo": 40, "value": 255, "tween": "fix"}],
    "positionX": [{"frameNo": 0, "value": 2, "tween": "linear"}, {"frameNo": 10, "value": 22, "tween": "fix"}, {"frameNo": 40, "value": 22, "tween": "fix"}],
    "positionY": [{"frameNo": 0, "value": 5, "tween": "fix"}, {"frameNo": 40, "value": 5, "tween": "fix"}],
    "rotation": [{"frameNo": 0, "value": 0, "tween": "fix", "facingOption": "FaceToMov"}, {"frameNo": 40, "value": 0, "tween": "fix"}])");
  auto a = host.Play("a", "oneshot", 1, NewTarget(0, 0));
  std::vector<std::pair<double, double>> seen;  // (alpha, rotation in degrees)
  for (double t : {1.0, 2.0, 3.0, 20.0, 21.0}) {
    a->SetTime(t);
    a->CreateSprites(true, 0, 0);
    const Node* n = Timeline0(*a);
    seen.push_back({n->alpha, n->rotation * 180 / std::numbers::pi});
  }
  EXPECT_EQ(seen[0].first, 0);  // first layout: hidden; moved from the origin (0, 0) to (4, 5)
  EXPECT_NEAR(seen[0].second, std::atan2(5.0, 4.0) * 180 / std::numbers::pi, 1e-9);
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_EQ(seen[i].first, 1) << i;
  EXPECT_NEAR(seen[1].second, 0, 1e-9);  // moving right
  EXPECT_NEAR(seen[2].second, 0, 1e-9);
  EXPECT_NEAR(seen[3].second, 0, 1e-9);  // standing still: the last direction
  EXPECT_NEAR(seen[4].second, 0, 1e-9);
}

// The cell column shown at each time of a still layout.
std::vector<int64_t> Columns(int64_t repeat, int64_t src_x, const std::vector<double>& times) {
  ScriptedHost host;
  host.images["strip"] = ImageInfo{16, 8, 4, 1, repeat};
  host.documents["a"] = OneTimeline(R"("source": [{"frameNo": 0, "type": "Image", "id": "strip", "speed": 100, "srcX": )" +
                                    std::to_string(src_x) + R"(, "srcY": 2}, {"frameNo": 100, "wait": true}])");
  std::vector<int64_t> got;
  for (double t : times) {
    auto a = At(host, t);
    const Node* n = Timeline0(*a);
    if (n == nullptr || !n->sprite) {
      got.push_back(-1);
      continue;
    }
    EXPECT_EQ(n->sprite->srcRect.y, 16);
    EXPECT_EQ(n->sprite->srcRect.w, 16);
    got.push_back(n->sprite->srcRect.x / 16);
  }
  return got;
}

TEST(Tree, ImageCellsAdvanceWithTheSourceClock) {
  EXPECT_EQ(Columns(kRepeatTypeLoop, 1, {0, 10, 20, 30, 40}), (std::vector<int64_t>{1, 2, 3, 0, 1}));
  EXPECT_EQ(Columns(kRepeatTypePingPong, 0, {0, 10, 20, 30, 40, 50, 60, 70}),
            (std::vector<int64_t>{0, 1, 2, 3, 2, 1, 0, 1}));
  EXPECT_EQ(Columns(kRepeatTypeLoop, 1, {9.99, 10}), (std::vector<int64_t>{1, 2}));
  EXPECT_EQ(Columns(7, 1, {0, 10, 20}), (std::vector<int64_t>{1, 1, 1}));  // an unknown repeat stays
}

// Columns that start outside the strip (before it, past it, far past it)
// follow the rule's integer division and remainder cut toward zero.
TEST(Tree, CellColumnsFromOutsideTheStripFollowTheDivisionRule) {
  const std::vector<double> times = {0, 10, 20, 30, 40, 50, 60, 70, 75};
  auto want = [&](int64_t repeat, int64_t x) {
    const int64_t w = 4;
    std::vector<int64_t> columns;
    for (double t : times) {
      const double m = repeat == kRepeatTypeLoop ? 10.0 * w : 20.0 * w - 20;
      const int64_t step = static_cast<int64_t>(std::fmod(t + 100000 * m, m) / 10);
      const int64_t p = x + step;
      if (repeat == kRepeatTypeLoop) {
        columns.push_back(p % w);
      } else {
        columns.push_back((p / (w - 1)) % 2 == 0 ? p % (w - 1) : w - p % (w - 1) - 1);
      }
    }
    return columns;
  };
  for (int64_t repeat : {kRepeatTypeLoop, kRepeatTypePingPong}) {
    for (int64_t x : {-9, -4, -3, -1, 2, 3, 5, 6, 7, 11, 1000003}) {
      EXPECT_EQ(Columns(repeat, x, times), want(repeat, x)) << "repeat " << repeat << " srcX " << x;
    }
  }
}

TEST(Tree, StillImagesAndSingleCellsDoNotAdvance) {
  ScriptedHost host;
  host.images["strip"] = ImageInfo{16, 8, 4, 1, kRepeatTypeLoop};
  host.images["one"] = ImageInfo{16, 8, 1, 1, kRepeatTypeLoop};
  host.documents["a"] = R"({"layers": [{"timelines": [
    {"source": [{"frameNo": 0, "type": "Image", "id": "strip", "speed": 0, "srcX": 2, "srcY": 1, "center": [3, 4]}, {"frameNo": 50, "wait": true}]},
    {"source": [{"frameNo": 0, "type": "Image", "id": "one", "speed": 100}, {"frameNo": 50, "wait": true}]}]}]})";
  auto a = At(host, 35);
  ASSERT_EQ(a->Root().children().size(), 2u);
  const Node& still = *a->Root().children()[0];
  EXPECT_EQ(still.sprite->srcRect.x, 32);
  EXPECT_EQ(still.sprite->srcRect.y, 8);
  EXPECT_EQ(still.center, (std::array<int64_t, 2>{3, 4}));
  EXPECT_EQ(still.blendType, "alpha");
  EXPECT_EQ(a->Root().children()[1]->sprite->srcRect.x, 0);
}

TEST(Tree, SpeedFiftyShowsEachCellForTwentyFrames) {
  ScriptedHost host;
  host.images["strip"] = ImageInfo{16, 8, 4, 1, kRepeatTypeLoop};
  host.documents["a"] = OneTimeline(R"("source": [{"frameNo": 0, "type": "Image", "id": "strip", "speed": 50, "blendType": "mul"}, {"frameNo": 100, "wait": true}])");
  auto a = host.Play("a", "oneshot");
  std::vector<std::pair<double, int64_t>> changes;  // (time, new column)
  int64_t last = -1;
  while (a->Time() < 45) {
    a->Update();
    a->CreateSprites(true, 0, 0);
    const Node* n = Timeline0(*a);
    ASSERT_TRUE(n != nullptr && n->sprite);
    EXPECT_EQ(n->blendType, "mul");
    int64_t column = n->sprite->srcRect.x / 16;
    if (column != last) changes.push_back({a->Time(), column});
    last = column;
  }
  ASSERT_EQ(changes.size(), 3u);
  EXPECT_EQ(changes[0].second, 0);
  EXPECT_EQ(changes[1].second, 1);
  EXPECT_EQ(changes[2].second, 2);
  // The clock started at the first layout, at time 0.49, at 0.49 * 0.5.
  EXPECT_GE(changes[1].first, 20);
  EXPECT_LT(changes[1].first, 20.49);
  EXPECT_GE(changes[2].first, 40);
  EXPECT_LT(changes[2].first, 40.49);
}

// The source clock goes on across image keys of one id and starts again at
// a key of another: ids are compared whole, whatever their length and
// wherever they differ.
TEST(Tree, ImageClockStartsAgainOnlyForAnotherId) {
  struct Case {
    std::string first, second;
  };
  std::vector<Case> cases;
  for (size_t n : {1, 3, 4, 5, 7, 8, 9, 12, 15, 16, 17, 24}) {
    std::string id(n, 'a');
    for (size_t i = 0; i < n; ++i) id[i] = static_cast<char>('a' + i % 26);
    cases.push_back({id, id});
    for (size_t at : {size_t{0}, n / 2, n - 1}) {
      std::string other = id;
      other[at] = 'Z';
      cases.push_back({id, other});
    }
    cases.push_back({id, id + "a"});
    cases.push_back({id + "a", id});
  }
  for (const Case& c : cases) {
    ScriptedHost host;
    host.images[c.first] = host.images[c.second] = ImageInfo{16, 8, 4, 1, kRepeatTypeLoop};
    host.documents["a"] = OneTimeline(R"("source": [{"frameNo": 0, "type": "Image", "id": ")" + c.first +
                                      R"(", "speed": 100}, {"frameNo": 10, "type": "Image", "id": ")" + c.second +
                                      R"(", "speed": 100}, {"frameNo": 30, "wait": true}])");
    auto a = host.Play("a", "oneshot");
    while (a->Time() < 12) {
      a->Update();
      a->CreateSprites(true, 0, 0);
    }
    const Node* n = Timeline0(*a);
    ASSERT_TRUE(n != nullptr && n->sprite);
    // At time 12.25 the clock has run from 0 (the first layout's 0.49 less
    // its time in the key), or from the second key's start for a new id.
    EXPECT_EQ(n->sprite->srcRect.x / 16, c.first == c.second ? 1 : 0) << c.first << " then " << c.second;
  }
}

TEST(Tree, NestedAnimationsPlayUnderTheNodeAndRefuseToContainThemselves) {
  ScriptedHost host;
  host.documents["inner"] = OneTimeline("\"positionX\": [" + Key(0, 0) + ", " + Key(10, 100) + "]", "leaf");
  host.documents["a"] = OneTimeline(R"("alpha": [{"frameNo": 0, "value": 255, "tween": "fix"}, {"frameNo": 30, "value": 255, "tween": "fix"}],
    "source": [{"frameNo": 0, "type": "Animation", "id": "inner", "speed": 100}, {"frameNo": 30, "wait": true}])");
  auto a = At(host, 4);
  const Node* t = Timeline0(*a);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->children().size(), 1u);
  EXPECT_EQ(t->children()[0]->name, "leaf");
  EXPECT_DOUBLE_EQ(t->children()[0]->position.x, 40);
  // The inner animation loops with its period D - 1 = 10.
  a->SetTime(14);
  a->CreateSprites(false, 0, 0);
  EXPECT_DOUBLE_EQ(Timeline0(*a)->children()[0]->position.x, 40);

  // A document is read when a key first shows it: one that plays itself
  // inside itself stops the game then, one that no shown key plays (a
  // hidden timeline's, a key not reached yet) is never read.
  struct Case {
    const char* name;
    std::map<std::string, std::string> docs;
    const char* error;  // empty: plays
    bool missingAsked = false;
  };
  auto nest = [](const char* id, bool emitter = false) {
    return OneTimeline(std::string(R"("source": [{"type": "Animation", "id": ")") + id + "\", \"emitter\": " +
                       (emitter ? "true" : "false") + "}]");
  };
  const std::string dot = R"({"type": "Image", "id": "dot"})";
  const Case cases[] = {
      {"itself", {{"a", nest("a")}}, "\"a\" plays itself inside itself: a -> a"},
      {"through others", {{"a", nest("b")}, {"b", nest("c")}, {"c", nest("b")}},
       "\"b\" plays itself inside itself: a -> b -> c -> b"},
      {"emitting itself", {{"a", nest("a", true)}}, ""},  // emitting oneself is no nesting
      {"an empty one", {{"a", nest("b")}, {"b", "{}"}}, ""},
      {"a missing one", {{"a", nest("missing")}}, "", true},
      {"itself in a hidden timeline",
       {{"a", R"({"layers": [{"timelines": [{"hidden": true, "source": [{"type": "Animation", "id": "a"}]},
                 {"source": [)" + dot + "]}]}]}"}},
       ""},
      {"a missing one at a key not reached",
       {{"a", OneTimeline(R"("source": [)" + dot +
                          R"(, {"frameNo": 50, "type": "Animation", "id": "missing"}, {"frameNo": 60, "wait": true}])")}},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedHost h;
    h.documents = c.docs;
    auto a = h.Play("a", "loop");
    ASSERT_NE(a, nullptr);
    std::string message;
    try {
      a->CreateSprites(true, 0, 0);
      a->CreateSprites(false, 0, 0);
    } catch (const base::Panic& p) {
      message = p.message();
    }
    EXPECT_EQ(message, *c.error == 0 ? "" : std::string("tessivo: animation ") + c.error);
    EXPECT_EQ(std::count(h.asked.begin(), h.asked.end(), "missing") > 0, c.missingAsked);
  }
  ScriptedHost h;
  EXPECT_FALSE(BuildAnimationTree(h, "nothing").has_value());
}

// A still layout shows an emitter's first frame from a document the host
// reads anew for it; the names, blend types and image ids of the layout
// point into that document, so it lasts as long as the playing tree.
TEST(Tree, AnEmittersStillPreviewKeepsItsTextsAfterTheLayout) {
  ScriptedHost host;
  host.documents["spark"] = OneTimeline(
      R"("source": [{"frameNo": 0, "type": "Image", "id": "dot", "blendType": "add"}, {"frameNo": 9, "wait": true}])",
      "leaf");
  host.documents["a"] = OneTimeline(R"("alpha": [{"frameNo": 0, "value": 255, "tween": "fix"}, {"frameNo": 30, "value": 255, "tween": "fix"}],
    "source": [{"frameNo": 0, "type": "Animation", "id": "spark", "emitter": true}, {"frameNo": 30, "wait": true}])");
  host.images["dot"] = ImageInfo{4, 4, 1, 1, kRepeatTypeLoop};
  auto a = host.Play("a", "oneshot");
  for (double t : {2.0, 3.0, 7.5}) {
    a->SetTime(t);
    const std::vector<Sprite> sprites = a->CreateSprites(false, 0, 0);
    ASSERT_EQ(sprites.size(), 1u) << t;
    EXPECT_EQ(sprites[0].srcPath, "dot") << t;
    EXPECT_EQ(sprites[0].node->name, "leaf") << t;
    EXPECT_EQ(sprites[0].node->blendType, "add") << t;
    EXPECT_EQ(sprites[0].node->parent()->name, "t") << t;
  }
  EXPECT_TRUE(host.emitted.empty());
}

TEST(Tree, NestedClockContinuesAcrossSameIdKeysAndRestartsAfterAWait) {
  ScriptedHost host;
  host.documents["inner"] = OneTimeline("\"positionX\": [" + Key(0, 0) + ", " + Key(100, 100) + "]", "leaf");
  auto doc = [](bool wait_between) {
    std::string src = R"({"frameNo": 0, "type": "Animation", "id": "inner", "speed": 100})";
    std::string mid = wait_between ? R"(, {"frameNo": 5, "wait": true})" : "";
    return OneTimeline(R"("alpha": [{"frameNo": 0, "value": 255, "tween": "fix"}, {"frameNo": 30, "value": 255, "tween": "fix"}],
      "source": [)" + src + mid + R"(, {"frameNo": 10, "type": "Animation", "id": "inner", "speed": 100}, {"frameNo": 30, "wait": true}])");
  };
  for (bool wait_between : {false, true}) {
    host.documents["a"] = doc(wait_between);
    auto a = host.Play("a", "oneshot");
    double x = -1;
    while (a->Time() < 12) {
      a->Update();
      a->CreateSprites(true, 0, 0);
      const Node* t = Timeline0(*a);
      ASSERT_NE(t, nullptr);
      x = t->children().empty() ? -1 : t->children()[0]->position.x;
    }
    // At time 12.25 the clock runs from 0.49 without a wait, from 10 after one.
    if (wait_between) {
      EXPECT_NEAR(x, a->Time() - 10, 1e-9) << "restarts";
    } else {
      EXPECT_NEAR(x, a->Time(), 1e-9) << "continues";
    }
  }
}

// Both ways, the one with the reciprocal with a reciprocal of the same
// divisor kept from the call before and with one kept from another divisor.
TEST(FloatRemainder, MatchesFmodBitForBit) {
  Reciprocal kept;
  auto same = [&](double x, double m) {
    const uint64_t want = std::bit_cast<uint64_t>(std::fmod(x, m));
    EXPECT_EQ(std::bit_cast<uint64_t>(FloatRemainder(x, m)), want) << std::hexfloat << x << " mod " << m;
    EXPECT_EQ(std::bit_cast<uint64_t>(FloatRemainder(x, m, kept)), want) << std::hexfloat << x << " mod " << m;
    EXPECT_EQ(std::bit_cast<uint64_t>(FloatRemainder(x, m, kept)), want) << std::hexfloat << x << " mod " << m;
  };
  const double edges[][2] = {
      {0, 3},         {-0.0, 3},    {5, 3},         {6, 3},         {-5, 3},     {0.3, 0.1},
      {1e300, 7},     {NAN, 3},     {INFINITY, 3},  {5, 0},         {5, INFINITY}, {5, -3},
      {0x1p52, 3},    {0x1p53, 3},  {1e-310, 3},    {2.9999999999999996, 1}, {1000000 * 9.0, 9}, {7, NAN},
      // Already in range, also for periods that are not whole, and the
      // period itself, which is not.
      {2.9999999999999996, 3}, {-0.0, 0.49}, {0.3, 0.49}, {1e-310, 0.1}, {5, 5}, {0.49, 0.49}, {-1e-310, 3},
  };
  for (const auto& e : edges) same(e[0], e[1]);
  // The times a layout divides: a time plus 100000 periods, and times near
  // whole periods, where the rounded quotient is most often off by one.
  std::mt19937_64 rng(26);
  std::uniform_real_distribution<double> time(-50, 5e6);
  for (int i = 0; i < 200000; ++i) {
    double m = static_cast<double>(rng() % 400 + 1) * (i % 4 == 0 ? 10 : i % 4 == 1 ? 1 : i % 4 == 2 ? 0.49 : 1e13);
    double t = time(rng);
    same(t + 100000 * m, m);
    double whole = std::round(t / m) * m;
    same(whole, m);
    same(std::nextafter(whole, 0), m);
    same(std::nextafter(whole, INFINITY), m);
  }
  // Just below a power of two the spacing of doubles halves: there x / m
  // can round up to the next whole quotient.
  for (double m = 1; m <= 400; ++m) {
    for (int e = 1; e < 53; ++e) {
      same(std::nextafter(std::ldexp(1.0, e), 0), m);
      same(std::nextafter(std::ldexp(1.0, e) + m, 0), m);
    }
  }
}

// The layout of every node below the root, bit for bit.
std::string Snapshot(Animation& a) {
  std::string out;
  auto add = [&](double v) {
    char text[40];
    std::snprintf(text, sizeof text, " %a", v);
    out += text;
  };
  for (const auto& c : a.Root().children()) {
    out += c->name;
    for (double v : {c->position.x, c->position.y, c->scale.x, c->scale.y, c->rotation, c->absAlpha(), c->absColor()[0],
                     c->absPriority()}) {
      add(v);
    }
    if (c->sprite) {
      for (int64_t v : {c->sprite->srcRect.x, c->sprite->srcRect.y, c->sprite->srcRect.w}) out += " " + std::to_string(v);
    }
    const Matrix& m = c->TransformMatrix();
    for (const auto& row : m.m) {
      for (double v : row) add(v);
    }
    out += "\n";
  }
  return out;
}

// One animation laid out again and again at times in any order (reusing
// its nodes and starting each key search where the last one ended) shows
// at each time what a new animation shows at its first layout.
TEST(Tree, LayoutsInAnyOrderMatchAFirstLayout) {
  ScriptedHost host;
  host.images["strip"] = ImageInfo{16, 8, 4, 1, kRepeatTypePingPong};
  host.documents["a"] = R"({"layers": [{"priority": 2, "timelines": [
    {"name": "arm", "alpha": [)" + Key(0, 0) + "," + Key(4, 255) + "," + Key(9, 100, "easein") + "," + Key(20, 30, "fix") +
                        R"(],
     "positionX": [)" + Key(3, 10, "easeout") + "," + Key(7, -40, "easeinout") + "," + Wait(12) + "," + Key(16, 5) +
                        R"(],
     "rotation": [)" + Key(0, 0) + "," + Key(10, 90) + R"(],
     "source": [{"frameNo": 0, "type": "Image", "id": "strip", "speed": 0, "srcX": 3}, {"frameNo": 11, "wait": true},
                {"frameNo": 14, "type": "Image", "id": "strip", "center": [2, 1]}]},
    {"name": "blink", "alpha": [)" + Key(5, 255, "fix") + "," + Wait(8) + "," + Key(13, 255, "fix") + "," + Wait(15) +
                        R"(],
     "source": [{"frameNo": 0, "type": "Image", "id": "strip", "srcX": 1}]},
    {"name": "far", "scaleX": [{"frameNo": -9223372036854775807, "value": 50, "tween": "fix"},
                               {"frameNo": 9223372036854775807, "value": 150, "tween": "fix"}, )" + Key(2, 80, "fix") +
                        R"(]}]}]})";
  std::vector<double> times;
  for (double t = -1; t < 24; t += 0.49) times.push_back(t);
  std::mt19937_64 rng(3);
  std::vector<double> shuffled = times;
  std::shuffle(shuffled.begin(), shuffled.end(), rng);
  times.insert(times.end(), shuffled.begin(), shuffled.end());
  times.insert(times.end(), times.rbegin(), times.rend());
  auto again = host.Play("a", "freeze");
  ASSERT_NE(again, nullptr);
  for (double t : times) {
    auto first = host.Play("a", "freeze");
    first->SetTime(t);
    first->CreateSprites(false, 0, 0);
    again->SetTime(t);
    again->CreateSprites(false, 0, 0);
    ASSERT_EQ(Snapshot(*again), Snapshot(*first)) << "at " << t;
  }
}

// Every field of every node of the graph, depth first, bit for bit, and the
// sprite list.
std::string GraphSnapshot(const Node& node, int depth = 0) {
  std::string out(static_cast<size_t>(depth) * 2, ' ');
  auto add = [&](double v) {
    char text[40];
    std::snprintf(text, sizeof text, " %a", v);
    out += text;
  };
  out += std::string(node.name) + " [" + std::string(node.blendType) + "]";
  for (double v : {node.position.x, node.position.y, node.scale.x, node.scale.y, node.rotation, node.alpha,
                   node.color[0], node.color[1], node.color[2], node.priority, node.velocity.x, node.velocity.y,
                   node.absAlpha(), node.absColor()[0], node.absColor()[1], node.absColor()[2], node.absPriority()}) {
    add(v);
  }
  out += " depth " + std::to_string(node.depth()) + " root " + std::to_string(node.rootDepth) + " centre " +
         std::to_string(node.center[0]) + "," + std::to_string(node.center[1]);
  if (node.sprite) {
    const Rect& r = node.sprite->srcRect;
    out += " cell " + std::string(node.sprite->srcPath);
    for (int64_t v : {r.x, r.y, r.w, r.h}) out += " " + std::to_string(v);
  }
  for (const auto& row : node.WorldTransform().m) {
    for (double v : row) add(v);
  }
  out += "\n";
  for (const auto& c : node.children()) out += GraphSnapshot(*c, depth + 1);
  return out;
}

std::string SpritesSnapshot(const std::vector<Sprite>& sprites) {
  std::string out;
  for (const Sprite& s : sprites) {
    char text[40];
    std::snprintf(text, sizeof text, " %a", s.absPriority);
    out += std::string(s.node->name) + " " + std::string(s.srcPath) + " " + std::to_string(s.srcRect.x) + " " +
           std::to_string(s.srcRect.y) + text + "\n";
  }
  return out;
}

// A layout reuses the nodes of the last one, each timeline mostly the node
// it had, which keeps what the timeline's keys surely write again. Played
// at times in any order, so that timelines come and go, nested animations
// and previews replace cells, and nodes change hands between timelines
// that write different fields, one animation shows at every time what a
// new animation shows at its first layout, in every field of every node.
TEST(Tree, KeptNodesMatchNewNodesAsTimelinesComeAndGo) {
  ScriptedHost host;
  host.images["strip"] = ImageInfo{16, 8, 4, 1, kRepeatTypeLoop};
  host.documents["inner"] = R"({"layers": [{"timelines": [
    {"name": "leaf", "positionX": [)" + Key(0, 0) + "," + Key(10, 100) + R"(], "scaleX": [)" + Key(2, 300) +
                            R"(]},
    {"name": "leaf2", "colorB": [)" + Key(0, 255) + "," + Wait(4) + R"(],
     "source": [{"frameNo": 0, "type": "Image", "id": "strip", "blendType": "mul", "center": [1, 1]}]}]}]})";
  host.documents["a"] = R"({"layers": [{"priority": 0, "timelines": [
    {"name": "spin", "positionX": [)" + Key(1, 0) + "," + Key(8, 40, "easeout") + R"(],
     "positionY": [)" + Key(1, 5) + "," + Key(12, -5) + R"(], "scaleY": [)" + Key(3, 50) + "," + Key(9, 150) +
                        R"(],
     "rotation": [{"frameNo": 1, "value": 0, "tween": "linear", "facingOption": "FaceToMov"},
                  {"frameNo": 12, "value": 30, "tween": "linear", "facingOption": "FaceToMov"}]},
    {"name": "flash", "alpha": [)" + Key(0, 255, "fix") + "," + Wait(4) + "," + Key(7, 128) + R"(],
     "colorG": [)" + Key(0, 255) + "," + Key(10, 0) + R"(],
     "source": [{"frameNo": 0, "type": "Image", "id": "strip", "srcX": 1},
                {"frameNo": 6, "type": "Animation", "id": "inner", "speed": 100},
                {"frameNo": 11, "type": "Image", "id": "strip", "blendType": "add", "center": [3, -2]}]},
    {"name": "late", "colorR": [)" + Key(5, 100) + "," + Key(9, -255) + R"(], "colorB": [)" + Key(5, 20) + R"(],
     "scaleX": [)" + Key(2, 100) + "," + Wait(6) + R"(],
     "source": [{"frameNo": 3, "type": "Image", "id": "strip", "center": [4, 4], "speed": 50},
                {"frameNo": 8, "type": "Image", "id": "strip", "srcY": 1}]}]},
   {"priority": 5, "timelines": [
    {"name": "blink", "alpha": [)" + Key(2, 255, "fix") + "," + Wait(5) + "," + Key(9, 255, "fix") + "," + Wait(11) +
                        R"(],
     "source": [{"frameNo": 0, "type": "Image", "id": "strip", "srcX": 2}]},
    {"name": "emit", "alpha": [)" + Key(0, 200, "fix") + "," + Key(13, 200, "fix") + R"(],
     "positionX": [)" + Key(0, -7) + R"(],
     "source": [{"frameNo": 0, "type": "Animation", "id": "inner", "emitter": true}, {"frameNo": 10, "wait": true}]},
    {"name": "hidden", "hidden": true, "alpha": [)" + Key(0, 255) + R"(]}]}]})";
  std::vector<double> times;
  for (double t = -1; t < 16; t += 0.49) times.push_back(t);
  std::mt19937_64 rng(7);
  for (int pass = 0; pass < 3; ++pass) {
    std::vector<double> shuffled(times.begin(), times.begin() + 35);
    std::shuffle(shuffled.begin(), shuffled.end(), rng);
    times.insert(times.end(), shuffled.begin(), shuffled.end());
  }
  auto again = host.Play("a", "freeze");
  ASSERT_NE(again, nullptr);
  for (double t : times) {
    auto first = host.Play("a", "freeze");
    first->SetTime(t);
    const std::string firstSprites = SpritesSnapshot(first->CreateSprites(false, 0, 0));
    again->SetTime(t);
    const std::string againSprites = SpritesSnapshot(again->CreateSprites(false, 0, 0));
    ASSERT_EQ(GraphSnapshot(again->Root()), GraphSnapshot(first->Root())) << "at " << t;
    ASSERT_EQ(againSprites, firstSprites) << "at " << t;
  }
}

}  // namespace
// A store's records by path across the blocks they lie in: a record stays
// where it is while more are made, a copy has records of its own with the
// same values, and a store moved from starts again empty.
TEST(DataStore, RecordsStayPutAndCopiesHaveTheirOwn) {
  DataStore store;
  std::vector<TimelineRecord*> made;
  for (int i = 0; i < 40; ++i) {
    TimelineRecord& r = store.Opt(std::to_string(i));
    r.startTime = i;
    r.lastID = "id" + std::to_string(i);
    made.push_back(&r);
  }
  for (int i = 0; i < 40; ++i) {
    ASSERT_EQ(&store.Opt(std::to_string(i)), made[i]) << i;
    EXPECT_EQ(made[i]->startTime, i);
  }
  DataStore copy = store;
  EXPECT_NE(copy.generation(), store.generation());
  for (int i = 0; i < 40; ++i) {
    TimelineRecord& r = copy.Opt(std::to_string(i));
    EXPECT_NE(&r, made[i]);
    EXPECT_EQ(r.lastID, "id" + std::to_string(i));
    r.startTime = -1;
  }
  EXPECT_EQ(store.Opt("39").startTime, 39);
  DataStore moved = std::move(store);
  EXPECT_EQ(&moved.Opt("7"), made[7]);
  EXPECT_EQ(store.Opt("7").startTime, 0);  // a new record
  EXPECT_EQ(store.Opt("7").lastAlpha, -1);
  copy = moved;
  EXPECT_EQ(copy.Opt("12").startTime, 12);
  EXPECT_NE(&copy.Opt("12"), made[12]);
}

}  // namespace tessivo
