// The asset archive's reader: a map from path to file bytes, the tile-set
// metadata files parsed. The fuzz build's library of this package is this
// and the JSON reader alone, without the file and save-folder layers.
#include <string>
#include <utility>

#include "internal/easymsgpack/decoder.h"
#include "internal/load/json.h"
#include "internal/load/load.h"

namespace load {

bool IsTileSetMetadataPath(std::string_view path) {
  // "*/tilesets/*/*.json": four segments, "*" any run without "/".
  std::string_view segments[4];
  for (int i = 0; i < 4; ++i) {
    size_t slash = path.find('/');
    if ((slash == std::string_view::npos) != (i == 3)) return false;
    segments[i] = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return segments[1] == "tilesets" && segments[3].ends_with(".json");
}

base::Result<void> ParseAssets(std::string_view archive, LoadedData* out) {
  easymsgpack::Reader reader(archive);
  easymsgpack::Decoder dec(reader);
  const int n = dec.DecodeMapLen();
  // The path of the last entry read whole, which names where a damaged
  // archive goes wrong.
  std::string last;
  for (int i = 0; i < n && !dec.Error(); ++i) {
    std::string path = dec.DecodeString();
    if (dec.Error()) {
      if (i == 0) break;
      return base::Fail("data: msgpack.Unmarshal error: the entry after %q: %s", last, dec.Error()->Message());
    }
    std::string_view bytes = dec.DecodeStringView();
    if (dec.Error()) return base::Fail("data: msgpack.Unmarshal error: %q: %s", path, dec.Error()->Message());
    last = path;
    if (IsTileSetMetadataPath(path)) {
      data::AssetMetadata metadata;
      if (auto parsed = UnmarshalJSON(bytes, &metadata); !parsed) {
        return base::Fail("data: parsing asset metadata %s failed: %s", path, parsed.error().Message());
      }
      out->AssetsMetadata.insert_or_assign(std::move(path), std::move(metadata));
    } else {
      out->Assets.insert_or_assign(std::move(path), Bytes(bytes.begin(), bytes.end()));
    }
  }
  if (dec.Error()) return base::Fail("data: msgpack.Unmarshal error: %s", dec.Error()->Message());
  return {};
}

}  // namespace load
