// The asset archive reader and the store over any bytes: reading either
// fails with an error or fills a store whose lookups answer without
// stopping the program; no path of the archive reaches the file system.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "internal/assets/assets.h"
#include "internal/assets/names.h"
#include "internal/load/load.h"

namespace {

// No device is ever used.
class NoDevices final : public input::Devices {
 public:
  bool IsKeyPressed(input::Key) const override { return false; }
  int64_t KeyPressDuration(input::Key) const override { return 0; }
  bool IsKeyJustReleased(input::Key) const override { return false; }
  std::pair<int64_t, int64_t> CursorPosition() const override { return {0, 0}; }
  bool IsMouseButtonPressed(input::MouseButton) const override { return false; }
  std::pair<double, double> Wheel() const override { return {0, 0}; }
  std::vector<input::TouchID> TouchIDs() const override { return {}; }
  std::pair<int64_t, int64_t> TouchPosition(input::TouchID) const override { return {0, 0}; }
  std::vector<input::GamepadID> GamepadIDs() const override { return {}; }
  std::string GamepadName(input::GamepadID) const override { return ""; }
  bool IsStandardGamepadLayoutAvailable(input::GamepadID) const override { return false; }
  double StandardGamepadAxisValue(input::GamepadID, input::StandardGamepadAxis) const override { return 0; }
  bool IsStandardGamepadButtonPressed(input::GamepadID, input::StandardGamepadButton) const override { return false; }
  int64_t StandardGamepadButtonPressDuration(input::GamepadID, input::StandardGamepadButton) const override {
    return 0;
  }
  bool IsStandardGamepadButtonJustReleased(input::GamepadID, input::StandardGamepadButton) const override {
    return false;
  }
  void VibrateGamepad(input::GamepadID, const input::VibrateGamepadOptions&) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  load::LoadedData loaded;
  // The entries view the input, which outlives them.
  if (!load::ParseAssets(load::FileBytes(nullptr, std::span(data, size)), &loaded)) return 0;
  NoDevices devices;
  input::State state(&devices);
  assets::Store store(&state);
  std::vector<std::string> paths;
  for (const auto& [path, bytes] : loaded.Assets) paths.push_back(path);
  if (!store.Set(std::move(loaded.Assets), loaded.AssetsMetadata)) return 0;
  for (const std::string& path : paths) {
    (void)store.GetResource(path);
    const std::string key = assets::AnalyzeImageFileName(path).Name;
    (void)store.LocalizedImagePath(key);
    (void)store.ImageExists(key);
    (void)store.GetLocalizedSizeAndRepeatInfo(key);
  }
  for (const auto& [path, metadata] : loaded.AssetsMetadata) {
    (void)store.GetMetadata(*assets::MetadataImageName(path));
  }
  return 0;
}
