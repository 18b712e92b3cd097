// Dir, Speed and PassageType: the small enumerations of characters and tiles,
// stored in files as plain integers, with their operations.
#pragma once

#include <cstdint>

namespace data {

enum Dir : int64_t {
  DirNone = -1,
  DirUp = 0,
  DirRight = 1,
  DirDown = 2,
  DirLeft = 3,
  DirUpRight = 4,
  DirUpLeft = 5,
  DirDownRight = 6,
  DirDownLeft = 7,
};

// The opposite direction; DirNone for DirNone and any unknown value.
Dir Reverse(Dir dir);

enum Speed : int64_t {
  Speed0 = 0,
  Speed1 = 1,
  Speed2 = 2,
  Speed3 = 3,
  Speed4 = 4,
  Speed5 = 5,
  Speed6 = 6,
  Speed7 = 7,
};

// Frames one step takes: Speed0 never arrives (the largest int64), Speed1 64
// down to Speed7 1. Any other value stops the program.
int64_t Frames(Speed speed);
// The animation counter's increment per frame (a frame advances when the
// counter exceeds 60); 0 for Speed0 and unknown values.
int64_t SteppingIncrementFrames(Speed speed);

enum PassageType : int64_t {
  PassageTypePassable = 0,
  PassageTypeOver = 1,
  PassageTypeBlock = 2,
};

}  // namespace data
