// Where the message windows lie (internal): balloon boxes, their arrows and
// opening scale, banner places and text positions, and the choice row under
// the pointer. Everything is in layout units unless it says pixels; the
// divisions drop the fraction.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>

#include "veskel/geom.h"
#include "veskel/readable.h"

namespace window::detail {

enum class WindowState {
  Init = 0,     // made and queued
  Opening = 1,  // growing in
  Opened = 2,   // typing, then waiting for the player
  Closing = 3,  // shrinking out
  Closed = 4,   // gone; removed in the same update
};

// 1 - count / max while opening, 1 when open, count / max while closing,
// else 0.
double OpeningRate(WindowState state, int64_t count, int64_t maxCount);

inline constexpr int64_t BalloonMaxCount = 4;
inline constexpr int64_t BalloonMinWidth = 24;
inline constexpr int64_t BalloonArrowWidth = 6;
inline constexpr int64_t BalloonArrowHeight = 5;
inline constexpr int64_t BannerMaxCount = 8;
inline constexpr int64_t BannerHeight = 75;
inline constexpr int64_t BannerVisibleHeight = 224;
inline constexpr int64_t BannerImageWidth = 320;
inline constexpr int64_t BannerTextWidth = 160;
inline constexpr int64_t BannerPaddingX = 4;
inline constexpr int64_t ChoiceBalloonWidth = 158;
inline constexpr int64_t ChoiceBalloonHeight = 20;

inline constexpr std::string_view BalloonImage = "system/game/balloon.png";
inline constexpr std::string_view ShoutImage = "system/game/shout.png";
inline constexpr std::string_view FocusedImage = "system/game/balloon_focused.png";
inline constexpr std::string_view BannerImage = "system/game/banner.png";

// A balloon type: "normal", "think" or "shout"; any other is "normal"
// without an arrow.
struct BalloonType {
  int64_t Margin = 4;
  int64_t PartSize = 4;
  bool Shout = false;  // drawn from the shout image instead of the balloon one
  bool HasArrowArt = false;
  veskel::Rectangle Arrow;  // in the image
};
BalloonType BalloonTypeOf(std::string_view name);
// The check mark in the type's image.
inline constexpr veskel::Rectangle CheckMark{12, 12, 24, 24};

struct BoxSize {
  int64_t Width = 0;
  int64_t Height = 0;
  int64_t ContentOffsetX = 0;
  int64_t ContentOffsetY = 0;
};
// The box of a speech balloon around a text of tw x th: the text and twice
// the margin, rounded up to the part size, at least 24 wide (the text then
// centred across).
BoxSize BalloonSizeFromContentSize(const BalloonType& type, int64_t tw, int64_t th);

// The box's top-left for an arrow tip at (ax, ay) on a screen w3 units wide
// drawn at offset ox: centred above the tip, kept within the screen's width
// (its left edge winning), not its height.
std::pair<int64_t, int64_t> BoxPosition(int64_t ax, int64_t ay, int64_t width, int64_t height, int64_t w3,
                                        int64_t ox);

struct ArrowPlace {
  int64_t Left = 0;
  int64_t Top = 0;
  bool Mirrored = false;
};
// The arrow beside the tip, mirrored to point the other way near the
// screen's right edge.
ArrowPlace ArrowPlacement(int64_t ax, int64_t ay, int64_t partSize, int64_t w3, int64_t ox);

// The opening scale about (cx, cy), then the offset.
veskel::GeoM GeoMForRate(double rate, int64_t cx, int64_t cy, int64_t ox, int64_t oy);

// The banner's top on a screen image screenHeight pixels high: the top,
// middle or bottom of a band of at most 224 units centred on the screen;
// "auto" is the top while the player is in the screen's middle fifth, else
// the middle.
int64_t BannerY(std::string_view positionType, int64_t playerScreenY, int64_t screenHeight);
// The left edges of the banner image and the text column on a screen image
// screenWidth pixels wide.
int64_t BannerImageX(int64_t screenWidth);
int64_t BannerTextX(int64_t screenWidth);
// The text's alignment point in pixels, from the column's left edge tx.
int64_t BannerTextPixelX(std::string_view textAlign, bool rtl, int64_t tx);
// The text's top in pixels: centred in the banner by the text's height th
// (layout units at scale 2), then kept on the screen image as drawn at
// `scale`, whose height in pixels is th x 3 / 2 x scale.
int64_t BannerTextPixelY(int64_t bannerTop, int64_t th, double scale, int64_t screenHeight);

// The row (from 0) of n choice rows under the pointer at (x, y) pixels of
// an offscreen image w x h with the bottom offset; -1 for none.
int64_t RowUnderPointer(int64_t x, int64_t y, int64_t w, int64_t h, int64_t bottomOffset, int64_t n);

}  // namespace window::detail
