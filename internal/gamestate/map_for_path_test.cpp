// The path-search view of a room (MapForPath), which takes the characters'
// tiles once for a search: every answer and every route equals the one
// found by asking the characters tile by tile, and each search sees the
// characters as they stand when it runs.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "internal/gamestate/map_test_util.h"
#include "internal/gamestate/passability.h"
#include "internal/path/path.h"

namespace gamestate {
namespace {

using testutil::Occupants;

// The room as a search saw it before the characters' tiles were taken:
// each question asks every character.
class CharacterAskingMap final : public path::Map {
 public:
  CharacterAskingMap(Passability& passability, bool through, bool ignoreCharacters)
      : passability_(passability), through_(through), ignoreCharacters_(ignoreCharacters) {}
  bool EventExistsAt(int64_t x, int64_t y) override { return passability_.EventExistsAt(x, y); }
  bool PassableAt(int64_t x, int64_t y) override {
    const auto [width, height] = passability_.RoomSize();
    return passability_.Passable(through_, x, y, ignoreCharacters_, width, height);
  }
  int64_t TileTagAt(int64_t x, int64_t y) override { return passability_.TileTag(x, y); }

 private:
  Passability& passability_;
  bool through_;
  bool ignoreCharacters_;
};

using SearchRoom = testutil::RoomWithPassability;

void ExpectSameRoute(const path::Result& got, const path::Result& want, const std::string& what) {
  ASSERT_EQ(got.Route.has_value(), want.Route.has_value()) << what;
  if (want.Route) {
    EXPECT_EQ(*got.Route, *want.Route) << what;
  }
  EXPECT_EQ(got.X, want.X) << what;
  EXPECT_EQ(got.Y, want.Y) << what;
}

// Every tile in and around the room, every mover, and the searches between
// every two tiles (and to a goal outside), against the asking map.
void ExpectAnswersAsAsked(SearchRoom& r, const std::string& name) {
  const auto [width, height] = r.passability.RoomSize();
  for (const bool through : {false, true}) {
    for (const bool ignoreCharacters : {false, true}) {
      const std::string mover = name + (through ? " through" : "") + (ignoreCharacters ? " ignoring" : "");
      CharacterAskingMap asked(r.passability, through, ignoreCharacters);
      MapForPath taken(r.passability, through, ignoreCharacters);
      for (int64_t y = -1; y <= height; ++y) {
        for (int64_t x = -1; x <= width; ++x) {
          const std::string at = mover + " at " + std::to_string(x) + ", " + std::to_string(y);
          EXPECT_EQ(taken.PassableAt(x, y), asked.PassableAt(x, y)) << at;
          EXPECT_EQ(taken.EventExistsAt(x, y), asked.EventExistsAt(x, y)) << at;
          EXPECT_EQ(taken.TileTagAt(x, y), asked.TileTagAt(x, y)) << at;
        }
      }
      for (int64_t from = 0; from < width * height; ++from) {
        for (int64_t to = -1; to < width * height; ++to) {
          const int64_t goalX = to < 0 ? -1 : to % width;
          const int64_t goalY = to < 0 ? 0 : to / width;
          for (const bool mustReach : {false, true}) {
            for (const bool diagonal : {false, true}) {
              const std::string what = mover + " from " + std::to_string(from) + " to " + std::to_string(to) +
                                       (mustReach ? " must reach" : "") + (diagonal ? " diagonal" : "");
              MapForPath map(r.passability, through, ignoreCharacters);
              ExpectSameRoute(path::Calc(map, from % width, from / width, goalX, goalY, mustReach, diagonal),
                              path::Calc(asked, from % width, from / width, goalX, goalY, mustReach, diagonal),
                              what);
            }
          }
        }
      }
    }
  }
}

TEST(MapForPathTest, AnswersAndRoutesAreThoseOfAskingEveryCharacter) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    bool overrides;
    std::function<void(Occupants&)> cast;
  };
  const std::vector<Case> cases = {
      {"every kind of character",
       {"..w...", ".#..1.", "...#..", "2....."},
       true,
       [](Occupants& o) {
         o.AddEvent(1, 2, 0);                     // middle: blocks
         o.AddEvent(2, 3, 1, false);              // another priority
         o.AddEvent(3, 4, 2).SetThrough(true);    // through
         o.AddEvent(4, 0, 2).Erase();             // erased
         o.AddEvent(5, 5, 0).Move(data::DirDown);  // stepping onto (5, 1)
         o.AddEvent(6, 1, 3, false);              // two on one tile, one blocking
         o.AddEvent(7, 1, 3);
         o.AddEvent(8, 4, 3);  // on the player's tile
         o.AddEvent(9, 9, 9);  // outside the room
         o.SetPlayer(4, 3);
       }},
      {"a corridor closed by an event, without overrides",
       {"w.www", "w.www", "w...."},
       false,
       [](Occupants& o) {
         o.AddEvent(1, 1, 1);
         o.SetPlayer(4, 2);
       }},
      {"an empty room before the player", {"...", ".#.", "..."}, true, [](Occupants&) {}},
  };
  for (const Case& c : cases) {
    SearchRoom r(c.rows, c.overrides);
    c.cast(r.occupants);
    ExpectAnswersAsAsked(r, c.name);
  }
}

// A room too large to keep its characters' tiles asks the characters.
TEST(MapForPathTest, ARoomTooLargeToKeepTheTilesAsksTheCharacters) {
  SearchRoom r(std::vector<std::string>(1100, std::string(1000, '.')));
  r.occupants.AddEvent(1, 1, 0);
  r.occupants.AddEvent(2, 0, 2).SetThrough(true);
  r.occupants.SetPlayer(0, 1);
  MapForPath map(r.passability, false, false);
  EXPECT_FALSE(map.PassableAt(1, 0)) << "the event";
  EXPECT_FALSE(map.PassableAt(0, 1)) << "the player";
  EXPECT_TRUE(map.PassableAt(0, 2)) << "the through event";
  EXPECT_TRUE(map.EventExistsAt(0, 2));
  EXPECT_FALSE(map.EventExistsAt(0, 1));
  EXPECT_FALSE(path::Calc(map, 0, 0, 2, 0, true, false).Route) << "boxed in at the corner";
  CharacterAskingMap asked(r.passability, false, false);
  ExpectSameRoute(path::Calc(map, 0, 2, 3, 0, true, true), path::Calc(asked, 0, 2, 3, 0, true, true), "around");
}

// A search from (0, 0) to (4, 0): 4 steps along the top row, 8 around the
// wall below it when (2, 0) is taken.
size_t StepsAlongTheTop(path::Map& map) {
  const path::Result found = path::Calc(map, 0, 0, 4, 0, true, false);
  return found.Route ? found.Route->size() : 0;
}

TEST(MapForPathTest, EachSearchSeesTheCharactersAsTheyStandWhenItRuns) {
  SearchRoom r({
      ".....",
      ".###.",
      ".....",
      ".....",
  });
  Occupants& o = r.occupants;
  o.SetPlayer(0, 3);
  character::Character& first = o.AddEvent(1, 2, 0);
  struct Change {
    const char* what;
    std::function<void()> apply;
    size_t want;
  };
  // Each change comes between two searches of one tick.
  const std::vector<Change> changes = {
      {"the event in the way", [] {}, 8},
      {"it moves off", [&] { first.TransferImmediately(2, 2); }, 4},
      {"it steps back", [&] { first.TransferImmediately(1, 0), first.Move(data::DirRight); }, 8},
      {"it is erased", [&] { first.Erase(); }, 4},
      {"an event of another priority comes", [&] { o.AddEvent(2, 2, 0, false); }, 4},
      {"its page turns to the middle", [&] { o.middles[1] = true; }, 8},
      {"it turns through", [&] { o.events[1].SetThrough(true); }, 4},
      {"the player walks there", [&] { o.player->TransferImmediately(2, 0); }, 8},
  };
  for (const Change& change : changes) {
    change.apply();
    MapForPath map(r.passability, false, false);
    CharacterAskingMap asked(r.passability, false, false);
    EXPECT_EQ(StepsAlongTheTop(map), change.want) << change.what;
    EXPECT_EQ(StepsAlongTheTop(asked), change.want) << change.what << ", asking the characters";
  }
}

// A search's map takes the tiles at its first question, not when it is
// made.
TEST(MapForPathTest, TheTilesAreTakenAtTheFirstQuestion) {
  SearchRoom r({"...."});
  character::Character& event = r.occupants.AddEvent(1, 1, 0);
  MapForPath map(r.passability, false, false);
  event.TransferImmediately(3, 0);
  EXPECT_TRUE(map.PassableAt(1, 0));
  EXPECT_FALSE(map.PassableAt(3, 0));
  EXPECT_TRUE(map.EventExistsAt(3, 0));
  EXPECT_FALSE(map.EventExistsAt(1, 0));
}

}  // namespace
}  // namespace gamestate
