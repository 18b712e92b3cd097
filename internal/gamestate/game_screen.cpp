// The weather, screen, camera and background services.
#include "internal/gamestate/game_areas.h"
#include "internal/gamestate/screen.h"
#include "internal/weather/weather.h"

namespace gamestate::detail {
namespace {

// Changes what is drawn around the characters by acting on the game behind game_. Fades, shakes,
// tints and camera moves are handed on to the game's screen and camera, and the camera's focus
// calls also pass the game's Moves area. The weather object is started and dropped here. Image
// overrides sit in two tables keyed by map and then room: the setters add entries, while the
// getters look through them with find, so that asking about a room never adds an empty entry to
// the saved tables.
std::optional<std::string> ImageOf(const RoomImageTable& images, int64_t mapID, int64_t roomID) {
  const auto map = images.find(mapID);
  if (map == images.end()) return std::nullopt;
  const auto room = map->second.find(roomID);
  if (room == map->second.end()) return std::nullopt;
  return room->second;
}

}  // namespace

void ScreenArea::SetWeather(std::string_view type) {
  // Asking for the weather that already runs keeps its object, so a repeated "rain" does not start
  // the rain over.
  if (type == game_.weatherType_) return;
  game_.weatherType_ = std::string(type);
  game_.weather_.reset();
  // "none" leaves no weather object but stays as the stored name, which the save writes and hands
  // back to this method on loading.
  if (type != "none") game_.weather_ = std::make_unique<weather::Weather>(std::string(type));
}

void ScreenArea::SetFadeColor(veskel::RGBA64 color) { game_.screen_->SetFadeColor(color); }

void ScreenArea::FadeIn(int64_t time) { game_.screen_->FadeIn(time); }

void ScreenArea::FadeOut(int64_t time) { game_.screen_->FadeOut(time); }

bool ScreenArea::IsScreenFadedOut() { return game_.screen_->IsFadedOut(); }

bool ScreenArea::IsScreenFading() { return game_.screen_->IsFading(); }

bool ScreenArea::IsScreenFlooded() { return game_.screen_->IsFlooded(); }

void ScreenArea::StartShaking(int64_t power, int64_t speed, int64_t count, std::string_view direction) {
  game_.screen_->StartShaking(power, speed, count, direction);
}

void ScreenArea::StopShaking() { game_.screen_->StopShaking(); }

bool ScreenArea::IsShaking() { return game_.screen_->IsShaking(); }

void ScreenArea::StartTint(int64_t time, std::string_view tweenType, double red, double green, double blue,
                           double gray) {
  game_.screen_->StartTint(time, tweenType, red, green, blue, gray);
}

bool ScreenArea::IsChangingTint() { return game_.screen_->IsChangingTint(); }

// Only raises a flag; the game's next update lowers it again.
void ScreenArea::FreezeScreen() { game_.freezeScreen_ = true; }

base::Result<> ScreenArea::CameraFocusMap(int64_t x, int64_t y, std::string_view valueType, int64_t value,
                                          std::string_view tweenType, double centerX, double centerY) {
  return game_.camera_->FocusMap(game_.areas_->Moves, x, y, valueType, value, tweenType, centerX, centerY);
}

base::Result<> ScreenArea::CameraFocusCharacter(int64_t eventID, std::string_view valueType, int64_t value,
                                                std::string_view tweenType, bool follow) {
  return game_.camera_->FocusCharacter(game_.areas_->Moves, eventID, valueType, value, tweenType, follow);
}

base::Result<> ScreenArea::CameraFocusAnimationNode(int64_t animationID, std::string_view nodeName,
                                                    std::string_view valueType, int64_t value,
                                                    std::string_view tweenType, bool follow) {
  return game_.camera_->FocusAnimationNode(game_.areas_->Moves, animationID, nodeName, valueType, value, tweenType,
                                           follow);
}

bool ScreenArea::CameraIsMoving() { return game_.camera_->IsMoving(); }

void ScreenArea::SetBackground(int64_t mapID, int64_t roomID, std::string imageName) {
  // The first override of a map creates its inner table, and a later one for the same room
  // replaces the name.
  game_.backgrounds_[mapID][roomID] = std::move(imageName);
}

void ScreenArea::SetForeground(int64_t mapID, int64_t roomID, std::string imageName) {
  game_.foregrounds_[mapID][roomID] = std::move(imageName);
}

std::optional<std::string> ScreenArea::Background(int64_t mapID, int64_t roomID) {
  // An empty name that was set comes back as an empty string, while nullopt means that the room
  // has no override.
  return ImageOf(game_.backgrounds_, mapID, roomID);
}

std::optional<std::string> ScreenArea::Foreground(int64_t mapID, int64_t roomID) {
  return ImageOf(game_.foregrounds_, mapID, roomID);
}

}  // namespace gamestate::detail
