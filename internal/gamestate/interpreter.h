// Interpreter: runs one command list (an event page, a common event, a
// called page, a move route, an item's or a hint's commands, the player's
// walking program) for the game. Each tick the game calls Update, which
// executes commands one after another until one has to wait or the list
// ends; the commands themselves are rows of one table (command_table.h),
// each a handler that says how the interpreter moves on. An interpreter may
// run another list as its sub, inside its own step and to any depth, and
// waits for it; its message windows belong to it and close when it moves on
// to a command that does not keep them. Records come from and go back to an
// InterpreterPool (interpreter_pool.h), which the game owns.
//
//   base::Result<std::unique_ptr<InterpreterInterface>> made = pool.NewInterpreter(manager, game, start);
//   ... each tick: (*made)->Update(manager, game);
//
// Limits that keep a broken page from hanging or crashing the game (the
// pool's Limits): an interpreter takes at most StepsPerTick steps in one
// tick, then goes on at the same command in the next one (the log says so
// once); subs nest at most SubDepth levels deep, deeper calls are an error
// value.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "internal/commanditerator/commanditerator.h"
#include "internal/gamestate/interpreter_interface.h"
#include "internal/interpreter/variables.h"

namespace movecharacterstate {
class State;
}  // namespace movecharacterstate

namespace world {
class SavedReferences;
}  // namespace world

namespace gamestate {

class InterpreterPool;
class Step;
struct Services;

class Interpreter final : public InterpreterInterface {
 public:
  // A cleared record of `pool`, which it reads its saved subs from and
  // hands its finished subs back to.
  explicit Interpreter(InterpreterPool& pool);
  ~Interpreter() override;
  Interpreter(const Interpreter&) = delete;
  Interpreter& operator=(const Interpreter&) = delete;

  void Abort(Aborter& aborter) override;
  base::Result<int64_t> ArgNumberVariableValue(int64_t index) override;
  base::Result<std::string> ArgStringVariableValue(int64_t index) override;
  base::Result<data::UUID> ArgUUIDVariableValue(int64_t index) override;
  base::Result<> DecodeMsgpack(easymsgpack::Reader& reader) override;
  base::Result<> EncodeMsgpack(easymsgpack::Writer& writer) const override;
  base::Result<> CheckSaved(const world::SavedReferences& refs) const override;
  int64_t EventID() const override { return saved_.EventID; }
  InterpreterID ID() const override { return saved_.ID; }
  bool IsTerminated() const override { return saved_.Terminated; }
  base::Result<int64_t> LocalNumberVariableValue(int64_t index) override;
  int64_t MapID() const override { return saved_.MapID; }
  int64_t PageIndex() const override { return saved_.PageIndex; }
  int64_t ReturnValue(int64_t index) const override;
  const std::vector<interpreter::ReturnVariable>& ReturnVariables() const override {
    return saved_.ReturnVariables;
  }
  int64_t RoomID() const override { return saved_.RoomID; }
  base::Result<> SetLocalNumberVariableValue(int64_t index, int64_t value) override;
  InterpreterInterface* Sub() override { return saved_.Sub.Record.get(); }
  InterpreterInterface* Superior() override { return superior_; }
  base::Result<> Update(SceneManager& manager, Services& game) override;
  LegacySetMarks LegacyMarks() const override { return marks_; }

 private:
  friend class InterpreterPool;
  friend class Step;

  // The running sub as the saved form holds it: read into a record of the
  // pool, at a depth below the interpreter being read.
  struct SubSlot {
    std::unique_ptr<Interpreter> Record;
    InterpreterPool* Pool = nullptr;
    int64_t Depth = 0;

    base::Result<> EncodeMsgpack(easymsgpack::Writer& writer) const;
    base::Result<> DecodeMsgpack(easymsgpack::Reader& reader);
    base::Result<> CheckSaved(const world::SavedReferences& refs) const;
  };

  // What is saved, in its saved order; the argument and local variables and
  // the return variables (the base) come last. The table is in
  // interpreter_saved_form.cpp.
  struct Saved : interpreter::Variables {
    InterpreterID ID = 0;
    int64_t MapID = 0;
    int64_t RoomID = 0;
    int64_t EventID = 0;
    int64_t PageIndex = 0;
    // None only where a saved form had none: the interpreter is finished.
    std::optional<commanditerator::CommandIterator> CommandIterator;
    bool Terminated = false;
    // Ticks left of a timed wait; 0 when none runs. A saved one is at most
    // the wait's own length (counted_waits.h).
    int64_t WaitingCount = 0;
    // The current command has started its work and waits for its end.
    bool WaitingCommand = false;
    // The animation the current command waits for.
    int64_t WaitingID = 0;
    // The interpreter a blocking call waits for.
    InterpreterID WaitingInterpreterID = 0;
    std::unique_ptr<movecharacterstate::State> MoveCharacterState;
    // Rewinds to the first command when the list ends.
    bool Repeat = false;
    SubSlot Sub;
    // A blocked move of a move state this interpreter makes is skipped.
    bool RouteSkip = false;
    bool IsSub = false;

    static constexpr auto MsgpackFields();
    // Every command of the list, against what it names (command_check.h).
    static base::Result<> CheckCommands(const Saved& saved, const world::SavedReferences& refs);
  };
  struct SavedReading;

  // One step: the gate, the sub, the awaited platform result, else the
  // command at the cursor. True: the interpreter steps again in this tick.
  base::Result<bool> RunStep(Step& step);
  // The step while a sub runs: the sub's tick, then, once it has finished,
  // its return values and the move past the command that called it.
  base::Result<bool> StepSub(Step& step);
  // The step while a platform result is awaited.
  base::Result<bool> StepRequest(Step& step);
  // Makes the sub a command asked for.
  base::Result<bool> CallSub(Step& step, InterpreterStart& start);
  // Reads the saved form as a sub `depth` levels below the top.
  base::Result<> DecodeAt(easymsgpack::Reader& reader, int64_t depth);
  // Back to a cleared record (the pool's).
  void Clear();
  // The number of interpreters above this one.
  int64_t Depth() const;

  InterpreterPool* pool_;
  Saved saved_;
  // Not saved.
  LegacySetMarks marks_;
  Interpreter* superior_ = nullptr;
  std::vector<int64_t> returnValues_;
  int64_t waitingRequestID_ = 0;
  int64_t lastCounter_ = -1;
  bool budgetLogged_ = false;
};

}  // namespace gamestate
