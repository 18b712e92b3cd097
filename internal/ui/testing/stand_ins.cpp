#include "internal/ui/testing/stand_ins.h"

#include "base/fatal.h"

#include "internal/data/table.h"
#include "internal/easymsgpack/reader.h"
#include "internal/easymsgpack/writer.h"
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

data::UUID ItemName(int64_t n) {
  data::UUID::Bytes bytes{0x20, 0, 0, 0, 0, 0, 0x40, 0, 0x80};
  bytes[15] = static_cast<uint8_t>(n);
  return data::UUID(bytes);
}

std::vector<std::shared_ptr<const data::Item>> TestItems(int64_t count) {
  std::vector<std::shared_ptr<const data::Item>> out;
  for (int64_t n = 1; n <= count; n++) {
    auto item = std::make_shared<data::Item>();
    item->ID = n;
    item->Name = ItemName(n);
    item->Icon = "icon" + std::to_string(n);
    out.push_back(std::move(item));
  }
  return out;
}

data::Texts EnglishTexts(const std::vector<std::pair<data::UUID, std::string>>& texts) {
  easymsgpack::Writer writer;
  writer.WriteMapHeader(texts.size());
  for (const auto& [id, text] : texts) {
    if (auto r = id.EncodeMsgpack(writer); !r) base::Fatalf("ui test: %v", r.error());
    writer.WriteMapHeader(1);
    writer.WriteString("data");
    writer.WriteMapHeader(1);
    writer.WriteString("en");
    writer.WriteString(text);
  }
  const std::string bytes = writer.Take();
  easymsgpack::Reader reader(bytes);
  data::Texts out;
  if (auto r = out.DecodeMsgpack(reader); !r) base::Fatalf("ui test: %v", r.error());
  return out;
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
