// GoToTitle: the error value with which the "goto_title" command ends the
// running game's tick. It is no failure: the map scene tells it apart by
// identity (err.Is(GoToTitle())) and goes back to the title screen.
//
//   return base::Fail(gamestate::GoToTitle());
#pragma once

#include "base/error.h"

namespace gamestate {

// "go to title", one value for the whole program.
const base::Error& GoToTitle();

}  // namespace gamestate
