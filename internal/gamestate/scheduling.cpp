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

base::Result<> Map::Update(SceneManager& manager, MapHost& host) {
  justAfterSettingRoomID_ = false;
  if (userMove_.AutosaveByKeyForbiddenCount > 0) --userMove_.AutosaveByKeyForbiddenCount;
  if (!player_) {
    if (base::Result<> set = SetUpFirstFrame(host); !set) return set;
  }
  if (base::Result<> refreshed = RefreshEvents(manager, host); !refreshed) return refreshed;
  if (base::Result<> ran = UpdateInterpreters(manager, host); !ran) return ran;
  if (base::Result<> refreshed = RefreshEvents(manager, host); !refreshed) return refreshed;
  player_->Get().Update();
  for (const std::shared_ptr<MapCharacter>& event : events_) event->Get().Update();
  if (base::Result<> added = AddParallelInterpreters(manager, host); !added) return added;
  return AddAutoInterpreters(manager, host);
}

base::Result<bool> Map::MeetsPageCondition(SceneManager& manager, MapHost& host, const data::Page& page,
                                           int64_t eventID) {
  const world::Caller caller{mapID_, roomID_, eventID, 0};
  for (const std::shared_ptr<data::Condition>& condition : page.Conditions) {
    if (!condition) continue;
    base::Result<bool> met = host.MeetsPageCondition(manager, *condition, caller);
    if (!met || !*met) return met;
  }
  return true;
}

base::Result<int64_t> Map::CalcPageIndex(SceneManager& manager, MapHost& host, const MapCharacter& event) {
  if (event.Get().IsErased()) return InvalidPageIndex;
  const std::shared_ptr<const data::Event> record = Event(event.Get().EventID());
  if (!record) return InvalidPageIndex;
  const auto& pages = record->Pages();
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
  for (const std::shared_ptr<MapCharacter>& event : events_) {
    base::Result<int64_t> index = CalcPageIndex(manager, host, *event);
    if (!index) return base::Fail(index.error());
    if (*index == event->PageIndex()) continue;
    RemoveRoutes(event->Get().EventID());
    std::shared_ptr<const data::Page> page;
    if (*index != InvalidPageIndex) page = Event(event->Get().EventID())->Pages()[static_cast<size_t>(*index)];
    event->SetPage(*index, page);
    event->Get().UpdateWithPage(page.get());
    if (page && page->Route) {
      if (base::Result<> started = StartPageRoute(manager, host, *event, *page, *index); !started) return started;
    }
  }
  return {};
}

base::Result<> Map::StartPageRoute(SceneManager& manager, MapHost& host, const MapCharacter& event,
                                   const data::Page& page, int64_t pageIndex) {
  base::Result<std::unique_ptr<InterpreterInterface>> route = host.NewInterpreter(
      manager, {mapID_, roomID_, event.Get().EventID(), pageIndex, PageRouteList(*page.Route), nullptr, {}});
  if (!route) return base::Fail(route.error());
  return Insert(pageRouteInterpreters_, *std::move(route));
}

base::Result<> Map::UpdateInterpreters(SceneManager& manager, MapHost& host) {
  if (itemInterpreter_) {
    if (base::Result<> ran = host.UpdateInterpreter(manager, *itemInterpreter_); !ran) return ran;
    if (itemInterpreter_ && itemInterpreter_->IsTerminated()) host.RecycleInterpreter(std::move(itemInterpreter_));
    return {};
  }

  // The run list is fixed before anything runs: interpreters added during
  // the pass run from the next tick, and one dropped from its set still
  // runs in this pass (Drop keeps it alive until the pass ends).
  std::vector<InterpreterInterface*> runs;
  runs.reserve(interpreters_.size() + nonPageRouteInterpreters_.size() + pageRouteInterpreters_.size() +
               parallelInterpreters_.size());
  for (const auto& [id, i] : interpreters_) runs.push_back(i.get());
  std::vector<int64_t> routedEvents;
  for (const auto& [id, i] : nonPageRouteInterpreters_) {
    runs.push_back(i.get());
    routedEvents.push_back(i->EventID());
  }
  // An event's page route pauses while a command route moves it and while
  // the player's move heads for it.
  for (const auto& [id, i] : pageRouteInterpreters_) {
    const int64_t eventID = i->EventID();
    if (eventID == userMove_.ExecutingEventIDByUserInput) continue;
    if (std::find(routedEvents.begin(), routedEvents.end(), eventID) != routedEvents.end()) continue;
    runs.push_back(i.get());
  }
  for (const auto& [id, i] : parallelInterpreters_) runs.push_back(i.get());
  if (runs.size() > MaxInterpretersPerPass) return base::Fail("gamestate: too many interpreters: %d", runs.size());

  inPass_ = true;
  base::Result<> result;
  for (InterpreterInterface* running : runs) {
    if (result = host.UpdateInterpreter(manager, *running); !result) break;
    if (!running->IsTerminated()) continue;
    const InterpreterID id = running->ID();
    if (id == userMove_.PlayerInterpreterID) userMove_.ExecutingEventIDByUserInput = 0;
    if (std::unique_ptr<InterpreterInterface> finished = Extract(id)) host.RecycleInterpreter(std::move(finished));
  }
  inPass_ = false;
  dropped_.clear();
  return result;
}

std::unique_ptr<InterpreterInterface> Map::Extract(InterpreterID id) {
  std::unique_ptr<InterpreterInterface> found;
  for (InterpreterSet* set : {&interpreters_, &nonPageRouteInterpreters_, &pageRouteInterpreters_,
                              &parallelInterpreters_}) {
    auto at = set->find(id);
    if (at == set->end()) continue;
    if (!found) found = std::move(at->second);
    set->erase(at);
  }
  return found;
}

void Map::Drop(std::unique_ptr<InterpreterInterface> interpreter) {
  if (inPass_) dropped_.push_back(std::move(interpreter));
}

base::Result<std::unique_ptr<InterpreterInterface>> Map::NewPageInterpreter(SceneManager& manager, MapHost& host,
                                                                            const MapCharacter& event,
                                                                            const EventPage& page) {
  const int64_t eventID = event.Get().EventID();
  return host.NewInterpreter(manager, {mapID_, roomID_, eventID, page.Index, PageCommands(page.Page), nullptr, {}});
}

base::Result<> Map::AddParallelInterpreters(SceneManager& manager, MapHost& host) {
  // The first parallel interpreter of a page of each event of this room.
  std::map<int64_t, InterpreterID> running;
  for (const auto& [id, i] : parallelInterpreters_) {
    if (i->PageIndex() == InvalidPageIndex || i->MapID() != mapID_ || i->RoomID() != roomID_) continue;
    running.emplace(i->EventID(), id);
  }
  for (const std::shared_ptr<MapCharacter>& event : events_) {
    const EventPage page = CurrentPage(*event);
    if (auto found = running.find(event->Get().EventID()); found != running.end()) {
      auto at = parallelInterpreters_.find(found->second);
      if (page.Page && at->second->PageIndex() == page.Index) continue;
      // Another page was chosen: its interpreter ends without an abort.
      std::unique_ptr<InterpreterInterface> stale = std::move(at->second);
      parallelInterpreters_.erase(at);
      host.RecycleInterpreter(std::move(stale));
    }
    if (!page.Page || page.Page->Trigger.view() != TriggerParallel) continue;
    base::Result<std::unique_ptr<InterpreterInterface>> started = NewPageInterpreter(manager, host, *event, page);
    if (!started) return base::Fail(started.error());
    if (base::Result<> added = AddParallelInterpreter(*std::move(started)); !added) return added;
  }
  return {};
}

base::Result<> Map::AddAutoInterpreters(SceneManager& manager, MapHost& host) {
  if (userMove_.IsPlayerMovingByUserInput || IsMainSequenceEventExecuting()) return {};
  for (const std::shared_ptr<MapCharacter>& event : events_) {
    const EventPage page = CurrentPage(*event);
    if (!page.Page || page.Page->Trigger.view() != TriggerAuto) continue;
    base::Result<std::unique_ptr<InterpreterInterface>> started = NewPageInterpreter(manager, host, *event, page);
    if (!started) return base::Fail(started.error());
    return AddInterpreter(*std::move(started));
  }
  return {};
}

bool Map::IsMainSequenceEventExecuting() const {
  for (const auto& [id, i] : interpreters_) {
    if (userMove_.IsPlayerMovingByUserInput && id == userMove_.PlayerInterpreterID) continue;
    if (!i->IsTerminated()) return true;
  }
  return itemInterpreter_ && !itemInterpreter_->IsTerminated();
}

bool Map::IDTaken(InterpreterID id) const {
  return interpreters_.contains(id) || nonPageRouteInterpreters_.contains(id) || pageRouteInterpreters_.contains(id) ||
         parallelInterpreters_.contains(id) || (itemInterpreter_ && itemInterpreter_->ID() == id);
}

base::Result<> Map::Insert(InterpreterSet& set, std::unique_ptr<InterpreterInterface> interpreter) {
  const InterpreterID id = interpreter->ID();
  if (IDTaken(id)) return base::Fail(TakenID, id);
  set.emplace(id, std::move(interpreter));
  return {};
}

base::Result<> Map::AddInterpreter(std::unique_ptr<InterpreterInterface> interpreter) {
  return Insert(interpreters_, std::move(interpreter));
}

base::Result<> Map::AddNonPageRouteInterpreter(std::unique_ptr<InterpreterInterface> interpreter) {
  return Insert(nonPageRouteInterpreters_, std::move(interpreter));
}

base::Result<> Map::AddParallelInterpreter(std::unique_ptr<InterpreterInterface> interpreter) {
  return Insert(parallelInterpreters_, std::move(interpreter));
}

void Map::RemoveNonPageRoutes(int64_t eventID) {
  for (auto at = nonPageRouteInterpreters_.begin(); at != nonPageRouteInterpreters_.end();) {
    if (at->second->EventID() != eventID) {
      ++at;
      continue;
    }
    Drop(std::move(at->second));
    at = nonPageRouteInterpreters_.erase(at);
  }
}

void Map::RemoveRoutes(int64_t eventID) {
  RemoveNonPageRoutes(eventID);
  for (auto at = pageRouteInterpreters_.begin(); at != pageRouteInterpreters_.end();) {
    if (at->second->EventID() != eventID) {
      ++at;
      continue;
    }
    Drop(std::move(at->second));
    at = pageRouteInterpreters_.erase(at);
  }
}

InterpreterInterface* Map::FindInterpreter(InterpreterID id) {
  auto down = [id](InterpreterInterface* top) -> InterpreterInterface* {
    for (InterpreterInterface* at = top; at != nullptr; at = at->Sub()) {
      if (at->ID() == id) return at;
    }
    return nullptr;
  };
  for (InterpreterSet* set : {&interpreters_, &nonPageRouteInterpreters_, &pageRouteInterpreters_,
                              &parallelInterpreters_}) {
    for (const auto& [key, i] : *set) {
      if (InterpreterInterface* found = down(i.get())) return found;
    }
  }
  return down(itemInterpreter_.get());
}

Map::TerminatedState Map::IsInterpreterTerminated(InterpreterID id) {
  InterpreterInterface* found = FindInterpreter(id);
  if (found == nullptr) return {};
  return {found->IsTerminated(), true};
}

base::Result<bool> Map::TryRunDirectEvent(SceneManager& manager, MapHost& host, int64_t x, int64_t y) {
  if (IsMainSequenceEventExecuting()) return false;
  if (IsPlayerInterpreterInMainSet() && player_) {
    const character::Point at = player_->Get().Position();
    if (ExecutableEventAt(at.X, at.Y, TriggerPlayer)) return false;
  }
  for (MapCharacter* event : EventsAt(x, y)) {
    const EventPage page = CurrentPage(*event);
    if (!page.Page || page.Page->Commands.empty() || page.Page->Trigger.view() != TriggerDirect) continue;
    if (base::Result<> aborted = host.AbortPlayerInterpreter(); !aborted) return base::Fail(aborted.error());
    base::Result<std::unique_ptr<InterpreterInterface>> started = NewPageInterpreter(manager, host, *event, page);
    if (!started) return base::Fail(started.error());
    if (base::Result<> added = AddInterpreter(*std::move(started)); !added) return base::Fail(added.error());
    return true;
  }
  return false;
}

base::Result<> Map::StartItemInterpreter(SceneManager& manager, MapHost& host,
                                         std::shared_ptr<const data::CommandList> commands) {
  base::Result<std::unique_ptr<InterpreterInterface>> started =
      host.NewInterpreter(manager, {mapID_, roomID_, 0, 0, std::move(commands), nullptr, {}});
  if (!started) return base::Fail(started.error());
  if (IDTaken((*started)->ID())) return base::Fail(TakenID, (*started)->ID());
  itemInterpreter_ = *std::move(started);
  return {};
}

base::Result<> Map::StartItemCommands(SceneManager& manager, MapHost& host, int64_t itemID) {
  if (itemInterpreter_ || itemID == 0 || gameData_ == nullptr) return {};
  for (const std::shared_ptr<data::Item>& item : gameData_->Items) {
    if (!item || item->ID != itemID) continue;
    if (item->Commands.empty()) return {};
    return StartItemInterpreter(manager, host, std::shared_ptr<const data::CommandList>(item, &item->Commands));
  }
  return {};
}

base::Result<> Map::StartCombineCommands(SceneManager& manager, MapHost& host, const data::Combine* combine) {
  if (itemInterpreter_ || combine == nullptr) return {};
  // The list is copied: the caller's combination record need not outlive
  // the program.
  return StartItemInterpreter(manager, host, std::make_shared<const data::CommandList>(combine->Commands));
}

bool Map::IsPlayerInterpreterInMainSet() const {
  return userMove_.PlayerInterpreterID != 0 && interpreters_.contains(userMove_.PlayerInterpreterID);
}

void Map::RemovePlayerInterpreter(MapHost& host) {
  auto at = interpreters_.find(userMove_.PlayerInterpreterID);
  if (at == interpreters_.end()) return;
  std::unique_ptr<InterpreterInterface> removed = std::move(at->second);
  interpreters_.erase(at);
  // A pass that is running may still hold it.
  if (inPass_) {
    Drop(std::move(removed));
  } else {
    host.RecycleInterpreter(std::move(removed));
  }
}

base::Result<int64_t> Map::StartPlayerMoveProgram(SceneManager& manager, MapHost& host, data::CommandList program) {
  base::Result<std::unique_ptr<InterpreterInterface>> started = host.NewInterpreter(
      manager, {mapID_, roomID_, character::PlayerEventID, 0,
                std::make_shared<const data::CommandList>(std::move(program)), nullptr, {}});
  if (!started) return base::Fail(started.error());
  const InterpreterID id = (*started)->ID();
  if (base::Result<> added = AddInterpreter(*std::move(started)); !added) return base::Fail(added.error());
  return id;
}

}  // namespace gamestate
