// A host for the tests: documents and image layouts from tables, events and
// emitted animations recorded in order.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tessivo/animation.h"
#include "tessivo/document.h"
#include "tessivo/tree.h"

namespace tessivo {

class ScriptedHost : public AssetInterface, public AnimationManagerInterface {
 public:
  std::map<std::string, std::string> documents;  // id -> JSON text
  std::map<std::string, ImageInfo> images;
  struct Received {
    std::string animation;
    AnimationEvent event;
  };
  std::vector<Received> events;
  std::vector<std::unique_ptr<Animation>> emitted;
  std::vector<std::string> asked;  // the ids GetAnimation was asked for
  std::mt19937_64 generator{1};  // emitted animations' speeds and directions

  std::shared_ptr<const AnimationData> GetAnimation(std::string_view id) override {
    asked.emplace_back(id);
    auto it = documents.find(std::string(id));
    if (it == documents.end()) return nullptr;
    auto doc = ReadAnimation(it->second);
    if (!doc) return nullptr;
    return std::make_shared<AnimationData>(std::move(*doc));
  }
  ImageInfo GetImageInfo(std::string_view id) override {
    auto it = images.find(std::string(id));
    return it == images.end() ? ImageInfo{} : it->second;
  }
  void AddAnimation(std::unique_ptr<Animation> animation) override { emitted.push_back(std::move(animation)); }
  AssetInterface& Assets() override { return *this; }
  void HandleEvent(Animation& animation, const AnimationEvent& event) override {
    events.push_back({animation.ID(), event});
  }
  double UniformRandom() override { return std::uniform_real_distribution<double>(0, 1)(generator); }

  std::unique_ptr<Animation> Play(const std::string& id, const std::string& play_type, double speed = 1,
                                  std::shared_ptr<Target> target = nullptr) {
    auto a = Animation::New(*this, id, play_type, Animation::Base{}, std::move(target), speed);
    if (!a) {
      ADD_FAILURE() << a.error().Message();
      return nullptr;
    }
    return std::move(*a);
  }
};

// A document of one layer holding one timeline with the given lists, e.g.
// R"("alpha": [{"frameNo": 0, "value": 1, "tween": "fix"}])".
inline std::string OneTimeline(const std::string& lists, const std::string& name = "t") {
  return R"({"layers": [{"timelines": [{"name": ")" + name + "\", " + lists + "}]}]}";
}

}  // namespace tessivo
