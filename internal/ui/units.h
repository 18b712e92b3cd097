// The portrait set's layout rules: units of TileScale pixels, text at
// TextScale times a widget's scale, the placement of images and text
// anchors (mirrored in right-to-left languages) and the pointer hit test.
#pragma once

#include <cstdint>
#include <string_view>

#include "veskel/readable.h"

namespace input {
class State;
}

namespace veskel {
class GeoM;
}

namespace ui {

// Pixels per layout unit; every image a widget draws is scaled by it.
inline constexpr int64_t TileScale = 3;
// The font scale of a widget's text scale 1.
inline constexpr double TextScale = 2;

// The alignments a widget hands to the text service; the service swaps
// "start" and "end" itself in right-to-left languages.
inline constexpr std::string_view TextAlignStart = "start";
inline constexpr std::string_view TextAlignCenter = "center";
inline constexpr std::string_view TextAlignEnd = "end";

// The sound effects of the set.
inline constexpr std::string_view SoundClick = "system/click";
inline constexpr std::string_view SoundCancel = "system/cancel";

// The rectangle from (x0, y0) up to, not including, (x1, y1).
inline veskel::Rectangle Rect(int64_t x0, int64_t y0, int64_t x1, int64_t y1) { return {x0, y0, x1, y1}; }

// The transform of an image whose top-left corner goes to unit (x, y):
// translated, scaled by TileScale and, in a right-to-left language,
// mirrored about the centre line of a target `targetWidth` pixels wide.
veskel::GeoM PlaceImage(int64_t x, int64_t y, int64_t targetWidth);
// The same, mirrored only when `mirror` is set.
veskel::GeoM PlaceImage(int64_t x, int64_t y, int64_t targetWidth, bool mirror);

// A text anchor's pixel x, mirrored in a right-to-left language about the
// centre line of the target: 2 x (targetWidth / 2) - x.
int64_t TextX(int64_t x, int64_t targetWidth);
// The same, mirrored only when `mirror` is set.
int64_t TextX(int64_t x, int64_t targetWidth, bool mirror);

// Whether the pointer's last held position, in units (mirrored about the
// centre line of a screen `screenWidth` pixels wide in a right-to-left
// language), lies inside region (units) moved by (offsetX, offsetY).
// Whether the pointer is down is the caller's question.
bool IncludesInput(const input::State& input, int64_t offsetX, int64_t offsetY, const veskel::Rectangle& region,
                   int64_t screenWidth);
// The same, mirrored only when `mirror` is set.
bool IncludesInput(const input::State& input, int64_t offsetX, int64_t offsetY, const veskel::Rectangle& region,
                   int64_t screenWidth, bool mirror);

}  // namespace ui
