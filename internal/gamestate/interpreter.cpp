/*
 * Runs a command list tick by tick: Update repeats RunStep until the list ends, a step has to wait
 * or the step budget is spent. RunStep serves a running sub-interpreter first, then a pending
 * request, and only then the current command, through its row in the command table. The Move which
 * that row returns makes the iterator advance, take a branch or stay, or starts a sub through
 * CallSub. The pool supplies the subs, takes finished ones back and sets the limits on steps and
 * depth.
 */
#include "internal/gamestate/interpreter.h"

#include "internal/gamestate/command_step.h"
#include "internal/gamestate/command_table.h"
#include "internal/gamestate/interpreter_pool.h"
#include "internal/gamestate/services.h"
#include "internal/movecharacterstate/movecharacterstate.h"
#include "internal/scene/scene_manager.h"

namespace gamestate {

Interpreter::Interpreter(InterpreterPool& pool) : pool_(&pool) {}

Interpreter::~Interpreter() = default;

void Interpreter::Clear() {
  InterpreterPool* pool = pool_;
  saved_ = Saved();
  pool_ = pool;
  marks_ = {};
  superior_ = nullptr;
  returnValues_.clear();
  waitingRequestID_ = 0;
  // Stands for no command seen yet, so that RunStep treats the first one as new.
  lastCounter_ = -1;
  budgetLogged_ = false;
}

// Counts the callers above this interpreter: 0 for one started on its own, 2 for a sub of a sub.
int64_t Interpreter::Depth() const {
  int64_t depth = 0;
  for (const Interpreter* up = superior_; up != nullptr; up = up->superior_) ++depth;
  return depth;
}

base::Result<int64_t> Interpreter::ArgNumberVariableValue(int64_t index) {
  return saved_.ArgNumberVariableValue(index);
}

base::Result<std::string> Interpreter::ArgStringVariableValue(int64_t index) {
  return saved_.ArgStringVariableValue(index);
}

base::Result<data::UUID> Interpreter::ArgUUIDVariableValue(int64_t index) {
  return saved_.ArgUUIDVariableValue(index);
}

base::Result<int64_t> Interpreter::LocalNumberVariableValue(int64_t index) {
  return saved_.LocalNumberVariableValue(index);
}

base::Result<> Interpreter::SetLocalNumberVariableValue(int64_t index, int64_t value) {
  return saved_.SetLocalNumberVariableValue(index, value);
}

// An index outside the returned values reads as 0, so StepSub can ask for more values than the sub
// returned.
int64_t Interpreter::ReturnValue(int64_t index) const {
  if (index < 0 || static_cast<uint64_t>(index) >= returnValues_.size()) return 0;
  return returnValues_[static_cast<size_t>(index)];
}

// Subs are aborted before their caller, down to the innermost first. saved_.Terminated is not set
// here; Update does that.
void Interpreter::Abort(Aborter& aborter) {
  if (saved_.Sub.Record) saved_.Sub.Record->Abort(aborter);
  aborter.AbortForInterpreter(saved_.ID);
  if (saved_.CommandIterator) saved_.CommandIterator->TerminateGracefully();
}

base::Result<> Interpreter::Update(SceneManager& manager, Services& game) {
  if (!saved_.CommandIterator || saved_.Terminated) return {};
  commanditerator::CommandIterator& iterator = *saved_.CommandIterator;
  const int64_t budget = pool_->Limit().StepsPerTick;
  Step step(*this, manager, game);
  for (int64_t steps = 0; !iterator.IsTerminated(); ++steps) {
    // With a budget of 100, steps 0 to 99 run and the check at 100 ends the tick. The iterator is
    // untouched, so nothing is skipped.
    if (steps >= budget) {
      // A list that never waits slows the game instead of hanging it.
      if (!budgetLogged_) {
        // Stays set until Clear, so a list that overruns every tick logs only once.
        budgetLogged_ = true;
        game.Log.Log(base::Sprintf(
            "gamestate: interpreter %d (map %d, room %d, event %d) took %d steps in one tick without waiting; it "
            "goes on at the same command in the next tick",
            saved_.ID, saved_.MapID, saved_.RoomID, saved_.EventID, budget));
      }
      return {};
    }
    base::Result<bool> again = RunStep(step);
    if (!again) return base::Fail(again.error());
    if (!*again) break;
    // After the last command no new one comes along to close the windows in RunStep, so it is done
    // here.
    if (iterator.IsTerminated()) game.Windows.CloseWindowsForInterpreter(*this);
  }
  if (!iterator.IsTerminated()) return {};
  // The rewound list isn't run until the next Update, so a repeating list can't loop within one
  // tick.
  if (saved_.Repeat) return iterator.Rewind(step.IteratorContext());
  // A sub ends at once so its caller can go on. One started on its own stays alive while its
  // windows are busy: later updates skip the loop and ask again here.
  if (saved_.IsSub || !game.Windows.IsWindowBusy(saved_.ID)) saved_.Terminated = true;
  return {};
}

namespace {

// Turns a successful iterator move into true, which tells Update to take another step.
base::Result<bool> Moved(base::Result<> moved) {
  if (!moved) return base::Fail(moved.error());
  return true;
}

}  // namespace

base::Result<bool> Interpreter::RunStep(Step& step) {
  // The gate: nothing runs, no countdown counts and no sub steps while the
  // windows or the pictures hold the interpreter back.
  Services& game = step.Game();
  if (!game.Windows.CanWindowProceed(saved_.ID) || !game.Pictures.CanPicturesProceed()) return false;
  if (saved_.Sub.Record) [[unlikely]] {
    return StepSub(step);
  }
  if (waitingRequestID_ != 0) [[unlikely]] {
    return StepRequest(step);
  }
  commanditerator::CommandIterator& iterator = *saved_.CommandIterator;
  const data::Command& command = iterator.Command();
  const CommandRow* row = FindCommand(command.Name);
  // The counter tells a newly reached command from one that is run again after waiting;
  // firstAtCommand_ passes this on to the command.
  if (iterator.Counter() != lastCounter_) {
    // A new command is current: the windows close unless it keeps them.
    if (row == nullptr || !row->KeepsWindows) game.Windows.CloseWindowsForInterpreter(*this);
    lastCounter_ = iterator.Counter();
    step.firstAtCommand_ = true;
  } else {
    step.firstAtCommand_ = false;
  }
  if (row == nullptr) [[unlikely]] {
    return base::Fail("gamestate: invalid command: %d", static_cast<int64_t>(command.Name));
  }
  step.command_ = &command;
  base::Result<Move> move = row->Run(step, command);
  if (!move) return base::Fail(move.error());
  switch (move->Of()) {
    case Move::Kind::Advance:
      return Moved(iterator.Advance(step.IteratorContext()));
    case Move::Kind::Choose:
      return Moved(iterator.Choose(move->Branch(), step.IteratorContext()));
    case Move::Kind::StepAgain:
      return true;
    case Move::Kind::StopForTick:
      return false;
    case Move::Kind::CallSub:
      break;
  }
  return CallSub(step, move->Sub());
}

// Updates the sub and, once it has ended, stores its return values by position, hands it back to
// the pool and moves past the calling command. Until then it returns false, and the caller waits
// for the next tick.
base::Result<bool> Interpreter::StepSub(Step& step) {
  Interpreter& sub = *saved_.Sub.Record;
  if (base::Result<> updated = sub.Update(step.Manager(), step.Game()); !updated) return base::Fail(updated.error());
  if (!sub.IsTerminated()) return false;
  const std::vector<interpreter::ReturnVariable>& returns = sub.ReturnVariables();
  for (size_t k = 0; k < returns.size(); ++k) {
    base::Result<> stored = step.Store(returns[k].IDType, returns[k].ID, sub.ReturnValue(static_cast<int64_t>(k)));
    if (!stored) return base::Fail(stored.error());
  }
  // The values must be stored before this, as they are read from the sub. Moving the record out
  // leaves it null, so RunStep goes back to running commands.
  pool_->Put(std::move(saved_.Sub.Record));
  return Moved(saved_.CommandIterator->Advance(step.IteratorContext()));
}

base::Result<bool> Interpreter::StepRequest(Step& step) {
  std::optional<scene::RequestResult> result = step.Manager().ReceiveResultIfExists(waitingRequestID_);
  if (!result) return false;
  // Cleared before the iterator moves, so a result is used only once.
  waitingRequestID_ = 0;
  commanditerator::CommandIterator& iterator = *saved_.CommandIterator;
  switch (result->Type) {
    case scene::RequestTypeSaveProgress:
      // The iterator stays put, so the same command runs again, now with no request pending.
      return true;
    case scene::RequestTypeRewardedAds:
      // Branch 0 is for success and branch 1 for failure; an interstitial has only the success
      // branch and otherwise just advances.
      return Moved(iterator.Choose(result->Succeeded ? 0 : 1, step.IteratorContext()));
    case scene::RequestTypeInterstitialAds:
      if (result->Succeeded) return Moved(iterator.Choose(0, step.IteratorContext()));
      return Moved(iterator.Advance(step.IteratorContext()));
    default:
      return Moved(iterator.Advance(step.IteratorContext()));
  }
}

base::Result<bool> Interpreter::CallSub(Step& step, InterpreterStart& start) {
  const int64_t depth = Depth() + 1;
  // With a limit of 3, a caller at depth 2 may start a sub at depth 3, but one at depth 3 gets the
  // error.
  if (depth > pool_->Limit().SubDepth) {
    return base::Fail("gamestate: calls nest more than %d levels deep (event %d of map %d calls without end?)",
                      pool_->Limit().SubDepth, saved_.EventID, saved_.MapID);
  }
  // The sub runs on its caller's map and room; both must be set before start is moved into New.
  start.MapID = saved_.MapID;
  start.RoomID = saved_.RoomID;
  base::Result<std::unique_ptr<Interpreter>> sub = pool_->New(step.Manager(), step.Game(), std::move(start));
  if (!sub) return base::Fail(sub.error());
  (*sub)->saved_.IsSub = true;
  (*sub)->superior_ = this;
  // The iterator stays on the calling command until StepSub sees the sub end. Returning true lets
  // the sub begin in this same tick.
  saved_.Sub.Record = *std::move(sub);
  return true;
}

}  // namespace gamestate
