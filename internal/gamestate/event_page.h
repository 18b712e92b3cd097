// An event's current page, and an executable event found on a tile: what
// page choice answers to the map, the moves by input and the interpreter.
#pragma once

#include <cstdint>
#include <memory>

namespace character {
class Character;
}  // namespace character

namespace data {
struct Page;
}  // namespace data

namespace gamestate {

// Page null and Index -1 when no page holds.
struct EventPage {
  std::shared_ptr<const data::Page> Page;
  int64_t Index = -1;
};

// An event on a tile whose current page runs: its character and that page.
struct TileEvent {
  character::Character* Character = nullptr;
  EventPage Page;
};

}  // namespace gamestate
