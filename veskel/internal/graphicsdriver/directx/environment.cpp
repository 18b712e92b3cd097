/*
 * Splits the setting at its commas, trims each item and turns on the flag of each one it knows.
 */
#include "veskel/internal/graphicsdriver/directx/directx.h"

namespace veskel::graphicsdriver::directx {

Environment ParseEnvironment(std::string_view value) {
  Environment env;
  while (true) {
    const size_t comma = value.find(',');
    std::string_view item = value.substr(0, comma);
    const size_t first = item.find_first_not_of(" \t\r\n");
    item = first == std::string_view::npos ? std::string_view() : item.substr(first);
    // For a blank item find_last_not_of gives npos, and npos + 1 wraps to 0, which leaves it
    // empty.
    item = item.substr(0, item.find_last_not_of(" \t\r\n") + 1);
    if (item == "warp") env.Warp = true;
    if (item == "debug") env.Debug = true;
    if (comma == std::string_view::npos) break;
    value.remove_prefix(comma + 1);
  }
  return env;
}

}  // namespace veskel::graphicsdriver::directx
