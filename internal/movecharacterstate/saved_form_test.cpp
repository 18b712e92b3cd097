// The saved form of a move against python3-msgpack's bytes.
#include <gtest/gtest.h>

#include <string>

#include "base/testing.h"
#include "internal/data/character_screen_args.h"
#include "internal/easymsgpack/reader.h"
#include "internal/easymsgpack/writer.h"
#include "internal/movecharacterstate/movecharacterstate.h"
#include "internal/movecharacterstate/testing_game.h"
#include "internal/path/path.h"

namespace movecharacterstate {
namespace {

TEST(MoveSavedFormTest, WritesWhatPythonPacks) {
  testing::ScriptedGame game({"........"});
  game.mapID = 1;
  game.roomID = 2;
  // Id 5 starts on (7, 0) with free tiles to its left, so the first Update below begins a step and
  // the move is saved in the middle of it.
  game.Add(character::NewEvent(game.store, 5, 7, 0));
  game.Add(character::NewPlayer(game.store, 2, 0));

  data::CommandArgsMoveCharacter left;
  left.Type = "direction";
  left.Dir = data::DirLeft;
  left.Distance = 3;
  left.AllowDiagonalMove = true;
  base::Result<State> walking = New(game, 1, 2, 5, left, true);
  ASSERT_TRUE(walking);
  ASSERT_TRUE(walking->Update(game, 1));

  data::CommandArgsMoveCharacter target;
  target.Type = "target";
  target.X = 4;
  // Event id -1 is the player, so this move also covers a negative id in the saved bytes.
  base::Result<State> heading = New(game, 1, 2, -1, target, false);
  ASSERT_TRUE(heading);
  ASSERT_TRUE(heading->Update(game, 1));

  easymsgpack::Writer writer;
  writer.WriteArrayHeader(3);
  ASSERT_TRUE(walking->EncodeMsgpack(writer));
  ASSERT_TRUE(heading->EncodeMsgpack(writer));
  // A move without arguments or route, in which the fields keep their defaults.
  ASSERT_TRUE(State().EncodeMsgpack(writer));
  EXPECT_EQ(writer.bytes(), base::ReadTestFile("testdata/written.msgpack"));

  easymsgpack::Writer one;
  // A round trip is compared by its bytes: what is read back must be written again exactly as
  // before, though the State also has members that are not saved.
  ASSERT_TRUE(heading->EncodeMsgpack(one));
  State read;
  easymsgpack::Reader reader(one.bytes());
  ASSERT_TRUE(read.DecodeMsgpack(reader));
  easymsgpack::Writer again;
  ASSERT_TRUE(read.EncodeMsgpack(again));
  EXPECT_EQ(again.bytes(), one.bytes());
}

TEST(MoveSavedFormTest, PassesOverUnknownKeysAndReadsNilAsEmpty) {
  const std::string bytes = base::ReadTestFile("testdata/extra_keys.msgpack");
  easymsgpack::Reader reader(bytes);
  // Takes the array's header off the reader, which then stands at the first of two moves stored
  // one after the other.
  ASSERT_EQ(*reader.ReadArrayLen(), 2);
  State first;
  ASSERT_TRUE(first.DecodeMsgpack(reader));
  const State::Saved& s = first.Fields();
  EXPECT_EQ(s.MapID, 6);
  EXPECT_EQ(s.RoomID, 4);
  EXPECT_EQ(s.EventID, 3);
  ASSERT_NE(s.Args, nullptr);
  EXPECT_EQ(std::string_view(s.Args->Type), "target");
  EXPECT_EQ(s.Args->X, 7);
  EXPECT_EQ(s.Args->Y, 8);
  EXPECT_EQ(s.Args->ValueType, data::ValueTypeVariable);
  EXPECT_TRUE(s.RouteSkip);
  EXPECT_EQ(s.DistanceCount, 1);
  EXPECT_EQ(s.Path, (std::vector<path::RouteCommand>{path::RouteCommandTurnDown, path::RouteCommandMoveDown}));
  EXPECT_EQ(s.Dir, data::DirDown);

  // Starting from a copy of the first move tells nil from a missing key: nil empties Args and
  // Path, whereas a missing mapId leaves the 6 that was copied.
  State second = first;
  ASSERT_TRUE(second.DecodeMsgpack(reader));
  EXPECT_EQ(second.Fields().Args, nullptr);
  EXPECT_TRUE(second.Fields().Path.empty());
  EXPECT_EQ(second.Fields().DistanceCount, 2);
  EXPECT_EQ(second.Fields().MapID, 6) << "missing keys keep their field";
  // Nothing is left over, so the values of unknown keys were passed over whole; a partly read one
  // would have shifted what follows.
  EXPECT_EQ(reader.remaining(), 0u);
}

TEST(MoveSavedFormTest, ADamagedSaveFailsTheReadAndChangesNothing) {
  // Describes one damaged map. entries must equal the number of key and value pairs that write
  // adds, since it goes into the map header before they are written. The lambdas capture nothing
  // and so convert to the plain function pointer.
  struct Case {
    const char* name;
    int64_t entries;  // written by `write`
    void (*write)(easymsgpack::Writer&);
    const char* error;  // after "movecharacterstate: State.DecodeMsgpack failed: "
  };
  const Case cases[] = {
      {"a route step that is none", 1,
       [](easymsgpack::Writer& w) {
         w.WriteString("path");
         w.WriteArrayHeader(1);
         // One past RouteCommandTurnLeft, the last step accepted, which is 11.
         w.WriteInt(12);
       },
       "invalid route command: 12"},
      {"a text for a count", 1,
       [](easymsgpack::Writer& w) {
         w.WriteString("distanceCount");
         // Fails inside the msgpack reader, before the checks that DecodeMsgpack makes on the
         // finished copy; hence the different start of the message.
         w.WriteString("many");
       },
       "msgpack: "},
      // The next steps read the type and the direction.
      {"a move type that is none", 1,
       [](easymsgpack::Writer& w) {
         w.WriteString("args");
         // The other argument keys are left out, so the unknown type is the only thing to reject.
         w.WriteMapHeader(1);
         w.WriteString("type");
         w.WriteString("sideways");
       },
       "args: invalid type: sideways"},
      {"steps to go in a direction that is none", 2,
       [](easymsgpack::Writer& w) {
         w.WriteString("distanceCount");
         // The direction is checked only when steps remain: with the default count of 0 the same 9
         // would be accepted, which is why this case needs two entries.
         w.WriteInt(2);
         w.WriteString("dir");
         w.WriteInt(9);
       },
       "dir: invalid dir: 9"},
  };
  for (const Case& c : cases) {
    easymsgpack::Writer writer;
    // The extra entry is mapId. It is valid and comes before the damage, so a read straight into
    // the state would leave 9 there; the 0 checked below shows that the failed read was dropped as
    // a whole.
    writer.WriteMapHeader(static_cast<size_t>(1 + c.entries));
    writer.WriteString("mapId");
    writer.WriteInt(9);
    c.write(writer);
    State state;
    easymsgpack::Reader reader(writer.bytes());
    base::Result<> read = state.DecodeMsgpack(reader);
    ASSERT_FALSE(read) << c.name;
    const std::string want = std::string("movecharacterstate: State.DecodeMsgpack failed: ") + c.error;
    // rfind with position 0 matches at the start alone, so this compares a prefix and leaves the
    // rest of the reader's own messages open.
    EXPECT_EQ(read.error().Message().rfind(want, 0), 0u) << read.error().Message();
    EXPECT_EQ(state.Fields().MapID, 0) << c.name;
  }
}

TEST(MoveSavedFormTest, ATargetMoveReadBackStepsWithoutDiagonals) {
  testing::ScriptedGame game({"...", "...", "..."});
  character::Character& c = game.Add(character::NewEvent(game.store, 1, 0, 0));
  ASSERT_TRUE(c.SetSpeed(data::Speed7));
  data::CommandArgsMoveCharacter target;
  target.Type = "target";
  target.X = 2;
  target.Y = 2;
  // The flag is saved with the arguments, but the move steps by its own diagonal_, which is not
  // saved and which DecodeMsgpack sets to false.
  target.AllowDiagonalMove = true;
  base::Result<State> move = New(game, game.mapID, game.roomID, 1, target, false);
  ASSERT_TRUE(move);
  easymsgpack::Writer writer;
  ASSERT_TRUE(move->EncodeMsgpack(writer));
  State read;
  easymsgpack::Reader reader(writer.bytes());
  ASSERT_TRUE(read.DecodeMsgpack(reader));
  ASSERT_TRUE(read.Update(game, 1));
  // The character's own Update has not run: Position already gives the tile that the step leads
  // to.
  EXPECT_EQ(c.Position(), (character::Point{1, 0})) << "right first, not down-right";
}

}  // namespace
}  // namespace movecharacterstate
