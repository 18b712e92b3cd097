// How the game holds its interpreters. The map keeps every running
// interpreter in its sets through InterpreterInterface, whose one
// implementation is Interpreter; it makes them, reads them from a saved game
// and hands finished ones back through the InterpreterFactory the game was
// given, which keeps the pool of cleared records. Interpreter ids come from
// the game's counter (MapServices::GenerateInterpreterID): they count up from
// 1 to MaxInterpreterID and are never given out twice, also across saving and
// loading.
//
//   base::Result<std::unique_ptr<InterpreterInterface>> made =
//       factory.NewInterpreter(manager, services, {mapID, roomID, eventID, pageIndex, commands});
//   ...
//   factory.Recycle(std::move(finished));
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/error.h"
#include "internal/data/command.h"
#include "internal/gamestate/scene_manager.h"
#include "internal/interpreter/variables.h"

namespace data {
class UUID;
}  // namespace data

namespace easymsgpack {
class Reader;
class Writer;
}  // namespace easymsgpack

namespace world {
class SavedReferences;
}  // namespace world

namespace gamestate {

using InterpreterID = int64_t;

// The highest interpreter id the game gives out; the counter stops there
// (an error) instead of wrapping onto running interpreters. A game that
// starts 10000 interpreters in each of its 60 ticks a second reaches it in
// some 240000 years; a saved id or last id above it is damage.
inline constexpr InterpreterID MaxInterpreterID = InterpreterID{1} << 62;

struct Services;

// Closes an interpreter's message windows at once; an interpreter's Abort
// calls it. The game implements it.
class Aborter {
 public:
  virtual ~Aborter() = default;
  virtual void AbortForInterpreter(InterpreterID id) = 0;
};

// The marks that older saved games put on interpreters they kept in the main
// set; the map's reader moves such interpreters to their own sets.
struct LegacySetMarks {
  bool Route = false;
  bool PageRoute = false;
  bool Parallel = false;
};

class InterpreterInterface {
 public:
  virtual ~InterpreterInterface() = default;

  // Aborts the sub first, closes this interpreter's windows at once through
  // the aborter and lets the list end at its next move.
  virtual void Abort(Aborter& aborter) = 0;
  // Its argument and local variables (an index outside them is an error).
  virtual base::Result<int64_t> ArgNumberVariableValue(int64_t index) = 0;
  virtual base::Result<std::string> ArgStringVariableValue(int64_t index) = 0;
  virtual base::Result<data::UUID> ArgUUIDVariableValue(int64_t index) = 0;
  // Its saved form, read into this record (a saved sub becomes its sub),
  // and the check of a read one against what it resolves in before the
  // game resumes (its sub's included).
  virtual base::Result<> DecodeMsgpack(easymsgpack::Reader& reader) = 0;
  virtual base::Result<> EncodeMsgpack(easymsgpack::Writer& writer) const = 0;
  // Of a saved interpreter, before the game is resumed: every command of
  // its list and of its sub's names what the game has (command_check.h).
  virtual base::Result<> CheckSaved(const world::SavedReferences& refs) const = 0;
  // What it was made with: the event (-1 for the player), its id, its map
  // and room, the page (-1 where the list is no page).
  virtual int64_t EventID() const = 0;
  virtual InterpreterID ID() const = 0;
  // Finished: its list ended and, unless it is a sub, its windows are no
  // longer busy.
  virtual bool IsTerminated() const = 0;
  virtual base::Result<int64_t> LocalNumberVariableValue(int64_t index) = 0;
  virtual int64_t MapID() const = 0;
  virtual int64_t PageIndex() const = 0;
  // What its return command left at that index, 0 when nothing.
  virtual int64_t ReturnValue(int64_t index) const = 0;
  // Where its caller wants the return values.
  virtual const std::vector<interpreter::ReturnVariable>& ReturnVariables() const = 0;
  virtual int64_t RoomID() const = 0;
  virtual base::Result<> SetLocalNumberVariableValue(int64_t index, int64_t value) = 0;
  // The interpreter it is calling, and the one calling it; null for none.
  virtual InterpreterInterface* Sub() = 0;
  virtual InterpreterInterface* Superior() = 0;
  // Runs its commands until one must wait or the list ends; the first
  // error.
  virtual base::Result<> Update(SceneManager& manager, Services& game) = 0;

  // The marks an older saved game gave it (all false for a new one).
  virtual LegacySetMarks LegacyMarks() const = 0;
};

// What a new interpreter runs: the map, room, event and page it belongs to
// (page -1 for a list that is no page), the command list it shares, the
// argument variables from its caller (none without) and where its return
// values go. A route also starts over at its end (Repeat), gives up a
// blocked step (RouteSkip) and starts with its starter's local variables.
struct InterpreterStart {
  int64_t MapID = 0;
  int64_t RoomID = 0;
  int64_t EventID = 0;
  int64_t PageIndex = -1;
  std::shared_ptr<const data::CommandList> Commands;
  std::unique_ptr<interpreter::InterpreterVariables> Args;
  std::vector<interpreter::ReturnVariable> ReturnVariables;
  bool Repeat = false;
  bool RouteSkip = false;
  std::unique_ptr<interpreter::InterpreterVariables> Locals;
};

// Where interpreters come from and go back to.
class InterpreterFactory {
 public:
  virtual ~InterpreterFactory() = default;
  // A new interpreter (a cleared record of the pool when there is one) with
  // the game's next interpreter id, standing on its list's first command to
  // run. When its list cannot start (a loop whose range fails) the error is
  // returned and the id stays used.
  virtual base::Result<std::unique_ptr<InterpreterInterface>> NewInterpreter(SceneManager& manager, Services& game,
                                                                             InterpreterStart start) = 0;
  // An empty record that a saved interpreter is read into.
  virtual std::unique_ptr<InterpreterInterface> NewBlank() = 0;
  // A finished interpreter (with its subs): cleared and kept for reuse.
  virtual void Recycle(std::unique_ptr<InterpreterInterface> finished) = 0;
};

}  // namespace gamestate
