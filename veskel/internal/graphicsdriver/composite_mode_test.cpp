/*
 * Checks the factors and the name of each mode against a list written out here, then the behaviour
 * just outside the valid range.
 */
#include "veskel/internal/graphicsdriver/composite_mode.h"

#include <gtest/gtest.h>

#include <string>

#include "base/fatal.h"

namespace veskel::graphicsdriver {
namespace {

using enum Operation;

struct ModeCase {
  CompositeMode mode;
  Operation source;
  Operation destination;
  std::string name;
};

TEST(CompositeModeTest, FactorsAndNames) {
  // Repeats the expected rows independently of the table, so two swapped rows, which its size
  // check cannot notice, fail here.
  const ModeCase cases[] = {
      {CompositeModeSourceOver, One, OneMinusSrcAlpha, "source-over"},
      {CompositeModeClear, Zero, Zero, "clear"},
      {CompositeModeCopy, One, Zero, "copy"},
      {CompositeModeDestination, Zero, One, "destination"},
      {CompositeModeDestinationOver, OneMinusDstAlpha, One, "destination-over"},
      {CompositeModeSourceIn, DstAlpha, Zero, "source-in"},
      {CompositeModeDestinationIn, Zero, SrcAlpha, "destination-in"},
      {CompositeModeSourceOut, OneMinusDstAlpha, Zero, "source-out"},
      {CompositeModeDestinationOut, Zero, OneMinusSrcAlpha, "destination-out"},
      {CompositeModeSourceAtop, DstAlpha, OneMinusSrcAlpha, "source-atop"},
      {CompositeModeDestinationAtop, OneMinusDstAlpha, SrcAlpha, "destination-atop"},
      {CompositeModeXor, OneMinusDstAlpha, OneMinusSrcAlpha, "xor"},
      {CompositeModeLighter, One, One, "lighter"},
      {CompositeModeMultiply, DstColor, Zero, "multiply"},
  };
  for (const ModeCase& c : cases) {
    const auto [source, destination] = Operations(c.mode);
    EXPECT_EQ(source, c.source) << c.name;
    EXPECT_EQ(destination, c.destination) << c.name;
    EXPECT_EQ(CompositeModeName(c.mode), c.name);
  }
  // The cases cover values 0 to 13. Adding a mode raises the maximum and fails this line until the
  // test is extended.
  EXPECT_EQ(CompositeModeMax, 13);
}

TEST(CompositeModeTest, OutOfRangeModes) {
  // The two values right next to the valid range, one on each side.
  for (int value : {-1, 14}) {
    const auto mode = static_cast<CompositeMode>(value);
    // The fatal error arrives as a base::Panic that can be caught; ADD_FAILURE is reached only if
    // Operations returns.
    try {
      Operations(mode);
      ADD_FAILURE() << "no panic for " << value;
    } catch (const base::Panic& panic) {
      EXPECT_EQ(panic.message(), "graphics: invalid composite mode: " + std::to_string(value));
    }
    // The same bad value must give an empty name without a panic.
    EXPECT_EQ(CompositeModeName(mode), "");
  }
}

}  // namespace
}  // namespace veskel::graphicsdriver
