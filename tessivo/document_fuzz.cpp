// Feeds arbitrary bytes to the document reader: it must return a document
// or an error, never crash, hang or leak.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tessivo/document.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto result = tessivo::ReadAnimation(std::string_view(reinterpret_cast<const char*>(data), size));
  if (result) {
    // Touch the records so that a reader fault cannot hide behind laziness.
    size_t keys = 0;
    for (const auto& layer : result->Layers) {
      for (const auto& timeline : layer.Timelines) keys += timeline.Alpha.size() + timeline.Source.size();
    }
    (void)keys;
  }
  return 0;
}
