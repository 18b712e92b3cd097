// Tests, benchmarks and fuzzing only: the game's roles (world.h) answered by
// one scripted stand-in, which every package's tests share. Each answer is a
// field that the test sets; what the roles are asked (interpreter ids,
// character lookups, conditions, random spans, log lines) is recorded. A
// variable id or index below 0 or from IDLimit up is an error, as the game's
// tables refuse ids outside them.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/error.h"
#include "internal/data/uuid.h"
#include "internal/easymsgpack/value.h"
#include "internal/world/world.h"

namespace world::testutil {

// One object plays all these roles, so a test can pass the same game for several parameters of a
// rule and inspect it afterwards. The overrides answer from the public fields, which a test may
// change between calls. Reading a value that was not set mostly gives a neutral answer such as 0,
// but a missing item or table record is an error.
class ScriptedGame : public InputView,
                     public View,
                     public MapView,
                     public PicturesView,
                     public AnimationsView,
                     public InterpreterVariables,
                     public Values,
                     public Targets,
                     public Conditions,
                     public Tables,
                     public Random,
                     public Clock,
                     public Logger {
 public:
  // (interpreter id, index)
  using Slot = std::pair<int64_t, int64_t>;
  // The bound of the game's variable tables (variables::MaxID).
  static constexpr int64_t IDLimit = int64_t{1} << 20;

  Point PointerPosition() const override { return Pointer; }
  int64_t PressCount() const override { return Presses; }
  int64_t PrevPressCount() const override { return PrevPresses; }
  bool KeyTriggered(std::string_view key) const override { return TriggeredKeys.contains(key); }
  bool KeyPressed(std::string_view key) const override { return PressedKeys.contains(key); }
  bool KeyReleased(std::string_view key) const override { return ReleasedKeys.contains(key); }
  Device LastDevice() const override { return LastUsed; }

  Point Offset() const override { return MapOffset; }
  Point RecordedOffscreenSize() const override { return Offscreen; }

  int64_t CurrentMapID() const override { return MapID; }
  int64_t CurrentRoomID() const override { return RoomID; }
  bool IsMainSequenceEventExecuting() const override { return MainSequenceRunning; }
  bool IsPlayerMovingByUserInput() const override { return PlayerMovingByInput; }
  bool EventExistsAtPlayer() const override { return EventAtPlayer; }
  // The player anywhere; an event only in the current map and room.
  std::optional<CharacterView> Character(int64_t mapID, int64_t roomID, int64_t eventID) const override {
    // Recorded before the search, so lookups that find nothing are listed as well.
    CharacterLookups.push_back({mapID, roomID, eventID});
    for (const CharacterView& c : Characters) {
      // Event id -1 is the player and matches whatever map and room are asked for. With MapID 1
      // and RoomID 1, event 5 is found for map 1, room 1 but not for map 2. Of several entries
      // with one id the first is returned.
      if (c.EventID == eventID && (eventID == -1 || (mapID == MapID && roomID == RoomID))) return c;
    }
    return std::nullopt;
  }
  Point PressedTile() const override { return PressedTileAt; }
  // Gives tiles different tags as long as y stays within 0 to 99: tile (3, 4) has 304 and tile (4,
  // 3) has 403.
  int64_t TileTag(int64_t x, int64_t y) const override { return x * 100 + y; }

  int64_t TriggeredPictureID() const override { return TriggeredPicture; }
  int64_t PressedPictureID() const override { return PressedPicture; }
  int64_t ReleasedPictureID() const override { return ReleasedPicture; }
  PointF PicturePosition(int64_t id) const override {
    const auto found = PicturePositions.find(id);
    return found == PicturePositions.end() ? PointF{} : found->second;
  }
  // The size follows from the id, so a test can tell which picture was asked about: id 3 is 30 by
  // 60, and id 0 has no size.
  Point PictureSize(int64_t id) const override { return id == 0 ? Point{} : Point{id * 10, id * 20}; }

  bool IsAnimationPlaying(int64_t id) const override { return PlayingAnimations.contains(id); }
  int64_t AnimationEventValue(int64_t id, std::string_view key) const override {
    // The key is copied into a string because the map compares whole pairs, which hold a
    // std::string.
    const auto found = AnimationEvents.find({id, std::string(key)});
    return found == AnimationEvents.end() ? 0 : found->second;
  }

  base::Result<int64_t> ArgNumberVariableValue(int64_t interpreterID, int64_t index) override {
    return Read(Args, interpreterID, index);
  }
  base::Result<std::string> ArgStringVariableValue(int64_t interpreterID, int64_t index) override {
    return Read(ArgStrings, interpreterID, index);
  }
  base::Result<data::UUID> ArgLocalizedStringVariableValue(int64_t interpreterID, int64_t index) override {
    return Read(ArgTexts, interpreterID, index);
  }
  base::Result<int64_t> LocalNumberVariableValue(int64_t interpreterID, int64_t index) override {
    return Read(Locals, interpreterID, index);
  }

  base::Result<int64_t> VariableValue(int64_t id) override {
    // IDLimit is 1048576, so 1048575 is the last id accepted.
    if (id < 0 || id >= IDLimit) return base::Fail("stand-in: variable %d", id);
    const auto found = Variables.find(id);
    // Uses find so that reading an unset variable gives 0 without adding an entry; tests check
    // that the map is still empty.
    return found == Variables.end() ? 0 : found->second;
  }
  base::Result<data::UUID> ItemValueString(int64_t itemID) override {
    const auto found = ItemNames.find(itemID);
    if (found == ItemNames.end()) return base::Fail("stand-in: item %d", itemID);
    return found->second;
  }

  base::Result<> SetVariableValue(int64_t id, int64_t value) override {
    // Tested before the write, so a refused id leaves the map as it was.
    if (id < 0 || id >= IDLimit) return base::Fail("stand-in: variable %d", id);
    Variables[id] = value;
    return {};
  }
  base::Result<> SetLocalNumberVariableValue(int64_t interpreterID, int64_t index, int64_t value) override {
    // Applies the same bounds as reading a local variable does, but does not add the interpreter
    // to InterpretersAskedFor, which lists reads only.
    if (index < 0 || index >= IDLimit) return base::Fail("stand-in: local variable %d", index);
    Locals[{interpreterID, index}] = value;
    return {};
  }

  // The next scripted answer; LaterConditionAnswer when none is left.
  base::Result<bool> MeetsCondition(const data::Condition&, const Caller& caller) override {
    // Recorded before an answer is chosen, so the number of callers equals the number of
    // conditions tested, including one that ends in an error.
    ConditionCallers.push_back(caller);
    if (ConditionAnswers.empty()) return LaterConditionAnswer;
    // Copied out first, because pop_front destroys the element that front refers to.
    base::Result<bool> answer = ConditionAnswers.front();
    ConditionAnswers.pop_front();
    return answer;
  }

  base::Result<int64_t> TableRecordID(std::string_view table, int64_t index) override {
    const auto found = TableRecords.find(table);
    // The missing table is tested first, since found->second may not be read at the end of the
    // map. A negative index is refused before the cast to size_t could turn it into a huge one.
    if (found == TableRecords.end() || index < 0 || index >= static_cast<int64_t>(found->second.size())) {
      return base::Fail("stand-in: no record %d in table %s", index, table);
    }
    return found->second[static_cast<size_t>(index)];
  }
  int64_t TableRecordsCount(std::string_view table) override {
    const auto found = TableRecords.find(table);
    // An unknown table counts 0 records, while asking for one of its records is an error.
    return found == TableRecords.end() ? 0 : static_cast<int64_t>(found->second.size());
  }
  // Cell, whatever the reference.
  base::Result<easymsgpack::Value> InterfaceToTableValue(int64_t interpreterID, const data::TableValueArgs&) override {
    InterpretersAskedFor.push_back(interpreterID);
    return Cell;
  }

  // The next scripted draw (at most `max`), then 0.
  uint64_t RandomUpTo(uint64_t max) override {
    // Keeps the bound of each draw, so a test can check the span that was asked for even when no
    // draw is scripted.
    RandomSpans.push_back(max);
    if (RandomDraws.empty()) return 0;
    const uint64_t draw = RandomDraws.front();
    RandomDraws.pop_front();
    // Cuts a scripted draw down to the bound, so the result stays within 0 to max: a draw of 9
    // with max 5 gives 5.
    return draw > max ? max : draw;
  }
  int64_t UnixTime() const override { return Now; }
  void Log(std::string_view line) override { LogLines.emplace_back(line); }

  // Input, view and map.
  Point Pointer;
  int64_t Presses = 0;
  int64_t PrevPresses = 0;
  // std::less<> lets contains take the string_view of the key queries without building a string.
  std::set<std::string, std::less<>> TriggeredKeys, PressedKeys, ReleasedKeys;
  Device LastUsed = DeviceNone;
  Point MapOffset;
  Point Offscreen;
  int64_t MapID = 1;
  int64_t RoomID = 1;
  bool MainSequenceRunning = false;
  bool PlayerMovingByInput = false;
  bool EventAtPlayer = false;
  std::vector<CharacterView> Characters;
  // Mutable because Character is const and still has to record the lookup.
  mutable std::vector<std::vector<int64_t>> CharacterLookups;  // {map, room, event}
  Point PressedTileAt{-1, -1};

  // Pictures and animations.
  int64_t TriggeredPicture = 0;
  int64_t PressedPicture = 0;
  int64_t ReleasedPicture = 0;
  std::map<int64_t, PointF> PicturePositions;
  std::set<int64_t> PlayingAnimations;
  std::map<std::pair<int64_t, std::string>, int64_t> AnimationEvents;

  // Interpreter variables; the interpreter ids asked about.
  std::map<Slot, int64_t> Args, Locals;
  std::map<Slot, std::string> ArgStrings;
  std::map<Slot, data::UUID> ArgTexts;
  std::vector<int64_t> InterpretersAskedFor;

  // Values, conditions and tables.
  std::map<int64_t, int64_t> Variables;
  std::map<int64_t, data::UUID> ItemNames;
  std::deque<base::Result<bool>> ConditionAnswers;
  // With the default, a condition beyond the scripted answers does not hold; a test sets true to
  // let the later ones hold.
  bool LaterConditionAnswer = false;
  std::vector<Caller> ConditionCallers;
  // Ordered by std::less<> so that a table can be found by string_view.
  std::map<std::string, std::vector<int64_t>, std::less<>> TableRecords;  // record ids by table
  easymsgpack::Value Cell;

  // Random source, clock and log.
  std::deque<uint64_t> RandomDraws;
  std::vector<uint64_t> RandomSpans;
  int64_t Now = 0;
  std::vector<std::string> LogLines;

 private:
  // Shared by the four interpreter variable getters, which differ only in the map they pass. The
  // interpreter is recorded before the index is checked, so a refused read is listed too.
  template <class T>
  base::Result<T> Read(const std::map<Slot, T>& table, int64_t interpreterID, int64_t index) {
    InterpretersAskedFor.push_back(interpreterID);
    if (index < 0 || index >= IDLimit) return base::Fail("stand-in: interpreter variable %d", index);
    const auto found = table.find({interpreterID, index});
    // An unset variable reads as T(): 0 for a number, an empty string, or a default UUID.
    return found == table.end() ? T() : found->second;
  }
};

// The game's pictures or animations: the ids removed, in order.
class ScriptedRemover : public Remover {
 public:
  // Only records the id. InUse is not changed, so IDsIn goes on listing a removed id until the
  // test takes it out.
  void Remove(int64_t id) override { Removed.push_back(id); }
  // Sets the flag alone; no ids are added to Removed, so a test can tell this call from single
  // removals.
  void RemoveAll() override { All = true; }
  std::vector<int64_t> IDsIn(int64_t first, int64_t last) const override {
    std::vector<int64_t> in;
    for (int64_t id : InUse) {
      // Both ends are included: with InUse 1, 3, 5 the range 2 to 5 gives 3 and 5. The result
      // keeps the order of InUse, and a range whose first is above its last is empty.
      if (id >= first && id <= last) in.push_back(id);
    }
    return in;
  }

  std::vector<int64_t> Removed;
  bool All = false;
  std::vector<int64_t> InUse;  // ascending

};

}  // namespace world::testutil
