// Tests only: a scripted game for moves. The room is drawn as text rows
// ('.' free, '#' wall); characters stand on it by event id, and any
// character that is not through blocks its tile; random values and
// variables are given by the test.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "internal/assets/assets.h"
#include "internal/character/character.h"
#include "internal/movecharacterstate/movecharacterstate.h"
#include "internal/path/path.h"

namespace movecharacterstate::testing {

// The map of one search, asking the game tile by tile.
class AskingMap final : public path::Map {
 public:
  // Keeps a reference to the game and copies the rest, so answers follow the game as it stands
  // when asked, while through, ignoreCharacters and the size stay those of this search.
  AskingMap(GameState& game, bool through, bool ignoreCharacters, int64_t tileXNum, int64_t tileYNum)
      : game_(game), through_(through), ignoreCharacters_(ignoreCharacters), tileXNum_(tileXNum),
        tileYNum_(tileYNum) {}
  bool EventExistsAt(int64_t x, int64_t y) override { return game_.MapEventExistsAt(x, y); }
  bool PassableAt(int64_t x, int64_t y) override {
    return game_.MapPassableAt(through_, x, y, ignoreCharacters_, tileXNum_, tileYNum_);
  }
  int64_t TileTagAt(int64_t x, int64_t y) override { return game_.MapTileTagAt(x, y); }

 private:
  GameState& game_;
  bool through_;
  bool ignoreCharacters_;
  int64_t tileXNum_;
  int64_t tileYNum_;
};

class ScriptedGame : public GameState {
 public:
  // Rows must all be as long as the first, from which RoomSize takes the width, and there must be
  // at least one.
  explicit ScriptedGame(std::vector<std::string> rows) : rows_(std::move(rows)) {}

  // An id already present has its character replaced in place. The reference stays valid while
  // others are added, as std::map does not move its entries, and ends with Remove.
  character::Character& Add(character::Character c) {
    const int64_t id = c.EventID();
    return characters_.insert_or_assign(id, std::move(c)).first->second;
  }
  void Remove(int64_t id) { characters_.erase(id); }
  // The row is picked by y first. The tile must lie inside the drawn room, as nothing here checks
  // it.
  void SetTile(int64_t x, int64_t y, char c) { rows_[static_cast<size_t>(y)][static_cast<size_t>(x)] = c; }

  // The next RandomValue answers, in order.
  std::deque<int64_t> randoms;
  int64_t randomCalls = 0;
  // Game variables by id ("variable" value type).
  std::map<int64_t, int64_t> variables;
  int64_t mapID = 1;
  // Changing mapID or roomID hides the events from moves made for the former room without removing
  // them.
  int64_t roomID = 2;

  character::Character* Character(int64_t map, int64_t room, int64_t eventID) override {
    // The player is found whatever map and room are asked for; an event needs both to be the
    // current ones.
    if (eventID != character::PlayerEventID && (map != mapID || room != roomID)) return nullptr;
    auto it = characters_.find(eventID);
    return it == characters_.end() ? nullptr : &it->second;
  }
  data::Dir DirToCharacter(int64_t map, int64_t room, int64_t src, int64_t dst) override {
    const character::Character* from = Character(map, room, src);
    const character::Character* to = Character(map, room, dst);
    if (from == nullptr || to == nullptr) return data::DirNone;
    const int64_t dx = to->Position().X - from->Position().X;
    const int64_t dy = to->Position().Y - from->Position().Y;
    // The wider axis decides and a tie goes to the vertical one: dx = 3, dy = -1 gives right, dx =
    // 2, dy = -2 gives up.
    if (std::llabs(dy) < std::llabs(dx)) return dx < 0 ? data::DirLeft : data::DirRight;
    // Reached only when dx is no wider than dy, so a dy of 0 means that dx is 0 too and both share
    // a tile.
    if (dy == 0) return data::DirNone;
    return dy < 0 ? data::DirUp : data::DirDown;
  }
  bool MapEventExistsAt(int64_t x, int64_t y) override {
    for (const auto& [id, c] : characters_) {
      // The player is no map event and is left out; events that are through count here, although
      // they do not block.
      if (id != character::PlayerEventID && c.Position() == character::Point{x, y}) return true;
    }
    return false;
  }
  bool MapPassableAt(bool through, int64_t x, int64_t y, bool ignoreCharacters, int64_t tileXNum,
                     int64_t tileYNum) override {
    // Comes first so that even a through mover stays in the room, and so that rows_ is not indexed
    // outside it; the size passed in must not exceed the drawn one.
    if (x < 0 || y < 0 || x >= tileXNum || y >= tileYNum) return false;
    if (through) return true;
    if (rows_[static_cast<size_t>(y)][static_cast<size_t>(x)] == '#') return false;
    if (ignoreCharacters) return true;
    for (const auto& [id, c] : characters_) {
      // The mover is not excepted: unless it is through, its own tile counts as blocked too.
      if (!c.Through() && c.Position() == character::Point{x, y}) return false;
    }
    return true;
  }
  int64_t MapTileTagAt(int64_t, int64_t) override { return 0; }
  path::Map& MapForPath(bool through, bool ignoreCharacters, int64_t tileXNum, int64_t tileYNum) override {
    // emplace builds the map anew, since its reference member rules out assignment; the map
    // returned by the previous call ends here.
    search_.emplace(*this, through, ignoreCharacters, tileXNum, tileYNum);
    return *search_;
  }
  int64_t RandomValue(int64_t min, int64_t) override {
    ++randomCalls;
    // A scripted value is an offset from min: 1 in randoms with a min of 0 answers 1. An empty
    // queue answers min, and max is not applied.
    const int64_t value = randoms.empty() ? 0 : randoms.front();
    if (!randoms.empty()) randoms.pop_front();
    return min + value;
  }
  std::pair<int64_t, int64_t> RoomSize() override {
    return {static_cast<int64_t>(rows_[0].size()), static_cast<int64_t>(rows_.size())};
  }
  base::Result<int64_t> ValueByValueType(int64_t, data::ValueType type, int64_t value) override {
    // An id without an entry reads as 0 and is added to the map by the lookup.
    if (type == data::ValueTypeVariable) return variables[value];
    return value;
  }

  // Passed to NewEvent and NewPlayer by the tests. Declared before characters_, it is destroyed
  // after the characters made with it.
  assets::Store store;

 private:
  std::vector<std::string> rows_;
  std::map<int64_t, character::Character> characters_;
  std::optional<AskingMap> search_;
};

}  // namespace movecharacterstate::testing
