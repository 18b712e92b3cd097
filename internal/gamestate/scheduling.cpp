// The map's tick: page choice, the interpreter sets in their fixed order,
// the characters, parallel and auto pages; taps on direct pages, item and
// combination programs, route removal and the interpreter lookups.
#include <algorithm>

#include "base/fatal.h"
#include "internal/data/character_screen_args.h"
#include "internal/data/command_args_holder.h"
#include "internal/data/project.h"
#include "internal/gamestate/map.h"
#include "internal/world/world.h"

namespace gamestate {
namespace {

constexpr std::string_view TriggerAuto = "auto";
constexpr std::string_view TriggerParallel = "parallel";
constexpr std::string_view TriggerDirect = "direct";
constexpr std::string_view TakenID = "gamestate: a running interpreter has the id %d of the one to add";

// Pages and lists share their commands with the project.
std::shared_ptr<const data::CommandList> PageCommands(const std::shared_ptr<const data::Page>& page) {
  // Uses the aliasing constructor of shared_ptr: the result points at the list but counts as an
  // owner of the page, so the page lives as long as an interpreter holds its commands. The page
  // must not be null; callers test it first.
  return {page, &page->Commands};
}

// The one-command list of a page's own route: set_route of the running
// event, waited for, with the route's repeat, skip and steps.
std::shared_ptr<const data::CommandList> PageRouteList(const data::CommandArgsSetRoute& route) {
  data::CommandArgsSetRoute args;
  args.EventID = 0;
  args.Repeat = route.Repeat;
  args.Skip = route.Skip;
  args.Wait = true;
  args.Internal = false;
  args.Commands = route.Commands;
  data::Command command;
  command.Name = data::CommandNameSetRoute;
  command.Args = data::MakeCommandArgs(std::move(args));
  auto list = std::make_shared<data::CommandList>();
  list->push_back(std::move(command));
  return list;
}

}  // namespace

// Runs one tick. Pages are chosen both before and after the interpreters run: the first choice
// decides which page routes exist for the pass, the second lets a switch that a program has just
// set take effect before the characters move and new pages start. An error ends the tick at that
// step, and what the earlier steps changed stays changed.
base::Result<> Map::Update(SceneManager& manager, MapHost& host) {
  // Cleared before anything runs, so that a room change made during this tick still shows until
  // the next tick begins.
  justAfterSettingRoomID_ = false;
  if (userMove_.AutosaveByKeyForbiddenCount > 0) --userMove_.AutosaveByKeyForbiddenCount;
  if (!saved_.Player) {
    if (base::Result<> set = SetUpFirstFrame(host); !set) return set;
  }
  if (base::Result<> refreshed = RefreshEvents(manager, host); !refreshed) return refreshed;
  if (base::Result<> ran = UpdateInterpreters(manager, host); !ran) return ran;
  // After a transfer in the pass, the new room's events have no page yet (InvalidPageIndex); this
  // choice gives them one in the same tick.
  if (base::Result<> refreshed = RefreshEvents(manager, host); !refreshed) return refreshed;
  saved_.Player->Get().Update();
  for (const std::shared_ptr<MapCharacter>& event : saved_.Events) event->Get().Update();
  if (base::Result<> added = AddParallelInterpreters(manager, host); !added) return added;
  return AddAutoInterpreters(manager, host);
}

// Conditions are joined by "and": the first that is unmet or fails ends the search, and its false
// or its error is the result. Null entries are skipped, and a page without conditions is met.
base::Result<bool> Map::MeetsPageCondition(SceneManager& manager, MapHost& host, const data::Page& page,
                                           int64_t eventID) {
  const world::Caller caller{saved_.MapID, saved_.RoomID, eventID, 0};
  for (const std::shared_ptr<data::Condition>& condition : page.Conditions) {
    if (!condition) continue;
    base::Result<bool> met = host.MeetsPageCondition(manager, *condition, caller);
    if (!met || !*met) return met;
  }
  return true;
}

// The highest page whose conditions hold wins: of pages 0, 1 and 2 with 0 and 1 met, the result is
// 1. An erased event, one without a record and one with no page met all give InvalidPageIndex,
// which is not an error.
base::Result<int64_t> Map::CalcPageIndex(SceneManager& manager, MapHost& host, const MapCharacter& event) {
  if (event.Get().IsErased()) return InvalidPageIndex;
  const std::shared_ptr<const data::Event> record = Event(event.Get().EventID());
  if (!record) return InvalidPageIndex;
  const auto& pages = record->Pages();
  // The test comes before the decrement, so three pages are tried as 2, 1, 0 and the unsigned
  // index is never used after wrapping; an empty list skips the body.
  for (size_t i = pages.size(); i-- > 0;) {
    if (!pages[i]) continue;
    base::Result<bool> met = MeetsPageCondition(manager, host, *pages[i], event.Get().EventID());
    if (!met) return base::Fail(met.error());
    if (*met) return static_cast<int64_t>(i);
  }
  return InvalidPageIndex;
}

base::Result<> Map::RefreshEvents(SceneManager& manager, MapHost& host) {
  // A page's route may start an interpreter, which never changes the
  // events; the list is the room's for the whole pass.
  for (const std::shared_ptr<MapCharacter>& event : saved_.Events) {
    base::Result<int64_t> index = CalcPageIndex(manager, host, *event);
    if (!index) return base::Fail(index.error());
    // An event that keeps its page is left alone. A page route that has ended therefore does not
    // start again here until the event has changed to another page.
    if (*index == event->PageIndex()) continue;
    RemoveRoutes(event->Get().EventID());
    std::shared_ptr<const data::Page> page;
    // A valid index comes from CalcPageIndex, which found both the record and a non-null page at
    // that place, so neither is tested again. With no valid index, page stays null and the event
    // is updated with null.
    if (*index != InvalidPageIndex) page = Event(event->Get().EventID())->Pages()[static_cast<size_t>(*index)];
    SetEventPage(*event, *index, page);
    event->Get().UpdateWithPage(page.get());
    if (page && page->Route) {
      if (base::Result<> started = StartPageRoute(manager, host, *event, *page, *index); !started) return started;
    }
  }
  return {};
}

// The page must have a route; RefreshEvents tests that before the call. The interpreter carries
// the page's index and enters the page route set, where UpdateInterpreters can pause it.
base::Result<> Map::StartPageRoute(SceneManager& manager, MapHost& host, const MapCharacter& event,
                                   const data::Page& page, int64_t pageIndex) {
  base::Result<std::unique_ptr<InterpreterInterface>> route = host.NewInterpreter(
      manager,
      {saved_.MapID, saved_.RoomID, event.Get().EventID(), pageIndex, PageRouteList(*page.Route), nullptr, {}});
  if (!route) return base::Fail(route.error());
  return Insert(saved_.PageRouteInterpreters, *std::move(route));
}

// Runs either the item program alone or one pass over the four sets: main, command routes, page
// routes, parallel. The pass works on raw pointers while the sets keep ownership, so whatever
// removes an interpreter meanwhile must go through Drop rather than free it.
base::Result<> Map::UpdateInterpreters(SceneManager& manager, MapHost& host) {
  // While an item program exists the sets stand still, also in the tick in which it ends; they go
  // on in the next one.
  if (saved_.ItemInterpreter) {
    if (base::Result<> ran = host.UpdateInterpreter(manager, *saved_.ItemInterpreter); !ran) return ran;
    if (saved_.ItemInterpreter && saved_.ItemInterpreter->IsTerminated()) {
      host.RecycleInterpreter(std::move(saved_.ItemInterpreter));
    }
    return {};
  }

  // The run list is fixed before anything runs: interpreters added during
  // the pass run from the next tick, and one dropped from its set still
  // runs in this pass (Drop keeps it alive until the pass ends).
  std::vector<InterpreterInterface*> runs;
  runs.reserve(saved_.Interpreters.size() + saved_.NonPageRouteInterpreters.size() +
               saved_.PageRouteInterpreters.size() + saved_.ParallelInterpreters.size());
  for (const auto& [id, i] : saved_.Interpreters) runs.push_back(i.get());
  std::vector<int64_t> routedEvents;
  for (const auto& [id, i] : saved_.NonPageRouteInterpreters) {
    runs.push_back(i.get());
    routedEvents.push_back(i->EventID());
  }
  // An event's page route pauses while a command route moves it and while
  // the player's move heads for it.
  for (const auto& [id, i] : saved_.PageRouteInterpreters) {
    const int64_t eventID = i->EventID();
    // Skipping only leaves the route out of this pass; it stays in its set and goes on where it
    // stopped once the cause is gone.
    if (eventID == saved_.ExecutingEventIDByUserInput) continue;
    if (std::find(routedEvents.begin(), routedEvents.end(), eventID) != routedEvents.end()) continue;
    runs.push_back(i.get());
  }
  for (const auto& [id, i] : saved_.ParallelInterpreters) runs.push_back(i.get());
  // Tested before the first interpreter runs, so a pass that is too large runs none of them. The
  // limit itself is allowed: with a limit of 10000, 10001 is the first count refused.
  if (runs.size() > MaxInterpretersPerPass) return base::Fail("gamestate: too many interpreters: %d", runs.size());

  inPass_ = true;
  base::Result<> result;
  for (InterpreterInterface* running : runs) {
    // An error leaves the loop but not the method: the flag must still be reset and the dropped
    // interpreters freed below.
    if (result = host.UpdateInterpreter(manager, *running); !result) break;
    if (!running->IsTerminated()) continue;
    // The id is read while the interpreter is still at hand, as recycling gives it away. When the
    // player's move ends, its target event is released, and that event's page route joins again in
    // the next pass, since this run list is fixed.
    const InterpreterID id = running->ID();
    if (id == saved_.PlayerInterpreterID) saved_.ExecutingEventIDByUserInput = 0;
    // Extract finds nothing for an interpreter that was dropped during the pass; that one is freed
    // with dropped_ instead of being recycled.
    if (std::unique_ptr<InterpreterInterface> finished = Extract(id)) host.RecycleInterpreter(std::move(finished));
  }
  inPass_ = false;
  dropped_.clear();
  return result;
}

// Takes the interpreter out of whichever set holds it and passes ownership to the caller, or
// returns null. Should several sets hold the id, the first one found is returned and the others
// are destroyed. The item interpreter is not looked at.
std::unique_ptr<InterpreterInterface> Map::Extract(InterpreterID id) {
  std::unique_ptr<InterpreterInterface> found;
  for (InterpreterSet* set : {&saved_.Interpreters, &saved_.NonPageRouteInterpreters, &saved_.PageRouteInterpreters,
                              &saved_.ParallelInterpreters}) {
    auto at = set->find(id);
    if (at == set->end()) continue;
    if (!found) found = std::move(at->second);
    set->erase(at);
  }
  return found;
}

// Outside a pass the argument is simply destroyed on return. During a pass it moves to dropped_,
// because the run list may still point at it.
void Map::Drop(std::unique_ptr<InterpreterInterface> interpreter) {
  if (inPass_) dropped_.push_back(std::move(interpreter));
}

base::Result<std::unique_ptr<InterpreterInterface>> Map::NewPageInterpreter(SceneManager& manager, MapHost& host,
                                                                            const MapCharacter& event,
                                                                            const EventPage& page) {
  const int64_t eventID = event.Get().EventID();
  return host.NewInterpreter(manager,
                             {saved_.MapID, saved_.RoomID, eventID, page.Index, PageCommands(page.Page), nullptr, {}});
}

// Brings the parallel set in line with the pages chosen last: an interpreter of a page no longer
// shown is recycled, and a parallel page without one gets a new one. If an event goes from
// parallel page 0 to parallel page 2, both happen in the same tick, and the new interpreter first
// runs in the next.
base::Result<> Map::AddParallelInterpreters(SceneManager& manager, MapHost& host) {
  // The first parallel interpreter of a page of each event of this room.
  std::map<int64_t, InterpreterID> running;
  for (const auto& [id, i] : saved_.ParallelInterpreters) {
    if (i->PageIndex() == InvalidPageIndex || i->MapID() != saved_.MapID || i->RoomID() != saved_.RoomID) continue;
    // emplace keeps the entry already there: if event 2 has interpreters 4 and 7, met in that
    // order, 4 stays. Those from another room or without a page are left out above and so do not
    // hold back a new start.
    running.emplace(i->EventID(), id);
  }
  for (const std::shared_ptr<MapCharacter>& event : saved_.Events) {
    const EventPage page = CurrentPage(*event);
    if (auto found = running.find(event->Get().EventID()); found != running.end()) {
      auto at = saved_.ParallelInterpreters.find(found->second);
      if (page.Page && at->second->PageIndex() == page.Index) continue;
      // Another page was chosen: its interpreter ends without an abort.
      std::unique_ptr<InterpreterInterface> stale = std::move(at->second);
      saved_.ParallelInterpreters.erase(at);
      // Recycled directly, not dropped: Update calls this after the pass, when no run list points
      // at it any more.
      host.RecycleInterpreter(std::move(stale));
    }
    if (!page.Page || page.Page->Trigger.view() != TriggerParallel) continue;
    base::Result<std::unique_ptr<InterpreterInterface>> started = NewPageInterpreter(manager, host, *event, page);
    if (!started) return base::Fail(started.error());
    if (base::Result<> added = AddParallelInterpreter(*std::move(started)); !added) return added;
  }
  return {};
}

// Starts at most one program, that of the first event in the list with an auto page. The others
// wait until the main sequence is free again, and a page still on auto by then may start anew
// ahead of them.
base::Result<> Map::AddAutoInterpreters(SceneManager& manager, MapHost& host) {
  if (userMove_.IsPlayerMovingByUserInput || IsMainSequenceEventExecuting()) return {};
  for (const std::shared_ptr<MapCharacter>& event : saved_.Events) {
    const EventPage page = CurrentPage(*event);
    if (!page.Page || page.Page->Trigger.view() != TriggerAuto) continue;
    base::Result<std::unique_ptr<InterpreterInterface>> started = NewPageInterpreter(manager, host, *event, page);
    if (!started) return base::Fail(started.error());
    return AddInterpreter(*std::move(started));
  }
  return {};
}

// The player's move program does not count while the player moves by user input, so other checks
// can tell a walk from an event. Programs that have ended do not count either, while an unfinished
// item program does.
bool Map::IsMainSequenceEventExecuting() const {
  for (const auto& [id, i] : saved_.Interpreters) {
    if (userMove_.IsPlayerMovingByUserInput && id == saved_.PlayerInterpreterID) continue;
    if (!i->IsTerminated()) return true;
  }
  return saved_.ItemInterpreter && !saved_.ItemInterpreter->IsTerminated();
}

// Compares top-level interpreters only; subs are not searched, unlike in FindInterpreter.
bool Map::IDTaken(InterpreterID id) const {
  return saved_.Interpreters.contains(id) || saved_.NonPageRouteInterpreters.contains(id) ||
         saved_.PageRouteInterpreters.contains(id) || saved_.ParallelInterpreters.contains(id) ||
         (saved_.ItemInterpreter && saved_.ItemInterpreter->ID() == id);
}

// The id must be free across all sets and the item program, since Extract and FindInterpreter
// search by id alone. On an error the interpreter passed in is destroyed and the set is unchanged.
base::Result<> Map::Insert(InterpreterSet& set, std::unique_ptr<InterpreterInterface> interpreter) {
  const InterpreterID id = interpreter->ID();
  if (IDTaken(id)) return base::Fail(TakenID, id);
  set.emplace(id, std::move(interpreter));
  return {};
}

base::Result<> Map::AddInterpreter(std::unique_ptr<InterpreterInterface> interpreter) {
  return Insert(saved_.Interpreters, std::move(interpreter));
}

base::Result<> Map::AddNonPageRouteInterpreter(std::unique_ptr<InterpreterInterface> interpreter) {
  return Insert(saved_.NonPageRouteInterpreters, std::move(interpreter));
}

base::Result<> Map::AddParallelInterpreter(std::unique_ptr<InterpreterInterface> interpreter) {
  return Insert(saved_.ParallelInterpreters, std::move(interpreter));
}

void Map::RemoveNonPageRoutes(int64_t eventID) {
  for (auto at = saved_.NonPageRouteInterpreters.begin(); at != saved_.NonPageRouteInterpreters.end();) {
    if (at->second->EventID() != eventID) {
      ++at;
      continue;
    }
    // Moved out before the erase, which then destroys just an empty pointer; erasing first would
    // free an interpreter that the pass may still run.
    Drop(std::move(at->second));
    at = saved_.NonPageRouteInterpreters.erase(at);
  }
}

void Map::RemoveRoutes(int64_t eventID) {
  RemoveNonPageRoutes(eventID);
  for (auto at = saved_.PageRouteInterpreters.begin(); at != saved_.PageRouteInterpreters.end();) {
    if (at->second->EventID() != eventID) {
      ++at;
      continue;
    }
    Drop(std::move(at->second));
    at = saved_.PageRouteInterpreters.erase(at);
  }
}

// Searches each top-level interpreter and then the chain of subs below it, so a called program is
// found by its own id as well. The result is a borrowed pointer, null if nothing matches; a
// missing item interpreter needs no test, as the walk ends at null.
InterpreterInterface* Map::FindInterpreter(InterpreterID id) {
  auto down = [id](InterpreterInterface* top) -> InterpreterInterface* {
    for (InterpreterInterface* at = top; at != nullptr; at = at->Sub()) {
      if (at->ID() == id) return at;
    }
    return nullptr;
  };
  for (InterpreterSet* set : {&saved_.Interpreters, &saved_.NonPageRouteInterpreters, &saved_.PageRouteInterpreters,
                              &saved_.ParallelInterpreters}) {
    for (const auto& [key, i] : *set) {
      if (InterpreterInterface* found = down(i.get())) return found;
    }
  }
  return down(saved_.ItemInterpreter.get());
}

// Found tells an id that is unknown, perhaps because its interpreter has ended and been removed,
// from one that is still held.
Map::TerminatedState Map::IsInterpreterTerminated(InterpreterID id) {
  InterpreterInterface* found = FindInterpreter(id);
  if (found == nullptr) return {};
  return {found->IsTerminated(), true};
}

// Returns true if the tap started a program, and false if it found nothing to run or something
// else has precedence: a running main sequence, or a touch event under the player while the move
// program is in the main set.
base::Result<bool> Map::TryRunDirectEvent(SceneManager& manager, MapHost& host, int64_t x, int64_t y) {
  if (IsMainSequenceEventExecuting()) return false;
  if (IsPlayerInterpreterInMainSet() && saved_.Player) {
    const character::Point at = saved_.Player->Get().Position();
    if (ExecutableEventAt(at.X, at.Y, TriggerPlayer)) return false;
  }
  for (MapCharacter* event : EventsAt(x, y)) {
    const EventPage page = CurrentPage(*event);
    if (!page.Page || page.Page->Commands.empty() || page.Page->Trigger.view() != TriggerDirect) continue;
    // Done only once a page to run has been found, so a tap on a tile without one leaves the
    // player's move going.
    if (base::Result<> aborted = host.AbortPlayerInterpreter(); !aborted) return base::Fail(aborted.error());
    base::Result<std::unique_ptr<InterpreterInterface>> started = NewPageInterpreter(manager, host, *event, page);
    if (!started) return base::Fail(started.error());
    if (base::Result<> added = AddInterpreter(*std::move(started)); !added) return base::Fail(added.error());
    return true;
  }
  return false;
}

// The item program lives outside the sets, so the id test that Insert makes is repeated here.
// Callers make sure that no item program is running, as the assignment would replace it.
base::Result<> Map::StartItemInterpreter(SceneManager& manager, MapHost& host,
                                         std::shared_ptr<const data::CommandList> commands) {
  base::Result<std::unique_ptr<InterpreterInterface>> started =
      host.NewInterpreter(manager, {saved_.MapID, saved_.RoomID, 0, 0, std::move(commands), nullptr, {}});
  if (!started) return base::Fail(started.error());
  if (IDTaken((*started)->ID())) return base::Fail(TakenID, (*started)->ID());
  saved_.ItemInterpreter = *std::move(started);
  return {};
}

// An item program already running, item 0, an unknown item and one without commands all do nothing
// and count as success. The first record with the id decides; a later duplicate is not tried.
base::Result<> Map::StartItemCommands(SceneManager& manager, MapHost& host, int64_t itemID) {
  if (saved_.ItemInterpreter || itemID == 0 || gameData_ == nullptr) return {};
  for (const std::shared_ptr<data::Item>& item : gameData_->Items) {
    if (!item || item->ID != itemID) continue;
    if (item->Commands.empty()) return {};
    return StartItemInterpreter(manager, host, std::shared_ptr<const data::CommandList>(item, &item->Commands));
  }
  return {};
}

base::Result<> Map::StartCombineCommands(SceneManager& manager, MapHost& host, const data::Combine* combine) {
  if (saved_.ItemInterpreter || combine == nullptr) return {};
  // The list is copied: the caller's combination record need not outlive
  // the program.
  return StartItemInterpreter(manager, host, std::make_shared<const data::CommandList>(combine->Commands));
}

// The id alone is not enough: PlayerInterpreterID keeps its value when the program ends, so the
// set must still hold it.
bool Map::IsPlayerInterpreterInMainSet() const {
  return saved_.PlayerInterpreterID != 0 && saved_.Interpreters.contains(saved_.PlayerInterpreterID);
}

void Map::RemovePlayerInterpreter(MapHost& host) {
  auto at = saved_.Interpreters.find(saved_.PlayerInterpreterID);
  if (at == saved_.Interpreters.end()) return;
  std::unique_ptr<InterpreterInterface> removed = std::move(at->second);
  saved_.Interpreters.erase(at);
  // A pass that is running may still hold it.
  if (inPass_) {
    Drop(std::move(removed));
  } else {
    host.RecycleInterpreter(std::move(removed));
  }
}

// Both fields are written only after the program was added, so a failure leaves the previous
// move's values in place. With a target, that event's page route pauses until the program ends;
// without one, ExecutingEventIDByUserInput is not touched.
base::Result<int64_t> Map::StartPlayerMoveProgram(SceneManager& manager, MapHost& host, data::CommandList program,
                                                  std::optional<int64_t> targetEventID) {
  base::Result<std::unique_ptr<InterpreterInterface>> started = host.NewInterpreter(
      manager, {saved_.MapID, saved_.RoomID, character::PlayerEventID, 0,
                std::make_shared<const data::CommandList>(std::move(program)), nullptr, {}});
  if (!started) return base::Fail(started.error());
  const InterpreterID id = (*started)->ID();
  if (base::Result<> added = AddInterpreter(*std::move(started)); !added) return base::Fail(added.error());
  saved_.PlayerInterpreterID = id;
  if (targetEventID) saved_.ExecutingEventIDByUserInput = *targetEventID;
  return id;
}

// Changes the character's page and the saved index by event id together, so that the two agree;
// InvalidPageIndex goes with a null page.
void Map::SetEventPage(MapCharacter& event, int64_t index, std::shared_ptr<const data::Page> page) {
  event.SetPage(index, std::move(page));
  saved_.EventPageIndices[event.Get().EventID()] = index;
}

}  // namespace gamestate
