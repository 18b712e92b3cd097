// The game's images and shapes that several widgets of the set draw: the
// nine-patch frames, the close button's faces and the dimmed backdrop.
#pragma once

#include <string_view>

#include "internal/ui/env.h"

namespace ui {

inline constexpr std::string_view FrameOffImage = "system/common/9patch_frame_off.png";
inline constexpr std::string_view FrameOnImage = "system/common/9patch_frame_on.png";
inline constexpr std::string_view CancelOffImage = "system/common/cancel_off.png";
inline constexpr std::string_view CancelOnImage = "system/common/cancel_on.png";

// Darkens the whole screen with black at alpha 128 of 255.
void DrawBackdrop(Canvas& screen);

}  // namespace ui
