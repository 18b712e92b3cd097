// Test support: stand-ins for the portrait widgets' services and a fixture
// that drives widgets frame by frame over scripted devices in a portrait
// layout, with a fresh interface language, recorded sounds and an open
// frame for images.
//
//   class HeaderTest : public ui::PortraitTest {};
//   TEST_F(HeaderTest, Opens) {
//     auto header = ui::NewGameHeader(env, 160, false);
//     PressAt(10, 10); header->Update(480); ...
//   }
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/testing.h"
#include "internal/data/texts.h"
#include "internal/data/uuid.h"
#include "internal/input/input.h"
#include "internal/input/scripted_devices.h"
#include "internal/lang/lang.h"
#include "internal/ui/env.h"
#include "internal/ui/minigame.h"
#include "internal/ui2/testing/stand_ins.h"

namespace data {
struct Item;
}

namespace veskel::glframe {
class Frame;
}

namespace ui {

// Asset images of the sizes a test gives them (30 x 30 otherwise), each a
// plain picture made at its first request; built-in images are the
// program's own. Every request is recorded.
class SizedImages final : public ui2::ImageSource {
 public:
  void SetSize(std::string_view path, int64_t width, int64_t height) { sizes_[std::string(path)] = {width, height}; }
  std::shared_ptr<veskel::Image> AssetImage(std::string_view path) override;
  std::shared_ptr<veskel::Image> BuiltInImage(std::string_view name) override;
  // The image handed out for the path (made now when it was not yet).
  const veskel::Image* Of(std::string_view path) { return AssetImage(path).get(); }
  std::vector<std::string> AssetRequests;

 private:
  std::map<std::string, std::pair<int64_t, int64_t>, std::less<>> sizes_;
  std::map<std::string, std::shared_ptr<veskel::Image>, std::less<>> assets_;
  ui2::StandInImages builtIn_;
};

// Answers Intn from a script of values (each taken modulo n), then 0.
class ScriptedRandom final : public Random {
 public:
  int64_t Intn(int64_t n) override;
  std::deque<int64_t> Values;
  // The bounds asked for, in order.
  std::vector<int64_t> Bounds;
};

class ManualClock final : public Clock {
 public:
  int64_t UnixSeconds() override { return Now; }
  int64_t Now = 1'700'000'000;
};

class NoPictures final : public LocalizedImages {
 public:
  std::shared_ptr<veskel::Image> LocalizedImage(std::string_view) override { return nullptr; }
};

// A minigame record as the game state keeps it, on the test's clock.
class StandInMinigame final : public Minigame {
 public:
  explicit StandInMinigame(Clock& clock) : clock_(clock) {}
  bool Active() const override { return IsActive; }
  void AddScore(int64_t n) override { CurrentScore += n; }
  int64_t ID() const override { return Id; }
  int64_t LastActiveAt() const override { return LastActive; }
  void MarkLastActive() override { LastActive = clock_.UnixSeconds(); }
  int64_t ReqScore() const override { return Required; }
  int64_t Score() const override { return CurrentScore; }
  bool Success() const override { return CurrentScore >= Required; }

  bool IsActive = true;
  int64_t Id = 1;
  int64_t LastActive = 0;
  int64_t Required = 100;
  int64_t CurrentScore = 0;

 private:
  Clock& clock_;
};

// The name text id of test item n.
data::UUID ItemName(int64_t n);
// Items 1..count with the icons "icon<n>" and the names ItemName(n).
std::vector<std::shared_ptr<const data::Item>> TestItems(int64_t count);
// A project text table of English texts by id.
data::Texts EnglishTexts(const std::vector<std::pair<data::UUID, std::string>>& texts);

class PortraitTest : public testing::Test {
 protected:
  PortraitTest();
  ~PortraitTest() override;
  void SetUp() override;
  void TearDown() override;

  // One frame of input: the devices' durations, then the input state.
  void Tick();
  void SetLanguage(std::string_view tag);
  // The left button goes down at pixel (x, y) in this frame.
  void PressAt(int64_t x, int64_t y);
  // The held pointer is at (x, y) in this frame.
  void HoldAt(int64_t x, int64_t y);
  // The pointer lets go in this frame.
  void Release();
  // The key goes down (or up) in this frame.
  void Hold(input::Key key);
  void Let(input::Key key);
  // The last device becomes the keyboard ("up" tapped over two frames).
  void UseKeyboard();

  input::ScriptedDevices devices;
  input::State input{&devices};
  ui2::RecordedSounds sounds;
  SizedImages images;
  Env env{input, sounds, images};
  ScriptedRandom random;
  ManualClock clock;

 private:
  base::FreshState<lang::CreateState, lang::SetCurrentState, lang::DestroyState> lang_;
  std::unique_ptr<veskel::glframe::Frame> frame_;
};

}  // namespace ui
