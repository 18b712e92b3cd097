// The saved game (see game.h): one map of 23 entries, written in the order
// of the table of entries below (GameEntries::Entries), which says for each
// key whether every save holds it, how it is read and written, and its check
// before Resume. The records inside are read and written by their own
// codecs. The reader is a key loop over a new game, since several fields
// are objects made with the game's services (the pictures, the animations,
// the map); the plain entries take effect once the whole game read (the
// weather starts, the image folder is set). The loader's check reads the
// same entries through the same table into records of its own.
#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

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
#include "internal/world/saved_references.h"

namespace gamestate {
namespace {

constexpr std::string_view ReadFailure = "gamestate: Game.DecodeMsgpack failed: %w";
constexpr data::Speed DefaultPlayerSpeed = data::Speed5;

// The plain values as the rows write them: nothing of theirs fails.
base::Result<> WriteFlag(easymsgpack::Writer& writer, bool value) {
  writer.WriteBool(value);
  return {};
}

base::Result<> WriteText(easymsgpack::Writer& writer, std::string_view value) {
  writer.WriteString(value);
  return {};
}

base::Result<> WriteInt(easymsgpack::Writer& writer, int64_t value) {
  writer.WriteInt(value);
  return {};
}

base::Result<> WriteNumber(easymsgpack::Writer& writer, double value) {
  writer.WriteFloat64(value);
  return {};
}

base::Result<> WriteImages(easymsgpack::Writer& writer, const RoomImageTable& images) {
  writer.WriteMapHeader(images.size());
  for (const auto& [mapID, rooms] : images) {
    writer.WriteInt(mapID);
    writer.WriteMapHeader(rooms.size());
    for (const auto& [roomID, name] : rooms) {
      writer.WriteInt(roomID);
      writer.WriteString(name);
    }
  }
  return {};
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

base::Result<> ReadInt(easymsgpack::Reader& reader, int64_t& out) {
  base::Result<int64_t> value = reader.ReadInt64();
  if (!value) return base::Fail(ReadFailure, value.error());
  out = *value;
  return {};
}

// A volume as the audio manager's: a fraction, 0 silent and 1 full, as the
// project's volumes (0 to 100) and its commands' percentages give it. A
// saved one outside (or not a number) is brought to the nearer end (NaN to
// 0): it is only how loud the music plays, which no save is worth losing
// over, and nothing louder than full reaches the mixer from a save.
base::Result<> ReadVolume(easymsgpack::Reader& reader, double& out) {
  base::Result<double> value = reader.ReadFloat64();
  if (!value) return base::Fail(ReadFailure, value.error());
  out = std::isnan(*value) ? 0 : std::clamp(*value, 0.0, 1.0);
  return {};
}

base::Result<> PassOver(easymsgpack::Reader& reader) {
  if (base::Result<> skipped = reader.Skip(); !skipped) return base::Fail(ReadFailure, skipped.error());
  return {};
}

// A record made with the game's services, or passed over when there is none.
template <class T>
base::Result<> ReadMadeRecord(easymsgpack::Reader& reader, T* record) {
  return record != nullptr ? ReadRecord(reader, *record) : PassOver(reader);
}

// Every image that an override of a room's background or foreground names.
base::Result<> CheckRoomImages(const RoomImageTable& images, std::string_view category,
                               const world::SavedReferences& refs) {
  for (const auto& [mapID, rooms] : images) {
    for (const auto& [roomID, name] : rooms) {
      if (name.empty() || refs.ImageExists(std::string(category) + "/" + name)) continue;
      return base::Fail("the %s of map %d room %d is the image %q, which the game does not have", category, mapID,
                        roomID, name);
    }
  }
  return {};
}

}  // namespace

// The saved game's entries, one row per key in the written order (the
// game befriends it for the rows' reads of its members).
struct GameEntries {
  // What a saved game holds: the records read into the ones given, the rest
  // as read. The records made with the game's services (the pictures, the
  // animations, the map) are passed over when none is given, as the check of
  // the stored progress does. Saves from before the header and back-button
  // flags keep them on; a missing or 0 speed is 5.
  struct SavedEntries {
    hints::Hints* Hints = nullptr;
    items::Items* Items = nullptr;
    variables::Variables* Variables = nullptr;
    gamestate::Screen* Screen = nullptr;
    camera::Camera* Camera = nullptr;
    picture::Pictures* Pictures = nullptr;
    animation::Animations* Animations = nullptr;
    gamestate::Map* Map = nullptr;
    MapHost* Moves = nullptr;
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
    // The required entries that the map lacks or holds as nil, in table
    // order, each with "missing" or "nil".
    std::vector<std::pair<std::string_view, std::string_view>> Lost;
  };

  // What an entry's saved value must resolve in before the game is resumed:
  // nothing outside the save, or a check against the references; the checks
  // run in the table's order. There is no default, so that a row without
  // one does not compile.
  class EntryCheck {
   public:
    using Function = base::Result<> (*)(Game& game, const world::SavedReferences& refs);
    static constexpr EntryCheck NothingToCheck() { return EntryCheck(nullptr); }
    static constexpr EntryCheck Checked(Function check) { return EntryCheck(check); }

    Function Check() const { return check_; }

   private:
    constexpr explicit EntryCheck(Function check) : check_(check) {}

    Function check_;
  };

  // Whether every save of the game holds the key with a value: a map
  // without it (or with nil for it, unless nil is one of its values) reads
  // as if it held the default, but is no save to resume (the check before
  // Resume refuses it): it lost the entry, and would resume with every
  // switch off or without its map.
  enum class Presence { MayLack, Required, RequiredOrNil };

  struct Entry {
    std::string_view Key;
    Presence Held;
    // Reads the key's value into `entries`.
    base::Result<> (*Read)(easymsgpack::Reader& reader, SavedEntries& entries);
    // Writes the game's value; null for an entry that is read but never
    // written.
    base::Result<> (*Write)(easymsgpack::Writer& writer, const Game& game);
    EntryCheck Check;
  };
  static std::span<const Entry> Entries();
};

// The header and back-button flags, the player speed, the weather and the
// image folder came later or are left out by older writers, and read as
// their defaults; "animations" is read but never written, "windows" passed
// over.
std::span<const GameEntries::Entry> GameEntries::Entries() {
  using easymsgpack::Reader;
  using easymsgpack::Writer;
  using Refs = world::SavedReferences;
  constexpr auto NothingToCheck = EntryCheck::NothingToCheck;
  constexpr auto Checked = EntryCheck::Checked;
  constexpr Presence Required = Presence::Required;
  constexpr Presence RequiredOrNil = Presence::RequiredOrNil;
  constexpr Presence MayLack = Presence::MayLack;
  constexpr decltype(Entry::Write) ReadOnly = nullptr;
  static const Entry entries[] = {
      {"supportWideMap", Required, [](Reader& r, SavedEntries& e) { return ReadBool(r, e.SupportWideMap); },
       [](Writer& w, const Game& g) { return WriteFlag(w, g.supportWideMap_); }, NothingToCheck()},
      {"allowPlayerDiagonalMove", Required,
       [](Reader& r, SavedEntries& e) { return ReadBool(r, e.AllowPlayerDiagonalMove); },
       [](Writer& w, const Game& g) { return WriteFlag(w, g.allowPlayerDiagonalMove_); }, NothingToCheck()},
      {"hints", Required, [](Reader& r, SavedEntries& e) { return ReadRecord(r, *e.Hints); },
       [](Writer& w, const Game& g) { return g.hints_->EncodeMsgpack(w); }, NothingToCheck()},
      {"items", Required, [](Reader& r, SavedEntries& e) { return ReadRecord(r, *e.Items); },
       [](Writer& w, const Game& g) { return g.items_->EncodeMsgpack(w); },
       Checked([](Game& g, const Refs& refs) { return g.items_->CheckSaved(refs); })},
      {"variables", Required, [](Reader& r, SavedEntries& e) { return ReadRecord(r, *e.Variables); },
       [](Writer& w, const Game& g) { return g.variables_->EncodeMsgpack(w); }, NothingToCheck()},
      {"screen", Required, [](Reader& r, SavedEntries& e) { return ReadRecord(r, *e.Screen); },
       [](Writer& w, const Game& g) { return g.screen_->EncodeMsgpack(w); },
       Checked([](Game& g, const Refs& refs) { return g.screen_->CheckSaved(refs); })},
      {"camera", Required, [](Reader& r, SavedEntries& e) { return ReadRecord(r, *e.Camera); },
       [](Writer& w, const Game& g) { return g.camera_->EncodeMsgpack(w); },
       Checked([](Game& g, const Refs& refs) { return g.camera_->CheckSaved(refs); })},
      {"pictures", Required, [](Reader& r, SavedEntries& e) { return ReadMadeRecord(r, e.Pictures); },
       [](Writer& w, const Game& g) { return g.pictures_->EncodeMsgpack(w); },
       Checked([](Game& g, const Refs& refs) { return g.pictures_->CheckSaved(refs); })},
      {"currentMap", Required,
       [](Reader& r, SavedEntries& e) -> base::Result<> {
         if (e.Map == nullptr) return PassOver(r);
         if (r.NextIsNil()) return r.ReadNil();
         easymsgpack::NestingLevel level(r);
         if (!level.ok()) return base::Fail(ReadFailure, level.error());
         return e.Map->DecodeMsgpack(r, *e.Moves);
       },
       [](Writer& w, const Game& g) { return g.map_->EncodeMsgpack(w); },
       Checked([](Game& g, const Refs& refs) -> base::Result<> {
         if (base::Result<> checked = g.map_->CheckSaved(refs); !checked) return checked;
         return g.map_->CheckSubReturns();
       })},
      {"lastInterpreterId", Required, [](Reader& r, SavedEntries& e) { return ReadInt(r, e.LastInterpreterID); },
       [](Writer& w, const Game& g) { return WriteInt(w, g.lastInterpreterID_); }, NothingToCheck()},
      {"autoSaveEnabled", Required, [](Reader& r, SavedEntries& e) { return ReadBool(r, e.AutoSaveEnabled); },
       [](Writer& w, const Game& g) { return WriteFlag(w, g.autoSaveEnabled_); }, NothingToCheck()},
      {"playerControlEnabled", Required, [](Reader& r, SavedEntries& e) { return ReadBool(r, e.PlayerControlEnabled); },
       [](Writer& w, const Game& g) { return WriteFlag(w, g.playerControlEnabled_); }, NothingToCheck()},
      {"headerControlEnabled", MayLack, [](Reader& r, SavedEntries& e) { return ReadBool(r, e.HeaderControlEnabled); },
       [](Writer& w, const Game& g) { return WriteFlag(w, g.headerControlEnabled_); }, NothingToCheck()},
      {"backButtonMenuEnabled", MayLack,
       [](Reader& r, SavedEntries& e) { return ReadBool(r, e.BackButtonMenuEnabled); },
       [](Writer& w, const Game& g) { return WriteFlag(w, g.backButtonMenuEnabled_); }, NothingToCheck()},
      {"inventoryVisible", Required, [](Reader& r, SavedEntries& e) { return ReadBool(r, e.InventoryVisible); },
       [](Writer& w, const Game& g) { return WriteFlag(w, g.inventoryVisible_); }, NothingToCheck()},
      // The weather that runs is started again from its name.
      {"weatherType", MayLack, [](Reader& r, SavedEntries& e) { return ReadText(r, e.WeatherType.emplace()); },
       [](Writer& w, const Game& g) { return WriteText(w, g.weatherType_); }, NothingToCheck()},
      {"cleared", Required, [](Reader& r, SavedEntries& e) { return ReadBool(r, e.Cleared); },
       [](Writer& w, const Game& g) { return WriteFlag(w, g.cleared_); }, NothingToCheck()},
      // The music entries are what the audio manager plays now.
      {"lastPlayingBGMName", Required, [](Reader& r, SavedEntries& e) { return ReadText(r, e.LastPlayingBGMName); },
       [](Writer& w, const Game& g) { return WriteText(w, g.host_.Audio->PlayingBGMName()); },
       Checked([](Game& g, const Refs& refs) -> base::Result<> {
         if (g.lastPlayingBGMName_.empty() || refs.MusicExists(g.lastPlayingBGMName_)) return {};
         return base::Fail("the music %q, which the game does not have", g.lastPlayingBGMName_);
       })},
      {"lastPlayingBGMVolume", Required,
       [](Reader& r, SavedEntries& e) { return ReadVolume(r, e.LastPlayingBGMVolume); },
       [](Writer& w, const Game& g) { return WriteNumber(w, g.host_.Audio->PlayingBGMVolume()); },
       // Bounded as it is read.
       NothingToCheck()},
      {"playerSpeed", MayLack,
       [](Reader& r, SavedEntries& e) -> base::Result<> {
         base::Result<int64_t> speed = r.ReadInt64();
         if (!speed) return base::Fail(ReadFailure, speed.error());
         if (*speed < data::Speed0 || *speed > data::Speed7) {
           return base::Fail("gamestate: Game.DecodeMsgpack failed: invalid playerSpeed: %d", *speed);
         }
         e.PlayerSpeed = *speed == data::Speed0 ? DefaultPlayerSpeed : static_cast<data::Speed>(*speed);
         return {};
       },
       [](Writer& w, const Game& g) { return WriteInt(w, g.playerSpeed_); }, NothingToCheck()},
      // Nil for no overrides.
      {"backgrounds", RequiredOrNil, [](Reader& r, SavedEntries& e) { return ReadImages(r, e.Backgrounds); },
       [](Writer& w, const Game& g) { return WriteImages(w, g.backgrounds_); },
       Checked([](Game& g, const Refs& refs) { return CheckRoomImages(g.backgrounds_, "backgrounds", refs); })},
      {"foregrounds", RequiredOrNil, [](Reader& r, SavedEntries& e) { return ReadImages(r, e.Foregrounds); },
       [](Writer& w, const Game& g) { return WriteImages(w, g.foregrounds_); },
       Checked([](Game& g, const Refs& refs) { return CheckRoomImages(g.foregrounds_, "foregrounds", refs); })},
      // The asset store's image folder.
      {"altImageDir", MayLack, [](Reader& r, SavedEntries& e) { return ReadText(r, e.AltImageDir.emplace()); },
       [](Writer& w, const Game& g) { return WriteText(w, g.host_.Assets->AltImageDir()); }, NothingToCheck()},
      {"animations", MayLack, [](Reader& r, SavedEntries& e) { return ReadMadeRecord(r, e.Animations); }, ReadOnly,
       Checked([](Game& g, const Refs& refs) { return g.animations_->CheckSaved(refs); })},
      {"windows", MayLack, [](Reader& r, SavedEntries&) { return PassOver(r); }, ReadOnly, NothingToCheck()},
  };
  return entries;
}

namespace {

// A saved game's map, key by key through the table; any other key fails.
base::Result<> ReadGame(easymsgpack::Reader& reader, GameEntries::SavedEntries& entries) {
  const std::span<const GameEntries::Entry> table = GameEntries::Entries();
  base::Result<int64_t> pairs = ReadLength(reader, 0);
  if (!pairs) return base::Fail(pairs.error());
  // Whether each row's key came with a value, and with nil; a value once
  // read counts, whatever follows it.
  std::vector<bool> held(table.size());
  std::vector<bool> nil(table.size());
  for (int64_t pair = 0; pair < *pairs; ++pair) {
    base::Result<std::string_view> read = reader.ReadString();
    if (!read) return base::Fail(ReadFailure, read.error());
    const std::string key(*read);
    const auto row = std::ranges::find(table, key, &GameEntries::Entry::Key);
    if (row == table.end()) return base::Fail("gamestate: Game.DecodeMsgpack failed: unknown key: %s", key);
    const bool nilValue = reader.NextIsNil() && row->Held != GameEntries::Presence::RequiredOrNil;
    if (base::Result<> value = row->Read(reader, entries); !value) return base::Fail(value.error());
    (nilValue ? nil : held)[static_cast<size_t>(row - table.begin())] = true;
  }
  for (size_t i = 0; i < table.size(); ++i) {
    if (table[i].Held != GameEntries::Presence::MayLack && !held[i]) {
      entries.Lost.emplace_back(table[i].Key, nil[i] ? "nil" : "missing");
    }
  }
  return {};
}

}  // namespace

base::Result<> Game::EncodeMsgpack(easymsgpack::Writer& writer) const {
  const std::span<const GameEntries::Entry> table = GameEntries::Entries();
  writer.WriteMapHeader(static_cast<size_t>(
      std::ranges::count_if(table, [](const GameEntries::Entry& entry) { return entry.Write != nullptr; })));
  for (const GameEntries::Entry& entry : table) {
    if (entry.Write == nullptr) continue;
    writer.WriteString(entry.Key);
    if (base::Result<> written = entry.Write(writer, *this); !written) return written;
  }
  return {};
}

base::Result<> Game::DecodeMsgpack(easymsgpack::Reader& reader) {
  GameEntries::SavedEntries entries{hints_.get(),    items_.get(),      variables_.get(), screen_.get(), camera_.get(),
                                    pictures_.get(), animations_.get(), map_.get(),       &areas_->Moves};
  if (base::Result<> read = ReadGame(reader, entries); !read) return read;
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

base::Result<> Game::CheckSavedEntries(const world::SavedReferences& refs) {
  for (const GameEntries::Entry& entry : GameEntries::Entries()) {
    if (entry.Check.Check() == nullptr) continue;
    if (base::Result<> result = entry.Check.Check()(*this, refs); !result) {
      return base::Fail("gamestate: the saved game cannot be resumed: %s: %w", entry.Key, result.error());
    }
  }
  return {};
}

base::Result<std::unique_ptr<Game>> Game::Resume(std::span<const uint8_t> bytes, const GameHost& host) {
  std::unique_ptr<Game> game(new Game(nullptr, host, false));
  easymsgpack::Reader reader(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (base::Result<> read = game->DecodeMsgpack(reader); !read) return base::Fail(read.error());
  if (reader.remaining() != 0) {
    return base::Fail("gamestate: Game.DecodeMsgpack failed: %d bytes after the saved game", reader.remaining());
  }
  game->savedLastInterpreterID_ = game->lastInterpreterID_;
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
  GameEntries::SavedEntries entries{&hints, &items, &variables, &screen, &camera};
  if (base::Result<> read = ReadGame(reader, entries); !read) return read;
  if (reader.remaining() != 0) {
    return base::Fail("gamestate: Game.DecodeMsgpack failed: %d bytes after the saved game", reader.remaining());
  }
  return {};
}

}  // namespace gamestate
