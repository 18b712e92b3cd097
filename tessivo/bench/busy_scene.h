// The scene of the benchmarks: 200 looping animations of one document of 30
// timelines (10 keys on each of five attributes, an image cell source),
// started at different times, laid out and sorted as a drawing pass does.
#pragma once

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tessivo/animation.h"

namespace tessivo {

// Builds a JSON document as text, has it parsed once, and plays 200 animations from that single
// result, so a frame costs updating, layout and sorting but no reading. BusyScene serves these
// animations as both asset source and manager, and each Frame call advances them all and refills
// one shared sprite list.
inline std::string BusyDocument() {
  // Keys fall on frames 0, 6, up to 54 with value k * scale, so a scale of 25 gives 0, 25, up to
  // 225.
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

class BusyScene : public AssetInterface, public AnimationManagerInterface {
 public:
  BusyScene() : doc_(std::make_shared<AnimationData>(*ReadAnimation(BusyDocument()))) {
    for (int i = 0; i < 200; ++i) {
      // New looks the document up through this object, so doc_ has to be set before the
      // constructor's body runs.
      auto a = Animation::New(*this, "busy", "loop", {}, NewTarget(0, 0), 1);
      (*a)->SetTime(i * 0.3);
      animations_.push_back(std::move(*a));
    }
  }
  std::shared_ptr<const AnimationData> GetAnimation(std::string_view) override { return doc_; }
  // Agrees with the 64 x 16 image the draw benchmark supplies, four cells of 16 pixels side by
  // side.
  ImageInfo GetImageInfo(std::string_view) override { return ImageInfo{16, 16, 4, 1, kRepeatTypeLoop}; }
  void AddAnimation(std::unique_ptr<Animation>) override {}
  AssetInterface& Assets() override { return *this; }
  void HandleEvent(Animation&, const AnimationEvent&) override {}
  double UniformRandom() override { return std::uniform_real_distribution<double>(0, 1)(generator_); }

  // One tick and one layout of every animation; the sprites by priority.
  const std::vector<Sprite>& Frame() {
    // CreateSprites appends, so the previous frame's sprites must go first; clear keeps the
    // vector's room for reuse.
    sprites_.clear();
    for (auto& a : animations_) {
      a->Update();
      a->CreateSprites(true, 0, 2147483647, &sprites_);
    }
    // Sorted only once every animation has added its sprites, since priorities interleave across
    // animations.
    SortSpritesByPriority(&sprites_);
    return sprites_;
  }
  size_t sprites() const { return sprites_.size(); }

 private:
  // The fixed seed gives the same random sequence in each run.
  std::mt19937_64 generator_{1};
  std::shared_ptr<const AnimationData> doc_;
  std::vector<std::unique_ptr<Animation>> animations_;
  std::vector<Sprite> sprites_;
};

}  // namespace tessivo
