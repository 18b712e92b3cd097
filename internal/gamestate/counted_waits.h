// The commands that wait on the interpreter's tick count (its saved
// "waitingCount"): wait, and the picture and animation changes that wait
// for their time (move, scale, rotate, fade and tint of a picture or an
// animation, change_animation_speed). Each sets the count from its length
// at its first step and lowers it by one at every step, moving on once it
// runs out, so that between two ticks a count is at most the length: a
// longer saved count is none the game leaves, and one of 2^62 would hold
// the interpreter, and the player waiting for it, for ever.
//
//   base::Result<int64_t> longest = gamestate::LongestWaitingCount(command, value);
#pragma once

#include <cstdint>
#include <functional>

#include "base/error.h"
#include "internal/data/command.h"
#include "internal/data/value_types.h"

namespace gamestate {

// A number of a command by its value type, as the command reads it.
using CommandNumber = std::function<base::Result<int64_t>(data::ValueType type, int64_t value)>;

// The longest count that the command leaves between ticks: its length for
// a command that counts (0 for a length below 1 and for a change that does
// not wait), 0 for any other command. The error of a length that does not
// read.
base::Result<int64_t> LongestWaitingCount(const data::Command& command, const CommandNumber& number);

}  // namespace gamestate
