// Test support of the message windows (not product code): scripted input
// with the pointer's release and the last device, a scene manager over a
// project, and a speaker and pictures that log their talking animations.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "internal/data/project.h"
#include "internal/typingeffect/testing/scripted.h"
#include "internal/window/window.h"

namespace window::testing {

class ScriptedInput final : public typingeffect::testing::ScriptedInput, public window::Input {
 public:
  bool PointerReleased() override { return released_; }
  bool IsLastDeviceKeys() override { return lastDeviceKeys_; }

  void ReleasePointer(int64_t x, int64_t y) { released_ = true, MovePointer(x, y); }
  void SetLastDeviceKeys(bool keys) { lastDeviceKeys_ = keys; }
  void Next() override {
    typingeffect::testing::ScriptedInput::Next();
    released_ = false;
  }

 private:
  bool released_ = false;
  bool lastDeviceKeys_ = true;
};

class Scenes final : public window::SceneManager {
 public:
  explicit Scenes(data::Game& game) : game_(game) {}
  const data::Game& Game() override { return game_; }
  std::pair<int64_t, int64_t> OffscreenSize() override { return size; }
  int64_t BottomOffset() override { return bottomOffset; }

  std::pair<int64_t, int64_t> size{960, 540};
  int64_t bottomOffset = 0;

 private:
  data::Game& game_;
};

// A speaker standing with its frame's top-left at Position; every start
// and stop of its talking animation is logged ("start <image>", "stop").
class Speaker final : public window::Character {
 public:
  std::pair<int64_t, int64_t> DrawPosition() override { return Position; }
  std::pair<int64_t, int64_t> Size() override { return FrameSize; }
  void StartAnimation(const data::CharacterAnim& animation) override { Log.push_back("start " + animation.Image); }
  void StopAnimation() override { Log.push_back("stop"); }

  std::pair<int64_t, int64_t> Position{0, 0};
  std::pair<int64_t, int64_t> FrameSize{16, 16};
  std::vector<std::string> Log;
};

// Logs "start <id> <image>" and "stop <id>".
class Pictures final : public window::Pictures {
 public:
  void StartAnimation(int64_t pictureID, const data::PictureAnim& animation) override {
    Log.push_back("start " + std::to_string(pictureID) + " " + animation.Image);
  }
  void StopAnimation(int64_t pictureID) override { Log.push_back("stop " + std::to_string(pictureID)); }

  std::vector<std::string> Log;
};

}  // namespace window::testing
