// The alignments a widget hands to the text service, relative to the text's
// anchor x; the service swaps "start" and "end" in right-to-left languages.
#pragma once

#include <string_view>

namespace ui2 {

inline constexpr std::string_view TextAlignStart = "start";
inline constexpr std::string_view TextAlignCenter = "center";
inline constexpr std::string_view TextAlignEnd = "end";

}  // namespace ui2
