/*
 * Assembles a room's tiles, events and optional player into a scene that the map drawing calls
 * back into. The room must be set before its events are added, since they are read from it.
 * Characters and pages are stored in step, so one index serves both.
 */
#include "internal/gamestate/testing/map_scene.h"

#include <utility>

#include "internal/assets/assets.h"
#include "internal/assets/names.h"
#include "internal/data/map.h"
#include "veskel/image.h"

namespace gamestate::testutil {

MetadataByName MetadataByName::FromFiles(const std::map<std::string, data::AssetMetadata, std::less<>>& files) {
  MetadataByName byName;
  for (const auto& [path, metadata] : files) {
    // Paths that give no image name are dropped; if two give the same name, the later in path
    // order wins.
    if (std::optional<std::string> name = assets::MetadataImageName(path)) byName.Entries[*name] = metadata;
  }
  return byName;
}

tileset::Metadata::Entry MetadataByName::GetMetadata(std::string_view imageName) const {
  auto it = Entries.find(imageName);
  if (it == Entries.end()) return {};
  // The pointer refers into Entries, so it holds only while that entry stays there.
  return {true, &it->second};
}

character::Character& MapScene::AddEvent(character::Character character, std::shared_ptr<const data::Page> page) {
  // A null page is stored too, which keeps later events at the same index in both containers.
  pages_.push_back(std::move(page));
  return events_.emplace_back(std::move(character));
}

void MapScene::AddRoomEvents() {
  for (const std::shared_ptr<data::Event>& event : room_->Events) {
    const auto [x, y] = event->Position();
    std::shared_ptr<const data::Page> page = event->Pages().empty() ? nullptr : event->Pages().front();
    character::Character c = character::NewEvent(store_, event->ID(), x, y);
    // Must come before the page is moved away below; an event without pages passes null.
    c.UpdateWithPage(page.get());
    AddEvent(std::move(c), std::move(page));
  }
}

character::Character& MapScene::SetPlayer(std::string_view imageType, std::string_view imageName, int64_t x,
                                          int64_t y) {
  player_.emplace(character::NewPlayer(store_, x, y));
  player_->SetImage(imageType, imageName);
  return *player_;
}

void MapScene::UpdateCharacters() {
  for (character::Character& c : events_) c.Update();
  if (player_) player_->Update();
}

int64_t MapScene::RoomHeight() const { return room_ ? room_->Size().second : 22; }

void MapScene::DrawPictures(veskel::Image& image, std::string_view layer, int64_t offsetX, int64_t offsetY) {
  // List order is drawing order, so a later picture covers an earlier one; X 50 with offset -20
  // lands at 30.
  for (const PlainPicture& picture : Pictures) {
    if (picture.Layer != layer) continue;
    veskel::DrawImageOptions op;
    op.GeoM.Translate(static_cast<double>(picture.X + offsetX), static_cast<double>(picture.Y + offsetY));
    image.DrawImage(*picture.Image, &op);
  }
}

void MapScene::DrawMarker(veskel::Image& target, int64_t offscreenX, int64_t offscreenY) {
  TapMarker.Draw(target, *store_.GetImage(MarkerImagePath), offscreenX, offscreenY);
}

std::shared_ptr<veskel::Image> MapScene::TileSetImage(std::string_view name) { return TileSetImageIn(store_, name); }

}  // namespace gamestate::testutil
