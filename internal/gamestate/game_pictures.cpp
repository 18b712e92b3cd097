// The pictures and animations: their services, the removal by the erase
// commands, the animations' view of the game and the drawer of the
// animations at a picture.
#include "internal/animation/animations.h"
#include "internal/gamestate/game_areas.h"
#include "internal/gamestate/screen.h"
#include "internal/picture/picture.h"
#include "internal/world/world.h"

namespace gamestate::detail {
namespace {

// Divides the game's offsets and screen size down to map pixels. The division is on integers and
// drops the remainder towards zero: an offset of 100 becomes 33, and -100 becomes -33.
constexpr int64_t OffscreenPixelsPerMapPixel = 3;

}  // namespace

bool PictureArea::CanPicturesProceed() { return game_.pictures_->CanProceed(); }

world::Point PictureArea::PicturePosition(int64_t id) {
  const auto [x, y] = game_.pictures_->PicturePosition(id);
  return {x, y};
}

// Keeps the difference between a missing node and one at the origin: nullopt is passed on and not
// turned into 0, 0. MovesArea::AnimationNodePosition relies on that for its found mark.
std::optional<world::PointF> PictureArea::AnimationNodePosition(int64_t animationID, std::string_view nodeName) {
  const std::optional<animation::Point> at = game_.animations_->AnimationNodePosition(animationID, nodeName);
  if (!at) return std::nullopt;
  return world::PointF{static_cast<double>(at->X), static_cast<double>(at->Y)};
}

// Writing goes through Animations and reading, below, through Roles, but both end at the game's
// animationEvents_, so a value set here is what AnimationEventValue returns.
void PictureArea::SetAnimationEventValue(int64_t animationID, std::string_view key, int64_t value) {
  game_.areas_->Animations.SetAnimationEventValue(animationID, key, value);
}

int64_t PictureArea::AnimationEventValue(int64_t animationID, std::string_view key) {
  return game_.areas_->Roles.AnimationEventValue(animationID, key);
}

picture::Pictures& PictureArea::Pictures() { return *game_.pictures_; }

animation::Animations& PictureArea::Animations() { return *game_.animations_; }

// The animations take the offset in map pixels, so it is scaled the same way as in
// AnimationArea::Offset; change both together.
void PictureArea::DrawPictureOriginAnimations(veskel::Image& screen, int64_t pictureID) {
  game_.animations_->DrawPictureOriginAnimations(screen, pictureID, game_.offsets_.OffsetX / OffscreenPixelsPerMapPixel,
                                                 game_.offsets_.OffsetY / OffscreenPixelsPerMapPixel);
}

// The caller gets no result, so a failure shows up in the log alone and the game goes on.
// StopAnimation and PictureEraser::Remove treat their errors alike.
void PictureArea::StartAnimation(int64_t pictureID, const data::PictureAnim& animation) {
  if (base::Result<> started = game_.pictures_->StartAnimation(pictureID, animation); !started) {
    game_.host_.Log->Log(started.error().Message());
  }
}

void PictureArea::StopAnimation(int64_t pictureID) {
  if (base::Result<> stopped = game_.pictures_->StopAnimation(pictureID); !stopped) {
    game_.host_.Log->Log(stopped.error().Message());
  }
}

// A failed removal is logged and does not stop the caller, which can go on with the next id.
void PictureArea::PictureEraser::Remove(int64_t id) {
  if (base::Result<> removed = game_.pictures_->Remove(id); !removed) game_.host_.Log->Log(removed.error().Message());
}

void PictureArea::PictureEraser::RemoveAll() { game_.pictures_->RemoveAll(); }

std::vector<int64_t> PictureArea::PictureEraser::IDsIn(int64_t first, int64_t last) const {
  return game_.pictures_->IDsIn(first, last);
}

// Animations report no error on removal, so unlike the picture eraser there is nothing to log.
void PictureArea::AnimationEraser::Remove(int64_t id) { game_.animations_->Remove(id); }

void PictureArea::AnimationEraser::RemoveAll() { game_.animations_->RemoveAll(); }

std::vector<int64_t> PictureArea::AnimationEraser::IDsIn(int64_t first, int64_t last) const {
  return game_.animations_->IDsIn(first, last);
}

// Gives the foot of the character as it is drawn, not its logical position. nullopt means that the
// current map has no such character.
std::optional<animation::Point> AnimationArea::CharacterInCurrentRoom(int64_t eventID) {
  const character::Character* c = game_.areas_->Moves.CharacterInCurrentRoom(eventID);
  if (c == nullptr) return std::nullopt;
  const character::Point foot = c->DrawFootPosition();
  return animation::Point{foot.X, foot.Y};
}

animation::Point AnimationArea::Offset() {
  return {game_.offsets_.OffsetX / OffscreenPixelsPerMapPixel, game_.offsets_.OffsetY / OffscreenPixelsPerMapPixel};
}

animation::Point AnimationArea::PicturePosition(int64_t pictureID) {
  const auto [x, y] = game_.pictures_->PicturePosition(pictureID);
  return {x, y};
}

// An offscreen size of 960 by 540 gives 320 by 180.
animation::Size AnimationArea::ScreenSize() {
  return {game_.offscreenWidth_ / OffscreenPixelsPerMapPixel, game_.offscreenHeight_ / OffscreenPixelsPerMapPixel};
}

// The first value of an animation creates its inner map, and setting a key again replaces the old
// value. The key is copied into a string because the view may end with the call.
void AnimationArea::SetAnimationEventValue(int64_t animationID, std::string_view key, int64_t value) {
  game_.animationEvents_[animationID].insert_or_assign(std::string(key), value);
}

void AnimationArea::StartShaking(int64_t power, int64_t speed, int64_t count, std::string_view direction) {
  game_.screen_->StartShaking(power, speed, count, direction);
}

}  // namespace gamestate::detail
