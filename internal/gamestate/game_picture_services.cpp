// The picture and animation services that the effect commands add: the
// speaker of a text picture, the animations played with the game as their
// place, and the picture images a share draws.
#include <memory>

#include "internal/animation/animations.h"
#include "internal/assets/assets.h"
#include "internal/gamestate/game_areas.h"
#include "internal/gamestate/map_character.h"
#include "internal/picture/picture.h"

namespace gamestate::detail {
namespace {

// A map character as a text picture drives it. It holds the character
// weakly: a text picture may outlive the room whose event spoke.
class PictureSpeaker final : public picture::Character {
 public:
  explicit PictureSpeaker(std::weak_ptr<MapCharacter> character) : character_(std::move(character)) {}

  base::Result<> StartAnimation(const data::CharacterAnim& animation) override {
    const std::shared_ptr<MapCharacter> character = character_.lock();
    if (!character) return {};
    return character->Get().StartAnimation(animation);
  }
  void StopAnimation() override {
    if (const std::shared_ptr<MapCharacter> character = character_.lock()) character->Get().StopAnimation();
  }

 private:
  std::weak_ptr<MapCharacter> character_;
};

}  // namespace

std::shared_ptr<picture::Character> PictureArea::TextPictureSpeaker(int64_t mapID, int64_t roomID, int64_t eventID) {
  Map& map = *game_.map_;
  if (eventID != character::PlayerEventID && (mapID != map.MapID() || roomID != map.RoomID())) return nullptr;
  std::shared_ptr<MapCharacter> character = map.SharedCharacter(eventID);
  if (!character) return nullptr;
  return std::make_shared<PictureSpeaker>(std::move(character));
}

base::Result<int64_t> PictureArea::PlayAnimation(int64_t callerEventID, int64_t animationID,
                                                 std::string_view animationName,
                                                 const animation::AnimationPosition& origin,
                                                 const animation::AnimationPosition& target, std::string_view priority,
                                                 std::string_view playType, double speed) {
  return game_.animations_->PlayAnimation(game_.areas_->Animations, callerEventID, animationID, animationName, origin,
                                          target, priority, playType, speed);
}

std::shared_ptr<veskel::Image> PictureArea::PictureImage(std::string_view name) {
  assets::Store& store = *game_.host_.Assets;
  const std::string key = "pictures/" + std::string(name);
  base::Result<std::shared_ptr<veskel::Image>> image = store.GetLocalizedImage(key);
  return image ? *image : nullptr;
}

}  // namespace gamestate::detail
