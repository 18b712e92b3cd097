// The checks of the command table's rows, family by family, against a small
// project and asset store through the resume check's own references: each
// refuses what its command names that the game does not have, or what the
// command would refuse when it runs, and passes the same command when it
// names what the game has. And the walk over a saved list: every command,
// branches and routes included, the first failure named by its place.
#include "internal/gamestate/command_check.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "internal/assets/assets.h"
#include "internal/assets/testing/png_writer.h"
#include "internal/data/character_screen_args.h"
#include "internal/data/flow_args.h"
#include "internal/data/game_platform_args.h"
#include "internal/data/item_args.h"
#include "internal/data/list_args.h"
#include "internal/data/message_args.h"
#include "internal/data/picture_animation_args.h"
#include "internal/data/set_variable_args.h"
#include "internal/data/sound_share_character_args.h"
#include "internal/data/switch_permanent_args.h"
#include "internal/data/table.h"
#include "internal/data/tween_args.h"
#include "internal/gamestate/interpreter_test_util.h"
#include "internal/gamestate/player_move.h"
#include "internal/gamestate/project_test_util.h"
#include "internal/gamestate/resume_references.h"
#include "internal/input/input.h"
#include "internal/input/scripted_devices.h"
#include "internal/path/path.h"
#include "internal/variables/variables.h"

namespace gamestate {
namespace {

using testutil::Command;

// One command, and the text its refusal holds; none: it passes.
struct CheckCase {
  // Goes into SCOPED_TRACE, so a failing expectation inside the shared loop says which row it
  // belongs to.
  const char* name;
  data::Command command;
  // A part of the message, not the whole of it: ExpectChecks searches for it. A row written with
  // only two values leaves it null, and such a row is expected to pass with no message at all.
  const char* refused = nullptr;
};

// Map 1: room 1 (20 x 15) with event 4 of two pages, room 2 (12 x 10).
// Common event 3, item 7. Images: the picture "sign", the sheet "hero", the
// icon "key", the background "dusk", the foreground "fog"; the animations
// "spark" and the background animation "tide"; the shader "wave"; the
// sound "click" and the music "theme".
class CommandCheckTest : public ::testing::Test {
 protected:
  // The test framework builds a new fixture for each test, so a test may change the project or the
  // store without touching the others. The sizes and counts set the edges the cases probe: event 4
  // has pages 0 and 1, so page 2 is the first one missing, and the last tile of room 2 is (11, 9).
  CommandCheckTest() {
    using namespace testutil;
    project_ = ReadTestProject(
        Object({{"maps",
                 List({MapValue(1, {RoomValue(1, 20, 15, {EventValue(4, 5, 5, {PageValue("none"), PageValue("none")})}),
                                    RoomValue(2, 12, 10, {})})})}}));
    // Common events and items are appended to the game that was read. Checked builds its
    // references anew on each call, after this constructor has run, so they are there to be found.
    auto common = std::make_shared<data::CommonEvent>();
    common->ID = 3;
    project_->Game->CommonEvents.push_back(common);
    auto item = std::make_shared<data::Item>();
    item->ID = 7;
    project_->Game->Items.push_back(item);
    assets::Archive archive;
    // The sheet's file carries a size suffix while the commands name plain "hero", and one picture
    // command asks for "sign_4_4" where the file is "sign.png". Both pass only because characters
    // and pictures are looked up without the suffix.
    for (const char* image : {"images/pictures/sign.png", "images/characters/hero_16_16.png", "images/icons/key.png",
                              "images/backgrounds/dusk.png", "images/foregrounds/fog.png"}) {
      archive[image] = assets::SolidPNG(4, 4, {1, 2, 3, 255});
    }
    for (const char* file : {"animations/spark.json", "animations/backgrounds/tide.json", "shaders/wave.go",
                             "audio/se/click.wav", "audio/bgm/theme.ogg"}) {
      // One byte is enough here: the cases depend on whether a path is in the store, as with
      // "click" against "gone", not on what the file holds.
      archive[file] = assets::Bytes{'x'};
    }
    // An EXPECT and not an ASSERT, since the fatal assertions return from the function and cannot
    // be used in a constructor. The archive is moved from and must not be read afterwards.
    EXPECT_TRUE(store_.Set(std::move(archive), {}));
  }

  // The check of `commands` as interpreter of event 4 in room 1 of map 1
  // carries them: "" when it passes.
  std::string Checked(const data::CommandList& commands) {
    // Fresh variables for every call, so no case depends on what an earlier one left behind. They
    // and the references are locals that outlive the check, which matters because CommandCheck
    // keeps only a reference to refs.
    variables::Variables variables;
    const ResumeReferences refs(*project_->Game, store_, nullptr, variables);
    // The three numbers are map 1, room 1 and event 4. They decide what a command means by its own
    // place: a call of event 0 with page 1 passes because event 4, the carrier, has a page 1.
    base::Result<> checked = CheckCommands({refs, 1, 1, 4}, commands);
    // The empty string can stand for a pass because a failure of CheckCommands begins with the
    // place and name of the command, and so is not empty.
    return checked ? "" : checked.error().Message();
  }
  // Each case runs as a list of one command, so its place is 0. Expectations that do not stop the
  // test are used, so one wrong row does not hide the rows after it.
  void ExpectChecks(const std::vector<CheckCase>& cases) {
    for (const CheckCase& c : cases) {
      SCOPED_TRACE(c.name);
      const std::string checked = Checked({c.command});
      if (c.refused == nullptr) {
        EXPECT_EQ(checked, "");
      } else {
        // Two things are asked of a refusal: the row's text somewhere in it, and the place and
        // name at its start. A transfer to room 999 answers "command 0 (transfer): gamescene:
        // invalid room ID (999) at setRoomID", where the row gives only "invalid room ID (999)".
        // The second test catches a right reason reported for the wrong command.
        EXPECT_NE(checked.find(c.refused), std::string::npos) << checked;
        EXPECT_TRUE(checked.starts_with("command 0 (" + std::string(data::CommandNameText(c.command.Name)) + "): "))
            << checked;
      }
    }
  }

  std::unique_ptr<data::Project> project_;
  // The store looks up images by the device's variants.
  input::ScriptedDevices devices_;
  // The order of these members matters: the input state takes the address of devices_ and the
  // store takes the address of input_. Members are built in the order they are declared and
  // destroyed in reverse, so each pointer refers to a living object throughout.
  input::State input_{&devices_};
  assets::Store store_{&input_};
};

// Nothing here ties the name to the type of the arguments, so each row must pair them itself; a
// wrong pair is refused as holding the arguments of another command. Two commands may share one
// type, as clear_switches does with the arguments of clear_variables.
template <class Args>
data::Command With(data::CommandName name, Args args) {
  return Command(name, std::move(args));
}

// The id is taken as it is, so a test can ask for a switch outside the range, such as -1 or 2^30,
// and expect the refusal from the check.
data::Condition SwitchCondition(int64_t id) {
  data::Condition condition;
  condition.Type = data::ConditionTypeSwitch;
  condition.ID = id;
  condition.Value = true;
  return condition;
}

// The type defaults to one the check knows, so a test that wants a bad argument changes just the
// part it is about: the type "date", or a value read from a variable out of range.
data::CallEventArg NumberArg(data::ValueType type, int64_t value, std::string argType = "number") {
  data::CallEventArg arg;
  arg.ValueType = type;
  arg.Value = value;
  arg.ArgType = std::move(argType);
  return arg;
}

TEST_F(CommandCheckTest, Flow) {
  // An empty call type is the default; the cases vary only the event and the page.
  auto call = [](int64_t event, int64_t page, std::string type = "") {
    data::CommandArgsCallEvent args;
    args.EventID = event, args.PageIndex = page, args.CallType = std::move(type);
    return args;
  };
  auto common = [](int64_t id, std::vector<data::ReturnVariable> returns = {}, std::string type = "") {
    data::CommandArgsCallCommonEvent args;
    args.EventID = id, args.Returns = std::move(returns), args.CallType = std::move(type);
    return args;
  };
  // A loop whose counter is stored at `place` under id 2. With the default place the store is
  // valid, so a refusal comes from the three numbers; with an empty place the numbers are fine and
  // the store is refused.
  auto range = [](int64_t start, int64_t end, int64_t delta, std::string place = "variable") {
    data::CommandArgsLoop args;
    args.Type = "range", args.Start = start, args.End = end, args.Delta = delta;
    args.CurrentValueType = std::move(place), args.Current = 2;
    return args;
  };
  data::CommandArgsCallEvent badArg = call(4, 0);
  badArg.Args = {NumberArg(data::ValueTypeConstant, 1, "date")};
  data::CommandArgsCallEvent farArg = call(4, 0);
  // As a variable's id 2^40 lies far above the bound of 1048576, so the argument is refused for
  // where it is read from. As a constant the same number would be just a value.
  farArg.Args = {NumberArg(data::ValueTypeVariable, int64_t{1} << 40)};
  data::CommandArgsCallEvent slotless = call(4, 0);
  slotless.Args = {NumberArg(data::ValueTypeConstant, 1, "date")};
  // The same unknown type "date" as in badArg, but with slot -1. This one passes, so the type of
  // an argument is judged only when the argument has a slot to go to.
  slotless.Args[0].ArgID = -1;
  data::CommandArgsIf ifCommon;
  ifCommon.Conditions = {SwitchCondition(1)};
  // Only the type is changed, after a valid switch condition was made, so the refusal can only be
  // about the kind of the condition.
  ifCommon.Conditions[0].Type = data::ConditionTypeCommonEvent;
  data::CommandArgsIf ifFar;
  ifFar.Conditions = {SwitchCondition(int64_t{1} << 30)};
  // A match type with no conditions under it. The list is left empty on purpose, since this is
  // refused for the missing conditions and not for any single one.
  data::CommandArgsIf ifEmpty;
  ifEmpty.MatchType = "and";
  data::CommandArgsWait wait;
  // With this value type the billion is the index of a local variable and not a number of ticks,
  // and it is the index that is refused.
  wait.Time = 1000000000, wait.TimeValueType = data::ValueTypeLocalVariable;
  data::CommandArgsReturn returned;
  // The constant passes and the argument variable -1 does not, so the message must say "value 1:
  // ". The positions in these messages count from 0.
  returned.Values = {{data::ValueTypeConstant, 5}, {data::ValueTypeArgVariable, -1}};
  // The edges in these rows: event 4 lacks page 2, but event 9 is not in the room at all, and then
  // page 5 is not looked at because the call moves on. The range loop from 5 to 0 by 1 is refused
  // since each step leads away from the end, and a step of 0 since it would not get there at all.
  ExpectChecks({
      {"call of a page the event has", With(data::CommandNameCallEvent, call(4, 1))},
      {"call of the own event", With(data::CommandNameCallEvent, call(0, 1))},
      {"call of a page the event lacks", With(data::CommandNameCallEvent, call(4, 2)),
       "call_event: event 4 has no page 2"},
      {"call of an event the room lacks (moves on)", With(data::CommandNameCallEvent, call(9, 5))},
      {"call argument of no kind", With(data::CommandNameCallEvent, badArg), "the argument type \"date\" is unknown"},
      {"call argument of no slot", With(data::CommandNameCallEvent, slotless)},
      {"call argument from no variable", With(data::CommandNameCallEvent, farArg), "variables: the variable ID"},
      {"common event the game has", With(data::CommandNameCallCommonEvent, common(3))},
      {"common event 999", With(data::CommandNameCallCommonEvent, common(999)), "invalid common event ID: 999"},
      {"common event returning into nothing", With(data::CommandNameCallCommonEvent, common(3, {{"global", 1}})),
       "SetValueByReturnVariableType: value cannot be set global"},
      {"parallel call with returns",
       With(data::CommandNameCallCommonEvent, common(3, {{"variable", 1}}, "nonblocking_new")),
       "a non-blocking calling cannot take returning variables"},
      {"if of a switch", With(data::CommandNameIf, data::CommandArgsIf{{SwitchCondition(1)}, {}})},
      {"if of a common event", With(data::CommandNameIf, ifCommon), "ConditionTypeCommonEvent not implemented"},
      {"if of a switch no game has", With(data::CommandNameIf, ifFar), "variables: the switch ID (1073741824)"},
      {"if of nothing under a match type", With(data::CommandNameIf, ifEmpty), "cannot take zero condition"},
      {"range loop", With(data::CommandNameLoop, range(0, 5, 1))},
      {"range loop without a step", With(data::CommandNameLoop, range(0, 5, 0)), "delta should not be zero"},
      {"range loop stepping away", With(data::CommandNameLoop, range(5, 0, 1)), "delta is positive"},
      {"range loop into nowhere", With(data::CommandNameLoop, range(0, 5, 1, "")), "value cannot be set"},
      {"wait from a local variable no game has", With(data::CommandNameWait, wait), "interpreter"},
      {"return from an argument no game has", With(data::CommandNameReturn, returned), "value 1: "},
  });
}

TEST_F(CommandCheckTest, Messages) {
  data::CommandArgsShowMessage message;
  // Read as a variable's index, -3 is refused. A constant style is not looked up, so the row
  // before it passes with speaker 99.
  message.MessageStyleIDValueType = data::ValueTypeVariable, message.MessageStyleID = -3;
  data::CommandArgsShowBalloon balloon;
  balloon.PosValueType = data::ValueTypeLocalVariable, balloon.X = int64_t{1} << 21;
  data::CommandArgsShowChoices choices;
  choices.ChoiceIDs.resize(2);
  choices.Conditions.resize(2);
  // Only the second of two choices carries a bad condition, so the expected "choice 1: " shows
  // that the check goes past the first and counts from 0.
  choices.Conditions[1].Checked = SwitchCondition(-1);
  data::CommandArgsShowChoices visible;
  visible.Conditions.resize(1);
  // The counterpart that passes: a condition on whether a choice is shown, under a switch in
  // range.
  visible.Conditions[0].Visible = SwitchCondition(2);
  ExpectChecks({
      {"message of a speaker and style that need not exist",
       With(data::CommandNameShowMessage, data::CommandArgsShowMessage{.EventID = 99})},
      {"message style read from no variable", With(data::CommandNameShowMessage, message), "variable ID (-3)"},
      {"balloon placed from no variable", With(data::CommandNameShowBalloon, balloon), "interpreter"},
      {"choices shown by a switch", With(data::CommandNameShowChoices, visible)},
      {"choice marked by no switch", With(data::CommandNameShowChoices, choices), "choice 1: "},
  });
}

TEST_F(CommandCheckTest, SwitchesAndVariables) {
  // A valid assignment of the constant 1. The variants below each start from it and spoil one
  // field, so the message can only be about that field.
  auto set = [](int64_t id, std::string idType = "", bool internal = false) {
    data::CommandArgsSetVariable args;
    args.ID = id, args.IDType = std::move(idType), args.Op = "=", args.Internal = internal;
    args.Value = int64_t{1};
    return args;
  };
  data::CommandArgsSetVariable op = set(1);
  op.Op = "^";
  data::CommandArgsSetVariable misfit = set(1);
  // The value stays the integer 1 while the type now says random, which needs arguments of its
  // own. The check compares the two and refuses before anything could read the value as the wrong
  // kind.
  misfit.ValueType = data::SetVariableValueTypeRandom;
  data::CommandArgsSetVariable picture = set(1);
  picture.ValueType = data::SetVariableValueTypePicture;
  picture.Value = data::SetVariablePictureArgs{.Attr = "depth"};
  data::CommandArgsSetVariable fromSwitch = set(1);
  fromSwitch.ValueType = data::SetVariableValueTypeSwitch;
  // 2^20 is 1048576, the first id past the end of the range [0, 1048576). The number is a switch
  // to read from here, not a value to store.
  fromSwitch.Value = int64_t{1} << 20;
  data::CommandArgsSetSwitch local;
  // Under "local_ref" the ID is the index of the local variable that holds the switch's id, so -1
  // is refused as a local variable. Index 5 in the matching variable row passes, though what it
  // holds is unknown.
  local.ID = -1, local.IDType = "local_ref";
  // There are two bounds. A command's own id must be below 4096, so 4095 passes and 4096 does not;
  // one marked internal is held only to 1048576. The id 10^9 breaks both, and the two different
  // messages show which bound was applied.
  ExpectChecks({
      {"variable 4095", With(data::CommandNameSetVariable, set(4095))},
      {"variable 10^9", With(data::CommandNameSetVariable, set(1000000000)),
       "the variable ID (1000000000) must be < 4096"},
      {"internal variable 10^9", With(data::CommandNameSetVariable, set(1000000000, "", true)),
       "variables: the variable ID (1000000000) must be in [0, 1048576)"},
      {"variable by a local variable", With(data::CommandNameSetVariable, set(5, "local_ref"))},
      {"variable of a group the game need not have", With(data::CommandNameSetVariable, set(77, "group"))},
      {"unknown operator", With(data::CommandNameSetVariable, op), "the operator \"^\" is unknown"},
      {"a value of another source", With(data::CommandNameSetVariable, misfit), "does not fit valueType 9"},
      {"a picture value of no kind", With(data::CommandNameSetVariable, picture), "the picture value \"depth\""},
      {"a switch no game has", With(data::CommandNameSetVariable, fromSwitch), "the switch ID (1048576)"},
      {"switch 4096", With(data::CommandNameSetSwitch, data::CommandArgsSetSwitch{.ID = 4096}),
       "the switch ID (4096) must be < 4096"},
      {"switch by no local variable", With(data::CommandNameSetSwitch, local), "interpreter"},
      {"self switch 9", With(data::CommandNameSetSelfSwitch, data::CommandArgsSetSelfSwitch{.ID = 9})},
      {"self switch 10", With(data::CommandNameSetSelfSwitch, data::CommandArgsSetSelfSwitch{.ID = 10}),
       "the self switch ID (10)"},
      {"clear by no mode", With(data::CommandNameClearVariables, data::CommandArgsClearVariables{.Mode = "some"}),
       "unexpected ClearVariableMode: some"},
      {"clear switches of groups",
       With(data::CommandNameClearSwitches, data::CommandArgsClearVariables{.Mode = "include"})},
      {"permanent from no variable",
       With(data::CommandNameSavePermanent, data::CommandArgsSavePermanent{.VariableID = -2}), "variable ID (-2)"},
  });
}

// Item 7 exists and item 8 does not, but a missing item is refused only where the command needs
// it: removing item 8 passes, and showing item 0 means showing none. With a variable as the
// source, 8 is the variable's index and no item. The replacement list starts with 7, so its
// refusal shows that every id is looked at, not just the first.
TEST_F(CommandCheckTest, Items) {
  ExpectChecks({
      {"add item 7", With(data::CommandNameAddItem, data::CommandArgsAddItem{.ID = 7})},
      {"add item 8", With(data::CommandNameAddItem, data::CommandArgsAddItem{.ID = 8}), "the game has no item 8"},
      {"add the item a variable holds",
       With(data::CommandNameAddItem, data::CommandArgsAddItem{.ID = 8, .IDValueType = data::ValueTypeVariable})},
      {"remove an item the game lacks", With(data::CommandNameRemoveItem, data::CommandArgsRemoveItem{.ID = 8})},
      {"show no item", With(data::CommandNameShowItem, data::CommandArgsShowItem{.ID = 0})},
      {"show item 8", With(data::CommandNameShowItem, data::CommandArgsShowItem{.ID = 8}), "no item 8"},
      {"replace by item 8",
       With(data::CommandNameReplaceItem, data::CommandArgsReplaceItem{.ID = 7, .ReplaceIDs = {7, 8}}), "no item 8"},
  });
}

TEST_F(CommandCheckTest, Lists) {
  data::CommandArgsListInsert before;
  before.ListID = 2, before.Index = -1;
  data::CommandArgsListPushBack far;
  // 2^16 is 65536, which is refused for a push. The size command below uses the same id and
  // passes, since a list that is not there has size 0; only the place for its result must be
  // valid.
  far.ListID = int64_t{1} << 16;
  data::CommandArgsListSize size;
  size.ListID = int64_t{1} << 16, size.ReturnValueType = "variable", size.Return = 3;
  data::CommandArgsListSort sort;
  // The first order is a known one, so the refusal of "up" shows that the conditions after the
  // first are checked too.
  sort.SortConditions = {{"a", "asc"}, {"b", "up"}};
  data::CommandArgsListGet get;
  get.Returns = {{"a", "local_variable", -4}};
  data::CommandArgsListFindIndex find;
  // With "none" nothing is stored, so the only thing left to refuse is the variable 2^20 that the
  // searched value is read from.
  find.ReturnValueType = "none";
  find.MatchConditions = {{"a", data::ValueTypeVariable, int64_t{1} << 20}};
  ExpectChecks({
      {"insert before the start", With(data::CommandNameListInsert, before), "the index must be equal to or greater"},
      {"push onto no list", With(data::CommandNameListPushBack, far), "the list index (65536)"},
      {"size of no list (0)", With(data::CommandNameListSize, size)},
      {"sort by no order", With(data::CommandNameListSort, sort), "the sort order \"up\" is unknown"},
      {"get into no local variable", With(data::CommandNameListGet, get), "interpreter"},
      {"find a value of no variable", With(data::CommandNameListFindIndex, find), "variable ID (1048576)"},
  });
}

TEST_F(CommandCheckTest, TransfersRoutesAndThePlayer) {
  // The value type covers the room as well as the tile: with a variable as the source, 999 is a
  // variable's index, and the transfer passes because its room is not known yet.
  auto transfer = [](int64_t room, int64_t x, int64_t y, data::ValueType type = data::ValueTypeConstant) {
    data::CommandArgsTransfer args;
    args.RoomID = room, args.X = x, args.Y = y, args.ValueType = type;
    return args;
  };
  data::CommandArgsSetRoute route;
  route.EventID = 0;
  // The first step turns by 90 and passes, the second by 45 is refused. The message therefore
  // holds two places: 0 for the set_route command in the list and 1 for the step within its route.
  route.Commands = {With(data::CommandNameRotateCharacter, data::CommandArgsRotateCharacter{.Angle = 90}),
                    With(data::CommandNameRotateCharacter, data::CommandArgsRotateCharacter{.Angle = 45})};
  // Room 2 is 12 tiles wide and 10 high, counted from 0, so (11, 9) is its last tile and x = 12 is
  // the first one outside.
  ExpectChecks({
      {"transfer to room 2", With(data::CommandNameTransfer, transfer(2, 11, 9))},
      {"transfer to room 999", With(data::CommandNameTransfer, transfer(999, 1, 1)), "invalid room ID (999)"},
      {"transfer off room 2", With(data::CommandNameTransfer, transfer(2, 12, 0)),
       "the tile (12, 0) lies outside room 2 of 12 x 10 tiles"},
      {"transfer to the room a variable holds",
       With(data::CommandNameTransfer, transfer(999, 1, 1, data::ValueTypeVariable))},
      {"route with a bad step", With(data::CommandNameSetRoute, route),
       "the route: command 1 (rotate_character): gamestate: invalid angle: 45"},
      {"player speed 7", With(data::CommandNamePlayerSpeed, data::CommandArgsPlayerSpeed{.Value = 7})},
      {"player speed 0", With(data::CommandNamePlayerSpeed, data::CommandArgsPlayerSpeed{.Value = 0}),
       "value must not be 0 at SetPlayerSpeed"},
      {"player speed 8", With(data::CommandNamePlayerSpeed, data::CommandArgsPlayerSpeed{.Value = 8}),
       "speed 8 is not 1 to 7"},
  });
}

TEST_F(CommandCheckTest, Characters) {
  // The image type chooses the folder the name is looked up in: "hero" is found among the
  // characters and "key" among the icons. With an unknown type there is no folder to look in, so
  // the type itself is refused.
  auto image = [](std::string name, std::string type) {
    data::CommandArgsSetCharacterImage args;
    args.Image = std::move(name), args.ImageType = std::move(type);
    return args;
  };
  data::CommandArgsMoveCharacter sideways;
  sideways.Type = "sideways";
  data::CommandArgsMoveCharacter nowhere;
  // The cast makes a direction that no enumerator names, as a number read from a file can. The
  // type must be "direction" here, or the direction would not be what the case tests.
  nowhere.Type = "direction", nowhere.Dir = static_cast<data::Dir>(9);
  data::CommandArgsSetCharacterProperty speed;
  speed.Type = "speed", speed.Value = static_cast<data::Speed>(9);
  data::CommandArgsSetCharacterProperty flag;
  // The property takes a bool but the value holds a speed. The speed case above is the reverse:
  // the right kind of value, with a number outside 1 to 7.
  flag.Type = "through", flag.Value = data::Speed2;
  data::CommandArgsSetCharacterTint tint;
  // The time must not be 0 for this case: a course of 0 ticks passes under any kind, so the
  // unknown kind would go unnoticed.
  tint.Time = 10, tint.TweenType = "banana";
  ExpectChecks({
      {"rotate by 270", With(data::CommandNameRotateCharacter, data::CommandArgsRotateCharacter{.Angle = 270})},
      {"rotate by 45", With(data::CommandNameRotateCharacter, data::CommandArgsRotateCharacter{.Angle = 45}),
       "invalid angle: 45"},
      {"move of no kind", With(data::CommandNameMoveCharacter, sideways), "invalid type: sideways"},
      {"move in no direction", With(data::CommandNameMoveCharacter, nowhere), "invalid dir: 9"},
      {"speed 9", With(data::CommandNameSetCharacterProperty, speed), "takes a speed of 1 to 7"},
      {"a flag that is a speed", With(data::CommandNameSetCharacterProperty, flag), "takes a bool"},
      {"the sheet hero", With(data::CommandNameSetCharacterImage, image("hero", "character"))},
      {"the sheet gone", With(data::CommandNameSetCharacterImage, image("gone", "character")),
       "no image \"characters/gone\""},
      {"the icon key", With(data::CommandNameSetCharacterImage, image("key", "icon"))},
      {"an image of no kind", With(data::CommandNameSetCharacterImage, image("hero", "portrait")),
       "invalid image type:portrait"},
      {"tint of no kind", With(data::CommandNameSetCharacterTint, tint), "unsupported tweenType banana"},
  });
}

TEST_F(CommandCheckTest, SoundsAndMusic) {
  auto se = [](std::string name) {
    data::CommandArgsPlaySE args;
    args.Name = std::move(name);
    return args;
  };
  auto bgm = [](std::string name, std::string type = "start") {
    data::CommandArgsPlayBGM args;
    args.Name = std::move(name), args.PlayType = std::move(type);
    return args;
  };
  data::CommandArgsPlaySE fromArgument;
  // The name is an integer, the index of the argument that will give the real name. Since that is
  // known only at run time, the check looks for no file and passes.
  fromArgument.NameValueType = data::FileValueTypeArgVariable, fromArgument.Name = int64_t{0};
  // A sound with an empty name is refused as "audio/se/ not found". This differs from images,
  // where the empty name stands for no image and passes.
  ExpectChecks({
      {"sound click", With(data::CommandNamePlaySE, se("click"))},
      {"sound gone", With(data::CommandNamePlaySE, se("gone")), "audio/se/gone not found"},
      {"sound of no name", With(data::CommandNamePlaySE, data::CommandArgsPlaySE{}), "audio/se/ not found"},
      {"sound an argument names", With(data::CommandNamePlaySE, fromArgument)},
      {"music theme", With(data::CommandNamePlayBGM, bgm("theme", "resume"))},
      {"music gone", With(data::CommandNamePlayBGM, bgm("gone")), "audio/bgm/gone not found"},
      {"music played no way", With(data::CommandNamePlayBGM, bgm("theme", "loud")), "unexpected BGMPlayType: loud"},
  });
}

TEST_F(CommandCheckTest, PlatformAndSpecial) {
  // The content is JSON text, and the cases fail at successive depths: "{" does not parse, "fly"
  // parses but names no special command, and the last known name lacks the "dir" it needs.
  auto special = [](std::string content) { return data::CommandArgsSpecial{.Content = std::move(content)}; };
  ExpectChecks({
      {"vibrate strongly", With(data::CommandNameVibrate, data::CommandArgsVibrate{.Type = "strong"})},
      {"vibrate somehow", With(data::CommandNameVibrate, data::CommandArgsVibrate{.Type = "wobbly"}),
       "unexpected vibrate type: wobbly"},
      {"special folder", With(data::CommandNameSpecial, special(R"({"name": "set_alt_image_dir", "dir": "x"})"))},
      {"special folder without one", With(data::CommandNameSpecial, special(R"({"name": "set_alt_image_dir"})")),
       "the content has no text \"dir\""},
      {"special of no name", With(data::CommandNameSpecial, special(R"({"name": "fly"})")),
       "invalid special command name: \"fly\""},
      {"special of no JSON", With(data::CommandNameSpecial, special("{")), "gamestate: special: "},
  });
}

TEST_F(CommandCheckTest, PicturesAndTheRoomsImages) {
  auto show = [](std::string image, std::string shader = "") {
    data::CommandArgsShowPicture args;
    args.ID = 1, args.Image = std::move(image), args.Shader.Name = std::move(shader);
    return args;
  };
  data::CommandArgsShowPicture farPicture = show("sign");
  farPicture.ID = 65536;
  data::CommandArgsMovePicture move;
  move.ID = 1, move.Time = 20, move.TweenType = "banana";
  // A copy of the move with only the time changed to 0. The first is refused and this one passes,
  // both with the kind "banana", so the time alone decides whether the kind matters.
  data::CommandArgsMovePicture jump = move;
  jump.Time = 0;
  data::CommandArgsErasePicture erase;
  // "multi" reads a first and a last id from the array, and this array holds just one.
  erase.SelectType = "multi", erase.ID = easymsgpack::Value(easymsgpack::Value::Array{easymsgpack::Value(int64_t{1})});
  data::CommandArgsChangePictureImage change;
  change.ID = 1, change.Image = std::string("gone");
  data::CommandArgsChangeBackground background;
  background.Image = std::string("gone");
  data::CommandArgsChangeBackground tide;
  // No image has this name; only the animation file under animations/backgrounds does. The case
  // passes because a background may be either of the two.
  tide.Image = std::string("tide");
  data::CommandArgsChangeForeground foreground;
  // The image "fog" exists, but a room's strip is looked up by the name as given, so the suffix is
  // kept and nothing is found. The picture "sign_4_4" passes in the same table because its suffix
  // is dropped.
  foreground.Image = std::string("fog_8_8");
  ExpectChecks({
      {"show sign", With(data::CommandNameShowPicture, show("sign_4_4", "wave"))},
      {"show gone", With(data::CommandNameShowPicture, show("gone")), "the game has no image \"pictures/gone\""},
      {"show with no shader", With(data::CommandNameShowPicture, show("sign", "ripple")),
       "no source \"shaders/ripple.go\""},
      {"show as picture 65536", With(data::CommandNameShowPicture, farPicture),
       "picture id 65536 is outside 0 to 65535"},
      {"move along no kind", With(data::CommandNameMovePicture, move), "unsupported tweenType banana"},
      {"jump (no course) of any kind", With(data::CommandNameMovePicture, jump)},
      {"erase a range without its end", With(data::CommandNameErasePicture, erase), "needs a first and a last id"},
      {"change to gone", With(data::CommandNameChangePictureImage, change), "no image \"pictures/gone\""},
      {"background gone", With(data::CommandNameChangeBackground, background), "no image \"backgrounds/gone\""},
      {"background animation tide", With(data::CommandNameChangeBackground, tide)},
      {"foreground by a name no strip has", With(data::CommandNameChangeForeground, foreground),
       "no image \"foregrounds/fog_8_8\""},
  });
}

TEST_F(CommandCheckTest, ScreenCameraAndAnimations) {
  // The target is fixed at "none", so a refusal comes from the animation's name, the way it is
  // played or the kind of place it starts from.
  auto play = [](std::string name, std::string playType = "oneshot", std::string origin = "map") {
    data::CommandArgsPlayAnimation args;
    args.Animation = std::move(name), args.PlayType = std::move(playType);
    args.Origin.Type = std::move(origin), args.Target.Type = "none";
    return args;
  };
  // The length says whether `value` is a time or a speed. A camera moved by speed has a tween kind
  // as well, so "banana" is refused there too.
  auto camera = [](std::string target, std::string length, int64_t value, std::string tween) {
    data::CommandArgsMoveCamera args;
    args.TargetType = std::move(target), args.MoveValueType = std::move(length), args.MoveValue = value;
    args.TweenType = std::move(tween);
    return args;
  };
  data::CommandArgsTintScreen tint;
  // The time is set so that there is a course to check. The row "tint at once" leaves it at its
  // default and passes with the same unknown kind.
  tint.Time = 30, tint.TweenType = "banana";
  data::CommandArgsFadeAnimation fade;
  fade.ID = 3, fade.Time = 5, fade.TweenType = "wobble";
  ExpectChecks({
      {"tint along no kind", With(data::CommandNameTintScreen, tint), "unsupported tweenType banana"},
      {"tint at once", With(data::CommandNameTintScreen, data::CommandArgsTintScreen{.TweenType = "banana"})},
      {"camera to a character", With(data::CommandNameMoveCamera, camera("character", "time", 30, "easeIn"))},
      {"camera to the sky", With(data::CommandNameMoveCamera, camera("sky", "time", 30, "")), "invalid targetType sky"},
      {"camera by no length", With(data::CommandNameMoveCamera, camera("map", "far", 30, "")),
       "invalid valueType: far"},
      {"camera gliding along no kind", With(data::CommandNameMoveCamera, camera("map", "speed", 4, "banana")),
       "unsupported tweenType banana"},
      {"animation spark", With(data::CommandNamePlayAnimation, play("spark"))},
      {"animation gone", With(data::CommandNamePlayAnimation, play("gone")), "no animation \"gone\""},
      {"animation played no way", With(data::CommandNamePlayAnimation, play("spark", "twice")),
       "PlayType=twice does not exist"},
      {"animation from no kind of place", With(data::CommandNamePlayAnimation, play("spark", "loop", "room")),
       "entity.Type=room does not exist"},
      {"fade along no kind", With(data::CommandNameFadeAnimation, fade), "unsupported tweenType wobble"},
  });
}

// The whole list is checked, branches and the routes that commands carry,
// not only the command under the cursor; the failure names the first
// refused command by its place and name.
TEST_F(CommandCheckTest, EveryCommandOfTheListIsCheckedAndTheFirstRefusalNamesItsPlace) {
  data::CommandArgsWait wait;
  wait.Time = 20;
  data::CommandArgsTransfer transfer;
  transfer.RoomID = 999;
  data::CommandArgsSetRoute route;
  // The bad transfer is put second in the route, so its place there, 1, cannot be mistaken for a
  // default of 0.
  route.Commands = {With(data::CommandNameWait, wait), With(data::CommandNameTransfer, transfer)};
  const data::Command good = With(data::CommandNameWait, wait);
  const data::Command bad = With(data::CommandNameTransfer, transfer);
  // The first branch is clean and the second fails at its third command. As command 1 of the outer
  // list this gives the place "1,1,2": command 1, branch 1, command 2.
  const data::Command branching =
      Command(data::CommandNameIf, data::CommandArgsIf{{SwitchCondition(1)}, {}}, {{good}, {good, good, bad}});
  // The list ends with another bad transfer at place 2. It is not reported, because the walk goes
  // into the branches of a command before it moves on to the next and stops at the first refusal.
  EXPECT_EQ(Checked({good, branching, bad}), "command 1,1,2 (transfer): gamescene: invalid room ID (999) at setRoomID");
  // A route is not a branch: the place "1,0,1" ends at the set_route command inside the group, and
  // the step within the route is given after it in the text.
  EXPECT_EQ(
      Checked({good, Command(data::CommandNameGroup, data::CommandArgsGroup{},
                             {{good, With(data::CommandNameSetRoute, route)}})}),
      "command 1,0,1 (set_route): the route: command 1 (transfer): gamescene: invalid room ID (999) at setRoomID");
  EXPECT_EQ(Checked({good, Command(data::CommandNameIf, data::CommandArgsIf{{SwitchCondition(1)}, {}}, {{good}})}), "");
  data::Command foreign = Command(data::CommandNameWait);
  // A wait command holding a transfer's arguments. The refusal speaks of the mismatch and not of
  // room 999, so the kind of the arguments is settled before their content is checked; a row's
  // check could not read them otherwise.
  foreign.Args = data::MakeCommandArgs(transfer);
  EXPECT_EQ(Checked({foreign}), "command 0 (wait): gamestate: the wait command holds the arguments of another command");
}

// The player's walking program, which every save made during a move by
// input carries, names nothing a game lacks: its own variables are marked
// internal, its routes and its turns are of known kinds.
TEST_F(CommandCheckTest, ThePlayersWalkingProgramPasses) {
  // The plan is filled in beyond a plain walk, with a diagonal step, a turn, a running move to
  // replace and an event to start, so that the program made from it has more to check than a
  // straight path would give.
  PlayerMovePlan plan;
  plan.Route = {path::RouteCommandMoveRight, path::RouteCommandMoveDownRight, path::RouteCommandTurnUp};
  plan.End = {6, 5};
  plan.PlayerSpeed = data::Speed6;
  plan.OrigSpeed = data::Speed3;
  plan.ReplacesRunningMove = true;
  // The event matches the fixture: event 4 stands at (5, 5) in room 1 and has a page 0, so what
  // the program names is there to be found.
  plan.Event = ReachedEvent{4, 0, {5, 5}, data::DirUp, false, "action"};
  EXPECT_EQ(Checked(PlayerMoveProgram(plan)), "");
}

}  // namespace
}  // namespace gamestate
