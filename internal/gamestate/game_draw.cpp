// The game's frame: the map's layers (map_draw.h) over its records, the
// room images, the message windows; and the room images' tick.
#include "internal/animation/animations.h"
#include "internal/assets/assets.h"
#include "internal/data/project.h"
#include "internal/frameanimation/frameanimation.h"
#include "internal/gamestate/game_areas.h"
#include "internal/gamestate/screen.h"
#include "internal/picture/picture.h"
#include "internal/weather/weather.h"
#include "veskel/image.h"

namespace gamestate {
namespace detail {
namespace {

// A room image's frame strip: the map layers' frame animation.
class RoomFrameStrip final : public FrameStrip {
 public:
  // The views are turned into strings of the strip's own, so the caller's buffers need not live on
  // after the call.
  RoomFrameStrip(assets::Store& store, shader::Shaders& shaders, std::string_view category,
                 std::string_view fileName, const data::Shader& shader)
      : animation_(store, shaders, std::string(category), std::string(fileName), shader) {}
  base::Result<> Update() override { return animation_.Update(); }
  void Draw(veskel::Image& screen, int64_t x, int64_t y) override { animation_.Draw(screen, x, y); }

 private:
  frameanimation::FrameAnimation animation_;
};

}  // namespace

ScreenOffset DrawArea::Offset() const { return game_.offsets_; }

int64_t DrawArea::RoomHeight() const {
  const data::Room* room = game_.map_->CurrentRoom();
  // Without a room the height is that of a default-constructed Room, so callers get a usable
  // number and need no null check.
  return room ? room->Size().second : data::Room{}.Size().second;
}

bool DrawArea::FreezeScreen() const { return game_.freezeScreen_; }

const tint::Tint& DrawArea::ScreenTint() const { return game_.screen_->Tint(); }

bool DrawArea::ShouldShowMarker() const { return game_.ShouldShowMarker(); }

void DrawArea::DrawRoomImage(veskel::Image& mapImage, std::string_view position, int64_t x, int64_t y) {
  // Only GroundForeground selects the foreground; any other position, even an unknown one, draws
  // the background. The player shows what Game::UpdateRoomImages last gave it.
  RoomImagePlayer& player = position == GroundForeground ? game_.foregroundImage_ : game_.backgroundImage_;
  player.Draw(mapImage, x, y);
}

void DrawArea::DrawTiles(veskel::Image& mapImage, TilePass pass, int64_t offscreenX, int64_t offscreenY) {
  game_.tileLayers_->DrawTiles(mapImage, pass, offscreenX, offscreenY);
}

void DrawArea::DrawCharacters(veskel::Image& mapImage, TilePass pass, int64_t offsetX, int64_t offsetY) {
  // Hands itself over as the CharacterPassGame, through which the passes ask back for the events,
  // their pages and the player.
  game_.characterPasses_.Draw(*this, mapImage, pass, offsetX, offsetY);
}

void DrawArea::DrawPictures(veskel::Image& image, std::string_view layer, int64_t offsetX, int64_t offsetY) {
  // PictureArea goes along as the drawer of the animations that have a picture as their origin.
  // The order of arguments changes here: the layer comes last, after the offsets.
  game_.pictures_->DrawPictures(game_.areas_->Pictures, image, offsetX, offsetY, layer);
}

void DrawArea::DrawAnimations(veskel::Image& image, std::string_view priority, int64_t offsetX, int64_t offsetY) {
  game_.animations_->DrawAnimations(image, priority, offsetX, offsetY);
}

void DrawArea::DrawGroundAnimations(veskel::Image& mapImage, std::string_view position, int64_t x, int64_t y) {
  game_.animations_->DrawGroundAnimations(mapImage, position, x, y);
}

void DrawArea::DrawWeather(veskel::Image& mapImage) {
  // There may be no weather at all, in which case weather_ is null and nothing is drawn.
  if (game_.weather_) game_.weather_->Draw(mapImage);
}

void DrawArea::DrawScreenEffects(veskel::Image& mapImage) { game_.screen_->Draw(mapImage); }

void DrawArea::DrawMarker(veskel::Image& screen, int64_t offscreenX, int64_t offscreenY) {
  game_.marker_.Draw(screen, *game_.host_.Assets->GetImage(MarkerImagePath), offscreenX, offscreenY);
}

const data::Room* DrawArea::CurrentRoom() const { return game_.map_->CurrentRoom(); }

const std::vector<std::shared_ptr<data::TileSet>>& DrawArea::TileSets() const {
  // The method returns a reference, so it needs a list that outlives the call even while no
  // project is loaded; the static empty one serves for that.
  static const std::vector<std::shared_ptr<data::TileSet>> none;
  return game_.project_ ? game_.project_->TileSets : none;
}

std::shared_ptr<veskel::Image> DrawArea::TileSetImage(std::string_view name) {
  return TileSetImageIn(*game_.host_.Assets, name);
}

size_t DrawArea::EventCount() const { return game_.map_->Events().size(); }

character::Character& DrawArea::EventCharacter(size_t index) { return game_.map_->Events()[index]->Get(); }

const data::Page* DrawArea::EventPage(size_t index) const {
  // The pointer is borrowed: the EventPage it is taken from ends with this statement, so the page
  // lives only as long as its other holders keep it. It is null if the event has no page.
  return game_.map_->CurrentPage(*game_.map_->Events()[index]).Page.get();
}

character::Character* DrawArea::Player() {
  MapCharacter* player = game_.map_->PlayerCharacter();
  // Get may be called only on an existing character, so the null is passed on before it is
  // reached.
  return player ? &player->Get() : nullptr;
}

void DrawArea::DrawCharacterOriginAnimations(veskel::Image& screen, int64_t eventID, int64_t offsetX,
                                             int64_t offsetY) {
  game_.animations_->DrawCharacterOriginAnimations(screen, eventID, offsetX, offsetY);
}

bool DrawArea::AssetExists(std::string_view path) const { return game_.host_.Assets->Exists(path); }

int64_t DrawArea::PlayGroundAnimation(std::string_view name, std::string_view position) {
  return game_.animations_->PlayGroundAnimation(name, position);
}

void DrawArea::RemoveAnimation(int64_t id) { game_.animations_->Remove(id); }

std::unique_ptr<FrameStrip> DrawArea::NewFrameStrip(std::string_view category, std::string_view fileName,
                                                    const data::Shader* shader) {
  // A null shader means a default one. Either way the strip receives a temporary that ends with
  // this statement, so it has to copy what it needs.
  return std::make_unique<RoomFrameStrip>(*game_.host_.Assets, *game_.host_.Pictures->Shaders, category, fileName,
                                          shader ? *shader : data::Shader{});
}

}  // namespace detail

void Game::DrawMap(veskel::Image& mapImage, veskel::Image& tintImage, veskel::Image& screen) {
  // The qualifier is required: inside the class, plain DrawMap would find this method and not the
  // free function.
  gamestate::DrawMap(areas_->Draw, mapImage, tintImage, screen);
}

void Game::DrawWindows(veskel::Image& screen) {
  // Hides the windows from the frame only; their state is left as it is.
  if (windowAlwaysHidden_) return;
  // The offsets are kept in units finer by MapPixelScale than those of the windows. With a scale
  // of 2, an OffsetX of 64 would reach them as 32.
  windows_->Draw(screen, offsets_.OffsetX / MapPixelScale, offsets_.OffsetY / MapPixelScale,
                 offsets_.WindowOffsetY / MapPixelScale);
}

base::Result<> Game::UpdateRoomImages() {
  const data::Room* room = map_->CurrentRoom();
  // No room is no error: the call succeeds, and both images and the flag below stay as they were.
  if (room == nullptr) return {};
  const int64_t mapID = map_->MapID();
  // An error here returns at once, so in that tick the foreground is not updated and the ground
  // animations are not settled.
  if (base::Result<> updated =
          backgroundImage_.Update(areas_->Draw, RoomSprite(backgrounds_, mapID, room->ID, room->Background));
      !updated) {
    return updated;
  }
  if (base::Result<> updated =
          foregroundImage_.Update(areas_->Draw, RoomSprite(foregrounds_, mapID, room->ID, room->Foreground));
      !updated) {
    return updated;
  }
  // Has to follow both updates, since these decide which animations the two images play. It runs
  // once until the flag is cleared: if the foreground fails in tick 1 the flag stays false, tick 2
  // succeeds and settles, and tick 3 skips the step.
  if (!groundAnimationsSettled_) {
    animations_->KeepGroundAnimations(backgroundImage_.PlayingAnimationID(), foregroundImage_.PlayingAnimationID());
    groundAnimationsSettled_ = true;
  }
  return {};
}

}  // namespace gamestate
