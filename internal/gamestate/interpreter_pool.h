// InterpreterPool: where the game's interpreters come from and go back to.
// It makes interpreters for the game (InterpreterFactory) and keeps the
// records of finished ones, cleared, to hand out again: pages, routes and
// calls start interpreters all the time. The game owns one pool, made before
// the interpreters it hands out and ended after them (each interpreter
// refers to its pool); a record is held by exactly one owner at a time (a
// set of the map, its superior, or the pool).
//
//   gamestate::InterpreterPool pool;
//   auto made = pool.NewInterpreter(manager, game, {mapID, roomID, eventID, pageIndex, commands});
//   ...
//   pool.Recycle(std::move(finished));
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/error.h"
#include "internal/gamestate/interpreter_interface.h"

namespace gamestate {

class Interpreter;

class InterpreterPool final : public InterpreterFactory {
 public:
  // What one interpreter may do in one tick and how deep calls nest.
  struct Limits {
    int64_t StepsPerTick = 1'000'000;
    int64_t SubDepth = 256;
  };

  InterpreterPool();
  explicit InterpreterPool(Limits limits);
  ~InterpreterPool() override;
  InterpreterPool(const InterpreterPool&) = delete;
  InterpreterPool& operator=(const InterpreterPool&) = delete;

  base::Result<std::unique_ptr<InterpreterInterface>> NewInterpreter(SceneManager& manager, Services& game,
                                                                     InterpreterStart start) override;
  std::unique_ptr<InterpreterInterface> NewBlank() override;
  // Interpreters of another implementation are ended, not kept.
  void Recycle(std::unique_ptr<InterpreterInterface> finished) override;

  // The same, typed: how interpreters make, read and hand back their subs.
  base::Result<std::unique_ptr<Interpreter>> New(SceneManager& manager, Services& game, InterpreterStart start);
  std::unique_ptr<Interpreter> Blank();
  void Put(std::unique_ptr<Interpreter> finished);

  const Limits& Limit() const { return limits_; }
  // The cleared records kept.
  size_t Size() const { return records_.size(); }

 private:
  Limits limits_;
  std::vector<std::unique_ptr<Interpreter>> records_;
};

}  // namespace gamestate
