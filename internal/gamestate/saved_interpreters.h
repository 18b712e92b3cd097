// What a resumed game tells the scene that plays it on trial (ResumedScene):
// whether an interpreter that the saved game carried still runs, and the
// cause with which the errors of such an interpreter come back from the
// game's tick. The saved commands run with the saved game's variables,
// which no check before Resume sees whole; their failure is the save's.
//
//   if (err.Is(gamestate::SavedInterpreterFailed())) { ... refuse the save ... }
#pragma once

#include "base/error.h"

namespace gamestate {

// "gamestate: the saved game's interpreter", the cause of every error that
// an interpreter read from the save (or the sub it calls) raises: its
// commands, the arguments they read at run time, the sounds they play.
const base::Error& SavedInterpreterFailed();

class SavedInterpreters {
 public:
  virtual ~SavedInterpreters() = default;
  // An interpreter of the saved game still runs: in the main set (the
  // player's move program among them), the parallel set or as the item
  // interpreter. Routes are left out: a route repeats for as long as its
  // page shows.
  virtual bool SavedInterpreterRunning() const = 0;
};

}  // namespace gamestate
