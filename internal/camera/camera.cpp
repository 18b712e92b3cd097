/*
 * Moves the centre of the view towards its target and keeps it inside the room. The focus
 * functions have Glide work out the course first, store the target only when that succeeds, and
 * then run Step; Update refreshes the bounds and runs Step once. Step finds where the target is
 * now, clamps that point and moves the camera. It uses the sizes from the latest Update; before
 * the first one the bounds are 0, which clamps any target to (0, 0).
 */
#include "internal/camera/camera.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "base/fatal.h"
#include "internal/character/wrapping.h"

namespace camera {
std::optional<std::pair<double, double>> Camera::CharacterPoint(Game& game, int64_t eventID) {
  const character::Character* c = game.CharacterInCurrentRoom(eventID);
  if (c == nullptr) c = game.CharacterInCurrentRoom(character::PlayerEventID);
  if (c == nullptr) return std::nullopt;
  const character::Point foot = c->DrawFootPosition();
  return std::pair{static_cast<double>(foot.X), static_cast<double>(foot.Y) - CenterOffsetY};
}

base::Result<interpolation::I> Camera::Glide(double tx, double ty, std::string_view valueType, int64_t value,
                                             std::string_view tweenType) const {
  // Stays 0 for a speed of 0 or less, which avoids the division and makes a jump. 100 pixels at
  // speed 120 take 60 * 100 / 120 = 50 ticks.
  int64_t ticks = 0;
  if (valueType == "time") {
    ticks = value;
  } else if (valueType == "speed") {
    // Pixels per second at 60 ticks a second.
    if (value > 0) ticks = character::TruncateToInt64(60 * std::hypot(tx - s_.X, ty - s_.Y) / static_cast<double>(value));
  } else {
    return base::Fail("camera: invalid valueType: %s", valueType);
  }
  if (base::Result<> course = interpolation::CheckCourse(ticks, tweenType); !course) return base::Fail(course.error());
  // One value from 0 to 1 drives both axes, so X and Y arrive together.
  interpolation::I progress = interpolation::New(0);
  progress.Set(1, ticks, tweenType);
  return progress;
}

base::Result<> Camera::FocusMap(Game& game, int64_t x, int64_t y, std::string_view valueType, int64_t value,
                                std::string_view tweenType, double centerX, double centerY) {
  // Comes before any write to s_, so a refused value type or tween leaves the old target and glide
  // in place.
  base::Result<interpolation::I> glide =
      Glide(static_cast<double>(x), static_cast<double>(y), valueType, value, tweenType);
  if (!glide) return base::Fail(glide.error());
  s_.TargetType = TargetTypeMap;
  s_.TargetX = x;
  s_.TargetY = y;
  s_.CenterX = centerX;
  s_.CenterY = centerY;
  s_.Progress = *std::move(glide);
  // Takes the glide's first tick now: from x 100 to 200 over 10 linear ticks, the camera is at 110
  // on return.
  Step(game);
  return {};
}

base::Result<> Camera::FocusCharacter(Game& game, int64_t eventID, std::string_view valueType, int64_t value,
                                      std::string_view tweenType, bool follow) {
  const auto [x, y] = CharacterPoint(game, eventID).value_or(std::pair{s_.X, s_.Y});
  // The point is frozen as a map target, and fractions of 0.5 cancel the shift Step applies for
  // the centre.
  if (!follow) return FocusMap(game, character::TruncateToInt64(x), character::TruncateToInt64(y), valueType, value, tweenType, 0.5, 0.5);
  base::Result<interpolation::I> glide = Glide(x, y, valueType, value, tweenType);
  if (!glide) return base::Fail(glide.error());
  s_.TargetType = TargetTypeCharacter;
  // The ID asked for is stored even when the player's point was used; the Step below swaps it.
  s_.TargetID = eventID;
  s_.Progress = *std::move(glide);
  Step(game);
  return {};
}

base::Result<> Camera::FocusAnimationNode(Game& game, int64_t animationID, std::string_view nodeName,
                                          std::string_view valueType, int64_t value, std::string_view tweenType,
                                          bool follow) {
  const NodePosition node = game.AnimationNodePosition(animationID, nodeName);
  const double x = node.Found ? node.X : s_.X;
  const double y = node.Found ? node.Y : s_.Y;
  if (!follow) return FocusMap(game, character::TruncateToInt64(x), character::TruncateToInt64(y), valueType, value, tweenType, 0.5, 0.5);
  base::Result<interpolation::I> glide = Glide(x, y, valueType, value, tweenType);
  if (!glide) return base::Fail(glide.error());
  s_.TargetType = TargetTypeAnimationNode;
  s_.TargetID = animationID;
  targetName_ = nodeName;
  s_.Progress = *std::move(glide);
  Step(game);
  return {};
}

void Camera::Update(Game& game, int64_t roomWidth, int64_t roomHeight, int64_t screenWidth, int64_t screenHeight) {
  screenWidth_ = screenWidth;
  screenHeight_ = screenHeight;
  left_ = static_cast<double>(screenWidth / 2);
  top_ = static_cast<double>(screenHeight / 2);
  right_ = static_cast<double>(roomWidth) - static_cast<double>(screenWidth / 2);
  bottom_ = static_cast<double>(roomHeight) - static_cast<double>(screenHeight / 2);
  Step(game);
}

void Camera::Step(Game& game) {
  // The camera's own point stands in for a target that cannot be found, so the camera stays put.
  double tx = s_.X;
  double ty = s_.Y;
  if (s_.TargetType == TargetTypeMap) {
    // The centre lies away from the point by the fraction's distance from 0.5: x 500 shown at
    // fraction 0 of a 320 wide screen puts the centre at 660.
    tx = static_cast<double>(s_.TargetX) - (s_.CenterX - 0.5) * static_cast<double>(screenWidth_);
    ty = static_cast<double>(s_.TargetY) - (s_.CenterY - 0.5) * static_cast<double>(screenHeight_);
  } else if (s_.TargetType == TargetTypeCharacter) {
    // A followed event that is no longer in the room hands over to the
    // player for good.
    if (game.CharacterInCurrentRoom(s_.TargetID) == nullptr) s_.TargetID = character::PlayerEventID;
    if (auto point = CharacterPoint(game, s_.TargetID)) std::tie(tx, ty) = *point;
  } else if (s_.TargetType == TargetTypeAnimationNode) {
    const NodePosition node = game.AnimationNodePosition(s_.TargetID, targetName_);
    if (node.Found) {
      tx = node.X;
      ty = node.Y;
    }
  } else {
    base::Fatalf("gamestate: FocusingPoint() invalid targetType %s", s_.TargetType);
  }
  // A room narrower than the screen has its right bound left of its left
  // one: the camera sits on the right bound.
  const double cx = std::min(std::max(tx, left_), right_);
  const double cy = std::min(std::max(ty, top_), bottom_);
  if (!s_.Progress.IsChanging()) {
    s_.X = cx;
    s_.Y = cy;
    return;
  }
  // The share of the way left that the glide covers in this tick, so that
  // a moving target is caught exactly as the glide ends.
  const double p = s_.Progress.Current();
  s_.Progress.Update();
  const double q = s_.Progress.Current();
  // With p = 0.2 and q = 0.3 the share is 0.1 / 0.8 = 0.125: from 120 towards 200 that is 10
  // pixels. Once q is 1 the share is 1, which lands on the target. A p of 1 or more takes the
  // whole way and avoids dividing by zero.
  const double share = p < 1 ? (q - p) / (1 - p) : 1;
  s_.X += (cx - s_.X) * share;
  s_.Y += (cy - s_.Y) * share;
}

character::Point Camera::FocusingPoint() const { return {character::TruncateToInt64(s_.X), character::TruncateToInt64(s_.Y)}; }

}  // namespace camera
