// Text pictures of an animation's layout, for people making animations: the
// node graph and the sprite list of one cycle, one line each.
#pragma once

#include <string>
#include <vector>

#include "tessivo/animation.h"

namespace tessivo {

// The nodes below the root, depth first, then the sprites in drawing order.
std::string DescribeLayout(Animation& animation, const std::vector<Sprite>& sprites);

}  // namespace tessivo
