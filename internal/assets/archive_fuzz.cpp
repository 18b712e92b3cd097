// The asset archive reader and the store over any bytes: reading either
// fails with an error or fills a store whose lookups answer without
// stopping the program; no path of the archive reaches the file system.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "internal/assets/assets.h"
#include "internal/assets/names.h"
#include "internal/input/no_devices.h"
#include "internal/load/load.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  load::LoadedData loaded;
  // The entries view the input, which outlives them.
  if (!load::ParseAssets(load::FileBytes(nullptr, std::span(data, size)), &loaded)) return 0;
  input::NoDevices devices;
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
