/*
 * Packs generated PNGs into an archive in memory and loads it into an asset store, so that tests
 * run the real path from file name to drawn cell. Cell size and looping come from the suffixes in
 * the paths.
 */
#include "internal/character/testing/sheets.h"

#include <utility>

#include "base/fatal.h"
#include "internal/assets/testing/png_writer.h"
#include "internal/lang/lang.h"

namespace character {

// GoogleTest finds this through the namespace of Point, so it has to stay in character.
void PrintTo(const Point& p, std::ostream* os) { *os << "(" << p.X << ", " << p.Y << ")"; }

}  // namespace character

namespace character::testing {

// Unique up to coordinate 84, where 3 * 84 + 1 = 253 still fits a byte; the longest side here is
// 80.
veskel::RGBA SheetColour(int64_t x, int64_t y) {
  return {static_cast<uint8_t>(3 * x + 1), static_cast<uint8_t>(3 * y + 1), 200, 255};
}

Sheets::Sheets() {
  lang::Set(languagetag::Language::MustParse("en"));
  assets::Archive archive;
  auto sheet = [&](const char* path, int64_t w, int64_t h) {
    archive[path] = assets::EncodeTestPNG(w, h, SheetColour);
  };
  sheet("images/characters/hero_16_16.png", 48, 64);
  sheet("images/characters/three_16_16.png", 48, 48);
  sheet("images/characters/two_16_16.png", 32, 32);
  sheet("images/characters/looping_16_16_loop.png", 64, 16);
  sheet("images/characters/uneven_16_16.png", 40, 40);
  sheet("images/characters/narrow_32_32.png", 16, 16);
  sheet("images/characters/wide_0_16.png", 48, 32);
  sheet("images/characters/five_16_16.png", 16, 80);
  sheet("images/characters/bare.png", 16, 16);
  sheet("images/icons/key.png", 16, 16);
  if (!store.Set(std::move(archive), {})) base::Fatal("character: the test sheets do not load");
}

}  // namespace character::testing
