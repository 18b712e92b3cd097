// The saved game (see game.h): one map of 23 entries in this order,
//   "supportWideMap", "allowPlayerDiagonalMove", "hints", "items",
//   "variables", "screen", "camera", "pictures", "currentMap",
//   "lastInterpreterId", "autoSaveEnabled", "playerControlEnabled",
//   "headerControlEnabled", "backButtonMenuEnabled", "inventoryVisible",
//   "weatherType", "cleared", "lastPlayingBGMName", "lastPlayingBGMVolume",
//   "playerSpeed", "backgrounds", "foregrounds", "altImageDir".
// The music entries are what the audio manager plays now and the image
// folder the asset store's. The records inside are read and written by
// their own codecs; the reader is a key loop over a new game, since most of
// the game's fields are objects made with its services and several keys act
// on the game as they are read (the weather starts, the image folder is
// set).
#include <string>

#include "internal/animation/animations.h"
#include "internal/assets/assets.h"
#include "internal/camera/camera.h"
#include "internal/easymsgpack/reader.h"
#include "internal/easymsgpack/writer.h"
#include "internal/gamestate/game.h"
#include "internal/gamestate/game_areas.h"
#include "internal/gamestate/map.h"
#include "internal/gamestate/screen.h"
#include "internal/hints/hints.h"
#include "internal/items/items.h"
#include "internal/picture/picture.h"
#include "internal/variables/variables.h"

namespace gamestate {
namespace {

constexpr std::string_view ReadFailure = "gamestate: Game.DecodeMsgpack failed: %w";
constexpr data::Speed DefaultPlayerSpeed = data::Speed5;

void WriteImages(easymsgpack::Writer& writer, const RoomImageTable& images) {
  writer.WriteMapHeader(images.size());
  for (const auto& [mapID, rooms] : images) {
    writer.WriteInt(mapID);
    writer.WriteMapHeader(rooms.size());
    for (const auto& [roomID, name] : rooms) {
      writer.WriteInt(roomID);
      writer.WriteString(name);
    }
  }
}

base::Result<int64_t> ReadLength(easymsgpack::Reader& reader, uint64_t elementSize) {
  base::Result<int64_t> length = reader.ReadMapLen();
  if (!length) return base::Fail(ReadFailure, length.error());
  if (*length > 0 && elementSize > 0) {
    if (base::Result<> charged = reader.Charge(static_cast<uint64_t>(*length), elementSize); !charged) {
      return base::Fail(ReadFailure, charged.error());
    }
  }
  return length;
}

// Nil leaves the table as it was; else a new table is read.
base::Result<> ReadImages(easymsgpack::Reader& reader, RoomImageTable& images) {
  if (reader.NextIsNil()) return reader.ReadNil();
  base::Result<int64_t> maps = ReadLength(reader, sizeof(RoomImageTable::value_type));
  if (!maps) return base::Fail(maps.error());
  RoomImageTable read;
  for (int64_t i = 0; i < *maps; ++i) {
    base::Result<int64_t> mapID = reader.ReadInt64();
    if (!mapID) return base::Fail(ReadFailure, mapID.error());
    std::map<int64_t, std::string>& rooms = read[*mapID];
    if (reader.NextIsNil()) {
      if (base::Result<> nil = reader.ReadNil(); !nil) return base::Fail(ReadFailure, nil.error());
      continue;
    }
    base::Result<int64_t> count = ReadLength(reader, sizeof(std::pair<const int64_t, std::string>));
    if (!count) return base::Fail(count.error());
    for (int64_t j = 0; j < *count; ++j) {
      base::Result<int64_t> roomID = reader.ReadInt64();
      if (!roomID) return base::Fail(ReadFailure, roomID.error());
      base::Result<std::string_view> name = reader.ReadString();
      if (!name) return base::Fail(ReadFailure, name.error());
      rooms[*roomID] = std::string(*name);
    }
  }
  images = std::move(read);
  return {};
}

// A record read by its own codec one nesting level down; nil leaves it.
template <class T>
base::Result<> ReadRecord(easymsgpack::Reader& reader, T& record) {
  if (reader.NextIsNil()) return reader.ReadNil();
  easymsgpack::NestingLevel level(reader);
  if (!level.ok()) return base::Fail(ReadFailure, level.error());
  return record.DecodeMsgpack(reader);
}

base::Result<> ReadBool(easymsgpack::Reader& reader, bool& out) {
  base::Result<bool> value = reader.ReadBool();
  if (!value) return base::Fail(ReadFailure, value.error());
  out = *value;
  return {};
}

}  // namespace

base::Result<> Game::EncodeMsgpack(easymsgpack::Writer& writer) const {
  writer.WriteMapHeader(23);
  writer.WriteString("supportWideMap");
  writer.WriteBool(supportWideMap_);
  writer.WriteString("allowPlayerDiagonalMove");
  writer.WriteBool(allowPlayerDiagonalMove_);
  const std::pair<std::string_view, std::function<base::Result<>()>> records[] = {
      {"hints", [&] { return hints_->EncodeMsgpack(writer); }},
      {"items", [&] { return items_->EncodeMsgpack(writer); }},
      {"variables", [&] { return variables_->EncodeMsgpack(writer); }},
      {"screen", [&] { return screen_->EncodeMsgpack(writer); }},
      {"camera", [&] { return camera_->EncodeMsgpack(writer); }},
      {"pictures", [&] { return pictures_->EncodeMsgpack(writer); }},
      {"currentMap", [&] { return map_->EncodeMsgpack(writer); }},
  };
  for (const auto& [key, write] : records) {
    writer.WriteString(key);
    if (base::Result<> written = write(); !written) return written;
  }
  writer.WriteString("lastInterpreterId");
  writer.WriteInt(lastInterpreterID_);
  const std::pair<std::string_view, bool> flags[] = {{"autoSaveEnabled", autoSaveEnabled_},
                                                     {"playerControlEnabled", playerControlEnabled_},
                                                     {"headerControlEnabled", headerControlEnabled_},
                                                     {"backButtonMenuEnabled", backButtonMenuEnabled_},
                                                     {"inventoryVisible", inventoryVisible_}};
  for (const auto& [key, flag] : flags) {
    writer.WriteString(key);
    writer.WriteBool(flag);
  }
  writer.WriteString("weatherType");
  writer.WriteString(weatherType_);
  writer.WriteString("cleared");
  writer.WriteBool(cleared_);
  writer.WriteString("lastPlayingBGMName");
  writer.WriteString(host_.Audio->PlayingBGMName());
  writer.WriteString("lastPlayingBGMVolume");
  writer.WriteFloat64(host_.Audio->PlayingBGMVolume());
  writer.WriteString("playerSpeed");
  writer.WriteInt(playerSpeed_);
  writer.WriteString("backgrounds");
  WriteImages(writer, backgrounds_);
  writer.WriteString("foregrounds");
  WriteImages(writer, foregrounds_);
  writer.WriteString("altImageDir");
  writer.WriteString(host_.Assets->AltImageDir());
  return {};
}

base::Result<> Game::DecodeMsgpack(easymsgpack::Reader& reader) {
  // Saves from before these flags keep them on; a missing speed is the
  // speed of a saved 0.
  headerControlEnabled_ = backButtonMenuEnabled_ = true;
  playerSpeed_ = DefaultPlayerSpeed;
  // The asset store's image folder changes only once the whole game read.
  std::optional<std::string> altImageDir;
  base::Result<int64_t> pairs = ReadLength(reader, 0);
  if (!pairs) return base::Fail(pairs.error());
  for (int64_t pair = 0; pair < *pairs; ++pair) {
    base::Result<std::string_view> read = reader.ReadString();
    if (!read) return base::Fail(ReadFailure, read.error());
    const std::string key(*read);
    base::Result<> value;
    if (key == "hints") {
      value = ReadRecord(reader, *hints_);
    } else if (key == "items") {
      value = ReadRecord(reader, *items_);
    } else if (key == "variables") {
      value = ReadRecord(reader, *variables_);
    } else if (key == "screen") {
      value = ReadRecord(reader, *screen_);
    } else if (key == "camera") {
      value = ReadRecord(reader, *camera_);
    } else if (key == "pictures") {
      value = ReadRecord(reader, *pictures_);
    } else if (key == "animations") {
      value = ReadRecord(reader, *animations_);
    } else if (key == "currentMap") {
      if (reader.NextIsNil()) {
        value = reader.ReadNil();
      } else {
        easymsgpack::NestingLevel level(reader);
        if (!level.ok()) return base::Fail(ReadFailure, level.error());
        value = map_->DecodeMsgpack(reader, areas_->Moves);
      }
    } else if (key == "windows") {
      if (value = reader.Skip(); !value) return base::Fail(ReadFailure, value.error());
    } else if (key == "supportWideMap") {
      value = ReadBool(reader, supportWideMap_);
    } else if (key == "allowPlayerDiagonalMove") {
      value = ReadBool(reader, allowPlayerDiagonalMove_);
    } else if (key == "autoSaveEnabled") {
      value = ReadBool(reader, autoSaveEnabled_);
    } else if (key == "playerControlEnabled") {
      value = ReadBool(reader, playerControlEnabled_);
    } else if (key == "headerControlEnabled") {
      value = ReadBool(reader, headerControlEnabled_);
    } else if (key == "backButtonMenuEnabled") {
      value = ReadBool(reader, backButtonMenuEnabled_);
    } else if (key == "inventoryVisible") {
      value = ReadBool(reader, inventoryVisible_);
    } else if (key == "cleared") {
      value = ReadBool(reader, cleared_);
    } else if (key == "lastInterpreterId") {
      base::Result<int64_t> id = reader.ReadInt64();
      if (!id) return base::Fail(ReadFailure, id.error());
      lastInterpreterID_ = *id;
    } else if (key == "playerSpeed") {
      base::Result<int64_t> speed = reader.ReadInt64();
      if (!speed) return base::Fail(ReadFailure, speed.error());
      if (*speed < data::Speed0 || *speed > data::Speed7) {
        return base::Fail("gamestate: Game.DecodeMsgpack failed: invalid playerSpeed: %d", *speed);
      }
      playerSpeed_ = *speed == data::Speed0 ? DefaultPlayerSpeed : static_cast<data::Speed>(*speed);
    } else if (key == "weatherType") {
      base::Result<std::string_view> type = reader.ReadString();
      if (!type) return base::Fail(ReadFailure, type.error());
      areas_->Screen.SetWeather(*type);
    } else if (key == "lastPlayingBGMName") {
      base::Result<std::string_view> name = reader.ReadString();
      if (!name) return base::Fail(ReadFailure, name.error());
      lastPlayingBGMName_ = std::string(*name);
    } else if (key == "lastPlayingBGMVolume") {
      base::Result<double> volume = reader.ReadFloat64();
      if (!volume) return base::Fail(ReadFailure, volume.error());
      lastPlayingBGMVolume_ = *volume;
    } else if (key == "backgrounds") {
      value = ReadImages(reader, backgrounds_);
    } else if (key == "foregrounds") {
      value = ReadImages(reader, foregrounds_);
    } else if (key == "altImageDir") {
      base::Result<std::string_view> dir = reader.ReadString();
      if (!dir) return base::Fail(ReadFailure, dir.error());
      altImageDir = std::string(*dir);
    } else {
      return base::Fail("gamestate: Game.DecodeMsgpack failed: unknown key: %s", key);
    }
    if (!value) return value;
  }
  if (altImageDir) host_.Assets->SetAltImageDir(*std::move(altImageDir));
  return {};
}

base::Result<std::unique_ptr<Game>> Game::Resume(std::span<const uint8_t> bytes, const GameHost& host) {
  std::unique_ptr<Game> game(new Game(nullptr, host, false));
  easymsgpack::Reader reader(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (base::Result<> read = game->DecodeMsgpack(reader); !read) return base::Fail(read.error());
  if (reader.remaining() != 0) {
    return base::Fail("gamestate: Game.DecodeMsgpack failed: %d bytes after the saved game", reader.remaining());
  }
  return game;
}

}  // namespace gamestate

namespace gamestate {

base::Result<> CheckProgress(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return {};
  easymsgpack::Reader reader(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  base::Result<int64_t> pairs = ReadLength(reader, 0);
  if (!pairs) return base::Fail(pairs.error());
  hints::Hints hints;
  items::Items items;
  variables::Variables variables;
  camera::Camera camera;
  RoomImageTable images;
  for (int64_t pair = 0; pair < *pairs; ++pair) {
    base::Result<std::string_view> read = reader.ReadString();
    if (!read) return base::Fail(ReadFailure, read.error());
    const std::string key(*read);
    base::Result<> value;
    if (key == "hints") {
      value = ReadRecord(reader, hints);
    } else if (key == "items") {
      value = ReadRecord(reader, items);
    } else if (key == "variables") {
      value = ReadRecord(reader, variables);
    } else if (key == "camera") {
      value = ReadRecord(reader, camera);
    } else if (key == "backgrounds" || key == "foregrounds") {
      value = ReadImages(reader, images);
    } else if (key == "screen" || key == "pictures" || key == "animations" || key == "currentMap" ||
               key == "windows") {
      if (value = reader.Skip(); !value) return base::Fail(ReadFailure, value.error());
    } else if (key == "supportWideMap" || key == "allowPlayerDiagonalMove" || key == "autoSaveEnabled" ||
               key == "playerControlEnabled" || key == "headerControlEnabled" || key == "backButtonMenuEnabled" ||
               key == "inventoryVisible" || key == "cleared") {
      bool flag = false;
      value = ReadBool(reader, flag);
    } else if (key == "lastInterpreterId" || key == "playerSpeed") {
      if (base::Result<int64_t> number = reader.ReadInt64(); !number) return base::Fail(ReadFailure, number.error());
    } else if (key == "lastPlayingBGMVolume") {
      if (base::Result<double> number = reader.ReadFloat64(); !number) {
        return base::Fail(ReadFailure, number.error());
      }
    } else if (key == "weatherType" || key == "lastPlayingBGMName" || key == "altImageDir") {
      if (base::Result<std::string_view> text = reader.ReadString(); !text) return base::Fail(ReadFailure, text.error());
    } else {
      return base::Fail("gamestate: Game.DecodeMsgpack failed: unknown key: %s", key);
    }
    if (!value) return value;
  }
  if (reader.remaining() != 0) {
    return base::Fail("gamestate: Game.DecodeMsgpack failed: %d bytes after the saved game", reader.remaining());
  }
  return {};
}

}  // namespace gamestate
