// The asset archive's reader: a map from path to file bytes, the tile-set
// metadata files parsed. The fuzz build's library of this package is this
// and the JSON reader alone, without the file and save-folder layers.
#include <string>
#include <utility>

#include "internal/easymsgpack/decoder.h"
#include "internal/load/json.h"
#include "internal/load/load.h"
#include "internal/load/printable.h"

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

// Every error names the archive and the entry where it goes wrong: the
// entry read last when a path is damaged, with the paths quoted (%q
// escapes what the damage put in them).
base::Result<void> ParseAssets(const FileBytes& archive, LoadedData* out) {
  easymsgpack::Reader reader(archive.Chars());
  easymsgpack::Decoder dec(reader);
  const int n = dec.DecodeMapLen();
  if (dec.Error()) return base::Fail("data: msgpack.Unmarshal error: assets.msgpack: %w", *dec.Error());
  std::string last;  // the path of the last entry read whole
  for (int i = 0; i < n; ++i) {
    std::string path = dec.DecodeString();
    if (dec.Error()) {
      if (i == 0) return base::Fail("data: msgpack.Unmarshal error: assets.msgpack: the first entry: %w", *dec.Error());
      return base::Fail("data: msgpack.Unmarshal error: assets.msgpack: the entry after %q: %w", last, *dec.Error());
    }
    std::string_view bytes = dec.DecodeStringView();
    if (dec.Error()) {
      return base::Fail("data: msgpack.Unmarshal error: assets.msgpack: entry %q: %w", path, *dec.Error());
    }
    if (IsTileSetMetadataPath(path)) {
      data::AssetMetadata metadata;
      if (auto parsed = UnmarshalJSON(bytes, &metadata); !parsed) {
        return base::Fail("data: parsing asset metadata %s failed: assets.msgpack: %w", Printable(path),
                          parsed.error());
      }
      out->AssetsMetadata.insert_or_assign(path, std::move(metadata));
    } else {
      out->Assets.insert_or_assign(
          path, archive.Slice({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}));
    }
    last = std::move(path);
  }
  return {};
}

}  // namespace load
