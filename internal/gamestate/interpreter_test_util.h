// Tests and benchmarks only: interpreters run against a scripted game. The
// game's services (services.h) are answered by one stand-in over the game's
// real records (variables, items, hints and the rules' Evaluator) and a
// scripted scene manager; the message windows, the map's characters and
// events and the pictures' gate are fields the test sets, and what the
// interpreters ask of them is logged ("close 3", "message 3 speaker 5", ...).
// The stand-in keeps a main and a parallel set of interpreters and runs
// them as the map does (Tick). Commands are built in code (Command, SharedList).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/fatal.h"
#include "internal/assets/assets.h"
#include "internal/character/character.h"
#include "internal/data/command_args_holder.h"
#include "internal/data/condition.h"
#include "internal/data/map.h"
#include "internal/data/project.h"
#include "internal/easymsgpack/codec.h"
#include "internal/gamestate/evaluator.h"
#include "internal/gamestate/interpreter.h"
#include "internal/gamestate/interpreter_pool.h"
#include "internal/gamestate/scripted_manager_test_util.h"
#include "internal/gamestate/services.h"
#include "internal/hints/hints.h"
#include "internal/items/items.h"
#include "internal/movecharacterstate/movecharacterstate.h"
#include "internal/variables/variables.h"
#include "internal/world/scripted_test_util.h"

namespace gamestate::testutil {

// Args keeps its default here. A braced list as second argument reaches this overload, since a
// template parameter can't be deduced from braces.
inline data::Command Command(data::CommandName name, std::vector<data::CommandList> branches = {}) {
  data::Command command;
  command.Name = name;
  command.Branches = std::move(branches);
  return command;
}
// Any type that data::MakeCommandArgs accepts can be passed as args; it is wrapped after the name
// and branches are in place.
template <class Args>
data::Command Command(data::CommandName name, Args args, std::vector<data::CommandList> branches = {}) {
  // This is no recursion: with a vector of command lists both overloads match equally well, and
  // the non-template one wins a tie.
  data::Command command = Command(name, std::move(branches));
  command.Args = data::MakeCommandArgs(std::move(args));
  return command;
}
// The list is moved into a new shared object and is const from then on, so every holder of the
// pointer reads the same commands. Each call makes a separate list.
inline std::shared_ptr<const data::CommandList> SharedCommands(data::CommandList commands) {
  return std::make_shared<const data::CommandList>(std::move(commands));
}

// A condition on game variable `id` (equal to `value`).
inline data::Condition VariableIs(int64_t id, int64_t value) {
  // Fields not set below keep the defaults of data::Condition, so a test that needs another
  // comparison or value type changes the returned object.
  data::Condition condition;
  condition.Type = data::ConditionTypeVariable;
  condition.Comp = data::ConditionCompEqualTo;
  condition.ID = id;
  condition.Value = value;
  return condition;
}

// set_variable: `op` of a constant on game variable `id`.
inline data::Command SetVariableCommand(int64_t id, std::string op, int64_t value, std::string idType = "") {
  // idType is handed on as given and decides how ID is read; the value is always passed as a
  // constant, so the operand can't refer to another variable.
  data::CommandArgsSetVariable args;
  args.ID = id;
  args.IDType = std::move(idType);
  args.Op = std::move(op);
  args.ValueType = data::SetVariableValueTypeConstant;
  args.Value = value;
  return Command(data::CommandNameSetVariable, std::move(args));
}

// An event of the current room whose pages run these lists.
inline std::shared_ptr<data::Event> EventOf(int64_t id, std::vector<data::CommandList> pages) {
  // Only the id and the pages' commands are filled in. Pages keep the order of the argument, so
  // pages[0] becomes page 0, the index that Start also passes.
  data::EventImpl event;
  event.ID = id;
  for (data::CommandList& commands : pages) {
    auto page = std::make_shared<data::Page>();
    page->Commands = std::move(commands);
    event.Pages.push_back(std::move(page));
  }
  // data::Event is built from encoded bytes, not from an EventImpl, so the event goes through the
  // codec first. Commands that can't be encoded therefore end the test here, before any
  // interpreter runs.
  base::Result<std::string> bytes = easymsgpack::Marshal(event);
  if (!bytes) base::Fatal(bytes.error().String());
  return std::make_shared<data::Event>(*std::move(bytes));
}

// The answers come from the public fields, which a test changes between ticks to hold or release
// an interpreter. Requests are appended to Calls in the order they arrive, and nothing here
// advances by itself: a window stays busy or animating until the test removes its id.
class ScriptedWindows final : public WindowServices {
 public:
  // Held works the other way round from the two sets below: an id in it blocks, and with the set
  // empty every interpreter may proceed.
  bool CanWindowProceed(InterpreterID id) override { return !Held.contains(id); }
  bool IsWindowAnimating(InterpreterID id) override { return Animating.contains(id); }
  bool IsWindowBusy(InterpreterID id) override { return Busy.contains(id); }
  bool IsBusyWithChoosing() override { return Choosing; }
  // One line per interpreter up the chain.
  void CloseWindowsForInterpreter(InterpreterInterface& interpreter) override {
    // The walk starts at the interpreter itself and ends at the one without a superior. If 3 is a
    // sub of 1, the log gets "close 3" and then "close 1".
    for (InterpreterInterface* up = &interpreter; up != nullptr; up = up->Superior()) {
      Calls.push_back("close " + std::to_string(up->ID()));
    }
  }
  // Unlike closing, this logs just the given id and doesn't climb to its superiors.
  void AbortForInterpreter(InterpreterID id) override { Calls.push_back("abort " + std::to_string(id)); }
  bool ShowBalloon(const world::Caller& speaker, int64_t pictureID, const data::UUID&, std::string_view balloonType,
                   const data::MessageStyle& style, std::string_view coordinateType, int64_t x, int64_t y, double,
                   double) override {
    // The request is logged even when BalloonShows is false, so a test can tell a refused balloon
    // from one that was never asked for. The content id and the last two numbers are left out of
    // the line.
    Calls.push_back("balloon " + std::to_string(speaker.InterpreterID) + " speaker " +
                    std::to_string(speaker.EventID) + " picture " + std::to_string(pictureID) + " " +
                    std::string(balloonType) + " style " + std::to_string(style.ID) + " delay " +
                    std::to_string(style.TypingEffectDelay) + " " + std::string(coordinateType) + " " +
                    std::to_string(x) + "," + std::to_string(y));
    return BalloonShows;
  }
  void ShowMessage(const world::Caller& speaker, int64_t pictureID, const data::UUID&, std::string_view background,
                   std::string_view positionType, std::string_view, const data::MessageStyle& style) override {
    // The content id and the unnamed text parameter after the position type don't appear in the
    // line, so a test can't check them through Calls.
    Calls.push_back("message " + std::to_string(speaker.InterpreterID) + " speaker " +
                    std::to_string(speaker.EventID) + " picture " + std::to_string(pictureID) + " " +
                    std::string(background) + " " + std::string(positionType) + " style " +
                    std::to_string(style.ID) + " delay " + std::to_string(style.TypingEffectDelay));
  }
  base::Result<> ShowChoices(SceneManager&, const world::Caller& caller, const std::vector<data::UUID>& choiceIDs,
                             const std::vector<data::ChoiceCondition>&, bool cancelable) override {
    // Two choices asked for by interpreter 3 give "choices 3 of 2", with " cancelable" added if
    // the flag is set. The conditions are not applied, so the count is that of all choices passed
    // in.
    Calls.push_back("choices " + std::to_string(caller.InterpreterID) + " of " + std::to_string(choiceIDs.size()) +
                    (cancelable ? " cancelable" : ""));
    // An answer left from an earlier choice must not count for this one. A test therefore sets
    // Chosen after the command has run; a value set before is lost here.
    Chosen.reset();
    return {};
  }
  // The picked row, or the entry of RealIndexes for it.
  base::Result<int64_t> RealChoiceIndex(SceneManager&, int64_t chosenIndex, const world::Caller& caller,
                                        const std::vector<data::ChoiceCondition>&) override {
    // With RealIndexes holding 1 -> 2, picking row 1 returns 2, while row 0 has no entry and
    // returns 0. The log shows the picked row, not the result.
    Calls.push_back("real index " + std::to_string(caller.InterpreterID) + " of " + std::to_string(chosenIndex));
    const auto found = RealIndexes.find(chosenIndex);
    return found == RealIndexes.end() ? chosenIndex : found->second;
  }
  bool HasChosenWindowIndex() override { return Chosen.has_value(); }
  // Without a choice this gives 0, the same as for the first row, so the result means something
  // only while HasChosenWindowIndex is true.
  int64_t ChosenWindowIndex() override { return Chosen.value_or(0); }

  // Keyed by interpreter id; the three sets are independent, so one interpreter can be in several
  // of them.
  std::set<InterpreterID> Held, Animating, Busy;
  bool Choosing = false;
  bool BalloonShows = true;
  // Empty until the test picks a row; ShowChoices empties it again.
  std::optional<int64_t> Chosen;
  // Needed only where hidden choices make the picked row differ from the index in the full list.
  std::map<int64_t, int64_t> RealIndexes;
  std::vector<std::string> Calls;
};

// Proceed is the one answer a test steers. Lookups report nothing found or zero, and calls that
// would need real pictures or animations stop the test.
class ScriptedPictures final : public PictureServices {
 public:
  bool CanPicturesProceed() override { return Proceed; }
  world::Point PicturePosition(int64_t) override { return {}; }
  std::optional<world::PointF> AnimationNodePosition(int64_t, std::string_view) override { return std::nullopt; }
  void SetAnimationEventValue(int64_t, std::string_view, int64_t) override {}
  int64_t AnimationEventValue(int64_t, std::string_view) override { return 0; }
  // A reference has to refer to an object and there is none here, so the call ends in Fatal, which
  // must not return.
  picture::Pictures& Pictures() override { base::Fatal("stand-in: no pictures"); }
  animation::Animations& Animations() override { base::Fatal("stand-in: no animations"); }
  // Pictures and animations share one remover, so removals of both kinds arrive at the same object
  // and can't be told apart by which remover was used.
  world::Remover& PictureRemover() override { return Remover; }
  world::Remover& AnimationRemover() override { return Remover; }
  std::shared_ptr<picture::Character> TextPictureSpeaker(int64_t, int64_t, int64_t) override { return nullptr; }
  base::Result<int64_t> PlayAnimation(int64_t, int64_t, std::string_view, const animation::AnimationPosition&,
                                      const animation::AnimationPosition&, std::string_view, std::string_view,
                                      double) override {
    // Returning some made-up id would let a test go on waiting for an animation that doesn't
    // exist.
    base::Fatal("stand-in: no animations");
  }
  std::shared_ptr<veskel::Image> PictureImage(std::string_view) override { return nullptr; }

  bool Proceed = true;
  world::testutil::ScriptedRemover Remover;
};

// What the commands of these tests never reach of the screen, the audio,
// the game's flags and the moves: every call is logged.
class UnusedServices final : public ScreenServices, public AudioServices, public movecharacterstate::GameState {
 public:
  void SetWeather(std::string_view) override { Calls.push_back("weather"); }
  void SetFadeColor(veskel::RGBA64) override { Calls.push_back("fade color"); }
  void FadeIn(int64_t) override { Calls.push_back("fade in"); }
  void FadeOut(int64_t) override { Calls.push_back("fade out"); }
  // The fade answers are constants: even after FadeOut has been logged, the screen reports neither
  // faded nor fading. The shake and tint queries below behave the same way.
  bool IsScreenFadedOut() override { return false; }
  bool IsScreenFading() override { return false; }
  bool IsScreenFlooded() override { return false; }
  void StartShaking(int64_t, int64_t, int64_t, std::string_view) override { Calls.push_back("shake"); }
  void StopShaking() override { Calls.push_back("stop shaking"); }
  bool IsShaking() override { return false; }
  void StartTint(int64_t, std::string_view, double, double, double, double) override { Calls.push_back("tint"); }
  bool IsChangingTint() override { return false; }
  void FreezeScreen() override { Calls.push_back("freeze"); }
  // The camera calls report success without an entry in Calls, and CameraIsMoving stays false, so
  // a test can't observe them through this class.
  base::Result<> CameraFocusMap(int64_t, int64_t, std::string_view, int64_t, std::string_view, double,
                                double) override {
    return {};
  }
  base::Result<> CameraFocusCharacter(int64_t, std::string_view, int64_t, std::string_view, bool) override {
    return {};
  }
  base::Result<> CameraFocusAnimationNode(int64_t, std::string_view, std::string_view, int64_t, std::string_view,
                                          bool) override {
    return {};
  }
  bool CameraIsMoving() override { return false; }
  void SetBackground(int64_t, int64_t, std::string) override { Calls.push_back("background"); }
  void SetForeground(int64_t, int64_t, std::string) override { Calls.push_back("foreground"); }
  // SetBackground and SetForeground store nothing, so reading back after a set still gives no
  // value.
  std::optional<std::string> Background(int64_t, int64_t) override { return std::nullopt; }
  std::optional<std::string> Foreground(int64_t, int64_t) override { return std::nullopt; }

  void PlaySE(const std::string&, double) override { Calls.push_back("se"); }
  void PlayBGM(const std::string&, double, int64_t) override { Calls.push_back("bgm"); }
  void ResumeBGM(const std::string&, double, int64_t) override { Calls.push_back("resume bgm"); }
  void PauseBGM(int64_t) override { Calls.push_back("pause bgm"); }
  std::string PlayingBGMName() override { return {}; }
  double PlayingBGMVolume() override { return 0; }
  void GC() override { Calls.push_back("gc"); }
  std::optional<base::Error> TakeError() override { return std::nullopt; }

  // No character is ever found here, whatever the ids. Characters that a test places are reached
  // through ScriptedGameServices::Character instead.
  character::Character* Character(int64_t, int64_t, int64_t) override { return nullptr; }
  data::Dir DirToCharacter(int64_t, int64_t, int64_t, int64_t) override { return data::DirNone; }
  bool MapEventExistsAt(int64_t, int64_t) override { return false; }
  bool MapPassableAt(bool, int64_t, int64_t, bool, int64_t, int64_t) override { return false; }
  int64_t MapTileTagAt(int64_t, int64_t) override { return 0; }
  path::Map& MapForPath(bool, bool, int64_t, int64_t) override { base::Fatal("stand-in: no room to search"); }
  // The lower bound is returned each time, so RandomValue(3, 9) is 3 and results repeat from run
  // to run.
  int64_t RandomValue(int64_t min, int64_t) override { return min; }
  std::pair<int64_t, int64_t> RoomSize() override { return {10, 22}; }
  // The value is taken as it stands whatever its type, so no variable is looked up: 7 gives 7 even
  // if the type calls for variable 7.
  base::Result<int64_t> ValueByValueType(int64_t, data::ValueType, int64_t value) override { return value; }

  std::vector<std::string> Calls;
};

// The game: its records, its sets of interpreters and the stand-ins above,
// as one Services record (Game()).
class ScriptedGameServices final : public VariableServices,
                                   public MapServices,
                                   public InventoryServices,
                                   public GameAccessors,
                                   public world::InterpreterVariables,
                                   public world::Targets,
                                   public world::Conditions,
                                   public world::Tables,
                                   public variables::Shuffler {
 public:
  // Manager and the Services record refer to members of this very object, so it must stay at one
  // address while they are in use. Project.System gets an empty record so that readers of the
  // system data don't meet a null pointer.
  explicit ScriptedGameServices(InterpreterPool::Limits limits = {}) : Pool(limits) {
    Manager.Project = &Project;
    Project.System = std::make_shared<data::System>();
  }

  Services& Game() { return GameServices; }

  // One tick of the map's scheduling: the main set, then the parallel set,
  // each in ascending id, as they were when the tick began; a finished
  // interpreter goes back to the pool.
  base::Result<> Tick() {
    // The ids are gathered before anything runs, because an update may add interpreters to either
    // set. With 1 and 4 in Main and 2 in Parallel the order is 1, 4, 2; if 1 adds 5, then 5 first
    // runs on the next tick.
    std::vector<std::pair<std::map<InterpreterID, std::unique_ptr<InterpreterInterface>>*, InterpreterID>> run;
    for (auto* set : {&Main, &Parallel}) {
      for (const auto& [id, interpreter] : *set) run.emplace_back(set, id);
    }
    for (const auto& [set, id] : run) {
      // at() throws if the id is gone. Within this class only the erase below removes entries, and
      // adding to a std::map leaves the others where they are, so the reference holds during the
      // update.
      InterpreterInterface& interpreter = *set->at(id);
      // A failure ends the tick at once: the interpreters after this one don't run, and the failed
      // one stays in its set.
      if (base::Result<> updated = interpreter.Update(Manager, GameServices); !updated) return updated;
      if (interpreter.IsTerminated()) {
        // Ownership goes to the pool first and the emptied entry is erased after; erasing first
        // would destroy the interpreter instead of recycling it. The reference above must not be
        // used past this point.
        Pool.Recycle(std::move(set->at(id)));
        set->erase(id);
      }
    }
    return {};
  }
  // A new interpreter of the main set for `commands` (event 1, page 0).
  Interpreter& Start(data::CommandList commands, int64_t eventID = 1) {
    // Pool.New is called directly because a test wants the concrete Interpreter, not the interface
    // that NewInterpreter returns. Nothing runs until the next Tick.
    base::Result<std::unique_ptr<Interpreter>> made =
        Pool.New(Manager, GameServices, {MapID, RoomID, eventID, 0, SharedCommands(std::move(commands)), nullptr, {}});
    if (!made) base::Fatal(made.error().String());
    // The reference is taken before the pointer moves into Main. It refers to the object, not to
    // the pointer, and so survives the move, but a caller must not use it once Tick has recycled
    // the interpreter.
    Interpreter& started = **made;
    Main[started.ID()] = *std::move(made);
    return started;
  }
  InterpreterInterface* Find(InterpreterID id) {
    for (auto* set : {&Main, &Parallel}) {
      for (const auto& [at, interpreter] : *set) {
        // Subs are not entries of the sets; they hang off their superiors and are reached through
        // Sub(). If Main holds 1 and 1 has the sub 3, Find(3) returns that sub. A terminated
        // interpreter is still found until it is recycled.
        for (InterpreterInterface* i = interpreter.get(); i != nullptr; i = i->Sub()) {
          if (i->ID() == id) return i;
        }
      }
    }
    return nullptr;
  }

  // Switches, variables and lists: the game's record.
  base::Result<bool> SwitchValue(int64_t id) override { return Vars.SwitchValue(id); }
  base::Result<> SetSwitchValue(int64_t id, bool value) override { return Vars.SetSwitchValue(id, value); }
  base::Result<> SetSwitchRefValue(int64_t id, bool value) override {
    // The variable holds the number of the switch to set: if variable 7 is 12,
    // SetSwitchRefValue(7, true) turns on switch 12. If the variable can't be read, no switch is
    // touched.
    base::Result<int64_t> target = Vars.VariableValue(id);
    if (!target) return base::Fail(target.error());
    return Vars.SetSwitchValue(*target, value);
  }
  base::Result<> SetSwitchLocalRefValue(InterpreterID interpreterID, int64_t id, bool value) override {
    // Works like SetSwitchRefValue, but the switch number comes from the interpreter's own local
    // variable. An interpreter that Find doesn't know reads as 0, so the number is then 0.
    base::Result<int64_t> target = LocalNumberVariableValue(interpreterID, id);
    if (!target) return base::Fail(target.error());
    return Vars.SetSwitchValue(*target, value);
  }
  base::Result<> SetSelfSwitchValue(int64_t eventID, int64_t id, bool value) override {
    // The map and room are those current at the call, so a test that changes MapID or RoomID
    // addresses another set of self switches.
    return Vars.SetSelfSwitchValue(MapID, RoomID, eventID, id, value);
  }
  base::Result<int64_t> VariableValue(int64_t id) override { return Vars.VariableValue(id); }
  base::Result<> SetVariableValue(int64_t id, int64_t value) override { return Vars.SetVariableValue(id, value); }
  void ClearAllSwitches() override { Vars.ClearAllSwitches(); }
  void ClearAllVariables() override { Vars.ClearAllVariables(); }
  void ClearAllSelfSwitches() override { Vars.ClearAllSelfSwitches(); }
  int64_t ListSize(int64_t list) override { return Vars.ListSize(list); }
  base::Result<> ListPushBack(int64_t list, variables::ListRecord record) override {
    return Vars.ListPushBack(list, std::move(record));
  }
  base::Result<variables::ListRecord> ListPopBack(int64_t list) override { return Vars.ListPopBack(list); }
  std::optional<int64_t> ListGet(int64_t list, int64_t index, std::string_view key) override {
    return Vars.ListGet(list, index, key);
  }
  base::Result<> ListSet(int64_t list, int64_t index, std::string_view key, int64_t value) override {
    return Vars.ListSet(list, index, key, value);
  }
  base::Result<> ListInsert(int64_t list, int64_t index, variables::ListRecord record) override {
    return Vars.ListInsert(list, index, std::move(record));
  }
  base::Result<> ListDelete(int64_t list, int64_t index) override { return Vars.ListDelete(list, index); }
  base::Result<> ListSort(int64_t list, const std::vector<variables::ListSortCondition>& conditions) override {
    return Vars.ListSort(list, conditions);
  }
  std::optional<int64_t> ListFindIndex(int64_t list,
                                       const std::vector<variables::ListMatchCondition>& conditions) override {
    return Vars.ListFindIndex(list, conditions);
  }
  // The record calls back into Shuffle below for the order, which makes the result predictable.
  void ListShuffle(int64_t list) override { Vars.ListShuffle(list, *this); }
  void ListClear(int64_t list) override { Vars.ListClear(list); }
  // Reverses the list.
  void Shuffle(int64_t n, const std::function<void(int64_t, int64_t)>& swap) override {
    // For n = 5 the swaps are 0 with 4 and 1 with 3, and the middle entry stays. With n of 0 or 1
    // nothing is swapped.
    for (int64_t i = 0; i < n / 2; ++i) swap(i, n - 1 - i);
  }

  // The map.
  base::Result<InterpreterID> GenerateInterpreterID() override { return ++LastInterpreterID; }
  character::Character* Character(int64_t mapID, int64_t roomID, int64_t eventID) override {
    // Another room gives null even if the event id has an entry, since Characters describes the
    // current room alone. The player gets no special handling: any id is a plain key that the test
    // has to fill in.
    if (!IsCurrentRoom(mapID, roomID)) return nullptr;
    const auto found = Characters.find(eventID);
    return found == Characters.end() ? nullptr : &found->second;
  }
  bool IsCurrentRoom(int64_t mapID, int64_t roomID) override { return mapID == MapID && roomID == RoomID; }
  const std::vector<std::shared_ptr<data::Event>>& CurrentEvents() override { return Events; }
  EventPage CurrentPage(const character::Character&) override { return {}; }
  std::optional<TileEvent> ExecutableEventAtPlayer(int64_t triggers) override {
    // AtPlayer is returned whatever triggers are asked for; the logged number lets a test check
    // which ones were.
    MapCalls.push_back("event at player " + std::to_string(triggers));
    return AtPlayer;
  }
  base::Result<> RefreshEvents(SceneManager&) override { return {}; }
  void SetPlayerDir(data::Dir) override { MapCalls.push_back("player dir"); }
  character::Point PlayerPosition() override { return {}; }
  base::Result<> TransferPlayerImmediately(int64_t, int64_t, int64_t, InterpreterInterface*) override {
    // The transfer is only logged. MapID and RoomID stay as they are, so IsCurrentRoom keeps
    // answering for the old room until the test changes them.
    MapCalls.push_back("transfer");
    return {};
  }
  bool IsMainSequenceEventExecuting() override { return false; }
  bool IsPlayerMovingByUserInput() override { return PlayerMovingByInput; }
  void FinishPlayerMovingByUserInput() override { PlayerMovingByInput = false; }
  base::Result<> CancelTouchMove() override { return {}; }
  InterpreterState IsInterpreterTerminated(InterpreterID id) override {
    InterpreterInterface* found = Find(id);
    // An unknown id gives the default state, while a found one sets the second field to true. The
    // same id can thus go from found to unknown once Tick has recycled its interpreter.
    return found == nullptr ? InterpreterState{} : InterpreterState{found->IsTerminated(), true};
  }
  base::Result<> AddInterpreter(std::unique_ptr<InterpreterInterface> interpreter) override {
    // The id is read before the pointer is moved away. Storing under an id already in the set
    // would destroy the interpreter held there, so ids must be unique.
    const InterpreterID id = interpreter->ID();
    Main[id] = std::move(interpreter);
    return {};
  }
  base::Result<> AddNonPageRouteInterpreter(std::unique_ptr<InterpreterInterface> interpreter) override {
    // Such a route is kept like any other parallel interpreter, with nothing to mark it.
    // RemoveNonPageRoutes does nothing here, so it runs until it terminates.
    return AddParallelInterpreter(std::move(interpreter));
  }
  base::Result<> AddParallelInterpreter(std::unique_ptr<InterpreterInterface> interpreter) override {
    const InterpreterID id = interpreter->ID();
    Parallel[id] = std::move(interpreter);
    return {};
  }
  void RemoveNonPageRoutes(int64_t) override {}
  base::Result<std::unique_ptr<InterpreterInterface>> NewInterpreter(SceneManager& sceneManager,
                                                                     InterpreterStart start) override {
    // The result is in neither set yet: the caller owns it and must add it, or run it as a sub,
    // for it to be scheduled and found.
    return Pool.NewInterpreter(sceneManager, GameServices, std::move(start));
  }
  void RecycleInterpreter(std::unique_ptr<InterpreterInterface> finished) override {
    Pool.Recycle(std::move(finished));
  }

  // Hints, items and the inventory.
  hints::Hints& Hints() override { return HintStates; }
  void PauseHint(int64_t id) override { HintStates.Pause(id); }
  void ActivateHint(int64_t id) override { HintStates.Activate(id); }
  void CompleteHint(int64_t id) override { HintStates.Complete(id); }
  items::Items& Items() override { return Inventory; }
  void AddItem(int64_t id) override { Inventory.Add(id); }
  void RemoveItem(int64_t id) override { Inventory.Remove(id); }
  void InsertItemBefore(int64_t target, int64_t id) override { Inventory.InsertBefore(target, id); }
  void SetEventItem(int64_t id) override { Inventory.SetEventItem(id); }
  void ShowInventory(int64_t group, bool wait, bool cancelable, bool skipCommands) override {
    // Visibility is kept here, while the group and the choice mode live in the item record.
    // HideInventory resets only the flag, so group and mode outlast it.
    InventoryShown = true;
    Inventory.SetActiveItemGroup(group);
    Inventory.SetChoiceMode(wait, cancelable, skipCommands);
  }
  void HideInventory() override { InventoryShown = false; }
  bool InventoryVisible() override { return InventoryShown; }
  void DisableNewGameButton() override {}
  void ShakeStartGameButton() override {}

  // The game's flags and requests.
  void SetAutoSaveEnabled(bool) override {}
  void SetPlayerControlEnabled(bool) override {}
  void SetHeaderControlEnabled(bool) override {}
  void SetBackButtonMenuEnabled(bool) override {}
  // These answers don't follow the setters above: after SetPlayerControlEnabled(false) this is
  // still true. Player speed and auto save are fixed in the same way.
  bool IsPlayerControlEnabled() override { return true; }
  bool IsHeaderControlEnabled() override { return true; }
  bool IsBackButtonMenuEnabled() override { return true; }
  bool CanAutoSave() override { return true; }
  void SetPlayerSpeed(data::Speed) override {}
  data::Speed PlayerSpeed() override { return data::Speed3; }
  void Clear() override {}
  void ShowCredits(bool) override {}
  void SetAltImageDir(std::string) override {}
  std::string LocalizedText(const data::UUID&) override { return {}; }
  base::Result<> RequestSaveProgress(int64_t, SceneManager&) override { return {}; }
  base::Result<> RequestSavePermanentVariable(int64_t requestID, SceneManager& sceneManager,
                                              int64_t permanentVariableID, int64_t variableID) override {
    // The value is read when the request is made, so later changes to the variable don't alter
    // what is saved. If the read fails, the scene manager gets no request.
    base::Result<int64_t> value = Vars.VariableValue(variableID);
    if (!value) return base::Fail(value.error());
    sceneManager.RequestSavePermanentVariable(requestID, permanentVariableID, *value);
    return {};
  }
  void RequestRewardedAds(int64_t, SceneManager&, bool) override {}
  gamestate::Minigame* Minigame() override { return nullptr; }
  void InitMinigame(int64_t, int64_t, int64_t) override {}
  void ShowMinigame(int64_t) override {}
  void HideMinigame() override {}
  void RequestSavePermanentMinigame(int64_t, SceneManager&, int64_t, int64_t, int64_t) override {}

  // The interpreters' variables, found in the sets and down their subs.
  base::Result<int64_t> ArgNumberVariableValue(int64_t interpreterID, int64_t index) override {
    // An interpreter that isn't found gives 0 as a success, not an error. The other readers below
    // follow this with an empty value of their type.
    InterpreterInterface* found = Find(interpreterID);
    return found == nullptr ? base::Result<int64_t>(0) : found->ArgNumberVariableValue(index);
  }
  base::Result<std::string> ArgStringVariableValue(int64_t interpreterID, int64_t index) override {
    InterpreterInterface* found = Find(interpreterID);
    return found == nullptr ? base::Result<std::string>() : found->ArgStringVariableValue(index);
  }
  base::Result<data::UUID> ArgLocalizedStringVariableValue(int64_t interpreterID, int64_t index) override {
    InterpreterInterface* found = Find(interpreterID);
    return found == nullptr ? base::Result<data::UUID>() : found->ArgUUIDVariableValue(index);
  }
  base::Result<int64_t> LocalNumberVariableValue(int64_t interpreterID, int64_t index) override {
    InterpreterInterface* found = Find(interpreterID);
    return found == nullptr ? base::Result<int64_t>(0) : found->LocalNumberVariableValue(index);
  }
  base::Result<> SetLocalNumberVariableValue(int64_t interpreterID, int64_t index, int64_t value) override {
    InterpreterInterface* found = Find(interpreterID);
    // A write to an interpreter that isn't found is dropped and reported as success.
    return found == nullptr ? base::Result<>() : found->SetLocalNumberVariableValue(index, value);
  }

  base::Result<bool> MeetsCondition(const data::Condition& condition, const world::Caller& caller) override {
    // The real Evaluator decides, reading the same records that the commands change, so a
    // condition sees a variable set earlier in the test.
    return Rules.MeetsCondition(Manager, &condition, caller);
  }
  base::Result<int64_t> TableRecordID(std::string_view table, int64_t index) override {
    return Project.TableRecordID(table, index);
  }
  int64_t TableRecordsCount(std::string_view table) override { return Project.TableRecordsCount(table); }
  base::Result<easymsgpack::Value> InterfaceToTableValue(int64_t interpreterID,
                                                         const data::TableValueArgs& reference) override {
    // Cell lookups go through the Evaluator because a reference may depend on an interpreter's
    // variables; the two plain table queries above need just the project.
    return Rules.InterfaceToTableValue(interpreterID, Project, reference);
  }

  // Together with RoomID this names the current room: Start places interpreters in it, and
  // Character answers for it alone.
  int64_t MapID = 1;
  int64_t RoomID = 2;
  InterpreterID LastInterpreterID = 0;
  // Character hands out pointers into this map; they stay valid as others are added, but not once
  // their own entry is erased.
  std::map<int64_t, character::Character> Characters;
  std::vector<std::shared_ptr<data::Event>> Events;
  std::optional<TileEvent> AtPlayer;
  bool PlayerMovingByInput = false;
  bool InventoryShown = false;
  std::vector<std::string> MapCalls;

  // Members are built from top to bottom and destroyed in reverse, so the records come before
  // Rules and GameServices, which are given references to them.
  data::Game Project;
  ScriptedManager Manager;
  assets::Store Store;
  variables::Variables Vars;
  items::Items Inventory;
  hints::Hints HintStates;
  // Answers those questions of the Evaluator, and one service of GameServices, that this class
  // doesn't answer itself.
  world::testutil::ScriptedGame Scripted;
  ScriptedWindows Windows;
  ScriptedPictures Pictures;
  UnusedServices Unused;
  // The two *this arguments route part of the Evaluator's questions back to this object, whose
  // interpreter lookups go through Find.
  Evaluator Rules{Vars, Inventory, HintStates, {Scripted, Scripted, Scripted, Scripted, Scripted, *this, *this,
                                                Scripted, Scripted, Scripted}};
  InterpreterPool Pool;
  // Declared after Pool and the records, so interpreters left over at the end of a test are
  // destroyed while those still exist.
  std::map<InterpreterID, std::unique_ptr<InterpreterInterface>> Main, Parallel;
  // The order is that of the fields of Services. One object may fill several places: calls to the
  // services that Unused stands for all end up in its single Calls list.
  Services GameServices{Windows, Pictures, *this, *this, Unused,   *this, *this, Unused,
                        Rules,   *this,    *this, *this, *this,    Scripted, Rules, Unused};
};

}  // namespace gamestate::testutil
