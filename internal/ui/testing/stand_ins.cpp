#include "internal/ui/testing/stand_ins.h"

#include "internal/languagetag/languagetag.h"
#include "veskel/glframe/glframe.h"
#include "veskel/image.h"

namespace ui {

std::shared_ptr<veskel::Image> SizedImages::AssetImage(std::string_view path) {
  AssetRequests.emplace_back(path);
  auto it = assets_.find(path);
  if (it == assets_.end()) {
    auto size = sizes_.find(path);
    auto [w, h] = size == sizes_.end() ? std::pair<int64_t, int64_t>{30, 30} : size->second;
    auto image = veskel::NewImage(w, h);
    image->Fill(veskel::RGBA64{0x4000, 0x8000, 0x4000, 0xFFFF});
    it = assets_.emplace(std::string(path), std::move(image)).first;
  }
  return it->second;
}

std::shared_ptr<veskel::Image> SizedImages::BuiltInImage(std::string_view name) {
  return builtIn_.BuiltInImage(name);
}

int64_t ScriptedRandom::Intn(int64_t n) {
  Bounds.push_back(n);
  if (Values.empty()) return 0;
  const int64_t v = Values.front();
  Values.pop_front();
  return v % n;
}

PortraitTest::PortraitTest() { input.SetLandscapeMode(false); }
PortraitTest::~PortraitTest() = default;

void PortraitTest::SetUp() { frame_ = std::make_unique<veskel::glframe::Frame>(); }
void PortraitTest::TearDown() { frame_.reset(); }

void PortraitTest::Tick() {
  devices.Tick();
  input.Update(1, 1);
}

void PortraitTest::SetLanguage(std::string_view tag) { lang::Set(languagetag::Language::MustParse(tag)); }

void PortraitTest::PressAt(int64_t x, int64_t y) {
  devices.MoveCursor(x, y);
  devices.HoldMouse(input::MouseButtonLeft);
  Tick();
}

void PortraitTest::HoldAt(int64_t x, int64_t y) {
  devices.MoveCursor(x, y);
  Tick();
}

void PortraitTest::Release() {
  devices.ReleaseMouse(input::MouseButtonLeft);
  Tick();
}

void PortraitTest::Hold(input::Key key) {
  devices.Hold(key);
  Tick();
}

void PortraitTest::Let(input::Key key) {
  devices.Release(key);
  Tick();
}

void PortraitTest::UseKeyboard() {
  Hold(input::KeyArrowUp);
  Let(input::KeyArrowUp);
}

}  // namespace ui
