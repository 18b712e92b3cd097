// Tests and benchmarks only: interpreters that run a script instead of
// commands, a map host and a factory that make them. A scripted interpreter
// logs each update ("<id> update") into its maker's log, runs the step the test gave it
// (a function of the interpreter, or nothing) and ends after its given
// number of updates (never by default); abort ends it at its next update.
// Its saved form is {"id", "mapId", "roomId", "eventId", "pageIndex",
// "updatesLeft", "route", "pageRoute", "parallel"}, which its reader takes
// back, so that interpreters survive a saved map.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "internal/assets/assets.h"
#include "internal/data/condition.h"
#include "internal/data/uuid.h"
#include "internal/easymsgpack/reader.h"
#include "internal/easymsgpack/writer.h"
#include "internal/gamestate/command_check.h"
#include "internal/gamestate/map.h"
#include "internal/gamestate/map_test_util.h"
#include "internal/gamestate/services.h"
#include "internal/input/input.h"
#include "internal/input/scripted_devices.h"
#include "internal/world/world.h"

namespace gamestate::testutil {

class ScriptedInterpreter final : public InterpreterInterface {
 public:
  ScriptedInterpreter(std::vector<std::string>& log, InterpreterStart start, InterpreterID id)
      : log_(&log), start_(std::move(start)), id_(id) {}

  void Abort(Aborter& aborter) override {
    aborted_ = true;
    aborter.AbortForInterpreter(id_);
  }
  base::Result<int64_t> ArgNumberVariableValue(int64_t index) override { return Args[index]; }
  base::Result<std::string> ArgStringVariableValue(int64_t) override { return std::string(); }
  base::Result<data::UUID> ArgUUIDVariableValue(int64_t) override { return data::UUID(); }
  base::Result<> DecodeMsgpack(easymsgpack::Reader& reader) override;
  base::Result<> EncodeMsgpack(easymsgpack::Writer& writer) const override;
  // The list it was started with, as a saved interpreter's.
  base::Result<> CheckSaved(const world::SavedReferences& refs) const override {
    if (!start_.Commands) return {};
    return CheckCommands({refs, start_.MapID, start_.RoomID, start_.EventID}, *start_.Commands);
  }
  int64_t EventID() const override { return start_.EventID; }
  InterpreterID ID() const override { return id_; }
  bool IsTerminated() const override { return terminated_; }
  base::Result<int64_t> LocalNumberVariableValue(int64_t index) override { return Locals[index]; }
  int64_t MapID() const override { return start_.MapID; }
  int64_t PageIndex() const override { return start_.PageIndex; }
  int64_t ReturnValue(int64_t) const override { return 0; }
  const std::vector<interpreter::ReturnVariable>& ReturnVariables() const override { return start_.ReturnVariables; }
  int64_t RoomID() const override { return start_.RoomID; }
  base::Result<> SetLocalNumberVariableValue(int64_t index, int64_t value) override {
    Locals[index] = value;
    return {};
  }
  InterpreterInterface* Sub() override { return SubInterpreter.get(); }
  InterpreterInterface* Superior() override { return SuperiorInterpreter; }
  base::Result<> Update(SceneManager& manager, Services& game) override;
  LegacySetMarks LegacyMarks() const override { return Marks; }

  // One update as the host runs it.
  base::Result<> Step();
  const InterpreterStart& Start() const { return start_; }
  bool Aborted() const { return aborted_; }

  // Updates until it ends; -1: never.
  int64_t UpdatesLeft = -1;
  std::function<base::Result<>(ScriptedInterpreter&)> OnUpdate;
  // Run first by the game's update of it, with the game's services.
  std::function<base::Result<>(ScriptedInterpreter&, Services&)> OnGameUpdate;
  std::map<int64_t, int64_t> Args, Locals;
  std::unique_ptr<ScriptedInterpreter> SubInterpreter;
  ScriptedInterpreter* SuperiorInterpreter = nullptr;
  LegacySetMarks Marks;

 private:
  std::vector<std::string>* log_;
  InterpreterStart start_;
  InterpreterID id_;
  bool terminated_ = false;
  bool aborted_ = false;
};

// The map's host over scripted interpreters: page conditions are switches
// (a "switch" condition holds while Switches holds its id), ids count up
// from 1, and every call that matters is logged.
class ScriptedHost final : public MapHost, public Aborter {
 public:
  base::Result<bool> MeetsPageCondition(SceneManager&, const data::Condition& condition,
                                        const world::Caller& caller) override {
    Log.push_back("condition " + std::to_string(caller.EventID));
    if (ConditionError) return base::Fail("scripted: condition failed");
    const int64_t* id = std::get_if<int64_t>(&condition.ID);
    return id != nullptr && Switches.contains(*id);
  }
  Aborter& InterpreterAborter() override { return *this; }
  void SetBGM(std::string_view name, int64_t volume) override {
    Log.push_back("bgm " + std::string(name) + " " + std::to_string(volume));
  }
  base::Result<std::unique_ptr<InterpreterInterface>> NewInterpreter(SceneManager&, InterpreterStart start) override {
    const InterpreterID id = ++LastID;
    if (FailNew) return base::Fail("scripted: list cannot start");
    auto made = std::make_unique<ScriptedInterpreter>(Log, std::move(start), id);
    if (OnNew) OnNew(*made);
    Made.push_back(made.get());
    return made;
  }
  std::unique_ptr<InterpreterInterface> NewBlankInterpreter() override {
    return std::make_unique<ScriptedInterpreter>(Log, InterpreterStart{}, 0);
  }
  base::Result<> UpdateInterpreter(SceneManager&, InterpreterInterface& interpreter) override {
    return static_cast<ScriptedInterpreter&>(interpreter).Step();
  }
  void RecycleInterpreter(std::unique_ptr<InterpreterInterface> finished) override {
    Log.push_back("recycle " + std::to_string(finished->ID()));
    Made.erase(std::remove(Made.begin(), Made.end(), finished.get()), Made.end());
  }
  base::Result<> AbortPlayerInterpreter() override {
    Log.push_back("abort player");
    return {};
  }
  assets::Store& Assets() override { return Store; }
  const tileset::Metadata& TileSetMetadata() override { return Metadata; }
  void AbortForInterpreter(InterpreterID id) override { Log.push_back("close " + std::to_string(id)); }

  // The log without the conditions' lines.
  std::vector<std::string> Runs() const {
    std::vector<std::string> runs;
    for (const std::string& line : Log) {
      if (line.rfind("condition", 0) != 0) runs.push_back(line);
    }
    return runs;
  }

  std::vector<std::string> Log;
  std::set<int64_t> Switches;
  bool ConditionError = false;
  bool FailNew = false;
  InterpreterID LastID = 0;
  // Interpreters made and not yet recycled, in the order made.
  std::vector<ScriptedInterpreter*> Made;
  std::function<void(ScriptedInterpreter&)> OnNew;
  input::ScriptedDevices Devices;
  input::State Input{&Devices};
  assets::Store Store{&Input};
  MetadataTable Metadata;
};

// Interpreters for a whole game: ids from the game's counter, each update
// run as Step, recycled ones logged.
class ScriptedFactory final : public InterpreterFactory {
 public:
  base::Result<std::unique_ptr<InterpreterInterface>> NewInterpreter(SceneManager&, Services& game,
                                                                     InterpreterStart start) override {
    base::Result<InterpreterID> id = game.Map.GenerateInterpreterID();
    if (!id) return base::Fail(id.error());
    if (FailNew) return base::Fail("scripted: list cannot start");
    auto made = std::make_unique<ScriptedInterpreter>(Log, std::move(start), *id);
    if (OnNew) OnNew(*made);
    Made.push_back(made.get());
    return made;
  }
  // A read interpreter gets the script too (its saved fields then follow).
  std::unique_ptr<InterpreterInterface> NewBlank() override {
    auto made = std::make_unique<ScriptedInterpreter>(Log, InterpreterStart{}, 0);
    if (OnNew) OnNew(*made);
    Made.push_back(made.get());
    return made;
  }
  void Recycle(std::unique_ptr<InterpreterInterface> finished) override {
    Log.push_back("recycle " + std::to_string(finished->ID()));
    Made.erase(std::remove(Made.begin(), Made.end(), finished.get()), Made.end());
  }

  std::vector<std::string> Log;
  bool FailNew = false;
  std::vector<ScriptedInterpreter*> Made;
  std::function<void(ScriptedInterpreter&)> OnNew;
};

inline base::Result<> ScriptedInterpreter::Step() {
  if (terminated_) return {};
  log_->push_back(std::to_string(id_) + " update");
  if (aborted_) {
    terminated_ = true;
    return {};
  }
  if (OnUpdate) {
    if (base::Result<> ran = OnUpdate(*this); !ran) return ran;
  }
  if (UpdatesLeft > 0 && --UpdatesLeft == 0) terminated_ = true;
  return {};
}

inline base::Result<> ScriptedInterpreter::Update(SceneManager&, Services& game) {
  if (OnGameUpdate && !terminated_) {
    if (base::Result<> ran = OnGameUpdate(*this, game); !ran) return ran;
  }
  return Step();
}

inline base::Result<> ScriptedInterpreter::EncodeMsgpack(easymsgpack::Writer& writer) const {
  writer.WriteMapHeader(6);
  const std::pair<std::string_view, int64_t> ints[] = {{"id", id_},
                                                       {"mapId", start_.MapID},
                                                       {"roomId", start_.RoomID},
                                                       {"eventId", start_.EventID},
                                                       {"pageIndex", start_.PageIndex},
                                                       {"updatesLeft", UpdatesLeft}};
  for (const auto& [key, value] : ints) {
    writer.WriteString(key);
    writer.WriteInt(value);
  }
  return {};
}

inline base::Result<> ScriptedInterpreter::DecodeMsgpack(easymsgpack::Reader& reader) {
  base::Result<int64_t> pairs = reader.ReadMapLen();
  if (!pairs) return base::Fail(pairs.error());
  for (int64_t i = 0; i < *pairs; ++i) {
    base::Result<std::string_view> key = reader.ReadString();
    if (!key) return base::Fail(key.error());
    const std::string name(*key);
    if (name == "route" || name == "pageRoute" || name == "parallel") {
      base::Result<bool> mark = reader.ReadBool();
      if (!mark) return base::Fail(mark.error());
      (name == "route" ? Marks.Route : name == "pageRoute" ? Marks.PageRoute : Marks.Parallel) = *mark;
      continue;
    }
    base::Result<int64_t> value = reader.ReadInt64();
    if (!value) return base::Fail(value.error());
    if (name == "id") id_ = *value;
    if (name == "mapId") start_.MapID = *value;
    if (name == "roomId") start_.RoomID = *value;
    if (name == "eventId") start_.EventID = *value;
    if (name == "pageIndex") start_.PageIndex = *value;
    if (name == "updatesLeft") UpdatesLeft = *value;
  }
  return {};
}

}  // namespace gamestate::testutil
