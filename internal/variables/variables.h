// Variables: the game's global flags and numbers. Switches (booleans by id),
// self switches (ten booleans per event of a map room), number variables
// (64-bit integers by id) and lists (numbered lists of small records of
// named integers). The game owns one Variables, saves it under "variables"
// and hands it to conditions, variable operations and the interpreter.
//
// Every table grows on demand: reading switch 7 of a fresh state answers
// false and leaves eight switches behind, which the saved form shows.
//
// Ids come from game data and are not trusted. A negative id, an id of
// MaxID or more, a self switch id outside 0 to 9 and a list index of
// MaxLists or more are refused with an error value (the game passes it up
// and the run ends with it in the log) instead of indexing out of range or
// growing a table without bound. The bounds lie far above what a game
// uses; the runtime's own variables start at ReservedID.
//
// A self switch entry shorter than ten flags (only a saved form written by
// other means holds one) reads false beyond its end and is lengthened to ten
// by a write.
//
// Saved form (EncodeMsgpack), a map of four entries in this order:
// "switches" [bool], "selfSwitches" {"map_room_event": [10 bools]},
// "variables" [int64], "lists" [[{key: int64}]], every int64 in the nine-byte
// form (0xd3 and eight bytes); a list table, list or record that was never
// created is nil. The reader takes the keys in any order and skips unknown
// ones; nil keeps the self switches or the lists, while "switches" and
// "variables", which every save holds, fail the read when missing or nil;
// a read that fails changes nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "internal/easymsgpack/reader.h"
#include "internal/easymsgpack/writer.h"

namespace variables {

// The first variable id of the runtime's own use (the player-move program
// keeps its state in 4096 to 4102); the container does not enforce it.
inline constexpr int64_t ReservedID = 4096;
// Switch and variable ids are below this bound.
inline constexpr int64_t MaxID = int64_t{1} << 20;
// List indexes are below this bound.
inline constexpr int64_t MaxLists = int64_t{1} << 16;
// Self switch ids are 0 to SelfSwitchCount - 1.
inline constexpr int64_t SelfSwitchCount = 10;

// Whether `id` names a number variable, a switch or a self switch, as
// every read and write of one checks it.
base::Result<> CheckVariableID(int64_t id);
base::Result<> CheckSwitchID(int64_t id);
base::Result<> CheckSelfSwitchID(int64_t id);

// One list entry: named integers.
using ListRecord = std::map<std::string, int64_t, std::less<>>;

struct ListMatchCondition {
  std::string Key;
  int64_t Value = 0;
};

// A sort key of ListSort: Order "asc" or "desc".
struct ListSortCondition {
  std::string Key;
  std::string Order;
};

// The game's random source as ListShuffle uses it: Shuffle calls swap with
// pairs of positions below n.
class Shuffler {
 public:
  virtual ~Shuffler() = default;
  virtual void Shuffle(int64_t n, const std::function<void(int64_t, int64_t)>& swap) = 0;
};

class Variables {
 public:
  base::Result<bool> SwitchValue(int64_t id);
  base::Result<> SetSwitchValue(int64_t id, bool value);
  base::Result<int64_t> VariableValue(int64_t id);
  base::Result<> SetVariableValue(int64_t id, int64_t value);
  base::Result<bool> SelfSwitchValue(int64_t mapID, int64_t roomID, int64_t eventID, int64_t id);
  base::Result<> SetSelfSwitchValue(int64_t mapID, int64_t roomID, int64_t eventID, int64_t id, bool value);

  void ClearAllSwitches() { saved_.Switches.clear(); }
  void ClearAllVariables() { saved_.Variables.clear(); }
  void ClearAllSelfSwitches() { saved_.SelfSwitches.clear(); }

  // The number of records; 0 for a list that does not exist.
  int64_t ListSize(int64_t list) const;
  // The key's value in the record; nothing when the list, the record or the
  // key does not exist.
  std::optional<int64_t> ListGet(int64_t list, int64_t index, std::string_view key) const;
  base::Result<> ListSet(int64_t list, int64_t index, std::string_view key, int64_t value);
  // Creates the lists up to `list` first (they stay when a later check
  // fails); index == length appends.
  base::Result<> ListInsert(int64_t list, int64_t index, ListRecord record);
  base::Result<> ListPushBack(int64_t list, ListRecord record);
  base::Result<ListRecord> ListPopBack(int64_t list);
  base::Result<> ListDelete(int64_t list, int64_t index);
  // An existing list becomes empty; a missing one is left alone.
  void ListClear(int64_t list);
  // Stable sort of an existing list; keys a record lacks read 0. An order
  // other than "asc" and "desc" fails, the list left as it was.
  base::Result<> ListSort(int64_t list, const std::vector<ListSortCondition>& conditions);
  // The first record holding every condition's key with that value.
  std::optional<int64_t> ListFindIndex(int64_t list, const std::vector<ListMatchCondition>& conditions) const;
  void ListShuffle(int64_t list, Shuffler& shuffler);

  base::Result<> EncodeMsgpack(easymsgpack::Writer& writer) const;
  base::Result<> DecodeMsgpack(easymsgpack::Reader& reader);

  friend bool operator==(const Variables&, const Variables&) = default;

  // One list: a record never created is null.
  using List = std::vector<std::optional<ListRecord>>;

 private:
  // The list table's entry `list`, or null beyond the table.
  std::optional<List>* Slot(int64_t list);
  // The list at `list` (an empty one for a nil entry), or null beyond the
  // table.
  const List* FindList(int64_t list) const;
  // The checks of ListSet and ListDelete.
  base::Result<List*> ExistingPosition(int64_t list, int64_t index);

  // What is saved, in its saved order (the table is in saved_form.cpp).
  struct Saved {
    std::vector<bool> Switches;
    std::map<std::string, std::vector<bool>, std::less<>> SelfSwitches;
    std::vector<int64_t> Variables;
    // Null: the list table was never created; a null list or record likewise.
    std::optional<std::vector<std::optional<List>>> Lists;

    static constexpr auto MsgpackFields();
    friend bool operator==(const Saved&, const Saved&) = default;
  };

  Saved saved_;
};

}  // namespace variables
