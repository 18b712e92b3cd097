// The controller mapping database: for each pad GUID a display name and,
// for every standard-layout button and stick axis, the raw control that
// feeds it (a numbered button, an axis or half of one, possibly reversed,
// or one direction of a hat). It is filled once at start-up from the
// community mapping collection and seven lines for XInput devices, both
// carried inside the program, and read by the gamepad registry.
//
// Mapping lines are "GUID,name,key:element,...,platform:Windows,"; only the
// lines of the current platform (Windows in the Windows build, Linux in the
// Linux build) and of no platform are kept. A load is all or nothing: one
// bad element rejects the whole text. A later line for a GUID replaces an
// earlier one, also one of an earlier load.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

namespace veskel::gamepaddb {

enum StandardButton : int {
  StandardButtonRightBottom = 0,
  StandardButtonRightRight = 1,
  StandardButtonRightLeft = 2,
  StandardButtonRightTop = 3,
  StandardButtonFrontTopLeft = 4,
  StandardButtonFrontTopRight = 5,
  StandardButtonFrontBottomLeft = 6,
  StandardButtonFrontBottomRight = 7,
  StandardButtonCenterLeft = 8,
  StandardButtonCenterRight = 9,
  StandardButtonLeftStick = 10,
  StandardButtonRightStick = 11,
  StandardButtonLeftTop = 12,
  StandardButtonLeftBottom = 13,
  StandardButtonLeftLeft = 14,
  StandardButtonLeftRight = 15,
  StandardButtonCenterCenter = 16,
  StandardButtonMax = StandardButtonCenterCenter,
};

enum StandardAxis : int {
  StandardAxisLeftStickHorizontal = 0,
  StandardAxisLeftStickVertical = 1,
  StandardAxisRightStickHorizontal = 2,
  StandardAxisRightStickVertical = 3,
  StandardAxisMax = StandardAxisRightStickVertical,
};

// Hat direction bits.
enum Hat : int { HatCentered = 0, HatUp = 1, HatRight = 2, HatDown = 4, HatLeft = 8 };

enum Platform : int {
  PlatformUnknown = 0,
  PlatformWindows = 1,
  PlatformMacOS = 2,
  PlatformUnix = 3,
  PlatformAndroid = 4,
  PlatformIOS = 5,
};

// The raw state of one pad, as the mappings read it. Out-of-range indices
// read as 0, false and HatCentered.
class GamepadState {
 public:
  virtual ~GamepadState() = default;
  virtual double Axis(int index) const = 0;
  virtual bool Button(int index) const = 0;
  virtual int Hat(int index) const = 0;
};

// Sets the current platform and empties the tables (start-up, and tests).
void Reset(Platform platform);
// Loads one mapping text. On success true; a parse error stores nothing.
base::Result<bool> Update(std::string_view mapping_data);
// The start-up load: the build's platform, then the collection and the
// XInput lines. A failure stops the program.
void LoadEmbedded();

// The stored name of a GUID, or "".
std::string Name(std::string_view id);
// True when the GUID's line names a standard button or axis.
bool HasStandardLayoutMapping(std::string_view id);
// A standard axis in -1 ... +1; 0 when it is not mapped.
double AxisValue(std::string_view id, StandardAxis axis, const GamepadState& state);
bool IsButtonPressed(std::string_view id, StandardButton button, const GamepadState& state);

// The two embedded texts.
std::string_view DatabaseText();
std::string_view AdditionalGLFWGamepads();
// The platform of this build.
Platform BuildPlatform();

}  // namespace veskel::gamepaddb
