// The project file's root records: Project ("project.msgpack") and the Game
// it holds, with the nested records and the small lookups that the runtime
// uses on them. Everything is read generically by key tags (unknown keys are
// skipped, missing keys leave zero, nil leaves a reference null); maps and
// events are only cut out as raw bytes here and decoded on first use
// (map.h). Read once by the loader, then shared read-only.
//
//   data::Project project;
//   if (auto read = data::ReadProject(bytes, project); !read) ...
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "internal/data/command.h"
#include "internal/data/map.h"
#include "internal/data/table.h"
#include "internal/data/texts.h"
#include "internal/data/uuid.h"
#include "internal/easymsgpack/reader.h"
#include "internal/easymsgpack/record_codec.h"
#include "internal/easymsgpack/value.h"
#include "internal/languagetag/languagetag.h"

namespace data {

// Language tags are read into records as languagetag::Language.
using languagetag::Language;

// The full master volume.
inline constexpr int64_t MaxVolume = 100;

// How a game starts taking input ("tap", "tap_and_hold"), and what ends a
// speaking animation; passed on as text.
using InputMode = std::string;
using FinishTriggerType = std::string;

struct TileSet {
  int64_t ID = 0;
  std::string Name;  // the image is this name with ".png"
};

struct Audio {
  int64_t Volume = 0;  // 0 to 100
};

// Master volumes by sound name.
struct Audios {
  std::map<std::string, Audio, std::less<>> SEs;
  std::map<std::string, Audio, std::less<>> BGMs;
};

struct Hint {
  int64_t ID = 0;
  CommandList Commands;
};

struct CommonEvent {
  int64_t ID = 0;
  std::string Name;
  CommandList Commands;
};

// The map and room behind the title screen.
struct Title {
  int64_t MapID = 0;
  int64_t RoomID = 0;
};

// Where and as whom a new game starts.
struct InitialPlayerState {
  std::string Image;
  data::ImageType ImageType;
  int64_t MapID = 0;
  int64_t RoomID = 0;
  int64_t X = 0;
  int64_t Y = 0;
};

struct VariableItem {
  int64_t ID = 0;
  std::string Name;
};

// One switch or variable group as the editor lists it.
struct VariableData {
  int64_t ID = 0;
  std::string Name;
  std::vector<std::shared_ptr<VariableItem>> Items;
  bool IsFolded = false;
};

struct System {
  std::shared_ptr<data::Title> Title;
  std::shared_ptr<data::InitialPlayerState> InitialPlayerState;
  Language DefaultLanguage;
  UUID GameName;           // text id
  UUID ScreenshotMessage;  // text id
  std::string TitleTextColor;
  std::vector<std::shared_ptr<VariableData>> Switches;
  std::vector<std::shared_ptr<VariableData>> Variables;
  bool Vibration = false;
  bool AllowPlayerDiagonalMove = false;
  InputMode DefaultInputMode;
  bool SupportWideMap = false;
};

// The animation started on a speaking character.
struct CharacterAnim {
  std::string Image;
  data::ImageType ImageType;
  data::Speed Speed = Speed0;
  FinishTriggerType FinishTrigger;
};

// The animation started on a speaking picture.
struct PictureAnim {
  std::string Image;
  data::Speed Speed = Speed0;
  FinishTriggerType FinishTrigger;
};

// The style of messages, balloons and text pictures.
struct MessageStyle {
  int64_t ID = 0;
  std::string Name;
  int64_t TypingEffectDelay = 0;
  std::string SoundEffect;
  std::shared_ptr<data::CharacterAnim> CharacterAnim;
  std::shared_ptr<data::PictureAnim> PictureAnim;
};

struct CreditsSection {
  std::string Header;
  std::string HeaderColor;
  std::vector<std::string> Body;
};

struct Credits {
  std::vector<CreditsSection> Sections;
};

// Metadata of one tile set image, from the asset archive.
struct AssetMetadata {
  std::vector<PassageType> PassageTypes;
  bool IsAutoTile = false;
};

struct Game {
  std::string GameKey;
  std::vector<std::shared_ptr<Map>> Maps;  // decoded on first use
  std::shared_ptr<data::Texts> Texts;
  std::vector<std::shared_ptr<Table>> Tables;
  std::vector<std::shared_ptr<TileSet>> TileSets;
  data::Audios Audios;
  std::vector<std::shared_ptr<Hint>> Hints;
  std::vector<std::shared_ptr<Item>> Items;
  std::vector<std::shared_ptr<Combine>> Combines;
  std::vector<std::shared_ptr<CommonEvent>> CommonEvents;
  std::shared_ptr<data::System> System;
  std::vector<std::shared_ptr<MessageStyle>> MessageStyles;
  int64_t Version = 0;  // the game's own version
  std::shared_ptr<data::Credits> Credits;


  // The master volume listed for the music (under "bgms") or sound effect
  // (under "ses"); MaxVolume for a name that is not listed.
  int64_t BGMMasterVolume(std::string_view name) const;
  int64_t SEMasterVolume(std::string_view name) const;

  // A new style with TypingEffectDelay 1 and every other field zero: what a
  // message without a usable style id gets.
  std::shared_ptr<MessageStyle> CreateDefaultMessageStyle() const;
  // A new style with every field zero, for the choice window.
  std::shared_ptr<MessageStyle> CreateChoicesMessageStyle() const;
  // The first style with the id; the default style for an id that is not
  // positive or not found.
  std::shared_ptr<const MessageStyle> MessageStyleOrDefault(int64_t id) const;

  // Lookups of the data tables, by table name; the first table of a name
  // counts, or the tables of a name in order (table.cpp).
  int64_t TableRecordsCount(std::string_view table) const;
  base::Result<int64_t> TableRecordID(std::string_view table, int64_t index) const;
  // The record id may come from a variable (of a saved game): a table,
  // record or id that is not there fails, naming it.
  base::Result<TableValueType> GetTableValueType(std::string_view table, std::string_view attr) const;
  base::Result<easymsgpack::Value> GetTableValue(std::string_view table, int64_t id, std::string_view attr) const;

  // The combination of the held item on the target, or null.
  std::shared_ptr<const Combine> CreateCombine(int64_t held, int64_t target) const;
  bool IsCombineAvailable() const;
};

// The root of "project.msgpack".
struct Project {
  int64_t Version = 0;  // the project format version
  std::shared_ptr<data::Game> Game;
};

// Reads the whole project file into `out`; maps and events are kept as
// their raw bytes, each map a copy of its own.
base::Result<> ReadProject(std::string_view bytes, Project& out);
// The same read of bytes that the caller hands over: the maps view them
// instead of copying, and keep them alive as long as a map is held.
base::Result<> ReadProject(const easymsgpack::SharedBytes& bytes, Project& out);

}  // namespace data

// Compiled once, in project.cpp.
EASYMSGPACK_EXTERN_RECORD(data::TileSet);
EASYMSGPACK_EXTERN_RECORD(data::Audio);
EASYMSGPACK_EXTERN_RECORD(data::Audios);
EASYMSGPACK_EXTERN_RECORD(data::Hint);
EASYMSGPACK_EXTERN_RECORD(data::CommonEvent);
EASYMSGPACK_EXTERN_RECORD(data::Title);
EASYMSGPACK_EXTERN_RECORD(data::InitialPlayerState);
EASYMSGPACK_EXTERN_RECORD(data::VariableItem);
EASYMSGPACK_EXTERN_RECORD(data::VariableData);
EASYMSGPACK_EXTERN_RECORD_READER(data::System);
EASYMSGPACK_EXTERN_RECORD(data::CharacterAnim);
EASYMSGPACK_EXTERN_RECORD(data::PictureAnim);
EASYMSGPACK_EXTERN_RECORD(data::MessageStyle);
EASYMSGPACK_EXTERN_RECORD(data::CreditsSection);
EASYMSGPACK_EXTERN_RECORD(data::Credits);
EASYMSGPACK_EXTERN_RECORD(data::AssetMetadata);
EASYMSGPACK_EXTERN_RECORD_READER(data::Game);
EASYMSGPACK_EXTERN_RECORD_READER(data::Project);
