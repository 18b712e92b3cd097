// Composite modes: how a draw combines with its destination. Colours are
// premultiplied and both drivers blend additively with blending always on:
// result = source * source factor + destination * destination factor.
#pragma once

#include <string_view>
#include <utility>

namespace veskel::graphicsdriver {

enum CompositeMode : int {
  CompositeModeUnknown = -1,
  CompositeModeSourceOver = 0,
  CompositeModeClear = 1,
  CompositeModeCopy = 2,
  CompositeModeDestination = 3,
  CompositeModeDestinationOver = 4,
  CompositeModeSourceIn = 5,
  CompositeModeDestinationIn = 6,
  CompositeModeSourceOut = 7,
  CompositeModeDestinationOut = 8,
  CompositeModeSourceAtop = 9,
  CompositeModeDestinationAtop = 10,
  CompositeModeXor = 11,
  CompositeModeLighter = 12,
  CompositeModeMultiply = 13,
  CompositeModeMax = CompositeModeMultiply,
};

// A blend factor.
enum class Operation : int {
  Zero = 0,
  One = 1,
  SrcAlpha = 2,
  DstAlpha = 3,
  OneMinusSrcAlpha = 4,
  OneMinusDstAlpha = 5,
  DstColor = 6,
};

// The (source factor, destination factor) pair of a mode; any value that is
// not a mode is fatal.
std::pair<Operation, Operation> Operations(CompositeMode mode);

// The mode's name as command descriptions print it ("source-over"), or an
// empty text for a value that is not a mode.
std::string_view CompositeModeName(CompositeMode mode);

}  // namespace veskel::graphicsdriver
