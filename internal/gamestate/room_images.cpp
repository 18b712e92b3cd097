/*
 * Picks a room's image and keeps one player in step with it. RoomImagePlayer::Update rebuilds only
 * when the name differs from the held one, and then has at most one of a ground animation and a
 * frame strip. Draw paints the strip alone, since the animation is played by the game.
 */
#include "internal/gamestate/room_images.h"

#include "internal/data/map.h"

namespace gamestate {

data::MapSprite RoomSprite(const RoomImageTable& table, int64_t mapID, int64_t roomID, const data::MapSprite& own) {
  if (auto rooms = table.find(mapID); rooms != table.end()) {
    // An empty name in the table still wins over the room's own, which leaves the room without
    // that image.
    if (auto image = rooms->second.find(roomID); image != rooms->second.end()) return {image->second, {}};
  }
  return own;
}

base::Result<> RoomImagePlayer::Update(RoomImageGame& game, const data::MapSprite& sprite) {
  if (sprite.Name != filename_) {
    filename_ = sprite.Name;
    if (playingAnimationID_ != 0) game.RemoveAnimation(playingAnimationID_);
    playingAnimationID_ = 0;
    frameStrip_.reset();
    // An empty name is no image: nothing plays or shows.
    const std::string animation = std::string(kind_.Category) + "/" + filename_;
    if (!filename_.empty() && game.AssetExists("animations/" + animation + ".json")) {
      playingAnimationID_ = game.PlayGroundAnimation(animation, kind_.Position);
    } else if (!filename_.empty()) {
      frameStrip_ = game.NewFrameStrip(kind_.Category, filename_,
                                       sprite.Shader.Name.empty() ? nullptr : &sprite.Shader);
    }
  }
  if (frameStrip_ != nullptr) return frameStrip_->Update();
  return {};
}

void RoomImagePlayer::Draw(veskel::Image& screen, int64_t x, int64_t y) {
  if (frameStrip_ != nullptr) frameStrip_->Draw(screen, x, y);
}

}  // namespace gamestate
