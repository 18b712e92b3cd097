/*
 * Carries out a character's move command over many ticks. New turns the command's arguments into a
 * State with a direction and a number of steps, and Update, called once per tick, issues a step,
 * waits until the character stands still again and counts it off. Moves to a target have no fixed
 * count: they plan the route anew on each active tick and take only its first step. IsTerminated
 * tells when the move is over. Teleport stands apart and places the character at once, without a
 * State.
 */
#include "internal/movecharacterstate/movecharacterstate.h"

#include <string_view>

#include "internal/data/character_screen_args.h"
#include "internal/path/path.h"

namespace movecharacterstate {

// Must list the same types that New accepts, which fails for others.
bool KnownType(std::string_view type) {
  for (std::string_view known : {"random", "toward", "against", "forward", "backward", "direction"}) {
    if (type == known) return true;
  }
  return type == TypeTarget;
}

base::Result<State> New(GameState& game, int64_t mapID, int64_t roomID, int64_t eventID,
                        const data::CommandArgsMoveCharacter& args, bool routeSkip) {
  State::Saved s;
  s.MapID = mapID;
  s.RoomID = roomID;
  s.EventID = eventID;
  s.Args = std::make_shared<data::CommandArgsMoveCharacter>(args);
  s.RouteSkip = routeSkip;
  s.DistanceCount = args.Distance;
  const std::string_view type = args.Type;
  const character::Character* c = game.Character(mapID, roomID, eventID);
  if (type == "random") {
    // Drawn once, so all steps of the move go the same way.
    s.Dir = static_cast<data::Dir>(game.RandomValue(0, 4));
  } else if (type == "toward" || type == "against") {
    const data::Dir toward = game.DirToCharacter(mapID, roomID, eventID, character::PlayerEventID);
    s.Dir = type == "toward" ? toward : data::Reverse(toward);
    // On the player's own tile there is no way towards or away from it: the
    // move ends at once without moving or turning.
    if (toward == data::DirNone) s.DistanceCount = 0;
  } else if (type == "forward" || type == "backward") {
    // The facing is also read only here; a turn during the move does not change its direction.
    const data::Dir facing = c != nullptr ? c->Dir() : data::DirNone;
    s.Dir = type == "forward" ? facing : data::Reverse(facing);
  } else if (type == "direction") {
    s.Dir = args.Dir;
  } else if (type == TypeTarget) {
    // A target move gets its count from PlanTarget on each tick and its direction from the planned
    // step, so these are only starting values.
    s.DistanceCount = 0;
    s.Dir = data::DirUp;
  } else {
    return base::Fail("movecharacterstate: invalid type: %s", type);
  }
  State state(std::move(s));
  state.diagonal_ = args.AllowDiagonalMove;
  return state;
}

// Both coordinates are resolved before the character is touched, so a failure leaves it where it
// was. A character that is not there is no error.
base::Result<> Teleport(GameState& game, int64_t interpreterID, int64_t mapID, int64_t roomID, int64_t eventID,
                        const data::CommandArgsMoveCharacter& args) {
  base::Result<int64_t> x = game.ValueByValueType(interpreterID, args.ValueType, args.X);
  if (!x) return base::Fail(x.error());
  base::Result<int64_t> y = game.ValueByValueType(interpreterID, args.ValueType, args.Y);
  if (!y) return base::Fail(y.error());
  if (character::Character* c = game.Character(mapID, roomID, eventID)) c->TransferImmediately(*x, *y);
  return {};
}

bool State::IsTarget() const { return s_.Args != nullptr && std::string_view(s_.Args->Type) == TypeTarget; }

// A missing character ends the move, as there is nothing left to wait for. One still in motion
// keeps it open, even if Terminated is already set.
bool State::IsTerminated(GameState& game) const {
  const character::Character* c = game.Character(s_.MapID, s_.RoomID, s_.EventID);
  if (c == nullptr) return true;
  if (c->IsMoving()) return false;
  return s_.Terminated;
}

// Keeps just the first step of the route, since the next plan replaces it. An empty or missing
// route leaves a count of 0.
void State::PlanTarget(GameState& game, const character::Character& c, character::Point target) {
  const character::Point from = c.Position();
  const std::pair<int64_t, int64_t> roomSize = game.RoomSize();
  path::Map& map = game.MapForPath(c.Through(), s_.Args->IgnoreCharacters, roomSize.first, roomSize.second);
  const path::Result found = path::Calc(map, from.X, from.Y, target.X, target.Y, true, diagonal_);
  if (found.Route && !found.Route->empty()) {
    s_.Path = {found.Route->front()};
    s_.DistanceCount = 1;
  } else {
    s_.Path.clear();
    s_.DistanceCount = 0;
  }
}

base::Result<> State::IssueStep(GameState& game, character::Character& c) {
  data::Dir dir = s_.Dir;
  if (IsTarget()) {
    // Counts from the end of the path: with one step and a count of 1 the index is 0. The count
    // must lie between 1 and the path's size.
    const path::RouteCommand step = s_.Path[s_.Path.size() - static_cast<size_t>(s_.DistanceCount)];
    dir = path::Dir(step);
    if (path::Turn(step)) {
      c.Turn(dir);
      s_.Waiting = true;
      return {};
    }
  }
  const character::Point from = c.Position();
  const std::optional<character::Point> to = character::Neighbour(from.X, from.Y, dir);
  if (!to) return base::Fail("movecharacterstate: invalid dir: %d", static_cast<int64_t>(dir));
  const auto [width, height] = game.RoomSize();
  if (!game.MapPassableAt(c.Through(), to->X, to->Y, false, width, height)) {
    // Facing the obstacle; the same step is tried again next tick unless
    // the route may skip.
    c.Turn(dir);
    if (s_.RouteSkip) {
      // Skipping gives up the whole move, not just the blocked step.
      s_.Terminated = true;
      s_.DistanceCount = 0;
    }
    // Kept until the next Update clears it. Waiting stays false, so the blocked step is not
    // counted off.
    conflict_ = {true, to->X, to->Y};
    return {};
  }
  c.Move(dir);
  s_.Waiting = true;
  return {};
}

// Does nothing while the character is missing or moving, or once the move has ended. A failure to
// resolve a target coordinate is passed on and leaves the state as it was, ready for another try.
base::Result<> State::Update(GameState& game, int64_t interpreterID) {
  conflict_ = {};
  character::Character* c = game.Character(s_.MapID, s_.RoomID, s_.EventID);
  if (c == nullptr || c->IsMoving() || s_.Terminated) return {};
  character::Point target;
  if (IsTarget()) {
    // A target held in variables may move: it is resolved every tick.
    base::Result<int64_t> x = game.ValueByValueType(interpreterID, s_.Args->ValueType, s_.Args->X);
    if (!x) return base::Fail(x.error());
    base::Result<int64_t> y = game.ValueByValueType(interpreterID, s_.Args->ValueType, s_.Args->Y);
    if (!y) return base::Fail(y.error());
    target = {*x, *y};
    PlanTarget(game, *c, target);
    if (s_.DistanceCount == 0 && s_.RouteSkip) {
      s_.Terminated = true;
      return {};
    }
  }
  if (s_.DistanceCount > 0) {
    // A step takes two active calls, one to issue it and one to count it off. With a distance of 2
    // the calls issue, count down to 1, issue, count down to 0 and end. A distance of 0 ends on
    // the first call.
    if (!s_.Waiting) return IssueStep(game, *c);
    --s_.DistanceCount;
  }
  s_.Waiting = false;
  if (s_.DistanceCount > 0) return {};
  // A target move ends only on the target tile; otherwise the next tick plans again, also when no
  // route was found.
  if (IsTarget() && c->Position() != target) return {};
  s_.Terminated = true;
  return {};
}

}  // namespace movecharacterstate
