// Transfers, routes and how the player moves: transfer (at once, or
// through a fade of 30 ticks out and 30 in), set_route (as the
// interpreter's sub when it waits, else an interpreter of its own that runs
// at once), player_control, player_speed and cancel_touch_move; the checks
// of their records for a saved game (a transfer's room and tile, a route's
// own commands, the speed).
#include <memory>
#include <utility>

#include "internal/character/character.h"
#include "internal/data/character_screen_args.h"
#include "internal/data/game_platform_args.h"
#include "internal/gamestate/command_check.h"
#include "internal/gamestate/command_step.h"
#include "internal/gamestate/commands.h"
#include "internal/gamestate/player_move.h"
#include "internal/gamestate/services.h"
#include "internal/world/saved_references.h"

namespace gamestate::command {
namespace {

// The ticks of each half of a fading transfer.
constexpr int64_t TransferFadeTicks = 30;

struct TransferTarget {
  int64_t RoomID = 0;
  int64_t X = 0;
  int64_t Y = 0;
};

base::Result<TransferTarget> TargetOf(Step& step, const data::CommandArgsTransfer& args) {
  base::Result<int64_t> room = step.Value(args.ValueType, args.RoomID);
  if (!room) return base::Fail(room.error());
  base::Result<int64_t> x = step.Value(args.ValueType, args.X);
  if (!x) return base::Fail(x.error());
  base::Result<int64_t> y = step.Value(args.ValueType, args.Y);
  if (!y) return base::Fail(y.error());
  return TransferTarget{*room, *x, *y};
}

// Turns the player (unless the direction keeps its facing) and moves it to
// the room and tile.
base::Result<> TransferPlayer(Step& step, const data::CommandArgsTransfer& args) {
  base::Result<TransferTarget> target = TargetOf(step, args);
  if (!target) return base::Fail(target.error());
  MapServices& map = step.Game().Map;
  if (args.Dir != data::DirNone) map.SetPlayerDir(args.Dir);
  return map.TransferPlayerImmediately(target->RoomID, target->X, target->Y, &step.Self());
}

// The route's list, kept alive with the command's arguments that hold it:
// a route without wait outlives the command that started it.
std::shared_ptr<const data::CommandList> RouteCommands(Step& step, const data::CommandArgsSetRoute& args) {
  // A command made without arguments runs with a zero record of the step's.
  if (!step.Command().Args) return std::make_shared<const data::CommandList>();
  return std::shared_ptr<const data::CommandList>(&args.Commands,
                                                  [holder = step.Command().Args](const data::CommandList*) {});
}

}  // namespace

base::Result<Move> Transfer(Step& step, const data::CommandArgsTransfer& args) {
  ScreenServices& screen = step.Game().Screen;
  if (std::string_view(args.Transition) == "none") {
    if (base::Result<> moved = TransferPlayer(step, args); !moved) return base::Fail(moved.error());
    // The next frame keeps the last one: the new room shows from the frame
    // after, without a half-drawn one.
    screen.FreezeScreen();
    step.WaitingCommand() = false;
    return Move::Advance();
  }
  if (!step.WaitingCommand()) {
    const bool white = std::string_view(args.Transition) == "white";
    screen.SetFadeColor(white ? veskel::RGBA64{0xffff, 0xffff, 0xffff, 0xffff} : veskel::RGBA64{0, 0, 0, 0xffff});
    screen.FadeOut(TransferFadeTicks);
    step.WaitingCommand() = true;
    return Move::StopForTick();
  }
  if (screen.IsScreenFadedOut()) {
    if (base::Result<> moved = TransferPlayer(step, args); !moved) return base::Fail(moved.error());
    step.Game().Audio.GC();
    screen.FadeIn(TransferFadeTicks);
    return Move::StopForTick();
  }
  if (screen.IsScreenFading()) return Move::StopForTick();
  step.WaitingCommand() = false;
  return Move::Advance();
}

base::Result<Move> SetRoute(Step& step, const data::CommandArgsSetRoute& args) {
  Services& game = step.Game();
  if (base::Result<> refreshed = game.Map.RefreshEvents(step.Manager()); !refreshed) {
    return base::Fail(refreshed.error());
  }
  base::Result<int64_t> given = step.Value(args.EventIDValueType, args.EventID);
  if (!given) return base::Fail(given.error());
  const bool own = args.EventIDValueType == data::ValueTypeConstant && *given == 0;
  const int64_t eventID = own ? step.EventID() : *given;
  if (eventID == step.EventID()) {
    // The player's walking program reads it: the event it called has moved
    // itself.
    if (base::Result<> set = game.Variables.SetVariableValue(SpecialVariableEventMoved, 1); !set) {
      return base::Fail(set.error());
    }
  }
  InterpreterStart route{0,
                         0,
                         eventID,
                         step.PageIndex(),
                         RouteCommands(step, args),
                         step.CloneArgs(),
                         {},
                         args.Repeat,
                         args.Skip,
                         step.CloneLocals()};
  // The event's earlier command routes end; the new one is not among them
  // yet.
  if (eventID != character::PlayerEventID && !args.Internal) game.Map.RemoveNonPageRoutes(eventID);
  if (args.Wait) return Move::CallSub(std::move(route));

  base::Result<std::unique_ptr<InterpreterInterface>> spawned = step.Spawn(std::move(route));
  if (!spawned) return base::Fail(spawned.error());
  std::unique_ptr<InterpreterInterface> started = *std::move(spawned);
  if (base::Result<> ran = started->Update(step.Manager(), game); !ran) {
    game.Map.RecycleInterpreter(std::move(started));
    return base::Fail(ran.error());
  }
  if (started->IsTerminated()) {
    game.Map.RecycleInterpreter(std::move(started));
    return Move::Advance();
  }
  base::Result<> added = eventID == character::PlayerEventID ? game.Map.AddInterpreter(std::move(started))
                                                             : game.Map.AddNonPageRouteInterpreter(std::move(started));
  if (!added) return base::Fail(added.error());
  return Move::Advance();
}

base::Result<Move> PlayerControl(Step& step, const data::CommandArgsPlayerControl& args) {
  step.Game().Game.SetPlayerControlEnabled(args.Enabled);
  return Move::Advance();
}

namespace {

// Speed 0 would never end a step of the player's; a level above 7 has no
// step length.
base::Result<> PlayerSpeedAllowed(int64_t speed, const world::Caller& where) {
  if (speed == 0) return base::Fail("gamestate: value must not be 0 at SetPlayerSpeed");
  if (speed < data::Speed1 || speed > data::Speed7) {
    return base::Fail("gamestate: player_speed: speed %d is not 1 to 7 (event %d of map %d, room %d)", speed,
                      where.EventID, where.MapID, where.RoomID);
  }
  return {};
}

}  // namespace

base::Result<Move> PlayerSpeed(Step& step, const data::CommandArgsPlayerSpeed& args) {
  if (base::Result<> allowed = PlayerSpeedAllowed(args.Value, step.Caller()); !allowed) {
    return base::Fail(allowed.error());
  }
  step.Game().Game.SetPlayerSpeed(static_cast<data::Speed>(args.Value));
  return Move::Advance();
}

base::Result<Move> CancelTouchMove(Step& step) {
  if (base::Result<> cancelled = step.Game().Map.CancelTouchMove(); !cancelled) return base::Fail(cancelled.error());
  return Move::Advance();
}

}  // namespace gamestate::command

namespace gamestate::check {

// A fixed room of the interpreter's map, and a tile in it.
base::Result<> Transfer(const CommandCheck& check, const data::CommandArgsTransfer& args) {
  for (const int64_t value : {args.RoomID, args.X, args.Y}) {
    if (base::Result<> checked = Value(args.ValueType, value); !checked) return checked;
  }
  if (args.ValueType != data::ValueTypeConstant) return {};
  const std::optional<world::RoomTiles> room = check.Refs.Room(check.MapID, args.RoomID);
  if (!room) return base::Fail("gamescene: invalid room ID (%d) at setRoomID", args.RoomID);
  if (args.X < 0 || args.Y < 0 || args.X >= room->Width || args.Y >= room->Height) {
    return base::Fail("the tile (%d, %d) lies outside room %d of %d x %d tiles", args.X, args.Y, args.RoomID,
                      room->Width, room->Height);
  }
  return {};
}

// The route's own commands, run by the route's event.
base::Result<> SetRoute(const CommandCheck& check, const data::CommandArgsSetRoute& args) {
  if (base::Result<> checked = Value(args.EventIDValueType, args.EventID); !checked) return checked;
  const bool fixed = args.EventIDValueType == data::ValueTypeConstant && args.EventID != 0;
  const CommandCheck route{check.Refs, check.MapID, check.RoomID, fixed ? args.EventID : check.EventID};
  if (base::Result<> checked = CheckCommands(route, args.Commands); !checked) {
    return base::Fail("the route: %w", checked.error());
  }
  return {};
}

base::Result<> PlayerSpeed(const CommandCheck& check, const data::CommandArgsPlayerSpeed& args) {
  return command::PlayerSpeedAllowed(args.Value, {check.MapID, check.RoomID, check.EventID, 0});
}

}  // namespace gamestate::check
