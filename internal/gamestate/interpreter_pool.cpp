/*
 * Hands out interpreter records and takes finished ones back, so that a record is reused before a
 * new one is allocated. A start takes a blank record, fills its saved fields and then places its
 * command iterator; a start that fails there puts the record back. Records are cleared on their
 * way in, not on their way out, so whatever enters the list must go through Put.
 */
#include "internal/gamestate/interpreter_pool.h"

#include <utility>

#include "internal/gamestate/command_step.h"
#include "internal/gamestate/interpreter.h"
#include "internal/gamestate/services.h"

namespace gamestate {

InterpreterPool::InterpreterPool() : InterpreterPool(Limits()) {}

InterpreterPool::InterpreterPool(Limits limits) : limits_(limits) {}

// Defined here, where Interpreter is a complete type, because destroying the kept records needs
// it.
InterpreterPool::~InterpreterPool() = default;

std::unique_ptr<Interpreter> InterpreterPool::Blank() {
  if (records_.empty()) return std::make_unique<Interpreter>(*this);
  std::unique_ptr<Interpreter> record = std::move(records_.back());
  records_.pop_back();
  return record;
}

void InterpreterPool::Put(std::unique_ptr<Interpreter> finished) {
  // The subs down the chain are kept too, each cleared.
  while (finished) {
    // Detached before the clear, so the loop still holds the rest of the chain. For A calling B
    // calling C, the list gains A, B, C, and the next Blank returns C.
    std::unique_ptr<Interpreter> sub = std::move(finished->saved_.Sub.Record);
    finished->Clear();
    finished->pool_ = this;
    records_.push_back(std::move(finished));
    finished = std::move(sub);
  }
}

base::Result<std::unique_ptr<Interpreter>> InterpreterPool::New(SceneManager& manager, Services& game,
                                                                InterpreterStart start) {
  base::Result<InterpreterID> id = game.Map.GenerateInterpreterID();
  if (!id) return base::Fail(id.error());
  std::unique_ptr<Interpreter> record = Blank();
  Interpreter::Saved& saved = record->saved_;
  saved.ID = *id;
  saved.MapID = start.MapID;
  saved.RoomID = start.RoomID;
  saved.EventID = start.EventID;
  saved.PageIndex = start.PageIndex;
  saved.Args = std::move(start.Args);
  saved.ReturnVariables = std::move(start.ReturnVariables);
  saved.Repeat = start.Repeat;
  saved.RouteSkip = start.RouteSkip;
  saved.Locals = std::move(start.Locals);
  // A start without commands runs an empty list, so the iterator never gets a null one.
  std::shared_ptr<const data::CommandList> commands =
      start.Commands ? std::move(start.Commands) : std::make_shared<const data::CommandList>();
  // The iterator stands on the first command to run; a loop that cannot
  // start fails here, and the id stays used.
  Step step(*record, manager, game);
  base::Result<commanditerator::CommandIterator> iterator =
      commanditerator::CommandIterator::New(std::move(commands), step.IteratorContext());
  if (!iterator) {
    Put(std::move(record));
    return base::Fail(iterator.error());
  }
  saved.CommandIterator.emplace(*std::move(iterator));
  return record;
}

base::Result<std::unique_ptr<InterpreterInterface>> InterpreterPool::NewInterpreter(SceneManager& manager,
                                                                                    Services& game,
                                                                                    InterpreterStart start) {
  base::Result<std::unique_ptr<Interpreter>> made = New(manager, game, std::move(start));
  if (!made) return base::Fail(made.error());
  return std::unique_ptr<InterpreterInterface>(*std::move(made));
}

std::unique_ptr<InterpreterInterface> InterpreterPool::NewBlank() { return Blank(); }

void InterpreterPool::Recycle(std::unique_ptr<InterpreterInterface> finished) {
  // Null or another implementation fails the cast and is simply destroyed on return. Otherwise
  // release comes first, leaving the record one owner.
  if (auto* interpreter = dynamic_cast<Interpreter*>(finished.get())) {
    finished.release();
    Put(std::unique_ptr<Interpreter>(interpreter));
  }
}

}  // namespace gamestate
