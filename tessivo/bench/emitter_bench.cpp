// Frames of scenes whose animations emit others, without drawing: every
// animation updated once or three times (the ticks of one drawn frame),
// then laid out, its sprites sorted by priority, and the animations emitted
// meanwhile taken in, as the runtime's manager does; emitted ones that are
// done are dropped after each tick.
//
//   BM_Emitters/<ticks>   20 looping fountains of 8 timelines, each timeline
//                         emitting a spark (a oneshot of 11 frames and two
//                         timelines) on 40 of every 60 frames: about 1,200
//                         animations alive
//   BM_NestedKey/<ticks>  20 looping animations of 8 timelines, each showing
//                         an orbit (20 frames, 4 timelines) through a nested
//                         key, half at speed 100 and half at 50; one
//                         timeline of the orbit emits a spark on 4 of its
//                         frames: about 500 animations alive
//
// Each scene is played 300 frames before it is timed, so that the sparks
// alive are as many as they stay, and then a fixed number of frames, the
// same in every run. The counters: the animations alive, the sprites of the
// last frame and the animations emitted per frame.
//
//   tessivo_emitter_bench --benchmark_repetitions=3
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tessivo/animation.h"
#include "tessivo/document.h"
#include "tessivo/node.h"
#include "tessivo/tree.h"

namespace {

using tessivo::Animation;

// `count` keys `step` frames apart, their values from `first` by `change`.
std::string Keys(int count, int step, int first, int change, const char* tween) {
  std::string s = "[";
  for (int k = 0; k < count; ++k) {
    s += (k ? "," : "") + std::string("{\"frameNo\": ") + std::to_string(k * step) +
         ", \"value\": " + std::to_string(first + k * change) + ", \"tween\": \"" + tween + "\"}";
  }
  return s + "]";
}

std::string Emitter(int frame) {
  return "{\"frameNo\": " + std::to_string(frame) +
         R"(, "type": "Animation", "id": "spark", "emitter": true, "speed": 100,
           "minEmitSpeed": 10, "maxEmitSpeed": 30, "minEmitAngle": 0, "maxEmitAngle": 360})";
}

std::string Wait(int frame) { return "{\"frameNo\": " + std::to_string(frame) + ", \"wait\": true}"; }

// 60 frames; each timeline emits on frames 0-19 and 30-49.
std::string Fountain() {
  std::string timelines;
  for (int t = 0; t < 8; ++t) {
    timelines += (t ? "," : "") + std::string("{\"name\": \"f") + std::to_string(t) +
                 "\", \"alpha\": " + Keys(6, 12, 255, -30, "linear") +
                 ", \"positionX\": " + Keys(6, 12, 0, 3, "easeout") +
                 ", \"positionY\": " + Keys(6, 12, 0, 2, "easein") + ", \"rotation\": " + Keys(6, 12, 0, 30, "linear") +
                 ", \"source\": [" + Emitter(0) + ", " + Wait(20) + ", " + Emitter(30) + ", " + Wait(50) + "]}";
  }
  return "{\"layers\": [{\"timelines\": [" + timelines + "]}]}";
}

// 11 frames: a fading cell that grows, and a second cell that turns.
std::string Spark() {
  return "{\"layers\": [{\"timelines\": [{\"name\": \"s\", \"alpha\": " + Keys(2, 10, 255, -200, "linear") +
         ", \"scaleX\": " + Keys(2, 10, 100, 100, "easeout") +
         R"(, "source": [{"frameNo": 0, "type": "Image", "id": "cell", "speed": 100}]},
         {"name": "t", "alpha": )" + Keys(2, 10, 200, 0, "fix") + ", \"rotation\": " + Keys(2, 10, 0, 90, "linear") +
         R"(, "source": [{"frameNo": 0, "type": "Image", "id": "cell", "speed": 100}]}]}]})";
}

// 60 frames; each timeline shows the orbit from frame 0, at speed 100 or 50.
std::string Host() {
  std::string timelines;
  for (int t = 0; t < 8; ++t) {
    timelines += (t ? "," : "") + std::string("{\"name\": \"h") + std::to_string(t) +
                 "\", \"alpha\": " + Keys(6, 12, 255, -30, "linear") +
                 ", \"positionX\": " + Keys(6, 12, 0, 3, "easeout") +
                 ", \"scaleY\": " + Keys(6, 12, 100, 10, "easeinout") +
                 ", \"source\": [{\"frameNo\": 0, \"type\": \"Animation\", \"id\": \"orbit\", \"speed\": " +
                 (t % 2 == 0 ? "100" : "50") + "}]}";
  }
  return "{\"layers\": [{\"timelines\": [" + timelines + "]}]}";
}

// 20 frames: three moving cells, and a timeline that emits a spark on
// frames 5 to 8.
std::string Orbit() {
  std::string timelines;
  for (int t = 0; t < 3; ++t) {
    timelines += std::string("{\"name\": \"o") + std::to_string(t) +
                 "\", \"alpha\": " + Keys(5, 5, 255, -40, "linear") + ", \"positionX\": " + Keys(5, 5, 0, 4, "easein") +
                 ", \"positionY\": " + Keys(5, 5, 0, -3, "easeout") +
                 R"(, "source": [{"frameNo": 0, "type": "Image", "id": "cell", "speed": 100}]},)";
  }
  timelines += "{\"name\": \"e\", \"alpha\": " + Keys(5, 5, 255, 0, "fix") + ", \"source\": [" + Wait(0) + ", " +
               Emitter(5) + ", " + Wait(9) + "]}";
  return "{\"layers\": [{\"timelines\": [" + timelines + "]}]}";
}

// The frames timed: a fixed number, so that every run times the same frames
// of the scene (about five passes of the fountain at one tick a frame).
constexpr int kFrames = 600;

class EmittingScene : public tessivo::AssetInterface, public tessivo::AnimationManagerInterface {
 public:
  EmittingScene(const std::string& played, int ticksPerFrame) : ticks_(ticksPerFrame) {
    for (auto [id, text] : {std::pair<const char*, std::string>{"fountain", Fountain()},
                            {"spark", Spark()},
                            {"host", Host()},
                            {"orbit", Orbit()}}) {
      documents_[id] = std::make_shared<tessivo::AnimationData>(*tessivo::ReadAnimation(text));
    }
    for (int i = 0; i < 20; ++i) {
      auto a = Animation::New(*this, played, "loop", {}, tessivo::NewTarget(0, 0), 1);
      (*a)->SetTime(i * 2.9);
      playing_.push_back(std::move(*a));
    }
    for (int i = 0; i < 300; ++i) Frame();
    emittedAtStart_ = emitted_;
    framesAtStart_ = frames_;
  }

  std::shared_ptr<const tessivo::AnimationData> GetAnimation(std::string_view id) override {
    auto it = documents_.find(std::string(id));
    return it == documents_.end() ? nullptr : it->second;
  }
  tessivo::ImageInfo GetImageInfo(std::string_view) override {
    return tessivo::ImageInfo{8, 8, 4, 1, tessivo::kRepeatTypeLoop};
  }
  void AddAnimation(std::unique_ptr<Animation> animation) override {
    ++emitted_;
    taken_.push_back(std::move(animation));
  }
  AssetInterface& Assets() override { return *this; }
  void HandleEvent(Animation&, const tessivo::AnimationEvent&) override {}
  double UniformRandom() override { return std::uniform_real_distribution<double>(0, 1)(generator_); }

  // The ticks of one drawn frame, then its layout.
  const std::vector<tessivo::Sprite>& Frame() {
    for (int t = 0; t < ticks_; ++t) {
      for (auto& a : playing_) a->Update();
      for (auto& a : sparks_) a->Update();
      std::erase_if(sparks_, [](const std::unique_ptr<Animation>& a) { return a->IsDone(); });
    }
    sprites_.clear();
    for (auto& a : playing_) a->CreateSprites(true, 0, 2147483647, &sprites_);
    for (auto& a : sparks_) a->CreateSprites(true, 0, 2147483647, &sprites_);
    tessivo::SortSpritesByPriority(&sprites_);
    for (auto& a : taken_) sparks_.push_back(std::move(a));
    taken_.clear();
    ++frames_;
    return sprites_;
  }

  void Count(benchmark::State& state) const {
    state.counters["animations"] = static_cast<double>(playing_.size() + sparks_.size());
    state.counters["sprites"] = static_cast<double>(sprites_.size());
    const int64_t frames = std::max<int64_t>(frames_ - framesAtStart_, 1);
    state.counters["emitted_per_frame"] = static_cast<double>(emitted_ - emittedAtStart_) / static_cast<double>(frames);
  }

 private:
  int ticks_;
  std::mt19937_64 generator_{1};
  std::map<std::string, std::shared_ptr<const tessivo::AnimationData>> documents_;
  std::vector<std::unique_ptr<Animation>> playing_, sparks_, taken_;
  std::vector<tessivo::Sprite> sprites_;
  int64_t emitted_ = 0, emittedAtStart_ = 0, frames_ = 0, framesAtStart_ = 0;
};

void BM_Emitters(benchmark::State& state) {
  EmittingScene scene("fountain", static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(scene.Frame().data());
  scene.Count(state);
}
BENCHMARK(BM_Emitters)->Arg(1)->Arg(3)->Iterations(kFrames)->Unit(benchmark::kMillisecond);

void BM_NestedKey(benchmark::State& state) {
  EmittingScene scene("host", static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(scene.Frame().data());
  scene.Count(state);
}
BENCHMARK(BM_NestedKey)->Arg(1)->Arg(3)->Iterations(kFrames)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
