// Map: the current map and room of a running game. It holds the player, one
// character per event of the room (sorted by event id) with the page each
// event shows, and the running interpreters: the main set (auto pages,
// direct taps, the player-move program, the interpreters' own additions),
// the command routes, the page routes, the parallel pages and the item or
// combination program. Once per tick it chooses every event's page by its
// conditions, runs the interpreters in their fixed order until each waits,
// moves the characters and starts the interpreters of parallel and auto
// pages; taps, the action key and the inventory start interpreters here too.
//
//   gamestate::Map map(false);             // map 1, set up by the first update
//   map.SetGameData(project.Game.get());   // every tick
//   if (auto updated = map.Update(manager, host); !updated) ...
//
// The map's saved form is its Saved record, read and written by its field
// table (map_saved_form.cpp); the game saves it under "currentMap". Project
// maps and events are decoded on first use; one that does not decode stops
// the program with the decoding error.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "internal/gamestate/event_page.h"
#include "internal/gamestate/interpreter_interface.h"
#include "internal/gamestate/map_character.h"
#include "internal/gamestate/passability.h"
#include "internal/gamestate/player_move.h"

namespace assets {
class Store;
}  // namespace assets

namespace data {
class Event;
class Map;
struct Combine;
struct Condition;
struct Game;
struct Room;
}  // namespace data

namespace easymsgpack {
class Reader;
class Writer;
}  // namespace easymsgpack

namespace tileset {
class Metadata;
}  // namespace tileset

namespace world {
struct Caller;
class SavedReferences;
}  // namespace world

namespace gamestate {

// What the map uses of the game around it.
class MapHost {
 public:
  virtual ~MapHost() = default;
  // A condition of an event's page, for that event (interpreter 0).
  virtual base::Result<bool> MeetsPageCondition(SceneManager& manager, const data::Condition& condition,
                                                const world::Caller& caller) = 0;
  // Closes an aborted interpreter's windows at once.
  virtual Aborter& InterpreterAborter() = 0;
  // A room with automatic music plays its music.
  virtual void SetBGM(std::string_view name, int64_t volume) = 0;
  // Interpreters: made with the game's next id, read from a saved game,
  // run for a tick with the game's services, handed back when finished.
  virtual base::Result<std::unique_ptr<InterpreterInterface>> NewInterpreter(SceneManager& manager,
                                                                             InterpreterStart start) = 0;
  virtual std::unique_ptr<InterpreterInterface> NewBlankInterpreter() = 0;
  virtual base::Result<> UpdateInterpreter(SceneManager& manager, InterpreterInterface& interpreter) = 0;
  virtual void RecycleInterpreter(std::unique_ptr<InterpreterInterface> finished) = 0;
  // Ends the player's move by input (player_move.h), as a tap on an event
  // with a direct page does.
  virtual base::Result<> AbortPlayerInterpreter() = 0;
  // Character images, and the tilesets' passage data.
  virtual assets::Store& Assets() = 0;
  virtual const tileset::Metadata& TileSetMetadata() = 0;
};

// At most this many interpreters take part in one scheduling pass.
inline constexpr size_t MaxInterpretersPerPass = 10000;

class Map final : public RoomCharacters {
 public:
  using InterpreterSet = std::map<InterpreterID, std::unique_ptr<InterpreterInterface>>;

  // Map 1 with an empty main set; its room is set up by the first update.
  explicit Map(bool isTitle);
  ~Map() override;
  Map(const Map&) = delete;
  Map& operator=(const Map&) = delete;

  // The project's game record, read-only; the game sets it at the start of
  // every update.
  void SetGameData(const data::Game* game) { gameData_ = game; }
  const data::Game* GameData() const { return gameData_; }

  // One tick: the first-frame set-up when there is no player yet, page
  // choice, the interpreters, page choice again, the characters, then
  // parallel and auto pages.
  base::Result<> Update(SceneManager& manager, MapHost& host);
  // Chooses every event's page again (starting the routes of new pages).
  base::Result<> RefreshEvents(SceneManager& manager, MapHost& host);

  int64_t MapID() const { return saved_.MapID; }
  int64_t RoomID() const { return saved_.RoomID; }
  bool IsTitle() const { return isTitle_; }
  bool JustAfterSettingRoomID() const { return justAfterSettingRoomID_; }

  // The project's map and room of the ids, or null (cached).
  const data::Map* CurrentMap() const;
  const data::Room* CurrentRoom() const;
  // The room's width and height in tiles (10 and 22 where not positive);
  // (0, 0) without a room.
  std::pair<int64_t, int64_t> RoomSize() const;
  // The project's event of the id in the current room, or null (cached,
  // misses too).
  std::shared_ptr<const data::Event> Event(int64_t id) const;

  // The player (null before the first update) and the room's events.
  MapCharacter* PlayerCharacter() const { return saved_.Player.get(); }
  const std::vector<std::shared_ptr<MapCharacter>>& Events() const { return saved_.Events; }
  // The player for -1, else the event of the id; null when none (the map
  // and room are the caller's to check).
  MapCharacter* FindCharacter(int64_t eventID);
  // The shared character, as a message window holds its speaker.
  std::shared_ptr<MapCharacter> SharedCharacter(int64_t eventID);
  // The event characters whose tile is (x, y), in id order.
  std::vector<MapCharacter*> EventsAt(int64_t x, int64_t y);

  // The character's current page; none for page index -1. A stored index
  // that the room's event does not hold stops the program with "gamescene:
  // no valid page was found".
  EventPage CurrentPage(const MapCharacter& event) const;
  // The first event at (x, y) neither through nor erased whose current page
  // has commands and a trigger of the mask; none when the player is
  // through or erased.
  std::optional<TileEvent> ExecutableEventAt(int64_t x, int64_t y, int64_t triggers);

  // Moves the player to (x, y) of room `roomID` at once and sets the room
  // up; `interpreter` causes it (its chain is spared), or null.
  base::Result<> TransferPlayerImmediately(MapHost& host, int64_t roomID, int64_t x, int64_t y,
                                           InterpreterInterface* interpreter);
  // Moves every event and the player by (dx, dy) tiles (old saves).
  void ShiftEvents(int64_t dx, int64_t dy);

  // The room's passability (the current room's; null without one).
  gamestate::Passability* Passability(MapHost& host);

  // Interpreters. An interpreter joins its set under its id; an id that a
  // running one already has (in any set, or the item interpreter) is an
  // error and nothing is added, so that no running interpreter is replaced.
  bool IsMainSequenceEventExecuting() const;
  base::Result<> AddInterpreter(std::unique_ptr<InterpreterInterface> interpreter);
  base::Result<> AddNonPageRouteInterpreter(std::unique_ptr<InterpreterInterface> interpreter);
  base::Result<> AddParallelInterpreter(std::unique_ptr<InterpreterInterface> interpreter);
  void RemoveNonPageRoutes(int64_t eventID);
  void RemoveRoutes(int64_t eventID);
  // By id through the sets, the item interpreter last, each down its chain
  // of subs; null when none.
  InterpreterInterface* FindInterpreter(InterpreterID id);
  struct TerminatedState {
    bool Terminated = false;
    bool Found = false;
  };
  TerminatedState IsInterpreterTerminated(InterpreterID id);
  const InterpreterSet& MainSet() const { return saved_.Interpreters; }
  const InterpreterSet& NonPageRouteSet() const { return saved_.NonPageRouteInterpreters; }
  const InterpreterSet& PageRouteSet() const { return saved_.PageRouteInterpreters; }
  const InterpreterSet& ParallelSet() const { return saved_.ParallelInterpreters; }
  const InterpreterInterface* ItemInterpreter() const { return saved_.ItemInterpreter.get(); }

  // A tap on (x, y): runs the direct page of an event there. False while a
  // main-sequence event runs, while the player stands on a touch event
  // during its move, or when no event there has such a page.
  base::Result<bool> TryRunDirectEvent(SceneManager& manager, MapHost& host, int64_t x, int64_t y);
  // The active item's or a combination's commands as the item interpreter;
  // nothing while one runs, for item 0, an item the project does not hold
  // or one without commands.
  base::Result<> StartItemCommands(SceneManager& manager, MapHost& host, int64_t itemID);
  base::Result<> StartCombineCommands(SceneManager& manager, MapHost& host, const data::Combine* combine);

  // The moves by input: the player-move program's record, the saved id of
  // the last program and of the event it heads for (0: none), whether the
  // program is in the main set, its removal (handed back unaborted) and its
  // start (which records its id, and the event it heads for when there is
  // one).
  UserMove& UserMoves() { return userMove_; }
  const UserMove& UserMoves() const { return userMove_; }
  InterpreterID PlayerInterpreterID() const { return saved_.PlayerInterpreterID; }
  int64_t ExecutingEventIDByUserInput() const { return saved_.ExecutingEventIDByUserInput; }
  bool IsPlayerInterpreterInMainSet() const;
  void RemovePlayerInterpreter(MapHost& host);
  base::Result<int64_t> StartPlayerMoveProgram(SceneManager& manager, MapHost& host, data::CommandList program,
                                               std::optional<int64_t> targetEventID);

  // RoomCharacters
  size_t EventCount() const override { return saved_.Events.size(); }
  const character::Character& EventCharacter(size_t index) const override { return saved_.Events[index]->Get(); }
  bool EventOnMiddlePriority(size_t index) const override;
  const character::Character* Player() const override { return saved_.Player ? &saved_.Player->Get() : nullptr; }

  // 12 entries: "player" ... "itemInterpreter" (map_saved_form.cpp).
  base::Result<> EncodeMsgpack(easymsgpack::Writer& writer) const;
  // Keys in any order; an unknown key fails with "gamestate:
  // Map.DecodeMsgpack failed: unknown key: <key>", and so do a map without
  // an entry every save holds ("player", which is nil before the first
  // update, "mapId", "roomId", "events", "eventPageIndices",
  // "interpreters"), or with nil for one but "player", and events out of
  // id order. Interpreters of older saves are moved from the main set to the
  // set their marks name. A failed read changes nothing.
  base::Result<> DecodeMsgpack(easymsgpack::Reader& reader, MapHost& host);
  // Of a read map, by its table: the map and room are the project's, the
  // characters stand where they can, each event's page is one its event
  // has, and every interpreter passes its own check (`refs` are the saved
  // room's).
  base::Result<> CheckSaved(const world::SavedReferences& refs) const;
  // Of a read map: every interpreter (subs included) has an id of its own
  // from 1 to `lastID` (the game's last id given, at most MaxInterpreterID),
  // and each set files it under that id; the failure names the key.
  base::Result<> CheckInterpreterIDs(InterpreterID lastID);
  // Of a read map: every sub's return variables name a place its caller's
  // return can store into (world::SetValueByReturnVariableType, checked
  // without storing); the failure names the sub and its caller.
  base::Result<> CheckSubReturns();

 private:
  // The first frame of a new game or the title: the player and the room.
  base::Result<> SetUpFirstFrame(MapHost& host);
  // Makes room `id` current: its events, their pages -1, the interpreters
  // reset but for the chain of `interpreter`.
  base::Result<> SetRoomID(MapHost& host, int64_t id, InterpreterInterface* interpreter);
  void ResetInterpreters(MapHost& host, InterpreterInterface* interpreter);
  // Page choice of one event.
  base::Result<int64_t> CalcPageIndex(SceneManager& manager, MapHost& host, const MapCharacter& event);
  base::Result<bool> MeetsPageCondition(SceneManager& manager, MapHost& host, const data::Page& page,
                                        int64_t eventID);
  base::Result<> StartPageRoute(SceneManager& manager, MapHost& host, const MapCharacter& event,
                                const data::Page& page, int64_t pageIndex);
  base::Result<> UpdateInterpreters(SceneManager& manager, MapHost& host);
  base::Result<> AddParallelInterpreters(SceneManager& manager, MapHost& host);
  base::Result<> AddAutoInterpreters(SceneManager& manager, MapHost& host);
  // A new interpreter of the event's page in the current map and room.
  base::Result<std::unique_ptr<InterpreterInterface>> NewPageInterpreter(SceneManager& manager, MapHost& host,
                                                                         const MapCharacter& event,
                                                                         const EventPage& page);
  base::Result<> StartItemInterpreter(SceneManager& manager, MapHost& host,
                                      std::shared_ptr<const data::CommandList> commands);
  // The event's page, and its saved index.
  void SetEventPage(MapCharacter& event, int64_t index, std::shared_ptr<const data::Page> page);
  // Whether a set or the item interpreter holds an interpreter of the id;
  // into `set` under its id unless one does.
  bool IDTaken(InterpreterID id) const;
  base::Result<> Insert(InterpreterSet& set, std::unique_ptr<InterpreterInterface> interpreter);
  // Takes the interpreter out of every set; null when no set holds it.
  std::unique_ptr<InterpreterInterface> Extract(InterpreterID id);
  // Drops an interpreter from a set: kept alive until the running pass
  // ends, since the pass may still run it.
  void Drop(std::unique_ptr<InterpreterInterface> interpreter);

  // The saved part's characters and interpreters are records that the
  // game's services make: each slot holds them with the host that makes
  // them while a saved form is read into it (the reader sets it in the
  // fresh record it starts from). Their codecs and checks are in
  // map_saved_form.cpp.
  struct CharacterSlot : std::shared_ptr<MapCharacter> {
    using std::shared_ptr<MapCharacter>::operator=;
    MapHost* Host = nullptr;
    base::Result<> EncodeMsgpack(easymsgpack::Writer& writer) const;
    base::Result<> DecodeMsgpack(easymsgpack::Reader& reader);
    base::Result<> CheckSaved(const world::SavedReferences& refs) const;
  };
  // Read in id order, or not at all: the lookups by id rely on it.
  struct EventSlots : std::vector<std::shared_ptr<MapCharacter>> {
    MapHost* Host = nullptr;
    base::Result<> EncodeMsgpack(easymsgpack::Writer& writer) const;
    base::Result<> DecodeMsgpack(easymsgpack::Reader& reader);
    base::Result<> CheckSaved(const world::SavedReferences& refs) const;
  };
  struct InterpreterSlots : InterpreterSet {
    MapHost* Host = nullptr;
    base::Result<> EncodeMsgpack(easymsgpack::Writer& writer) const;
    base::Result<> DecodeMsgpack(easymsgpack::Reader& reader);
    base::Result<> CheckSaved(const world::SavedReferences& refs) const;
  };
  struct InterpreterSlot : std::unique_ptr<InterpreterInterface> {
    using std::unique_ptr<InterpreterInterface>::operator=;
    MapHost* Host = nullptr;
    base::Result<> EncodeMsgpack(easymsgpack::Writer& writer) const;
    base::Result<> DecodeMsgpack(easymsgpack::Reader& reader);
    base::Result<> CheckSaved(const world::SavedReferences& refs) const;
  };

  // What is saved, in its saved order (the table is in map_saved_form.cpp).
  struct Saved {
    CharacterSlot Player;  // none until the first update of a new game
    int64_t MapID = 1;
    int64_t RoomID = 0;
    EventSlots Events;  // by event id, ascending
    // Event id -> the index of its page, as each event's character holds
    // it (SetEventPage); -1: none.
    std::map<int64_t, int64_t> EventPageIndices;
    // The event the player's move heads for; 0: none.
    int64_t ExecutingEventIDByUserInput = 0;
    InterpreterSlots Interpreters;
    InterpreterSlots NonPageRouteInterpreters;
    InterpreterSlots PageRouteInterpreters;
    InterpreterSlots ParallelInterpreters;
    // The last player-move program started.
    InterpreterID PlayerInterpreterID = 0;
    InterpreterSlot ItemInterpreter;

    static constexpr auto MsgpackFields();
  };

  Saved saved_;
  UserMove userMove_;
  bool isTitle_ = false;
  const data::Game* gameData_ = nullptr;
  bool justAfterSettingRoomID_ = false;

  // Caches of the project's records.
  mutable const data::Map* currentMap_ = nullptr;
  mutable const data::Room* currentRoom_ = nullptr;
  mutable std::map<int64_t, std::shared_ptr<const data::Event>> currentEvents_;
  std::optional<gamestate::Passability> passability_;
  // Interpreters dropped from their sets during a pass.
  std::vector<std::unique_ptr<InterpreterInterface>> dropped_;
  bool inPass_ = false;
};

}  // namespace gamestate
