// What the manager's files share: the tag that every Tessivo animation of a
// manager carries (and hands on to the animations it emits), and the cut of
// a position to whole map pixels.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace tessivo {
class Animation;
}

namespace animation {

struct Animation;

// The places and the pass of the animation that carries it, which an
// emitted one takes over.
struct AnimationTag {
  int64_t OriginID = 0;
  std::string OriginType;
  int64_t TargetID = 0;
  std::string TargetType;
  std::string Priority;
  double OriginAnchorX = 0, OriginAnchorY = 0, TargetAnchorX = 0, TargetAnchorY = 0;
};

// Sets the Tessivo animation's tag to the record's places and pass.
void SetTag(tessivo::Animation& animation, const Animation& record);
// The tag, or null when the animation carries none of a manager's.
std::shared_ptr<const AnimationTag> TagOf(const tessivo::Animation& animation);

// Towards zero; NaN gives 0 and values beyond the range its ends.
int64_t TruncateToInt(double v);

}  // namespace animation
