/*
 * Wires one game's areas together: each gets the game itself, while the rules get its variables,
 * items and hints directly, so those records must exist before Areas is built. The services then
 * group the areas, rules and roles for the interpreter.
 */
#include "internal/gamestate/game_areas.h"

#include "internal/hints/hints.h"
#include "internal/items/items.h"
#include "internal/variables/variables.h"

namespace gamestate::detail {

Areas::Areas(Game& game)
    : Metadata(*game.host_.Assets),
      Windows(game),
      Pictures(game),
      Animations(game),
      Variables(game),
      Map(game),
      Screen(game),
      Inventory(game),
      Accessors(game),
      Moves(game, Metadata),
      Roles(game),
      Draw(game, Metadata),
      WeatherSource(*game.host_.Effects),
      Rules(*game.variables_, *game.items_, *game.hints_,
            {Roles, Roles, Roles, Roles, Roles, Roles, Roles, Roles, *game.host_.Clock, *game.host_.Log}),
      Services{Windows, Pictures, Variables, Map,  Screen, Inventory, Accessors, *game.host_.Audio,
               Rules,   Roles,    Roles,     Roles, Roles,  *game.host_.Log, Rules, Moves} {}

}  // namespace gamestate::detail
