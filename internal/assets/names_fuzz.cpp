// The size-suffix matcher on any bytes: it never fails, and what it finds
// puts the name back together.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "internal/assets/names.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path(reinterpret_cast<const char*>(data), size);
  std::optional<assets::ImageFileName> parsed = assets::ParseSizeSuffix(path);
  if (parsed) {
    if (parsed->Name.empty() || path.rfind(parsed->Name, 0) != 0) std::abort();
    if (!parsed->Attribute.empty() && path.find("@" + parsed->Attribute) == std::string::npos) std::abort();
    if (assets::NormalizeImageName(path) != parsed->Name) std::abort();
  }
  (void)assets::AnalyzeImageFileName(path);
  (void)assets::MetadataImageName(path);
  return 0;
}
