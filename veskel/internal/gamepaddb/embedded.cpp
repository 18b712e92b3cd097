/*
 * Supplies the two mapping texts that LoadEmbedded feeds to Update: a view over generated data and
 * a text for seven XInput subtypes, built on first use.
 */
#include <array>
#include <cstddef>

#include "veskel/internal/gamepaddb/gamepaddb.h"

namespace veskel::gamepaddb {

extern const char kDatabaseText[];  // generated from the collection
extern const size_t kDatabaseSize;

std::string_view DatabaseText() { return std::string_view(kDatabaseText, kDatabaseSize); }

std::string_view AdditionalGLFWGamepads() {
  // The static keeps the string alive for the whole run, so the returned view stays valid.
  static const std::string text = [] {
    struct Pad {
      const char* subtype;
      const char* name;
    };
    static constexpr std::array<Pad, 7> kPads = {{
        {"01", "XInput Gamepad (GLFW)"},
        {"02", "XInput Wheel (GLFW)"},
        {"03", "XInput Arcade Stick (GLFW)"},
        {"04", "XInput Flight Stick (GLFW)"},
        {"05", "XInput Dance Pad (GLFW)"},
        {"06", "XInput Guitar (GLFW)"},
        {"08", "XInput Drum Kit (GLFW)"},
    }};
    // The text opens with an empty line, which ParseLine skips.
    std::string out = "\n";
    for (const Pad& pad : kPads) {
      // 12 digits, the two of the subtype and 18 zeros make the 32-digit GUID.
      out += std::string("78696e707574") + pad.subtype + "000000000000000000," + pad.name +
             ",platform:Windows,a:b0,b:b1,x:b2,y:b3,leftshoulder:b4,rightshoulder:b5,back:b6,start:b7,"
             "leftstick:b8,rightstick:b9,leftx:a0,lefty:a1,rightx:a2,righty:a3,lefttrigger:a4,righttrigger:a5,"
             "dpup:h0.1,dpright:h0.2,dpdown:h0.4,dpleft:h0.8,\n";
    }
    return out;
  }();
  return text;
}

}  // namespace veskel::gamepaddb
