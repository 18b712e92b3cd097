#include "internal/ui2/testing/stand_ins.h"

#include "internal/assets/embedded/embedded.h"
#include "internal/languagetag/languagetag.h"
#include "veskel/glframe/glframe.h"
#include "veskel/image.h"

namespace ui2 {

void RecordedSounds::PlaySE(const std::string& name, double volume) {
  Played.push_back(name);
  Volumes.push_back(volume);
}

std::shared_ptr<veskel::Image> StandInImages::AssetImage(std::string_view path) {
  AssetRequests.emplace_back(path);
  auto it = assets_.find(path);
  if (it == assets_.end()) {
    auto image = veskel::NewImage(30, 30);
    image->Fill(veskel::RGBA64{0x4000, 0x4000, 0x8000, 0xFFFF});
    it = assets_.emplace(std::string(path), image).first;
  }
  return it->second;
}

std::shared_ptr<veskel::Image> StandInImages::BuiltInImage(std::string_view name) { return embedded::Get(name); }

WidgetTest::WidgetTest() { input.SetLandscapeMode(true); }
WidgetTest::~WidgetTest() = default;

void WidgetTest::SetUp() { frame_ = std::make_unique<veskel::glframe::Frame>(); }
void WidgetTest::TearDown() { frame_.reset(); }

void WidgetTest::Tick() {
  devices.Tick();
  input.Update(1, 1);
}

void WidgetTest::SetLanguage(std::string_view tag) { lang::Set(languagetag::Language::MustParse(tag)); }

void WidgetTest::PressAt(int64_t x, int64_t y) {
  devices.MoveCursor(x, y);
  devices.HoldMouse(input::MouseButtonLeft);
  Tick();
}

void WidgetTest::HoldAt(int64_t x, int64_t y) {
  devices.MoveCursor(x, y);
  Tick();
}

void WidgetTest::Release() {
  devices.ReleaseMouse(input::MouseButtonLeft);
  Tick();
}

void WidgetTest::Hold(input::Key key) {
  devices.Hold(key);
  Tick();
}

void WidgetTest::Let(input::Key key) {
  devices.Release(key);
  Tick();
}

}  // namespace ui2
