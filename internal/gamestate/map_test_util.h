// Tests and benchmarks only: rooms drawn as text rows with real tile
// layers, passage overrides and tileset metadata; the room's characters;
// and a scripted game for the moves by input and map input, over the real
// passability, that records what the map asked it to do.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "internal/assets/assets.h"
#include "internal/character/character.h"
#include "internal/data/map.h"
#include "internal/data/project.h"
#include "internal/gamestate/map_input.h"
#include "internal/gamestate/passability.h"
#include "internal/gamestate/player_move.h"
#include "internal/tileset/tileset.h"

namespace gamestate::testutil {

// Tileset ids of the test rooms: "walls" (plain; cell 3 of its first row
// blocks, cell 4 lies over), "water" (an auto-tile that blocks), and an id
// that names no tileset.
inline constexpr int64_t WallsID = 1;
inline constexpr int64_t WaterID = 2;
inline constexpr int64_t UnknownTileSetID = 9;

// A plain tile word of a tileset image's cell.
inline int64_t PlainTile(int64_t imageID, int64_t column, int64_t row) {
  return imageID + (row << 15) + (column << 23);
}

class MetadataTable : public tileset::Metadata {
 public:
  MetadataTable() {
    data::AssetMetadata walls;
    walls.PassageTypes = {data::PassageTypePassable, data::PassageTypePassable, data::PassageTypePassable,
                          data::PassageTypeBlock, data::PassageTypeOver};
    entries["walls"] = walls;
    data::AssetMetadata water;
    water.PassageTypes = {data::PassageTypeBlock};
    water.IsAutoTile = true;
    entries["water"] = water;
  }
  Entry GetMetadata(std::string_view name) const override {
    auto it = entries.find(name);
    if (it == entries.end()) return {};
    return {true, it->second ? &*it->second : nullptr};
  }
  std::map<std::string, std::optional<data::AssetMetadata>, std::less<>> entries;
};

inline std::vector<std::shared_ptr<data::TileSet>> TestTileSets() {
  auto walls = std::make_shared<data::TileSet>();
  walls->ID = WallsID;
  walls->Name = "walls";
  auto water = std::make_shared<data::TileSet>();
  water->ID = WaterID;
  water->Name = "water";
  return {walls, water};
}

// A room of the rows: '.' free, '#' blocked by its override, 'w' a wall
// tile of "walls" on layer 1, 'v' an over tile of "walls" on layer 2, 'a'
// a "water" auto-tile, 'u' a tile of no tileset, a digit a free tile with
// that tile tag. Without overrides the room has no override list at all.
inline data::Room RoomOf(const std::vector<std::string>& rows, bool overrides = true,
                         std::string layoutMode = "scroll_xy") {
  data::Room room;
  room.Height = static_cast<int64_t>(rows.size());
  room.Width = static_cast<int64_t>(rows[0].size());
  room.LayoutMode = std::move(layoutMode);
  std::vector<int64_t> ground, walls, upper;
  bool tags = false;
  for (const std::string& row : rows) {
    for (const char c : row) {
      if (overrides) room.PassageTypeOverrides.push_back(c == '#' ? data::PassageTypeBlock : data::PassageTypeOver);
      ground.push_back(c == 'a' ? WaterID + (1 << 15) : PlainTile(WallsID, 0, 0));
      walls.push_back(c == 'w' ? PlainTile(WallsID, 3, 0) : c == 'u' ? PlainTile(UnknownTileSetID, 3, 0) : 0);
      upper.push_back(c == 'v' ? PlainTile(WallsID, 4, 0) : 0);
      room.TileTags.push_back(c >= '0' && c <= '9' ? c - '0' : 0);
      tags = tags || (c >= '0' && c <= '9');
    }
  }
  if (!tags) room.TileTags.clear();
  room.Tiles = {data::IntList(ground), data::IntList(walls), data::IntList(upper)};
  return room;
}

// The characters of a room: events with the priority of their page.
class Occupants : public RoomCharacters {
 public:
  explicit Occupants(assets::Store& store) : store_(store) {}

  character::Character& AddEvent(int64_t id, int64_t x, int64_t y, bool middle = true) {
    events.push_back(character::NewEvent(store_, id, x, y));
    middles.push_back(middle);
    return events.back();
  }
  character::Character& SetPlayer(int64_t x, int64_t y) {
    player.emplace(character::NewPlayer(store_, x, y));
    return *player;
  }

  size_t EventCount() const override { return events.size(); }
  const character::Character& EventCharacter(size_t index) const override { return events[index]; }
  bool EventOnMiddlePriority(size_t index) const override { return middles[index]; }
  const character::Character* Player() const override { return player ? &*player : nullptr; }

  std::deque<character::Character> events;  // references stay valid as events join
  std::vector<bool> middles;
  std::optional<character::Character> player;

 private:
  assets::Store& store_;
};

// A room of the rows with its characters and their passability.
struct RoomWithPassability {
  explicit RoomWithPassability(const std::vector<std::string>& rows, bool overrides = true)
      : room(RoomOf(rows, overrides)), occupants(store), passability(room, tileSets, metadata, occupants) {}

  assets::Store store;
  MetadataTable metadata;
  std::vector<std::shared_ptr<data::TileSet>> tileSets = TestTileSets();
  data::Room room;
  Occupants occupants;
  Passability passability;
};

// A page of an event with the trigger.
inline std::shared_ptr<data::Page> PageWith(std::string_view trigger) {
  auto page = std::make_shared<data::Page>();
  page->Trigger = trigger;
  page->Priority = "middle";
  return page;
}

// The game of the moves by input and map input over a room. Executable
// events are the events of the room with a page in `pages` whose trigger
// the mask accepts; what the game was asked to do is recorded.
class ScriptedMapGame : public RoomWithPassability, public MapInputGame {
 public:
  ScriptedMapGame(std::vector<std::string> rows, input::State* input)
      : RoomWithPassability(rows), input_(input) {
    occupants.SetPlayer(0, 0);
  }

  // PlayerMoveGame
  UserMove& UserMoves() override { return userMove; }
  bool IsPlayerControlEnabled() const override { return playerControl; }
  bool IsMainSequenceEventExecuting() const override { return mainSequence; }
  std::optional<TileEvent> ExecutableEventAt(int64_t x, int64_t y, int64_t triggers) override {
    if (occupants.player->Through()) return std::nullopt;
    for (size_t i = 0; i < occupants.events.size(); ++i) {
      character::Character& event = occupants.events[i];
      auto page = pages.find(event.EventID());
      if (event.Through() || page == pages.end() || event.Position() != character::Point{x, y}) continue;
      const std::string_view trigger = page->second->Trigger;
      if (((triggers & TriggerPlayer) && trigger == "player") || ((triggers & TriggerAction) && trigger == "action")) {
        return TileEvent{&event, {page->second, 1}};
      }
    }
    return std::nullopt;
  }
  character::Character& Player() override { return *occupants.player; }
  Passability& CurrentPassability() override { return passability; }
  bool AllowPlayerDiagonalMove() const override { return diagonal; }
  data::Speed PlayerSpeed() const override { return playerSpeed; }
  bool CanAutoSave() const override { return autoSave; }
  base::Result<> RequestSaveProgress() override {
    ++saves;
    return {};
  }
  bool IsPlayerInterpreterInMainSet() const override { return programRunning; }
  void RemovePlayerInterpreter() override {
    programRunning = false;
    ++removedPrograms;
  }
  int64_t VariableValue(int64_t id) override { return variables[id]; }
  base::Result<int64_t> StartPlayerMoveProgram(data::CommandList program,
                                               std::optional<int64_t> targetEventID) override {
    programs.push_back(std::move(program));
    programRunning = true;
    playerInterpreterID = nextInterpreterID;
    if (targetEventID) executingEventID = *targetEventID;
    return nextInterpreterID++;
  }

  // MapInputGame
  input::State& Input() override { return *input_; }
  MapInputState& MapInput() override { return mapInput; }
  bool IsTitle() const override { return title; }
  bool JustAfterSettingRoomID() const override { return justAfterSettingRoom; }
  bool IsWindowBusy() const override { return windowBusy; }
  bool InventoryVisible() const override { return inventoryVisible; }
  character::Point Offset() const override { return offset; }
  character::Point OffscreenSize() const override { return offscreenSize; }
  std::string_view DefaultInputMode() const override { return inputMode; }
  void ShowMarker() override { markerHidden = false; }
  void HideMarker() override { markerHidden = true; }
  void ResetMarkerAnimation() override { markerFrame = 0; }
  void SetMarkerPosition(int64_t x, int64_t y) override { markerTile = {x, y}; }
  base::Result<bool> TryRunDirectEvent(int64_t x, int64_t y) override {
    directTaps.push_back({x, y});
    return directEventRuns;
  }
  int64_t TouchingPictureID(character::Point pointer, character::Point, character::Point) override {
    ++pictureQueries;
    return pointer.X >= 300 ? 7 : 0;
  }

  std::map<int64_t, std::shared_ptr<data::Page>> pages;  // by event id

  UserMove userMove;
  // The last program started, and the event it heads for.
  int64_t playerInterpreterID = 0;
  int64_t executingEventID = 0;
  MapInputState mapInput;
  bool playerControl = true;
  bool mainSequence = false;
  bool diagonal = false;
  data::Speed playerSpeed = data::Speed5;
  bool autoSave = true;
  int saves = 0;
  bool programRunning = false;
  int removedPrograms = 0;
  std::map<int64_t, int64_t> variables;
  std::vector<data::CommandList> programs;
  int64_t nextInterpreterID = 11;

  bool title = false;
  bool justAfterSettingRoom = false;
  bool windowBusy = false;
  bool inventoryVisible = false;
  character::Point offset;
  character::Point offscreenSize{960, 1056};
  std::string inputMode = "tap";
  bool markerHidden = true;
  int64_t markerFrame = 5;
  character::Point markerTile{-1, -1};
  std::vector<character::Point> directTaps;
  bool directEventRuns = false;
  int pictureQueries = 0;

 private:
  input::State* input_;
};

}  // namespace gamestate::testutil
