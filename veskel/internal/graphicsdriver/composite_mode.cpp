/*
 * Looks up a composite mode's two blend factors and its printed name in one table, whose row order
 * must match the enum's values.
 */
#include "veskel/internal/graphicsdriver/composite_mode.h"

#include "base/fatal.h"

namespace veskel::graphicsdriver {
namespace {

struct ModeEntry {
  Operation source;
  Operation destination;
  std::string_view name;
};

using enum Operation;

// Indexed by the mode's value.
constexpr ModeEntry kModes[] = {
    {One, OneMinusSrcAlpha, "source-over"},
    {Zero, Zero, "clear"},
    {One, Zero, "copy"},
    {Zero, One, "destination"},
    {OneMinusDstAlpha, One, "destination-over"},
    {DstAlpha, Zero, "source-in"},
    {Zero, SrcAlpha, "destination-in"},
    {OneMinusDstAlpha, Zero, "source-out"},
    {Zero, OneMinusSrcAlpha, "destination-out"},
    {DstAlpha, OneMinusSrcAlpha, "source-atop"},
    {OneMinusDstAlpha, SrcAlpha, "destination-atop"},
    {OneMinusDstAlpha, OneMinusSrcAlpha, "xor"},
    {One, One, "lighter"},
    {DstColor, Zero, "multiply"},
};
// Catches a mode added without its row (13 + 1 = 14 rows now), but not rows in the wrong order.
static_assert(std::size(kModes) == CompositeModeMax + 1);

// Needed before each table access, since a cast can put any int into the enum, including
// CompositeModeUnknown, -1.
bool IsMode(CompositeMode mode) { return mode >= 0 && mode <= CompositeModeMax; }

}  // namespace

std::pair<Operation, Operation> Operations(CompositeMode mode) {
  if (!IsMode(mode)) base::Fatalf("graphics: invalid composite mode: %d", static_cast<int>(mode));
  return {kModes[mode].source, kModes[mode].destination};
}

// Unlike Operations, it accepts a bad value, so a description can still be printed.
std::string_view CompositeModeName(CompositeMode mode) { return IsMode(mode) ? kModes[mode].name : std::string_view(); }

}  // namespace veskel::graphicsdriver
