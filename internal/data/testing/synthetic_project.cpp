/*
 * Generates a large project in memory from the inside out: commands fill pages, pages fill events,
 * events fill rooms and rooms fill maps. Events and maps are each encoded on their own, and the
 * finished map bytes are then placed in a hand-written outer frame. Content follows from ids and
 * seeds by plain arithmetic, with no random source, so benchmark runs work on the same project.
 */
#include "internal/data/testing/synthetic_project.h"

#include "internal/data/character_screen_args.h"
#include "internal/data/command_args_holder.h"
#include "internal/data/flow_args.h"
#include "internal/data/message_args.h"
#include "internal/data/project.h"
#include "internal/data/switch_permanent_args.h"
#include "internal/easymsgpack/writer.h"

namespace data {
namespace {

constexpr int kMaps = 200;
constexpr int kRoomsPerMap = 3;
constexpr int kEventsPerRoom = 100;
constexpr int kPagesPerEvent = 2;
// The constants give 200 * 3 * 100 * 2 = 120,000 pages, thus 960,000 commands directly on pages
// and 240,000 more inside the ifs. The value must be at least 2, because the if copies the page's
// first command.
constexpr int kCommandsPerPage = 8;  // one of them an if with two commands
constexpr int kWidth = 20;
constexpr int kHeight = 15;

Command MakeCommand(CommandName name, CommandArgsPtr args) {
  Command command;
  command.Name = name;
  command.Args = std::move(args);
  return command;
}

// Makes seven commands that cycle through four kinds, then the if. The seed sets where the cycle
// starts: seed 2 begins with wait, transfer, message, switch.
CommandList PageCommands(int seed) {
  CommandList commands;
  for (int c = 0; c + 1 < kCommandsPerPage; ++c) {
    switch ((seed + c) % 4) {
      case 0: {
        CommandArgsShowMessage args;
        UUID::Bytes id{};
        // The cast keeps the low byte, so text ids repeat: a sum of 1300 gives 20.
        id[15] = static_cast<uint8_t>(seed + c);
        args.ContentID = UUID(id);
        args.Background = "dim";
        args.PositionType = "auto";
        args.TextAlign = "center";
        commands.push_back(MakeCommand(CommandNameShowMessage, MakeCommandArgs(args)));
        break;
      }
      case 1:
        commands.push_back(MakeCommand(CommandNameSetSwitch, MakeCommandArgs(CommandArgsSetSwitch{seed % 50, "", true, false})));
        break;
      case 2:
        commands.push_back(MakeCommand(CommandNameWait, MakeCommandArgs(CommandArgsWait{30 + c, ValueTypeConstant})));
        break;
      default:
        commands.push_back(MakeCommand(
            CommandNameTransfer, MakeCommandArgs(CommandArgsTransfer{ValueTypeConstant, 1 + c % 3, c, c + 1, DirDown, "black"})));
        break;
    }
  }
  Condition condition;
  condition.Type = ConditionTypeSwitch;
  condition.ID = int64_t{seed % 50};
  condition.Value = true;
  // A copy, so the branch does not depend on the vector, which may reallocate when the if is
  // appended.
  Command branch = commands[0];
  Command iff = MakeCommand(CommandNameIf, MakeCommandArgs(CommandArgsIf{{condition}, "and"}));
  iff.Branches.push_back(CommandList{branch});
  iff.Branches.push_back(CommandList{MakeCommand(CommandNameWait, MakeCommandArgs(CommandArgsWait{5, ValueTypeConstant}))});
  commands.push_back(std::move(iff));
  return commands;
}

std::string EventBytes(int id, int seed) {
  EventImpl event;
  event.ID = id;
  // Lays events out row by row on distinct tiles: id 1 lands on (1, 0) and id 100 on (0, 5).
  event.X = id % kWidth;
  event.Y = id / kWidth % kHeight;
  for (int p = 0; p < kPagesPerEvent; ++p) {
    auto page = std::make_shared<Page>();
    page->Image = "characters/npc" + std::to_string(seed % 9);
    page->Dir = DirDown;
    page->Priority = "middle";
    page->Speed = Speed3;
    page->Trigger = p == 0 ? "action" : "auto";
    page->Opacity = 255;
    page->Tint = {0, 0, 0, 0};
    page->Commands = PageCommands(seed + p);
    event.Pages.push_back(std::move(page));
  }
  return *easymsgpack::Marshal(event);
}

std::string MapBytes(int id) {
  MapImpl map;
  map.ID = id;
  map.Name = "map " + std::to_string(id);
  for (int r = 0; r < kRoomsPerMap; ++r) {
    auto room = std::make_shared<Room>();
    room->ID = r + 1;
    room->Width = kWidth;
    room->Height = kHeight;
    room->LayoutMode = "scroll_xy";
    room->Background.Name = "backgrounds/sky";
    for (int layer = 0; layer < 4; ++layer) {
      std::vector<int64_t> tiles;
      // The shift binds tighter than the or: on layer 0, i = 3 gives 3 * 2^23 + 1 = 25165825. The
      // other layers are filled with 0.
      for (int i = 0; i < kWidth * kHeight; ++i) tiles.push_back(layer == 0 ? 1 | (i % 10) << 23 : 0);
      room->Tiles.emplace_back(tiles);
    }
    for (int e = 0; e < kEventsPerRoom; ++e) {
      // The seed is unique to each event, since r * 100 + e stays below 1000. Event ids restart at
      // 1 in every room.
      room->Events.push_back(std::make_shared<Event>(EventBytes(e + 1, id * 1000 + r * 100 + e)));
    }
    map.Rooms.push_back(std::move(room));
  }
  return *easymsgpack::Marshal(map);
}

}  // namespace

const std::string& SyntheticProjectBytes() {
  static const std::string bytes = [] {
    easymsgpack::Writer writer;
    writer.WriteMapHeader(2);
    writer.WriteString("version");
    writer.WriteInt(3);
    writer.WriteString("data");
    writer.WriteMapHeader(2);
    writer.WriteString("gameKey");
    writer.WriteString("benchmark");
    writer.WriteString("maps");
    writer.WriteArrayHeader(kMaps);
    // Each map is already encoded, so its bytes go in raw as one array element; their number must
    // equal the array header above.
    for (int m = 0; m < kMaps; ++m) writer.WriteRaw(MapBytes(m + 1));
    return writer.Take();
  }();
  return bytes;
}

}  // namespace data
