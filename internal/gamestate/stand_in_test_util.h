// Tests and benchmarks only: the game's own records wired to one Evaluator
// whose other roles the shared scripted game answers
// (world/scripted_test_util.h), beside a scripted scene manager.
#pragma once

#include <cstdint>

#include "internal/data/project.h"
#include "internal/easymsgpack/hex_test_util.h"
#include "internal/gamestate/evaluator.h"
#include "internal/gamestate/scripted_manager_test_util.h"
#include "internal/world/scripted_test_util.h"

namespace gamestate::testutil {

struct Fixture {
  variables::Variables Variables;
  items::Items Items;
  hints::Hints Hints;
  world::testutil::ScriptedGame Game;
  ScriptedManager Manager;
  Evaluator Rules{Variables, Items, Hints, {Game, Game, Game, Game, Game, Game, Game, Game, Game, Game}};
};

}  // namespace gamestate::testutil
