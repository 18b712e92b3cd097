// Records for the tests whose field tables live in outside_records.cpp, a
// file of its own: the tests read and write them through the declarations
// of record_codec.h alone, and compare them with the same records whose
// tables are in place (record_codec_test.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/error.h"
#include "internal/easymsgpack/record_codec.h"

namespace easymsgpack::outside {

struct Tile {
  int64_t ID = 0;
  std::string Name;
};

struct Layer {
  std::string Name;
  std::vector<Tile> Tiles;
  std::shared_ptr<Tile> Cursor;  // nil when null
  bool Hidden = false;
};

// Read only, by a table that refuses unknown keys, names every failure by
// one text and checks the width after the last key.
struct Grid {
  int64_t Width = 0;
  std::vector<Layer> Layers;

  base::Result<> CheckWidth();
};

}  // namespace easymsgpack::outside

EASYMSGPACK_EXTERN_RECORD(easymsgpack::outside::Tile);
EASYMSGPACK_EXTERN_RECORD(easymsgpack::outside::Layer);
EASYMSGPACK_EXTERN_RECORD_READER(easymsgpack::outside::Grid);
