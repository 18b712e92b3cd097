// One frame of a busy scene: 200 looping animations of 30 timelines each
// (10 keys on each of five attributes, an image cell source) updated, laid
// out, and their sprites sorted by priority as a drawing pass does.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "tessivo/animation.h"

namespace {

// Builds the animation text by string concatenation, with a comma before every item but the first
// because JSON allows no trailing one. keys(25, "linear") yields frames 0, 6, ... 54 with values
// 0, 25, ... 225.
std::string Document() {
  auto keys = [](int scale, const char* tween) {
    std::string s = "[";
    for (int k = 0; k < 10; ++k) {
      s += (k ? "," : "") + std::string("{\"frameNo\": ") + std::to_string(k * 6) +
           ", \"value\": " + std::to_string(k * scale) + ", \"tween\": \"" + tween + "\"}";
    }
    return s + "]";
  };
  std::string timelines;
  for (int t = 0; t < 30; ++t) {
    timelines += (t ? "," : "") + std::string("{\"name\": \"n") + std::to_string(t) +
                 "\", \"alpha\": " + keys(25, "linear") + ", \"scaleX\": " + keys(10, "easein") +
                 ", \"positionX\": " + keys(3, "easeout") + ", \"positionY\": " + keys(2, "easeinout") +
                 ", \"rotation\": " + keys(36, "linear") +
                 ", \"source\": [{\"frameNo\": 0, \"type\": \"Image\", \"id\": \"cell\", \"speed\": 100}, "
                 "{\"frameNo\": 54, \"type\": \"Image\", \"id\": \"cell\", \"speed\": 100}]}";
  }
  return "{\"layers\": [{\"timelines\": [" + timelines + "]}]}";
}

// Answers every lookup from memory, so the asset side adds no file access. The name passed in is
// ignored, and all animations share the one document parsed in the constructor, ahead of the timed
// loop.
class Host : public tessivo::AssetInterface, public tessivo::AnimationManagerInterface {
 public:
  Host() : doc_(std::make_shared<tessivo::AnimationData>(*tessivo::ReadAnimation(Document()))) {}
  std::shared_ptr<const tessivo::AnimationData> GetAnimation(std::string_view) override { return doc_; }
  tessivo::ImageInfo GetImageInfo(std::string_view) override {
    return tessivo::ImageInfo{16, 16, 4, 1, tessivo::kRepeatTypeLoop};
  }
  // The pointer is taken by value, so an animation handed over here is destroyed when the call
  // ends.
  void AddAnimation(std::unique_ptr<tessivo::Animation>) override {}
  AssetInterface& Assets() override { return *this; }
  void HandleEvent(tessivo::Animation&, const tessivo::AnimationEvent&) override {}

 private:
  std::shared_ptr<const tessivo::AnimationData> doc_;
};

void BM_Frame200x30(benchmark::State& state) {
  Host host;
  std::vector<std::unique_ptr<tessivo::Animation>> animations;
  // Start times run from 0 to 59.7 in steps of 0.3, so the animations do not all evaluate the same
  // moment.
  for (int i = 0; i < 200; ++i) {
    auto a = tessivo::Animation::New(host, "busy", "loop", {}, tessivo::NewTarget(0, 0), 1);
    (*a)->SetTime(i * 0.3);
    animations.push_back(std::move(*a));
  }
  std::vector<tessivo::Sprite> sprites;
  for (auto _ : state) {
    // Clearing keeps the capacity, so later passes seldom pay for growing the list.
    sprites.clear();
    for (auto& a : animations) {
      a->Update();
      std::vector<tessivo::Sprite> own = a->CreateSprites(true, 0, 2147483647);
      sprites.insert(sprites.end(), own.begin(), own.end());
    }
    // Priorities are read through the node pointers, so the animations must stay alive until the
    // sort is done. Stability keeps equal priorities in gathering order.
    std::stable_sort(sprites.begin(), sprites.end(), [](const tessivo::Sprite& x, const tessivo::Sprite& y) {
      return x.node->absPriority() < y.node->absPriority();
    });
    benchmark::DoNotOptimize(sprites.data());
  }
  // Counts the last pass alone; nodes whose absolute alpha is 0 or less list no sprite.
  state.counters["sprites"] = static_cast<double>(sprites.size());
}
BENCHMARK(BM_Frame200x30)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
