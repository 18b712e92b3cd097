// Test support: an asset store holding sprite sheets whose every pixel
// tells where in its sheet it lies (SheetColour), so that a drawn cell can
// be traced back to its frame, row and mirroring.
//
//   character::testing::Sheets sheets;     // "characters/hero" etc. below
//   character::Character c = character::NewEvent(sheets.store, 1, 0, 0);
//   c.SetImage("character", "hero");
#pragma once

#include <cstdint>
#include <ostream>

#include "internal/assets/assets.h"
#include "internal/character/character.h"
#include "internal/input/scripted_devices.h"
#include "veskel/readable.h"

namespace character {

// Points in test messages.
void PrintTo(const Point& p, std::ostream* os);

}  // namespace character

namespace character::testing {

// The colour of pixel (x, y) of every test sheet: red from x, green from y.
veskel::RGBA SheetColour(int64_t x, int64_t y);

// The store holds, below "characters/" (cells of 16 x 16 unless said):
//   hero     48 x 64: 3 frames, 4 rows
//   three    48 x 48: 3 frames, 3 rows
//   two      32 x 32: 2 frames, 2 rows
//   looping  64 x 16, "_loop": 4 frames, 1 row
//   uneven   40 x 40: 2.5 cells each way
//   narrow   16 x 16 with 32 x 32 cells: smaller than one cell
//   wide     48 x 32 with cells 0 x 16: the whole width, 2 rows
//   five     16 x 80: 5 rows
//   bare     16 x 16 without size suffix
// and "icons/key" (16 x 16).
struct Sheets {
  Sheets();

  input::ScriptedDevices devices;
  input::State input{&devices};
  assets::Store store{&input};
};

}  // namespace character::testing
