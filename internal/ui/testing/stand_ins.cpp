/*
 * Builds predictable test data and scripted services. Items get their names from ItemName, so a
 * test can pass the same ids to EnglishTexts and have the names resolve.
 */
#include "internal/ui/testing/stand_ins.h"

#include "base/fatal.h"
#include "internal/data/table.h"
#include "internal/easymsgpack/reader.h"
#include "internal/easymsgpack/writer.h"

namespace ui {

data::UUID ItemName(int64_t n) {
  data::UUID::Bytes bytes{0x20, 0, 0, 0, 0, 0, 0x40, 0, 0x80};
  // Only the low byte of n is kept, so the ids are distinct for 0 to 255 and 257 repeats the id of
  // 1.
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

// Writes the texts as MessagePack, each id mapping to {"data": {"en": text}}, and decodes that, so
// the table is filled by its own decoder.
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

const ActionDevice ActionDevices[2] = {
    {"Enter",
     [](input::ScriptedDevices& devices, bool down) {
       if (down) {
         devices.Hold(input::KeyEnter);
       } else {
         devices.Release(input::KeyEnter);
       }
     }},
    {"GamepadBottom",
     [](input::ScriptedDevices& devices, bool down) {
       // Connects a gamepad only when none is present, so repeated calls keep using the first one,
       // and a release may come before any press.
       if (devices.GamepadIDs().empty()) devices.Connect("Xbox Wireless Controller");
       const input::GamepadID pad = devices.GamepadIDs().front();
       if (down) {
         devices.HoldButton(pad, input::StandardGamepadButtonRightBottom);
       } else {
         devices.ReleaseButton(pad, input::StandardGamepadButtonRightBottom);
       }
     }},
};

int64_t ScriptedRandom::Intn(int64_t n) {
  // Recorded even when the script is empty. With a script, 7 asked with n = 3 answers 1.
  Bounds.push_back(n);
  if (Values.empty()) return 0;
  const int64_t v = Values.front();
  Values.pop_front();
  return v % n;
}

void PortraitTest::UseKeyboard() {
  Hold(input::KeyArrowUp);
  Let(input::KeyArrowUp);
}

}  // namespace ui
