// The runtime's own small interface images (logo screens, loading strip,
// arrows, buttons, button guides), which are part of the program rather
// than of the game. Each is decoded once, on first use, and kept; a call
// runs on the frame-loop thread.
//
//   auto logo = embedded::Get("splash_quorvane");   // 1920 x 1080
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "base/error.h"

namespace veskel {
class Image;
}

namespace embedded {

// The bytes of a built-in file by its path ("images/loading.png").
base::Result<std::span<const unsigned char>> ReadFile(std::string_view path);

// The built-in image "images/<name>.png"; a missing or undecodable one
// stops the program.
std::shared_ptr<veskel::Image> Get(std::string_view name);

}  // namespace embedded
