// What a command's handler works with: one step of its interpreter (Step),
// and what it answers (Move), how the interpreter moves on. A handler never
// loops: a command that waits answers StopForTick and is executed again in
// the next tick, looking at its wait's field (the five kinds of wait:
// started flag, tick countdown, platform request, sub call, condition).
//
//   base::Result<Move> command::WaitIf(Step& step, const data::CommandArgsWaitIf& args) {
//     base::Result<bool> met = step.MeetsConditions(args.Conditions, args.MatchType);
//     if (!met) return base::Fail(met.error());
//     return *met ? Move::StopForTick() : Move::Advance();
//   }
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "internal/data/file_value.h"
#include "internal/data/value_types.h"
#include "internal/gamestate/interpreter.h"
#include "internal/interpreter/iterator_context.h"
#include "internal/world/world.h"

namespace data {
struct Condition;
struct Game;
}  // namespace data

namespace movecharacterstate {
class State;
}  // namespace movecharacterstate

namespace gamestate {

class Move {
 public:
  enum class Kind : uint8_t {
    Advance,     // to the next command, then step again
    Choose,      // into a branch of the command, then step again
    StepAgain,   // where the cursor is (the command moved it, or ended the list)
    StopForTick, // the same command, or the same wait, runs again next tick
    CallSub,     // runs a list as the interpreter's sub, which is stepped at once
  };

  static Move Advance() { return Move(Kind::Advance); }
  static Move Choose(int64_t branch) {
    Move move(Kind::Choose);
    move.branch_ = branch;
    return move;
  }
  static Move StepAgain() { return Move(Kind::StepAgain); }
  static Move StopForTick() { return Move(Kind::StopForTick); }
  // The sub runs on the interpreter's map and room (Start's own are not
  // looked at).
  static Move CallSub(InterpreterStart start) {
    Move move(Kind::CallSub);
    move.sub_ = std::make_unique<InterpreterStart>(std::move(start));
    return move;
  }

  Kind Of() const { return kind_; }
  int64_t Branch() const { return branch_; }
  InterpreterStart& Sub() { return *sub_; }

 private:
  explicit Move(Kind kind) : kind_(kind) {}

  Kind kind_;
  int64_t branch_ = 0;
  std::unique_ptr<InterpreterStart> sub_;
};

// A step of an interpreter at the command under its cursor: the scene
// manager and the game, who runs (Caller), values in the interpreter's
// context (its own argument and local variables answered from its record),
// and the fields of the waits. One serves every step of an interpreter's
// tick.
class Step {
 public:
  Step(Interpreter& self, SceneManager& manager, Services& game);
  Step(const Step&) = delete;
  Step& operator=(const Step&) = delete;

  SceneManager& Manager() const { return manager_; }
  Services& Game() const { return game_; }
  // The project's game record (every running game has one).
  const data::Game& Project() const;
  const data::Command& Command() const;

  // The interpreter that steps, as the game's sets hold it.
  InterpreterInterface& Self() const { return self_; }
  InterpreterID ID() const { return self_.saved_.ID; }
  int64_t MapID() const { return self_.saved_.MapID; }
  int64_t RoomID() const { return self_.saved_.RoomID; }
  int64_t EventID() const { return self_.saved_.EventID; }
  int64_t PageIndex() const { return self_.saved_.PageIndex; }
  world::Caller Caller() const { return {MapID(), RoomID(), EventID(), ID()}; }

  // A number by its value type, a number stored by a return variable's type,
  // a list of conditions under a match type (world/rules.h).
  base::Result<int64_t> Value(data::ValueType type, int64_t value);
  base::Result<> Store(std::string_view returnVariableType, int64_t id, int64_t value);
  base::Result<bool> MeetsConditions(const std::vector<data::Condition>& conditions, std::string_view matchType);
  // A file or asset name by its file value type (the name, a table cell,
  // a string argument).
  base::Result<std::string> FileName(data::FileValueType type, const data::FileValue& value);
  // The interpreters' variables, this one's answered from its record; what
  // the command iterator reaches of the game.
  world::InterpreterVariables& Interpreters() { return own_; }
  const commanditerator::Context& IteratorContext() const { return iterator_; }

  // The fields of the waits (they belong to the command at the cursor,
  // which clears what it set before it moves on).
  bool& WaitingCommand() { return self_.saved_.WaitingCommand; }
  int64_t& WaitingCount() { return self_.saved_.WaitingCount; }
  InterpreterID& WaitingInterpreterID() { return self_.saved_.WaitingInterpreterID; }
  // The animation a play_animation waits for.
  int64_t& WaitingID() { return self_.saved_.WaitingID; }
  // The platform result the interpreter waits for; the step that finds it
  // moves on.
  void WaitForRequest(int64_t requestID) { self_.waitingRequestID_ = requestID; }
  // This step is the first at the command under the cursor.
  bool FirstAtCommand() const { return firstAtCommand_; }
  // The move of a move_character command while it runs; null between moves.
  std::unique_ptr<movecharacterstate::State>& MoveCharacterState() { return self_.saved_.MoveCharacterState; }
  // Handed to the move states and routes this interpreter makes.
  bool RouteSkip() const { return self_.saved_.RouteSkip; }
  // Copies of the interpreter's argument and local variables (none for
  // none), for a route it starts.
  std::unique_ptr<interpreter::InterpreterVariables> CloneArgs() const;
  std::unique_ptr<interpreter::InterpreterVariables> CloneLocals() const;

  // Moves the cursor now, for a command that moves on and still ends the
  // tick (it answers StopForTick).
  base::Result<> Advance();
  base::Result<> Choose(int64_t branch);

  // Ends the list at once.
  void Terminate() { self_.saved_.CommandIterator->Terminate(); }
  void SetReturnValues(std::vector<int64_t> values) { self_.returnValues_ = std::move(values); }
  // An interpreter of its own on this one's map and room (the start's own
  // are not looked at), for the game's sets.
  base::Result<std::unique_ptr<InterpreterInterface>> Spawn(InterpreterStart start);

 private:
  friend class Interpreter;

  Interpreter& self_;
  SceneManager& manager_;
  Services& game_;
  interpreter::IteratorContext own_;
  // own_'s context, made once.
  commanditerator::Context iterator_;
  const data::Command* command_ = nullptr;
  bool firstAtCommand_ = false;
};

}  // namespace gamestate
