/*
 * Supplies widgets with recorded sounds, generated or embedded images and scripted input. The
 * image maps fill on first request and then return the same object, so tests can compare pointers.
 * The fixture's pointer and key helpers change the devices and then run one Tick, so each call is
 * one input frame.
 */
#include "internal/ui2/testing/stand_ins.h"

#include "base/fatal.h"
#include "internal/assets/embedded/embedded.h"
#include "internal/assets/png.h"
#include "internal/languagetag/languagetag.h"
#include "veskel/glframe/glframe.h"
#include "veskel/image.h"

namespace ui2 {

void RecordedSounds::PlaySE(const std::string& name, double volume) {
  Played.push_back(name);
  Volumes.push_back(volume);
}

std::shared_ptr<veskel::Image> StandInImages::AssetImage(std::string_view path) {
  // Every call is logged, including repeats and those made through Of.
  AssetRequests.emplace_back(path);
  auto it = assets_.find(path);
  if (it == assets_.end()) {
    // The size is read only while the path has no image yet, so a SetSize after that changes
    // nothing for it.
    auto size = sizes_.find(path);
    auto [w, h] = size == sizes_.end() ? std::pair<int64_t, int64_t>{30, 30} : size->second;
    auto image = veskel::NewImage(w, h);
    image->Fill(veskel::RGBA64{0x4000, 0x4000, 0x8000, 0xFFFF});
    it = assets_.emplace(std::string(path), image).first;
  }
  return it->second;
}

std::shared_ptr<veskel::Image> StandInImages::BuiltInImage(std::string_view name) {
  auto it = builtIn_.find(name);
  if (it != builtIn_.end()) return it->second;
  const std::string path = "images/" + std::string(name) + ".png";
  base::Result<std::span<const unsigned char>> bytes = embedded::ReadFile(path);
  // A missing or undecodable built-in picture is fatal rather than a null result.
  if (!bytes) base::Fatalf("ui2 test: %v", bytes.error());
  base::Result<veskel::RGBAImage> decoded = assets::DecodePNG(*bytes);
  if (!decoded) base::Fatalf("ui2 test: %s: %v", path, decoded.error());
  return builtIn_.emplace(std::string(name), veskel::NewImageFromImage(*decoded)).first->second;
}

WidgetTest::WidgetTest() { input.SetLandscapeMode(true); }
WidgetTest::~WidgetTest() = default;

void WidgetTest::SetUp() { frame_ = std::make_unique<veskel::glframe::Frame>(); }
// The frame closes here, before the fixture's members, including the image maps, are destroyed.
void WidgetTest::TearDown() { frame_.reset(); }

void WidgetTest::Tick() {
  // Devices advance first so that the input state reads this frame's values.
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
  // The button is left as it was, so this continues a drag only after PressAt.
  devices.MoveCursor(x, y);
  Tick();
}

void WidgetTest::Release() {
  // The cursor stays put, so the release happens at the last position set.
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
