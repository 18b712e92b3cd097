// The saved form of a move (see movecharacterstate.h).
#include "internal/data/character_screen_args.h"
#include "internal/easymsgpack/codec.h"
#include "internal/movecharacterstate/movecharacterstate.h"
#include "internal/path/path.h"

namespace movecharacterstate {

constexpr auto MsgpackFields(easymsgpack::RecordTag<State::Saved>) {
  using easymsgpack::Field;
  using S = State::Saved;
  return easymsgpack::Record<S>("State", Field("mapId", &S::MapID), Field("roomId", &S::RoomID),
                                Field("eventId", &S::EventID), Field("args", &S::Args),
                                Field("routeSkip", &S::RouteSkip), Field("distanceCount", &S::DistanceCount),
                                Field("path", &S::Path), Field("waiting", &S::Waiting),
                                Field("terminated", &S::Terminated), Field("dir", &S::Dir))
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
  s_ = std::move(read);
  diagonal_ = false;
  conflict_ = {};
  return {};
}

}  // namespace movecharacterstate
