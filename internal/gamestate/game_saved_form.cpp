// The saved game (see game.h): one map of 23 entries in this order,
//   "supportWideMap", "allowPlayerDiagonalMove", "hints", "items",
//   "variables", "screen", "camera", "pictures", "currentMap",
//   "lastInterpreterId", "autoSaveEnabled", "playerControlEnabled",
//   "headerControlEnabled", "backButtonMenuEnabled", "inventoryVisible",
//   "weatherType", "cleared", "lastPlayingBGMName", "lastPlayingBGMVolume",
//   "playerSpeed", "backgrounds", "foregrounds", "altImageDir".
// The music entries are what the audio manager plays now and the image
// folder the asset store's. The records inside are read and written by
// their own codecs. The reader is a key loop over a new game, since several
// fields are objects made with the game's services (the pictures, the
// animations, the map); the plain entries take effect once the whole game
// read (the weather starts, the image folder is set). The loader's check
// reads the same entries into records of its own.
#include <algorithm>
#include <bitset>
#include <functional>
#include <iterator>
#include <string>
#include <utility>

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

base::Result<> ReadText(easymsgpack::Reader& reader, std::string& out) {
  base::Result<std::string_view> value = reader.ReadString();
  if (!value) return base::Fail(ReadFailure, value.error());
  out = std::string(*value);
  return {};
}

// What a saved game holds beside the records made with the game's services
// (the pictures, the animations, the map): the records read into the ones
// given, the rest as read. Saves from before the header and back-button
// flags keep them on; a missing or 0 speed is 5.
struct SavedEntries {
  hints::Hints* Hints = nullptr;
  items::Items* Items = nullptr;
  variables::Variables* Variables = nullptr;
  gamestate::Screen* Screen = nullptr;
  camera::Camera* Camera = nullptr;
  bool SupportWideMap = false;
  bool AllowPlayerDiagonalMove = false;
  bool AutoSaveEnabled = false;
  bool PlayerControlEnabled = false;
  bool HeaderControlEnabled = true;
  bool BackButtonMenuEnabled = true;
  bool InventoryVisible = false;
  bool Cleared = false;
  int64_t LastInterpreterID = 0;
  data::Speed PlayerSpeed = DefaultPlayerSpeed;
  std::optional<std::string> WeatherType;
  std::string LastPlayingBGMName;
  double LastPlayingBGMVolume = 0;
  RoomImageTable Backgrounds;
  RoomImageTable Foregrounds;
  std::optional<std::string> AltImageDir;
  // The entries of EveryGameHolds that the map lacks or holds as nil, in
  // table order, each with "missing" or "nil".
  std::vector<std::pair<std::string_view, std::string_view>> Lost;
};

// Reads the value of `key` when it is one of the entries; false, reading
// nothing, for another key. "windows" is passed over.
base::Result<bool> ReadEntry(easymsgpack::Reader& reader, std::string_view key, SavedEntries& entries) {
  const std::pair<std::string_view, bool*> flags[] = {
      {"supportWideMap", &entries.SupportWideMap},
      {"allowPlayerDiagonalMove", &entries.AllowPlayerDiagonalMove},
      {"autoSaveEnabled", &entries.AutoSaveEnabled},
      {"playerControlEnabled", &entries.PlayerControlEnabled},
      {"headerControlEnabled", &entries.HeaderControlEnabled},
      {"backButtonMenuEnabled", &entries.BackButtonMenuEnabled},
      {"inventoryVisible", &entries.InventoryVisible},
      {"cleared", &entries.Cleared},
  };
  for (const auto& [name, flag] : flags) {
    if (key != name) continue;
    if (base::Result<> read = ReadBool(reader, *flag); !read) return base::Fail(read.error());
    return true;
  }
  base::Result<> read;
  if (key == "hints") {
    read = ReadRecord(reader, *entries.Hints);
  } else if (key == "items") {
    read = ReadRecord(reader, *entries.Items);
  } else if (key == "variables") {
    read = ReadRecord(reader, *entries.Variables);
  } else if (key == "screen") {
    read = ReadRecord(reader, *entries.Screen);
  } else if (key == "camera") {
    read = ReadRecord(reader, *entries.Camera);
  } else if (key == "windows") {
    if (read = reader.Skip(); !read) return base::Fail(ReadFailure, read.error());
  } else if (key == "lastInterpreterId") {
    base::Result<int64_t> id = reader.ReadInt64();
    if (!id) return base::Fail(ReadFailure, id.error());
    entries.LastInterpreterID = *id;
  } else if (key == "playerSpeed") {
    base::Result<int64_t> speed = reader.ReadInt64();
    if (!speed) return base::Fail(ReadFailure, speed.error());
    if (*speed < data::Speed0 || *speed > data::Speed7) {
      return base::Fail("gamestate: Game.DecodeMsgpack failed: invalid playerSpeed: %d", *speed);
    }
    entries.PlayerSpeed = *speed == data::Speed0 ? DefaultPlayerSpeed : static_cast<data::Speed>(*speed);
  } else if (key == "weatherType") {
    read = ReadText(reader, entries.WeatherType.emplace());
  } else if (key == "lastPlayingBGMName") {
    read = ReadText(reader, entries.LastPlayingBGMName);
  } else if (key == "lastPlayingBGMVolume") {
    base::Result<double> volume = reader.ReadFloat64();
    if (!volume) return base::Fail(ReadFailure, volume.error());
    entries.LastPlayingBGMVolume = *volume;
  } else if (key == "backgrounds") {
    read = ReadImages(reader, entries.Backgrounds);
  } else if (key == "foregrounds") {
    read = ReadImages(reader, entries.Foregrounds);
  } else if (key == "altImageDir") {
    read = ReadText(reader, entries.AltImageDir.emplace());
  } else {
    return false;
  }
  if (!read) return base::Fail(read.error());
  return true;
}

// The entries that every save of the game holds. A map without one, or with
// nil for one, reads as if it held the default, but is no save to resume
// (the check before Resume refuses it): it lost the entry, and would resume
// with every switch off or without its map. The header and back-button
// flags, the player speed, the weather and the image folder came later or
// are left out by older writers, and read as their defaults; "animations"
// is read but never written.
constexpr std::string_view EveryGameHolds[] = {
    "supportWideMap",
    "allowPlayerDiagonalMove",
    "hints",
    "items",
    "variables",
    "screen",
    "camera",
    "pictures",
    "currentMap",
    "lastInterpreterId",
    "autoSaveEnabled",
    "playerControlEnabled",
    "inventoryVisible",
    "cleared",
    "lastPlayingBGMName",
    "lastPlayingBGMVolume",
    "backgrounds",
    "foregrounds",
};

// A saved game's map, key by key: `records` reads the entries of the
// records made with the game's services (true when the key was one), the
// rest go to `entries`; any other key fails.
base::Result<> ReadGame(easymsgpack::Reader& reader, SavedEntries& entries,
                        const std::function<base::Result<bool>(std::string_view)>& records) {
  base::Result<int64_t> pairs = ReadLength(reader, 0);
  if (!pairs) return base::Fail(pairs.error());
  std::bitset<std::size(EveryGameHolds)> held;
  std::bitset<std::size(EveryGameHolds)> nil;
  for (int64_t pair = 0; pair < *pairs; ++pair) {
    base::Result<std::string_view> read = reader.ReadString();
    if (!read) return base::Fail(ReadFailure, read.error());
    const std::string key(*read);
    const bool nilValue = reader.NextIsNil();
    base::Result<bool> known = records(key);
    if (known && !*known) known = ReadEntry(reader, key, entries);
    if (!known) return base::Fail(known.error());
    if (!*known) return base::Fail("gamestate: Game.DecodeMsgpack failed: unknown key: %s", key);
    if (const auto* at = std::ranges::find(EveryGameHolds, key); at != std::end(EveryGameHolds)) {
      const auto index = static_cast<size_t>(at - std::begin(EveryGameHolds));
      (nilValue ? nil : held).set(index);
    }
  }
  for (size_t i = 0; i < held.size(); ++i) {
    if (!held[i]) entries.Lost.emplace_back(EveryGameHolds[i], nil[i] ? "nil" : "missing");
  }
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
  SavedEntries entries{hints_.get(), items_.get(), variables_.get(), screen_.get(), camera_.get()};
  base::Result<> read = ReadGame(reader, entries, [this, &reader](std::string_view key) -> base::Result<bool> {
    base::Result<> value;
    if (key == "pictures") {
      value = ReadRecord(reader, *pictures_);
    } else if (key == "animations") {
      value = ReadRecord(reader, *animations_);
    } else if (key != "currentMap") {
      return false;
    } else if (reader.NextIsNil()) {
      value = reader.ReadNil();
    } else {
      easymsgpack::NestingLevel level(reader);
      if (!level.ok()) return base::Fail(ReadFailure, level.error());
      value = map_->DecodeMsgpack(reader, areas_->Moves);
    }
    if (!value) return base::Fail(value.error());
    return true;
  });
  if (!read) return read;
  if (base::Result<> ids = map_->CheckInterpreterIDs(entries.LastInterpreterID); !ids) return ids;
  supportWideMap_ = entries.SupportWideMap;
  allowPlayerDiagonalMove_ = entries.AllowPlayerDiagonalMove;
  lastInterpreterID_ = entries.LastInterpreterID;
  autoSaveEnabled_ = entries.AutoSaveEnabled;
  playerControlEnabled_ = entries.PlayerControlEnabled;
  headerControlEnabled_ = entries.HeaderControlEnabled;
  backButtonMenuEnabled_ = entries.BackButtonMenuEnabled;
  inventoryVisible_ = entries.InventoryVisible;
  cleared_ = entries.Cleared;
  lastPlayingBGMName_ = std::move(entries.LastPlayingBGMName);
  lastPlayingBGMVolume_ = entries.LastPlayingBGMVolume;
  playerSpeed_ = entries.PlayerSpeed;
  lostEntries_ = std::move(entries.Lost);
  backgrounds_ = std::move(entries.Backgrounds);
  foregrounds_ = std::move(entries.Foregrounds);
  if (entries.WeatherType) areas_->Screen.SetWeather(*entries.WeatherType);
  if (entries.AltImageDir) host_.Assets->SetAltImageDir(*std::move(entries.AltImageDir));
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

base::Result<> CheckProgress(std::span<const uint8_t> bytes) {
  // The game never stores an empty progress (an empty save removes the
  // file): an empty file is one that lost its contents.
  if (bytes.empty()) return base::Fail("gamestate: Game.DecodeMsgpack failed: the saved progress is empty");
  easymsgpack::Reader reader(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  hints::Hints hints;
  items::Items items;
  variables::Variables variables;
  Screen screen;
  camera::Camera camera;
  SavedEntries entries{&hints, &items, &variables, &screen, &camera};
  base::Result<> read = ReadGame(reader, entries, [&reader](std::string_view key) -> base::Result<bool> {
    if (key != "pictures" && key != "animations" && key != "currentMap") return false;
    if (base::Result<> skipped = reader.Skip(); !skipped) return base::Fail(ReadFailure, skipped.error());
    return true;
  });
  if (!read) return read;
  if (reader.remaining() != 0) {
    return base::Fail("gamestate: Game.DecodeMsgpack failed: %d bytes after the saved game", reader.remaining());
  }
  return {};
}

}  // namespace gamestate
