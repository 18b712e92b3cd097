// The saved form of a move (see movecharacterstate.h).
#include "internal/data/character_screen_args.h"
#include "internal/easymsgpack/codec.h"
#include "internal/movecharacterstate/movecharacterstate.h"
#include "internal/path/path.h"

namespace movecharacterstate {

constexpr auto MsgpackFields(easymsgpack::RecordTag<State::Saved>) {
  using easymsgpack::Field;
  using S = State::Saved;
  return easymsgpack::Record<S>(
             "State", Field("mapId", &S::MapID).NothingToCheck(), Field("roomId", &S::RoomID).NothingToCheck(),
             Field("eventId", &S::EventID).NothingToCheck(), Field("args", &S::Args).NothingToCheck(),
             Field("routeSkip", &S::RouteSkip).NothingToCheck(),
             Field("distanceCount", &S::DistanceCount).NothingToCheck(), Field("path", &S::Path).NothingToCheck(),
             Field("waiting", &S::Waiting).NothingToCheck(), Field("terminated", &S::Terminated).NothingToCheck(),
             Field("dir", &S::Dir).NothingToCheck())
      .ReadFailures("movecharacterstate: %s.DecodeMsgpack failed: %w");
}

base::Result<> State::EncodeMsgpack(easymsgpack::Writer& writer) const { return easymsgpack::WriteAny(writer, s_); }

base::Result<> State::DecodeMsgpack(easymsgpack::Reader& reader) {
  // Read into a copy (missing keys keep their field) so that a failed read
  // leaves the move as it was.
  Saved read;
  if (base::Result<> result = easymsgpack::ReadStaged(reader, read, s_); !result) return result;
  // A step that is no route step would stop the game at its turn.
  for (const path::RouteCommand step : read.Path) {
    if (step < path::RouteCommandMoveUp || step > path::RouteCommandTurnLeft) {
      return base::Fail("movecharacterstate: State.DecodeMsgpack failed: invalid route command: %d",
                        static_cast<int64_t>(step));
    }
  }
  // The type and direction that the move's next steps read.
  const std::string_view type = read.Args != nullptr ? std::string_view(read.Args->Type) : std::string_view();
  if (read.Args != nullptr && !KnownType(type)) {
    return base::Fail("movecharacterstate: State.DecodeMsgpack failed: args: invalid type: %s", type);
  }
  const bool target = type == TypeTarget;
  if (!target && !read.Terminated && read.DistanceCount > 0 && !character::Neighbour(0, 0, read.Dir)) {
    return base::Fail("movecharacterstate: State.DecodeMsgpack failed: dir: invalid dir: %d",
                      static_cast<int64_t>(read.Dir));
  }
  s_ = std::move(read);
  diagonal_ = false;
  conflict_ = {};
  return {};
}

}  // namespace movecharacterstate
