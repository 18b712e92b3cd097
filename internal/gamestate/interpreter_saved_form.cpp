// The interpreter's saved form: a map of 19 keys in a fixed order, its
// sub nested in the same form. The reader takes the keys in any order, also
// the markers "route", "pageRoute" and "parallel" of older saved games and
// the keys "auto" and "waitingRequestId", which it passes over; any other
// key fails the read, which then changes nothing. Its check before Resume
// is every command of its list and of its sub's (command_check.h).
#include <tuple>
#include <utility>

#include "internal/easymsgpack/codec.h"
#include "internal/gamestate/command_check.h"
#include "internal/gamestate/counted_waits.h"
#include "internal/gamestate/interpreter.h"
#include "internal/gamestate/interpreter_pool.h"
#include "internal/movecharacterstate/movecharacterstate.h"
#include "internal/world/saved_references.h"

namespace gamestate {

// An argument or local number as the interpreter's commands read it, without
// growing the list: 0 beyond it and without the record.
inline base::Result<int64_t> SavedNumber(const interpreter::InterpreterVariables* variables, int64_t index) {
  if (base::Result<> named = interpreter::CheckVariableIndex(index); !named) return base::Fail(named.error());
  if (variables == nullptr || static_cast<size_t>(index) >= variables->Numbers.size()) return 0;
  return variables->Numbers[static_cast<size_t>(index)];
}

// A saved tick count is one that the command under the cursor leaves
// (counted_waits.h), its length read with the interpreter's own variables
// and the saved game's. An ended list runs no command, so its count is
// never read.
template <class S>
base::Result<> CheckWaitingCount(const S& saved, const world::SavedReferences& refs) {
  const int64_t count = saved.WaitingCount;
  if (count == 0 || !saved.CommandIterator || saved.CommandIterator->IsTerminated()) return {};
  const data::Command& command = saved.CommandIterator->Command();
  base::Result<int64_t> longest =
      LongestWaitingCount(command, [&](data::ValueType type, int64_t value) -> base::Result<int64_t> {
        switch (type) {
          case data::ValueTypeVariable: return refs.VariableValue(value);
          case data::ValueTypeArgVariable: return SavedNumber(saved.Args.get(), value);
          case data::ValueTypeLocalVariable: return SavedNumber(saved.Locals.get(), value);
          default: return value;
        }
      });
  if (!longest) return base::Fail(longest.error());
  if (count < 0 || count > *longest) {
    return base::Fail("%d ticks left of the command %s, which waits %d at most", count,
                      data::CommandNameText(command.Name), *longest);
  }
  return {};
}

constexpr auto Interpreter::Saved::MsgpackFields() {
  using easymsgpack::Field;
  using Variables = interpreter::Variables;
  return easymsgpack::Record<Saved>(
      "Interpreter", Field("id", &Saved::ID).NothingToCheck(), Field("mapId", &Saved::MapID).NothingToCheck(),
      Field("roomId", &Saved::RoomID).NothingToCheck(), Field("eventId", &Saved::EventID).NothingToCheck(),
      Field("pageIndex", &Saved::PageIndex).NothingToCheck(),
      Field("commandIterator", &Saved::CommandIterator).Checked<&Saved::CheckCommands>(),
      Field("terminated", &Saved::Terminated).NothingToCheck(),
      Field("waitingCount", &Saved::WaitingCount).Checked<&CheckWaitingCount<Saved>>(),
      Field("waitingCommand", &Saved::WaitingCommand).NothingToCheck(),
      Field("waitingId", &Saved::WaitingID).NothingToCheck(),
      Field("waitingInterpreterId", &Saved::WaitingInterpreterID).NothingToCheck(),
      Field("moveCharacterState", &Saved::MoveCharacterState).NothingToCheck(),
      Field("repeat", &Saved::Repeat).NothingToCheck(), Field("sub", &Saved::Sub).CheckedInside(),
      Field("routeSkip", &Saved::RouteSkip).NothingToCheck(), Field("isSub", &Saved::IsSub).NothingToCheck(),
      Field("argVariables", &Variables::Args).NothingToCheck(),
      Field("localVariables", &Variables::Locals).NothingToCheck(),
      Field("returnVariables", &Variables::ReturnVariables).NothingToCheck());
}

// The reader's record: the saved fields and the markers of older saved
// games.
struct Interpreter::SavedReading : Saved {
  bool Route = false;
  bool PageRoute = false;
  bool Parallel = false;

  static constexpr auto MsgpackFields() {
    using easymsgpack::Field;
    using easymsgpack::Ignored;
    return std::apply(
               [](auto... saved) {
                 return easymsgpack::Record<SavedReading>("Interpreter", saved...,
                                                          Field("route", &SavedReading::Route).NothingToCheck(),
                                                          Field("pageRoute", &SavedReading::PageRoute).NothingToCheck(),
                                                          Field("parallel", &SavedReading::Parallel).NothingToCheck(),
                                                          Ignored("auto"), Ignored("waitingRequestId"));
               },
               Saved::MsgpackFields().fields)
        .StrictKeys("gamestate: %s.DecodeMsgpack failed: invalid key: %s")
        .ReadFailures("gamestate: %s.DecodeMsgpack failed: %w");
  }
};

base::Result<> Interpreter::EncodeMsgpack(easymsgpack::Writer& writer) const {
  return easymsgpack::WriteSaved(writer, saved_);
}

base::Result<> Interpreter::CheckSaved(const world::SavedReferences& refs) const {
  return easymsgpack::CheckSaved(saved_, refs);
}

// The commands run where the interpreter runs: its map and room, for its
// event.
base::Result<> Interpreter::Saved::CheckCommands(const Saved& saved, const world::SavedReferences& refs) {
  if (!saved.CommandIterator) return {};
  return gamestate::CheckCommands({refs, saved.MapID, saved.RoomID, saved.EventID}, saved.CommandIterator->Commands());
}

base::Result<> Interpreter::DecodeMsgpack(easymsgpack::Reader& reader) { return DecodeAt(reader, Depth()); }

base::Result<> Interpreter::DecodeAt(easymsgpack::Reader& reader, int64_t depth) {
  SavedReading prepared;
  prepared.Sub.Pool = pool_;
  prepared.Sub.Depth = depth + 1;
  SavedReading read;
  if (base::Result<> fields = easymsgpack::ReadSaved(reader, read, std::move(prepared)); !fields) return fields;
  saved_ = std::move(static_cast<Saved&>(read));
  marks_ = {read.Route, read.PageRoute, read.Parallel};
  if (saved_.Sub.Record) saved_.Sub.Record->superior_ = this;
  // A loaded interpreter applies the window rule to its command again and
  // waits for no platform result (it sends its request again).
  returnValues_.clear();
  waitingRequestID_ = 0;
  lastCounter_ = -1;
  budgetLogged_ = false;
  if (!saved_.CommandIterator) saved_.Terminated = true;
  return {};
}

base::Result<> Interpreter::SubSlot::EncodeMsgpack(easymsgpack::Writer& writer) const {
  if (!Record) {
    writer.WriteNil();
    return {};
  }
  return Record->EncodeMsgpack(writer);
}

base::Result<> Interpreter::SubSlot::CheckSaved(const world::SavedReferences& refs) const {
  return Record ? Record->CheckSaved(refs) : base::Result<>();
}

base::Result<> Interpreter::SubSlot::DecodeMsgpack(easymsgpack::Reader& reader) {
  if (Depth > Pool->Limit().SubDepth) return base::Fail("calls nest more than %d levels deep", Pool->Limit().SubDepth);
  std::unique_ptr<Interpreter> record = Pool->Blank();
  if (base::Result<> read = record->DecodeAt(reader, Depth); !read) {
    Pool->Put(std::move(record));
    return read;
  }
  Record = std::move(record);
  return {};
}

}  // namespace gamestate
