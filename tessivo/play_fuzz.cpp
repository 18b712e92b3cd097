// Plays arbitrary documents (the last byte picks the play type and speed): reading, building the tree and laying it out
// for some ticks must never crash, hang or leak. An unsupported tween, or a
// document shown inside itself, stops through the fatal path, which is the
// one allowed way out.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <string_view>

#include "base/fatal.h"
#include "tessivo/animation.h"
#include "tessivo/document.h"

namespace {

class Host : public tessivo::AssetInterface, public tessivo::AnimationManagerInterface {
 public:
  explicit Host(std::shared_ptr<const tessivo::AnimationData> doc) : doc_(std::move(doc)) {}
  // Every id names the same document, so nesting and emission reach back.
  std::shared_ptr<const tessivo::AnimationData> GetAnimation(std::string_view) override { return doc_; }
  tessivo::ImageInfo GetImageInfo(std::string_view id) override {
    int64_t n = static_cast<int64_t>(id.size());
    return tessivo::ImageInfo{n + 1, n + 2, n % 5, 1, n % 3};
  }
  void AddAnimation(std::unique_ptr<tessivo::Animation> a) override {
    if (emitted.size() < 64) emitted.push_back(std::move(a));
  }
  AssetInterface& Assets() override { return *this; }
  void HandleEvent(tessivo::Animation&, const tessivo::AnimationEvent&) override {}
  double UniformRandom() override { return std::uniform_real_distribution<double>(0, 1)(generator_); }

  std::vector<std::unique_ptr<tessivo::Animation>> emitted;

 private:
  std::mt19937_64 generator_{1};
  std::shared_ptr<const tessivo::AnimationData> doc_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  auto doc = tessivo::ReadAnimation(std::string_view(reinterpret_cast<const char*>(data), size - 1));
  if (!doc) return 0;
  Host host(std::make_shared<tessivo::AnimationData>(std::move(*doc)));
  static const char* kTypes[] = {"oneshot", "loop", "freeze"};
  static const double kOdd[] = {NAN, INFINITY, -INFINITY, 1e300};
  uint8_t mode = data[size - 1];
  double speed = mode >= 0xF0 ? kOdd[mode % 4] : (static_cast<int>(mode >> 2) - 32) / 8.0;
  auto a = tessivo::Animation::New(host, "a", kTypes[data[size - 1] % 3], {}, tessivo::NewTarget(5, 7), speed);
  if (!a) return 0;
  try {
    for (int i = 0; i < 8; ++i) {
      (*a)->Update();
      (*a)->CreateSprites(i % 4 != 3, 0, i % 2 == 0 ? 0 : 1000);
      (*a)->NodePosition("a");
    }
  } catch (const base::Panic&) {
  }
  return 0;
}
