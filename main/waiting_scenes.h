// The scene manager of this build until the scene layer exists: it takes
// the loaded project, advances the input state each tick (the logo reads
// it) and leaves the screen cleared until the window is closed.
#pragma once

#include "internal/game/game.h"
#include "internal/input/input.h"

namespace player {

class WaitingScenes final : public game::SceneManager {
 public:
  WaitingScenes(int64_t width, int64_t height) : width_(width), height_(height) {}
  std::pair<int64_t, int64_t> LogicalSize() const override { return {width_, height_}; }
  void SetScreenSize(int64_t width, int64_t height) override {
    width_ = width;
    height_ = height;
  }
  base::Result<> Init(const load::LoadedData&) override { return {}; }
  void SetNewsURL(const std::string&) override {}
  void SetPrivacyPolicyURL(const std::string&) override {}
  void SetLanguage(const languagetag::Language&) override {}
  void SetLocalStorage(game::LocalStorage*) override {}
  void SetTags(const std::vector<std::string>&) override {}
  base::Result<> StartInitialScene() override { return {}; }
  void UpdateInput() override { input::TheInput().Update(1, 1); }
  base::Result<> Update() override { return {}; }
  void Draw(veskel::Image&) override {}

 private:
  int64_t width_, height_;
};

}  // namespace player
