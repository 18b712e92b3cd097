// 100 event characters walking a 40 x 30 room with walls, updated per tick
// as the map runs them: each one's move command (a new one when the last has
// ended), then every character's step. "random" moves walk 1 to 4 tiles in
// a random direction; "target" moves head for random tiles of the mover's
// part of the room by path search, searching again before every step (a
// goal another character stands on ends the move, and a new one begins).
// The time is one tick of all 100; the goal is 200 microseconds.
//
//   ninja -C build/linux gamestate_characters_bench && build/linux/internal/gamestate/gamestate_characters_bench
#include <benchmark/benchmark.h>

#include <optional>
#include <random>
#include <utility>
#include <string>
#include <vector>

#include "internal/data/character_screen_args.h"
#include "internal/gamestate/map_test_util.h"
#include "internal/movecharacterstate/movecharacterstate.h"

namespace gamestate {
namespace {

constexpr int64_t Width = 40;
constexpr int64_t Height = 30;
constexpr int Characters = 100;

// The part of the room each free tile lies in (its component number), -1
// for walls.
std::vector<int> Parts(const std::vector<std::string>& rows) {
  std::vector<int> part(static_cast<size_t>(Width * Height), -1);
  int parts = 0;
  for (int64_t start = 0; start < Width * Height; ++start) {
    if (part[static_cast<size_t>(start)] >= 0 || rows[static_cast<size_t>(start / Width)][start % Width] == '#') {
      continue;
    }
    std::vector<int64_t> open = {start};
    part[static_cast<size_t>(start)] = parts;
    while (!open.empty()) {
      const int64_t i = open.back();
      open.pop_back();
      const int64_t x = i % Width;
      const int64_t y = i / Width;
      for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
        const int64_t nx = x + dx;
        const int64_t ny = y + dy;
        if (nx < 0 || ny < 0 || nx >= Width || ny >= Height) continue;
        const int64_t n = nx + ny * Width;
        if (part[static_cast<size_t>(n)] >= 0 || rows[static_cast<size_t>(ny)][static_cast<size_t>(nx)] == '#') {
          continue;
        }
        part[static_cast<size_t>(n)] = parts;
        open.push_back(n);
      }
    }
    ++parts;
  }
  return part;
}

std::vector<std::string> Walls(std::mt19937& random) {
  std::vector<std::string> rows(Height, std::string(Width, '.'));
  for (std::string& row : rows) {
    for (char& c : row) c = random() % 100 < 15 ? '#' : '.';
  }
  return rows;
}

// The map queries of moves over the room's passability; events have ids 1
// to 100.
class RoomGame final : public movecharacterstate::GameState {
 public:
  RoomGame(testutil::Occupants& occupants, Passability& passability, std::mt19937& random)
      : occupants_(occupants), passability_(passability), random_(random) {}

  character::Character* Character(int64_t, int64_t, int64_t eventID) override {
    if (eventID == character::PlayerEventID) return &*occupants_.player;
    return &occupants_.events[static_cast<size_t>(eventID - 1)];
  }
  data::Dir DirToCharacter(int64_t map, int64_t room, int64_t src, int64_t dst) override {
    return gamestate::DirToCharacter(Character(map, room, src), Character(map, room, dst));
  }
  bool MapEventExistsAt(int64_t x, int64_t y) override { return passability_.EventExistsAt(x, y); }
  bool MapPassableAt(bool through, int64_t x, int64_t y, bool ignoreCharacters, int64_t w, int64_t h) override {
    return passability_.Passable(through, x, y, ignoreCharacters, w, h);
  }
  int64_t MapTileTagAt(int64_t x, int64_t y) override { return passability_.TileTag(x, y); }
  path::Map& MapForPath(bool through, bool ignoreCharacters, int64_t w, int64_t h) override {
    search_.emplace(passability_, through, ignoreCharacters, w, h);
    return *search_;
  }
  int64_t RandomValue(int64_t min, int64_t max) override {
    return min + static_cast<int64_t>(random_() % static_cast<uint64_t>(max - min));
  }
  std::pair<int64_t, int64_t> RoomSize() override { return passability_.RoomSize(); }
  base::Result<int64_t> ValueByValueType(int64_t, data::ValueType, int64_t value) override { return value; }

 private:
  testutil::Occupants& occupants_;
  Passability& passability_;
  std::mt19937& random_;
  std::optional<gamestate::MapForPath> search_;
};

void Walk(benchmark::State& state, const char* kind) {
  std::mt19937 random(11);
  assets::Store store;
  testutil::MetadataTable metadata;
  const auto tileSets = testutil::TestTileSets();
  const std::vector<std::string> rows = Walls(random);
  const data::Room room = testutil::RoomOf(rows);
  testutil::Occupants occupants(store);
  Passability passability(room, tileSets, metadata, occupants);
  RoomGame game(occupants, passability, random);
  const std::vector<int> parts = Parts(rows);
  auto partOf = [&](character::Point p) { return parts[static_cast<size_t>(p.X + p.Y * Width)]; };
  // A free tile with no event, of the part `of` lies in when one is given.
  auto freeTile = [&](std::optional<character::Point> of = std::nullopt) {
    while (true) {
      const character::Point p{static_cast<int64_t>(random() % Width), static_cast<int64_t>(random() % Height)};
      if (partOf(p) >= 0 && !passability.EventExistsAt(p.X, p.Y) && (!of || partOf(p) == partOf(*of))) return p;
    }
  };
  occupants.SetPlayer(freeTile().X, freeTile().Y);
  for (int id = 1; id <= Characters; ++id) {
    const character::Point at = freeTile();
    character::Character& c = occupants.AddEvent(id, at.X, at.Y);
    (void)c.SetSpeed(static_cast<data::Speed>(3 + id % 4));
  }
  std::vector<std::optional<movecharacterstate::State>> moves(Characters);
  auto nextMove = [&](int64_t id) {
    data::CommandArgsMoveCharacter args;
    args.Type = kind;
    args.Distance = 1 + static_cast<int64_t>(random() % 4);
    if (args.Type == "target") {
      const character::Point to = freeTile(occupants.events[static_cast<size_t>(id - 1)].Position());
      args.X = to.X;
      args.Y = to.Y;
    }
    return *movecharacterstate::New(game, 1, 1, id, args, true);
  };
  for (auto _ : state) {
    for (int64_t id = 1; id <= Characters; ++id) {
      std::optional<movecharacterstate::State>& move = moves[static_cast<size_t>(id - 1)];
      if (!move || move->IsTerminated(game)) move = nextMove(id);
      benchmark::DoNotOptimize(move->Update(game, 1));
    }
    for (character::Character& c : occupants.events) c.Update();
  }
  state.counters["ticks/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_RandomMoves(benchmark::State& state) { Walk(state, "random"); }
void BM_TargetMoves(benchmark::State& state) { Walk(state, "target"); }

BENCHMARK(BM_RandomMoves)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TargetMoves)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace gamestate

BENCHMARK_MAIN();
