// Test support: stand-ins for the portrait widgets' own services (random
// source, clock, title picture, minigame record), test items and texts,
// and the fixture that drives widgets frame by frame in a portrait layout.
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
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/data/texts.h"
#include "internal/data/uuid.h"
#include "internal/input/input.h"
#include "internal/input/scripted_devices.h"
#include "internal/ui/env.h"
#include "internal/ui/minigame.h"
#include "internal/ui2/testing/stand_ins.h"

namespace data {
struct Item;
}

namespace ui {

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

// The virtual key "action" on one device: the keyboard's Enter, or the
// bottom face button of the first gamepad (connected at the first use).
struct ActionDevice {
  const char* Name;
  void (*Set)(input::ScriptedDevices& devices, bool down);
};
extern const ActionDevice ActionDevices[2];
inline void PrintTo(const ActionDevice& device, std::ostream* out) { *out << device.Name; }

// The landscape set's fixture (scripted devices, a fresh interface
// language, recorded sounds, stand-in images, an open frame) in a portrait
// layout, with the portrait set's services over the same stand-ins.
class PortraitTest : public ui2::WidgetTest {
 protected:
  PortraitTest() { input.SetLandscapeMode(false); }

  // The last device becomes the keyboard ("up" tapped over two frames).
  void UseKeyboard();

  // The portrait set's Env (it hides the landscape set's of the base).
  Env env{input, sounds, images};
  ScriptedRandom random;
  ManualClock clock;
};

}  // namespace ui
