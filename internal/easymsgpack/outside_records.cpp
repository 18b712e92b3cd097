/*
 * Defines the field tables of three records and, through the macros at the end, the functions that
 * other files reach by declaration alone. The tables come first because a constexpr function must
 * be defined before it can be evaluated.
 */
#include "internal/easymsgpack/outside_records.h"

#include "internal/easymsgpack/codec.h"

namespace easymsgpack::outside {

base::Result<> Grid::CheckWidth() {
  // Zero passes, so a grid that keeps its default width is accepted, while -1 fails.
  if (Width < 0) return base::Fail("outside: negative grid width %d", Width);
  return {};
}

constexpr auto MsgpackFields(RecordTag<Tile>) {
  return Record<Tile>("Tile", Field("id", &Tile::ID), Field("name", &Tile::Name));
}

constexpr auto MsgpackFields(RecordTag<Layer>) {
  return Record<Layer>("Layer", Field("name", &Layer::Name), Field("tiles", &Layer::Tiles),
                       Field("cursor", &Layer::Cursor), Field("hidden", &Layer::Hidden));
}

constexpr auto MsgpackFields(RecordTag<Grid>) {
  return Record<Grid>("Grid", Field("width", &Grid::Width), Field("layers", &Grid::Layers))
      .StrictKeys("outside: %s: no key %q")
      .ReadFailures("outside: %s failed: %w")
      .AfterRead<&Grid::CheckWidth>();
}

}  // namespace easymsgpack::outside

EASYMSGPACK_DEFINE_RECORD(easymsgpack::outside::Tile);
EASYMSGPACK_DEFINE_RECORD(easymsgpack::outside::Layer);
EASYMSGPACK_DEFINE_RECORD_READER(easymsgpack::outside::Grid);
